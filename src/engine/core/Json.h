// JSON as the engine reads and writes it: key order is kept (scene files, traces).
#pragma once

#include <nlohmann/json.hpp>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "engine/core/JsonFwd.h"

namespace engine {

// Bad data (scene, template, input script, override): the message names the file, the place and the field.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every JSON text the game reads (data files, script lines, override values) goes through parseJson,
// which refuses, besides what is not JSON: nesting deeper than kMaxJsonDepth (the game's data is
// nowhere near ten deep; deeper text would only overflow the stack of whatever walks it), a NUL byte or
// a \u0000 in a string (bytes after it would be silently dropped, and a name with one would be cut
// short as a file name), and numbers beyond the range of a double.
constexpr int kMaxJsonDepth = 256;

struct JsonParseError {
    std::size_t line = 0, column = 0;   // where, from 1 (bytes within the line); 0 when only the path is known
    std::string pointer;                // the JSON path of the value being read ("" when not inside one)
    std::string what;

    // "line 3, column 14 (/objects/0/position/1): what"
    std::string describe() const;
    // "column 14 (/frame): what", for a text that is one line of a file
    std::string describeInLine() const;
};

// Parses text into out; false, with where and what, when it is refused.
bool parseJson(const std::string& text, Json& out, JsonParseError& error);

// "line L, column C" of a byte offset in a text, for parse errors.
std::string lineAndColumn(const std::string& text, std::size_t byteOffset);

// A JSON Pointer step for a key in a message: "~" and "/" escaped, a huge key cut as excerpt cuts it.
std::string jsonPointerEscape(const std::string& key);

// Outside text quoted in a message (a name from a script, a command-line value): at most this many
// bytes, cut at a character boundary and followed by "... (N bytes)", so a huge value cannot flood
// standard error or the trace.
constexpr std::size_t kMaxEchoBytes = 200;
std::string excerpt(const std::string& text, std::size_t maxBytes = kMaxEchoBytes);

bool isValidUtf8(const std::string& text);
// The text with every byte that is not part of valid UTF-8 written as the four characters \xHH, so it
// can go into JSON (a settings key a store holds from an older build, say).
std::string escapeInvalidUtf8(const std::string& text);

}  // namespace engine
