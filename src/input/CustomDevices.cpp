#include "input/CustomDevices.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Registration.h"

KESTRAVA_REGISTER(CustomDevices)

bool CustomDevices::IsNexusPlayer() {
    std::string model = engine::World::current().device().deviceModel;
    std::transform(model.begin(), model.end(), model.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return model.find("nexus player") != std::string::npos;
}
