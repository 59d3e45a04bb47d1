// Reading JSON text with the engine's limits, and the text helpers its messages use.
//
// The text is parsed through nlohmann's SAX interface (an iterative parser) into an ordered DOM, so
// that a refusal knows the JSON path it happened at; a first pass over the bytes measures the nesting
// and finds NUL bytes before anything is built.
#include "engine/core/Json.h"

#include <cstring>
#include <vector>

namespace engine {
namespace {

// Where the first byte that breaks a limit is, or npos. Strings are skipped, so brackets inside them
// do not count; a text that is not JSON is left for the parser to refuse.
std::size_t firstOverLimit(const std::string& text, std::string& what) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\0') {
            what = "a NUL byte (the text ends there for some readers and not for others)";
            return i;
        }
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                what = "nested deeper than " + std::to_string(kMaxJsonDepth) + " lists and objects";
                return i;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

// Builds the DOM as nlohmann's own DOM parser does, and keeps the path of the value being read.
class Builder {
public:
    explicit Builder(Json& root) : root_(root) {}

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(Json::number_integer_t v) { return value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return value(v); }
    bool string(Json::string_t& v) {
        if (v.find('\0') != std::string::npos) return refuse("a \\u0000 (NUL) in a string");
        return value(std::move(v));
    }
    bool binary(Json::binary_t&) { return refuse("binary values are not JSON text"); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool key(Json::string_t& k) {
        if (k.find('\0') != std::string::npos) return refuse("a \\u0000 (NUL) in a key");
        levels_.back().step = jsonPointerEscape(k);
        element_ = &(*containers_.back())[k];
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& ex) {
        errorAt_ = position > 0 ? position - 1 : 0;
        markPending();
        if (ex.id == 406) {
            // nlohmann's number overflow: the position is just past the number.
            errorAt_ = position >= lastToken.size() ? position - lastToken.size() : 0;
            what_ = "a number beyond the range of a double (" + excerpt(lastToken, 40) + ")";
        } else {
            std::string text = ex.what();
            std::size_t cut = text.find("parse error");
            what_ = "not valid JSON (" + (cut == std::string::npos ? text : text.substr(cut)) + ")";
        }
        hasPosition_ = true;
        return false;
    }

    bool failed() const { return !what_.empty(); }
    bool hasPosition() const { return hasPosition_; }
    std::size_t errorAt() const { return errorAt_; }
    const std::string& what() const { return what_; }
    std::string pointer() const {
        std::string p;
        for (const Level& l : levels_)
            if (!l.step.empty()) p += "/" + l.step;
        return p;
    }

private:
    struct Level {
        bool array = false;
        std::size_t count = 0;
        std::string step;   // the key or index of the value being read
    };

    // In a list the value about to be read is the next item.
    void markPending() {
        if (!levels_.empty() && levels_.back().array) levels_.back().step = std::to_string(levels_.back().count);
    }

    template <class V>
    Json* place(V&& v) {
        if (containers_.empty()) {
            root_ = Json(std::forward<V>(v));
            return &root_;
        }
        Json& parent = *containers_.back();
        if (parent.is_array()) {
            Level& l = levels_.back();
            l.step = std::to_string(l.count++);
            parent.emplace_back(std::forward<V>(v));
            return &parent.back();
        }
        *element_ = Json(std::forward<V>(v));
        return element_;
    }
    template <class V>
    bool value(V&& v) {
        place(std::forward<V>(v));
        return true;
    }
    bool open(Json empty) {
        bool array = empty.is_array();
        containers_.push_back(place(std::move(empty)));
        levels_.push_back(Level{array, 0, ""});
        return true;
    }
    bool close() {
        containers_.pop_back();
        levels_.pop_back();
        return true;
    }
    bool refuse(const std::string& what) {
        markPending();
        what_ = what;
        return false;
    }

    Json& root_;
    std::vector<Json*> containers_;
    std::vector<Level> levels_;
    Json* element_ = nullptr;
    std::string what_;
    std::size_t errorAt_ = 0;
    bool hasPosition_ = false;
};

std::size_t utf8Length(const std::string& s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if (n == 2 && c < 0xC2) return 0;
    if (n == 3 && ((c == 0xE0 && byte(i + 1) < 0xA0) || (c == 0xED && byte(i + 1) >= 0xA0))) return 0;
    if (n == 4 && ((c == 0xF0 && byte(i + 1) < 0x90) || c > 0xF4 || (c == 0xF4 && byte(i + 1) >= 0x90))) return 0;
    return n;
}

}  // namespace

std::string JsonParseError::describe() const {
    std::string place = line > 0 ? "line " + std::to_string(line) + ", column " + std::to_string(column) : "";
    if (!pointer.empty()) place += place.empty() ? pointer : " (" + pointer + ")";
    return place.empty() ? what : place + ": " + what;
}

std::string JsonParseError::describeInLine() const {
    std::string place = line > 0 ? "column " + std::to_string(column) : "";
    if (!pointer.empty()) place += place.empty() ? pointer : " (" + pointer + ")";
    return place.empty() ? what : place + ": " + what;
}

bool parseJson(const std::string& text, Json& out, JsonParseError& error) {
    auto at = [&](std::size_t offset) {
        error.line = error.column = 1;
        for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
            if (text[i] == '\n') { ++error.line; error.column = 1; }
            else ++error.column;
        }
    };
    std::string what;
    std::size_t bad = firstOverLimit(text, what);
    if (bad != std::string::npos) {
        at(bad);
        error.pointer.clear();
        error.what = what;
        return false;
    }
    Json root;
    Builder builder(root);
    bool ok = Json::sax_parse(text, &builder);
    if (ok && !builder.failed()) {
        out = std::move(root);
        return true;
    }
    if (builder.hasPosition()) at(builder.errorAt());
    else error.line = error.column = 0;   // refused by the builder, which knows the path but not the byte
    error.pointer = builder.pointer();
    error.what = builder.what();
    return false;
}

std::string lineAndColumn(const std::string& text, std::size_t byteOffset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byteOffset && i < text.size(); ++i) {
        if (text[i] == '\n') { ++line; column = 1; }
        else ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string jsonPointerEscape(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return excerpt(out);
}

std::string excerpt(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;   // not inside a character
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

bool isValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = utf8Length(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string escapeInvalidUtf8(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = utf8Length(text, i);
        if (n == 0) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

}  // namespace engine
