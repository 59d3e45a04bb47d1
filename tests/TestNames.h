// Readable names for parameterised cases, so that a case reads as what it is ("Dart_hits_scenery")
// rather than as an index or a byte dump, and stays the same from run to run:
//
//   INSTANTIATE_TEST_SUITE_P(Combat, MissileContacts, ::testing::Values(...),
//       testnames::by([](const MissileContact& c) { return testnames::join(c.tpl, "hits", c.otherTag); }));
//
// gtest takes letters, digits and '_' in a name and refuses two cases of one suite with the same name
// when the suite is listed, so a clash shows at once.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

namespace testnames {

// Letters and digits kept; every run of anything else becomes one '_'.
inline std::string clean(const std::string& text) {
    std::string out;
    for (char c : text) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (keep) out += c;
        else if (!out.empty() && out.back() != '_') out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "empty" : out;
}

// Like clean, with the punctuation that matters in paths and command lines spelled as words:
// "*[x].speed" -> "star_index_x_speed", "--frames=-5" -> "frames_equals_minus5".
inline std::string spelled(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool beforeDigit = i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
        switch (c) {
            case '*': out += "_star_"; break;
            case '#': out += "_hash_"; break;
            case '[': out += "_index_"; break;
            case '=': out += "_equals_"; break;
            case '-': out += beforeDigit ? "_minus" : "_"; break;
            default: out += c;
        }
    }
    return clean(out);
}

// A number as a part of a name: 2 -> "2", 0.5 -> "0p5", -7 -> "minus7".
inline std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", std::fabs(v));
    std::string s = buffer;
    for (char& c : s)
        if (c == '.') c = 'p';
    return (v < 0 ? "minus" : "") + s;
}

inline std::string part(const std::string& s) { return s; }
inline std::string part(const char* s) { return s ? s : "none"; }
template <class T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, int> = 0>
std::string part(T v) { return number(static_cast<double>(v)); }

// The parts joined by '_' (strings as they are, numbers by number()).
template <class... Parts>
std::string join(const Parts&... parts) {
    std::string out;
    ((out += (out.empty() ? "" : "_") + part(parts)), ...);
    return out;
}

// A name generator for INSTANTIATE_TEST_SUITE_P from what a case says about itself.
template <class Describe>
auto by(Describe describe) {
    return [describe](const auto& info) { return clean(describe(info.param)); };
}

}  // namespace testnames
