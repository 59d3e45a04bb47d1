// One publishing target of the build (store family, free or paid, signing and packaging values).
// A plain record for the build setup; the running game never creates one. The enumerators keep the
// names the build setup already uses, misspellings included (Windos, sulfix, commited).
#pragma once

#include <optional>
#include <string>

#include "engine/Core.h"

class PublishingPlatform {
public:
    enum class PlatformFamily {
        Apple_iOS = 0,
        Apple_OSX = 1,
        Google_Play = 2,
        Android_Amazon = 3,
        Windos = 4,
        Blackberry = 5,
        Opera_Store = 6,
    };
    enum class PlatformType { Free = 0, Paid = 1 };

    // Unset values (none) differ from empty ones: only platformName starts as an empty string.
    std::string platformName = "";
    std::optional<std::string> applicationName;
    std::optional<std::string> bundleID;
    std::optional<std::string> applicationID;
    std::optional<std::string> SKU;
    std::optional<std::string> familyPackageName;
    std::optional<std::string> applicationVersion;
    std::optional<std::string> bundleCodeVersion;
    std::optional<std::string> androidPublicKey;
    std::optional<std::string> androidKeystorePassword;
    std::optional<std::string> applicationIconPath;
    std::optional<std::string> scriptingDefineSymbols;
    std::optional<std::string> sulfix;                  // appended to the package name of this target
    PlatformFamily platformFamily = PlatformFamily::Apple_iOS;
    PlatformType platformType = PlatformType::Free;
    bool commited = false;
};

KESTRAVA_ENUM(PublishingPlatform::PlatformFamily,
    Apple_iOS, Apple_OSX, Google_Play, Android_Amazon, Windos, Blackberry, Opera_Store)
KESTRAVA_ENUM(PublishingPlatform::PlatformType, Free, Paid)
