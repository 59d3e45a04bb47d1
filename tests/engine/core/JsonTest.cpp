// Reading JSON text with the engine's limits, the text helpers of its messages, and the one check for
// names in data that become file names.
#include <gtest/gtest.h>

#include "engine/core/DataName.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

#include <vector>

namespace {
namespace json_test {

using engine::Json;
using engine::JsonParseError;

namespace {

// Builds depth opening brackets, the inner text and as many closing ones: nested(2, "1") gives
// [[1]].
std::string nested(int depth, const std::string& inner = "") {
    return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

// One text the parser must refuse, and the error it must give. Line and column count from 1, and 0
// for both means the error has no position. The pointer is compared whole, while what only has to
// occur somewhere in the message.
struct Refused {
    const char* label;
    std::string text;
    std::size_t line, column;
    const char* pointer;
    const char* what;
};

class ParseJsonRefusal : public ::testing::TestWithParam<Refused> {};

TEST_P(ParseJsonRefusal, SaysWhereAndWhat) {
    const Refused& c = GetParam();
    Json out = "untouched";
    JsonParseError error;
    ASSERT_FALSE(engine::parseJson(c.text, out, error));
    EXPECT_EQ(out, "untouched") << "a refused text leaves the output alone";
    EXPECT_EQ(error.line, c.line) << error.describe();
    EXPECT_EQ(error.column, c.column) << error.describe();
    EXPECT_EQ(error.pointer, c.pointer) << error.describe();
    EXPECT_NE(error.what.find(c.what), std::string::npos) << error.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseJsonRefusal,
    ::testing::Values(
        Refused{"numberBeyondDouble", "{\"objects\": [{\"position\": [1, 1e400, 0]}]}", 1, 31, "/objects/0/position/1",
                "a number beyond the range of a double (1e400)"},
        Refused{"negativeBeyondDouble", "{\n  \"a\": -1e999\n}", 2, 8, "/a", "beyond the range of a double"},
        Refused{"hugeInteger", "[0, " + std::string(5000, '9') + "]", 1, 5, "/1", "beyond the range of a double"},
        Refused{"tooDeep", nested(engine::kMaxJsonDepth + 1), 1, static_cast<std::size_t>(engine::kMaxJsonDepth) + 1, "",
                "nested deeper than 256"},
        Refused{"farTooDeep", "{\"a\":\n" + nested(50000), 2, static_cast<std::size_t>(engine::kMaxJsonDepth), "", "nested deeper"},
        Refused{"nulAfterTheValue", std::string("{\"a\": 1}\0{\"hidden\": 2}", 22), 1, 9, "", "a NUL byte"},
        Refused{"nulInAString", std::string("[\"ab\0c\"]", 8), 1, 5, "", "a NUL byte"},
        Refused{"escapedNulInAString", "{\"name\": \"Player\\u0000../x\"}", 0, 0, "/name", "\\u0000"},
        Refused{"escapedNulInAKey", "{\"a\": {\"b\\u0000\": 1}}", 0, 0, "/a", "\\u0000"},
        Refused{"syntax", "{\n  \"a\": tru\n}", 2, 11, "/a", "not valid JSON"},   // at the end of the bad word
        Refused{"cutOff", "{\"objects\": [", 1, 14, "/objects/0", "not valid JSON"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.label); });

TEST(ParseJson, TakesWhatFitsUpToTheLimits) {
    Json out;
    JsonParseError error;
    // Exactly the permitted depth, with a value inside; one bracket more is the tooDeep case
    // above.
    ASSERT_TRUE(engine::parseJson(nested(engine::kMaxJsonDepth, "1"), out, error)) << error.describe();
    // The integer is the largest a 64-bit unsigned holds, and has to come back exact rather than
    // rounded through a double.
    ASSERT_TRUE(engine::parseJson("{\"big\": 1.7e308, \"tiny\": 1e-400, \"u\": 18446744073709551615, \"text\": \"[{\\\"\"}", out, error))
        << error.describe();
    EXPECT_DOUBLE_EQ(out["big"].get<double>(), 1.7e308);
    EXPECT_EQ(out["tiny"].get<double>(), 0.0) << "below the smallest double reads as 0, as strtod gives it";
    EXPECT_EQ(out["u"].get<std::uint64_t>(), 18446744073709551615ull);
    EXPECT_EQ(out["text"], "[{\"") << "brackets inside strings do not count as nesting";
    ASSERT_TRUE(engine::parseJson("{\"b\": 1, \"a\": [true, null, \"\\u00e9\"]}", out, error));
    EXPECT_EQ(out.dump(), "{\"b\":1,\"a\":[true,null,\"\xC3\xA9\"]}") << "keys keep their order";
}

TEST(ParseJson, DescribesTheRefusalForAFileAndForALine) {
    JsonParseError error;
    error.line = 3;
    error.column = 14;
    error.pointer = "/objects/0";
    error.what = "what";
    EXPECT_EQ(error.describe(), "line 3, column 14 (/objects/0): what");
    // The form for a caller that reports the line itself: the line is left out, the column and
    // pointer stay.
    EXPECT_EQ(error.describeInLine(), "column 14 (/objects/0): what");
    // With no position the pointer moves to the front without its parentheses; once the pointer is
    // empty too, only the message is left.
    error.line = error.column = 0;
    EXPECT_EQ(error.describe(), "/objects/0: what");
    error.pointer.clear();
    EXPECT_EQ(error.describe(), "what");
}

TEST(JsonText, ExcerptsCutLongTextAtACharacter) {
    EXPECT_EQ(engine::excerpt("short"), "short");
    std::string longName(5000, 'A');
    // The number in brackets is the length of the whole text, not of the part that was kept.
    EXPECT_EQ(engine::excerpt(longName), std::string(engine::kMaxEchoBytes, 'A') + "... (5000 bytes)");
    // "é" is two bytes; a cut after 3 bytes would split the second one.
    EXPECT_EQ(engine::excerpt("\xC3\xA9\xC3\xA9", 3), "\xC3\xA9... (4 bytes)");
}

// Whatever outside text a log line quotes, the line reaches standard error and the trace bounded.
TEST(JsonText, ALogLineIsCutAtItsLimit) {
    std::vector<std::string> heard;
    int handle = engine::log::addListener([&](engine::log::Level, const std::string& text) { heard.push_back(text); });
    // Keeps the long line off the output. The listener still hears it, so the cut is made whether
    // or not the echo is on.
    engine::log::setEcho(false);
    engine::log::warning("short");
    engine::log::warning("unknown object '" + std::string(1000000, 'X') + "'");
    engine::log::setEcho(true);
    engine::log::removeListener(handle);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], "short");
    // The opening words and quote take 16 bytes, so the limit leaves room for kMaxLineBytes - 16
    // of the X's. The full length is 16 + 1000000 + 1 for the closing quote, and the note about it
    // comes on top of the limit.
    EXPECT_EQ(heard[1], "unknown object '" + std::string(engine::log::kMaxLineBytes - 16, 'X') + "... (1000017 bytes)");
}

TEST(JsonText, InvalidUtf8IsFoundAndEscaped) {
    struct Case {
        std::string text;
        bool valid;
        std::string escaped;
    };
    // Valid text must come back unchanged. In the rest each offending byte turns into four plain
    // characters, a backslash, an x and two upper-case hex digits, while good bytes around it
    // stay: "a" followed by a lone C3 keeps its a.
    const Case cases[] = {
        {"bestScore", true, "bestScore"},
        {"caf\xC3\xA9 \xF0\x9F\x9B\xA9", true, "caf\xC3\xA9 \xF0\x9F\x9B\xA9"},
        {"\xFF\xFE", false, "\\xFF\\xFE"},
        {"a\xC3", false, "a\\xC3"},                  // cut short
        {"\xC0\xAF", false, "\\xC0\\xAF"},           // overlong '/'
        {"\xED\xA0\x80", false, "\\xED\\xA0\\x80"},  // a surrogate
        {"\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"},   // past U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::isValidUtf8(c.text), c.valid) << c.escaped;
        EXPECT_EQ(engine::escapeInvalidUtf8(c.text), c.escaped);
        EXPECT_NO_THROW((void)Json(engine::escapeInvalidUtf8(c.text)).dump()) << c.escaped;
    }
}

TEST(DataName, OneRuleForEveryNameThatBecomesAFile) {
    struct Case {
        std::string name;
        engine::NameForm form;
        const char* refusal;   // nullptr: accepted
    };
    using engine::NameForm;
    // Some names break several rules, and the expected text fixes which one is reported.
    // "../scenes/MainMenu" is refused for its folder in the Plain form, and for its dot only where
    // folders are allowed. The dot rule covers every part of a path, not just the first, as
    // "jets/../../../etc/passwd" shows. The length limit is inclusive: 128 bytes pass and 129 do
    // not.
    const Case cases[] = {
        {"Enemy_F117", NameForm::Plain, nullptr},
        {"Sound Pickup-2.v1", NameForm::Plain, nullptr},
        {"jets/f117", NameForm::WithFolders, nullptr},
        {"jets/f117", NameForm::Plain, "names a folder"},
        {"", NameForm::Plain, "empty"},
        {"..", NameForm::Plain, "starts with a dot"},
        {"../scenes/MainMenu", NameForm::Plain, "names a folder"},
        {"../scenes/MainMenu", NameForm::WithFolders, "starts with a dot"},
        {"jets/../../../etc/passwd", NameForm::WithFolders, "starts with a dot"},
        {"/etc/passwd", NameForm::WithFolders, "starts at the root"},
        {"jets//f117", NameForm::WithFolders, "empty part"},
        {"jets/", NameForm::WithFolders, "empty part"},
        {"..\\..\\x", NameForm::Plain, "backslash"},
        {"C:x", NameForm::Plain, "outside the set"},
        {std::string("a\0b", 3), NameForm::Plain, "outside the set"},
        {"caf\xC3\xA9", NameForm::Plain, "outside the set"},
        {std::string(engine::kMaxDataNameBytes, 'a'), NameForm::Plain, nullptr},
        {std::string(engine::kMaxDataNameBytes + 1, 'a'), NameForm::Plain, "longer than 128 bytes"},
    };
    for (const Case& c : cases) {
        std::string why;
        // The word "template" is the kind of name, which the refusal repeats in its message.
        bool ok = engine::checkDataName(c.name, c.form, "template", why);
        if (!c.refusal) {
            EXPECT_TRUE(ok) << c.name << ": " << why;
            continue;
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        EXPECT_NE(why.find("is not a valid template name"), std::string::npos) << why;
    }
}

}  // namespace

}  // namespace json_test
}  // namespace
