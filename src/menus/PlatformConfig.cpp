#include "menus/PlatformConfig.h"

#include "engine/Registration.h"
#include "engine/Values.h"

KESTRAVA_REGISTER(PlatformConfig, custom(PlatformConfig::registerBuildValues(reg)))

void PlatformConfig::registerBuildValues(engine::TypeBuilder<PlatformConfig>& reg) {
    const std::pair<const char*, const std::string*> values[] = {
        {"platformFamily", &platformFamily},         {"platformType", &platformType},
        {"platformName", &platformName},             {"applicationName", &applicationName},
        {"bundleID", &bundleID},                     {"applicationID", &applicationID},
        {"sku", &sku},                               {"applicationVersion", &applicationVersion},
        {"bundleCodeVersion", &bundleCodeVersion},
    };
    for (const auto& entry : values) {
        const char* name = entry.first;
        const std::string* value = entry.second;
        engine::StaticFieldInfo info;
        info.name = name;
        info.get = [value] { return engine::Node::of(engine::Json(*value)); };
        info.set = [name = std::string(name)](const engine::Json&, engine::LoadContext& ctx) {
            ctx.fail("PlatformConfig::" + name + " is fixed when the program is built and cannot be set");
        };
        reg.info().staticFields.push_back(std::move(info));
    }
}
