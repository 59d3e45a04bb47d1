// JSON as the engine reads and writes it: key order is kept (scene files, traces).
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/JsonFwd.h"

namespace engine {

// Bad data (scene, template, input script, override): the message names the file, the place and the field.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "line L, column C" of a byte offset in a text, for parse errors.
std::string lineAndColumn(const std::string& text, std::size_t byteOffset);

}  // namespace engine
