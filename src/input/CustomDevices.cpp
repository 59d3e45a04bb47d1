#include "input/CustomDevices.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"

KESTRAVA_REGISTER(CustomDevices)

bool CustomDevices::IsNexusPlayer() {
    std::string model = engine::World::current().device().deviceModel;
    std::transform(model.begin(), model.end(), model.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return model.find("nexus player") != std::string::npos;
}
