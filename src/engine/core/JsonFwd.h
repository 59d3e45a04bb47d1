// The engine's JSON type by name only, for headers that pass it along by reference; files that build
// or read JSON include Json.h.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

}  // namespace engine
