/*
 * Checks the halving that makes each smaller copy of an image from the one before it. halveImage
 * takes bytes with a width, height and channel count and returns only the new bytes, so a caller
 * building a chain must halve its own width and height in step, never below 1. halvesEvenly is
 * checked apart, as the test of which sizes halve cleanly all the way.
 */
#include "engine/render/MipChain.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace mip_chain_test {

using engine::halveImage;
using engine::halvesEvenly;

TEST(MipChain, EachPixelIsTheRoundedMeanOfTheFourUnderIt) {
    // 4 x 2, two channels: the left block's means round half up, the right block's are exact.
    const std::vector<std::uint8_t> pixels = {
        0, 255,   1, 254,    10, 0,   20, 0,
        1, 255,   0, 255,    30, 0,   40, 0,
    };
    const std::vector<std::uint8_t> expected = {1, 255, 25, 0};   // (0+1+1+0+2)/4, (255*3+254+2)/4
    EXPECT_EQ(halveImage(pixels.data(), 4, 2, 2), expected);
}

TEST(MipChain, ASideOfOneStaysOne) {
    const std::vector<std::uint8_t> column = {0, 100, 200, 255};   // 1 x 4, one channel
    // The lone column counts twice: (0+0+100+100+2)/4 = 50 and (200+200+255+255+2)/4 = 228, where
    // the exact mean is 227.5.
    EXPECT_EQ(halveImage(column.data(), 1, 4, 1), (std::vector<std::uint8_t>{50, 228}));
    const std::vector<std::uint8_t> row = {10, 20, 30, 40};        // 4 x 1
    EXPECT_EQ(halveImage(row.data(), 4, 1, 1), (std::vector<std::uint8_t>{15, 35}));
    const std::vector<std::uint8_t> pixel = {7, 8, 9, 10};         // 1 x 1, four channels
    EXPECT_EQ(halveImage(pixel.data(), 1, 1, 4), pixel);
}

TEST(MipChain, AChainDownToOnePixelKeepsTheMean) {
    // A 64 x 32 RGBA gradient: every level's mean stays the image's mean within the rounding.
    int w = 64, h = 32;
    std::vector<std::uint8_t> level(static_cast<std::size_t>(w) * h * 4);
    double mean = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                const auto v = static_cast<std::uint8_t>((x * 4 + y * 2 + c * 30) % 256);
                level[(static_cast<std::size_t>(y) * w + x) * 4 + c] = v;
                if (c == 0) mean += v;
            }
    mean /= w * h;
    int levels = 0;
    while (w > 1 || h > 1) {
        level = halveImage(level.data(), w, h, 4);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        ++levels;
        ASSERT_EQ(level.size(), static_cast<std::size_t>(w) * h * 4);
    }
    EXPECT_EQ(levels, 6);
    // Rounding half up can lift a level by at most 0.5, so six levels drift by 3 at most, which is
    // the tolerance.
    EXPECT_NEAR(level[0], mean, 3.0);
}

TEST(MipChain, OnlyPowersOfTwoHalveEvenly) {
    struct Case { int w, h; bool even; };
    // 96 and 48 are even but come down to 3, which has no even half; zero and negative sides must
    // be refused too.
    for (const Case& c : {Case{1, 1, true}, Case{1024, 512, true}, Case{64, 1, true}, Case{96, 64, false},
                          Case{64, 48, false}, Case{0, 64, false}, Case{-2, 2, false}})
        EXPECT_EQ(halvesEvenly(c.w, c.h), c.even) << c.w << " x " << c.h;
}

}  // namespace mip_chain_test
}  // namespace
