// Any text as a scene file and as a template file, over the game's own data (so it may place every
// component, template, part, mesh and sound there is). Faults: an exception other than the loader's
// DataError, a refusal that says nothing, a first frame that throws.
#include <memory>
#include <vector>

#include "FuzzTargets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/core/BuildPaths.h"

namespace fuzz {

std::string sceneData(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Json json;
    engine::JsonParseError parseError;
    if (!engine::parseJson(text, json, parseError)) return parseError.what.empty() ? "a refusal that says nothing" : "";

    engine::WorldOptions options;
    options.dataDir = engine::builtDataDir();
    for (bool asTemplate : {false, true}) {
        try {
            engine::World world(options);
            if (asTemplate) {
                engine::SceneLoader loader(world);
                std::vector<std::unique_ptr<engine::GameObject>> descendants;
                loader.loadTemplate(json, "templates/Fuzz.json", descendants);
            } else {
                world.loadSceneFromJson(json, "scenes/Fuzz.json", "Fuzz");
                world.step(1.0f / 60);
            }
        } catch (const engine::DataError& e) {
            if (std::string(e.what()).empty()) return "a refusal that says nothing";
        } catch (const std::exception& e) {
            return std::string(asTemplate ? "the template" : "the scene") + " threw: " + engine::excerpt(e.what());
        }
    }
    return "";
}

}  // namespace fuzz
