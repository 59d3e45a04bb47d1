// The build's identity, fixed when the program is built. Only applicationVersion is shown (the
// version label); the rest describes the publishing target for the build setup.
#pragma once

#include <string>

#include "engine/Core.h"

#ifndef KESTRAVA_BUNDLE_ID
#define KESTRAVA_BUNDLE_ID "org.kestrava.game"   // the package identifier; the build may set its own
#endif

class PlatformConfig {
public:
    static inline const std::string platformFamily = "Google_Play";        // a PublishingPlatform::PlatformFamily name
    static inline const std::string platformType = "Free";                 // a PublishingPlatform::PlatformType name
    static inline const std::string platformName = "Google_Play Free";
    static inline const std::string applicationName = "Kestrava";
    static inline const std::string bundleID = KESTRAVA_BUNDLE_ID;         // reverse-domain package identifier
    static inline const std::string applicationID = "";
    static inline const std::string sku = "";
    static inline const std::string applicationVersion = "2.34";           // shown as "V2.34"
    static inline const std::string bundleCodeVersion = "2340";

    // Makes every value above watchable as PlatformConfig::name; writing one is refused.
    static void registerBuildValues(engine::TypeBuilder<PlatformConfig>& reg);
};

KESTRAVA_STATIC_TYPE(PlatformConfig)   // its values are registered by registerBuildValues
