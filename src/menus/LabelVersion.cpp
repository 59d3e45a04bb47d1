#include "menus/LabelVersion.h"

#include "engine/Registration.h"
#include "menus/PlatformConfig.h"

KESTRAVA_REGISTER(LabelVersion)

void LabelVersion::start() {
    if (labelVersion) labelVersion->text = "V" + PlatformConfig::applicationVersion;
}
