#include "ads/AdBase.h"

#include "engine/Registration.h"

namespace Utils::Ads {
KESTRAVA_REGISTER(AdBase)
}  // namespace Utils::Ads
