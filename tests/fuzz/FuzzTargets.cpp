/*
 * One table of fuzz targets serves both the corpus replay and the lookup by name for libFuzzer.
 */
#include "FuzzTargets.h"

namespace fuzz {

const std::vector<Target>& targets() {
    // Static, so the pointers findTarget hands out stay valid after it returns.
    static const std::vector<Target> all = {
        {"inputScript", inputScript},
        {"sceneData", sceneData},
        {"settingsKeys", settingsKeys},
    };
    return all;
}

const Target* findTarget(const std::string& name) {
    for (const Target& t : targets())
        if (name == t.name) return &t;
    return nullptr;
}

}  // namespace fuzz
