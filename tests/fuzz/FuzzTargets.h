// Fuzz targets: each takes any bytes and says what went wrong with them ("" when the input was handled
// as promised: taken, or refused with a message naming the place). In a clang build (make fuzz) libFuzzer
// drives each one from tests/fuzz/LibFuzzerMain.cpp; in every build the inputs kept in
// tests/fuzz/corpus/TARGET/ replay through them as ordinary tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Run = std::string (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;   // also the corpus folder
    Run run;
};

std::string inputScript(const std::uint8_t* data, std::size_t size);    // script text, read and played
std::string sceneData(const std::uint8_t* data, std::size_t size);      // a scene or template file
std::string settingsKeys(const std::uint8_t* data, std::size_t size);   // a settings key, stored and dumped

const std::vector<Target>& targets();
const Target* findTarget(const std::string& name);

}  // namespace fuzz
