/*
 * Checks font atlases prepared ahead of time against ones loaded directly. prepareFontAtlases is
 * given paths and a size, and takePreparedFontAtlas hands over the result for exactly that pair
 * once, then an empty optional. A face that fails to load is still handed over, with ok false and
 * the reason in error, so a caller must check both the optional and ok.
 */
#include "engine/render/PreparedFontAtlases.h"

#include <gtest/gtest.h>

namespace {
namespace prepared_font_atlases_test {

using engine::FontAtlas;
using engine::fontPath;
using engine::prepareFontAtlases;
using engine::takePreparedFontAtlas;

TEST(PreparedFontAtlases, APreparedFaceIsTheAtlasRasterisedInTurnAndIsTakenOnce) {
    const std::string regular = fontPath(false), bold = fontPath(true);
    prepareFontAtlases({regular, bold}, 32);
    prepareFontAtlases({regular}, 32);   // still waiting: not started again
    for (const std::string& path : {regular, bold}) {
        // The yardstick: the same file and size loaded on the spot, so dimensions, coverage and
        // text measure must match exactly.
        FontAtlas direct;
        std::string error;
        ASSERT_TRUE(direct.load(path, 32, error)) << error;
        auto ahead = takePreparedFontAtlas(path, 32);
        ASSERT_TRUE(ahead.has_value()) << path;
        ASSERT_TRUE(ahead->ok) << ahead->error;
        EXPECT_EQ(ahead->atlas.width(), direct.width());
        EXPECT_EQ(ahead->atlas.height(), direct.height());
        EXPECT_EQ(ahead->atlas.coverage(), direct.coverage());
        EXPECT_EQ(ahead->atlas.measure("Kestrava 1280"), direct.measure("Kestrava 1280"));
        EXPECT_FALSE(takePreparedFontAtlas(path, 32).has_value()) << "taken twice: " << path;
    }
}

TEST(PreparedFontAtlases, OnlyTheSameFileAtTheSameSizeIsTaken) {
    const std::string regular = fontPath(false);
    prepareFontAtlases({regular}, 24);
    EXPECT_FALSE(takePreparedFontAtlas(regular, 25).has_value());
    EXPECT_FALSE(takePreparedFontAtlas(fontPath(true), 24).has_value());
    // The two misses above must not use up the waiting atlas.
    EXPECT_TRUE(takePreparedFontAtlas(regular, 24).has_value());
}

TEST(PreparedFontAtlases, AFaceThatCannotBeReadComesWithTheReason) {
    const std::string missing = "no-such-folder/NoSuchFace.ttf";
    prepareFontAtlases({missing}, 32);
    auto ahead = takePreparedFontAtlas(missing, 32);
    ASSERT_TRUE(ahead.has_value());
    EXPECT_FALSE(ahead->ok);
    // The message has to name the path, so that a failure can be traced to its file.
    EXPECT_NE(ahead->error.find(missing), std::string::npos) << ahead->error;
}

}  // namespace prepared_font_atlases_test
}  // namespace
