#include "ads/AdBase.h"

#include "engine/core/Registry.h"

namespace Utils::Ads {
KESTRAVA_REGISTER(AdBase)
}  // namespace Utils::Ads
