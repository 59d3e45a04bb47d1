// The flight as the program draws it in a window, against a stored picture: a fixed scene, seed, frame
// step and frame, on a private virtual display (tests/VirtualDisplay.h). The comparison looks at the
// picture the way a person glancing at it would: the screen in 16 x 9 cells, each cell's average colour.
// A broken renderer (a black or blank frame, a missing sky, terrain or jet, a flipped image, swapped
// colour channels, a moved camera) changes many cells a lot; shading, particles and font edges that
// differ a little change none. `make screenshot-reference` writes a new reference (docs/building.md).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RunnerTestSupport.h"
#include "TestNames.h"
#include "VirtualDisplay.h"
#include "TestPaths.h"

namespace {
namespace screenshot_test {

using namespace runner_test;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;   // rows from the top, 3 bytes a pixel
    unsigned char& at(int x, int y, int c) { return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c]; }
    unsigned char at(int x, int y, int c) const { return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c]; }
};

Picture load(const std::string& path) {
    Picture p;
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (!pixels) return Picture{};
    p.rgb.assign(pixels, pixels + static_cast<std::size_t>(p.width) * p.height * 3);
    stbi_image_free(pixels);
    return p;
}

constexpr int kCellsX = 16, kCellsY = 9;
constexpr double kCellTolerance = 24;    // a cell differs when a channel's average moves by more (of 255)
constexpr double kCellShare = 0.10;      // the pictures match while at most this share of cells differ

struct Comparison {
    bool sameSize = false;
    int cellsDiffering = 0;
    double worstCell = 0;   // the largest change of a channel's average over a cell
    bool matches() const { return sameSize && cellsDiffering <= static_cast<int>(kCellShare * kCellsX * kCellsY); }
};

std::vector<double> cellAverages(const Picture& p) {
    std::vector<double> sums(kCellsX * kCellsY * 3, 0.0), counts(kCellsX * kCellsY, 0.0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int cell = (y * kCellsY / p.height) * kCellsX + x * kCellsX / p.width;
            counts[cell] += 1;
            for (int c = 0; c < 3; ++c) sums[cell * 3 + c] += p.at(x, y, c);
        }
    for (std::size_t i = 0; i < sums.size(); ++i) sums[i] /= std::max(1.0, counts[i / 3]);
    return sums;
}

Comparison compare(const Picture& a, const Picture& b) {
    Comparison out;
    out.sameSize = a.width == b.width && a.height == b.height && a.width >= kCellsX && a.height >= kCellsY;
    if (!out.sameSize) return out;
    std::vector<double> ca = cellAverages(a), cb = cellAverages(b);
    for (int cell = 0; cell < kCellsX * kCellsY; ++cell) {
        double change = 0;
        for (int c = 0; c < 3; ++c) change = std::max(change, std::fabs(ca[cell * 3 + c] - cb[cell * 3 + c]));
        out.worstCell = std::max(out.worstCell, change);
        if (change > kCellTolerance) ++out.cellsDiffering;
    }
    return out;
}

std::string referencePath() { return std::string(testpaths::testDir()) + "/app/fixtures/screenshot-flight.png"; }

// --- the comparison itself, on the stored reference and pictures made from it

struct Alteration {
    const char* label;
    std::function<void(Picture&)> change;
    bool stillMatches;
};

class ScreenshotComparison : public ::testing::TestWithParam<Alteration> {};

TEST_P(ScreenshotComparison, TellsABrokenPictureFromASlightlyDifferentOne) {
    Picture reference = load(referencePath());
    ASSERT_FALSE(reference.rgb.empty()) << "cannot read " << referencePath();
    Picture altered = reference;
    GetParam().change(altered);
    Comparison c = compare(reference, altered);
    EXPECT_EQ(c.matches(), GetParam().stillMatches) << GetParam().label << ": " << c.cellsDiffering << " cells differ, worst by "
                                                     << c.worstCell;
}

void eachPixel(Picture& p, const std::function<void(int x, int y, unsigned char* rgb)>& f) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) f(x, y, &p.at(x, y, 0));
}
unsigned char level(int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); }

// What a slightly different renderer does.
void noiseOfAFewLevels(Picture& p) {
    eachPixel(p, [](int x, int y, unsigned char* c) {
        for (int i = 0; i < 3; ++i) c[i] = level(c[i] + (x * 7 + y * 13 + i) % 13 - 6);
    });
}
void shadedALittleDarker(Picture& p) {
    eachPixel(p, [](int, int, unsigned char* c) {
        for (int i = 0; i < 3; ++i) c[i] = level(static_cast<int>(c[i] * 0.94));
    });
}
void aSmallSpotWhite(Picture& p) {   // a puff of smoke, a label moved a little
    eachPixel(p, [&](int x, int y, unsigned char* c) {
        if (x > p.width / 2 && x < p.width / 2 + p.width / 20 && y > p.height / 3 && y < p.height / 3 + p.height / 12) c[0] = c[1] = c[2] = 255;
    });
}
// What a broken one does.
void blackFrame(Picture& p) { std::fill(p.rgb.begin(), p.rgb.end(), 0); }
void upsideDown(Picture& p) {
    Picture q = p;
    eachPixel(p, [&](int x, int y, unsigned char* c) {
        for (int i = 0; i < 3; ++i) c[i] = q.at(x, p.height - 1 - y, i);
    });
}
void redAndBlueSwapped(Picture& p) {
    eachPixel(p, [](int, int, unsigned char* c) { std::swap(c[0], c[2]); });
}
void lowerHalfMissing(Picture& p) {   // the ground or the HUD not drawn
    eachPixel(p, [&](int, int y, unsigned char* c) {
        if (y > p.height / 2) c[0] = c[1] = c[2] = 0;
    });
}
void cameraMovedASixthOfTheScreen(Picture& p) {
    Picture q = p;
    eachPixel(p, [&](int x, int y, unsigned char* c) {
        for (int i = 0; i < 3; ++i) c[i] = q.at((x + p.width / 6) % p.width, y, i);
    });
}

INSTANTIATE_TEST_SUITE_P(Pictures, ScreenshotComparison,
                         ::testing::Values(Alteration{"unchanged", [](Picture&) {}, true},
                                           Alteration{"noise_of_a_few_levels", noiseOfAFewLevels, true},
                                           Alteration{"shaded_a_little_darker", shadedALittleDarker, true},
                                           Alteration{"a_small_spot_white", aSmallSpotWhite, true},
                                           Alteration{"black_frame", blackFrame, false},
                                           Alteration{"upside_down", upsideDown, false},
                                           Alteration{"red_and_blue_swapped", redAndBlueSwapped, false},
                                           Alteration{"lower_half_missing", lowerHalfMissing, false},
                                           Alteration{"camera_moved_a_sixth_of_the_screen", cameraMovedASixthOfTheScreen, false}),
                         testnames::by([](const Alteration& a) { return std::string(a.label); }));

TEST(ScreenshotComparison, PicturesOfDifferentSizesNeverMatch) {
    Picture a, b;
    a.width = b.width = 64;
    a.height = 36;
    b.height = 48;
    a.rgb.assign(64 * 36 * 3, 100);
    b.rgb.assign(64 * 48 * 3, 100);
    EXPECT_FALSE(compare(a, b).matches());
}

// --- the program's picture

TEST(Screenshot, TheFlightLooksAsItDid) {
    std::string why;
    if (!testdisplay::ensure(why)) GTEST_SKIP() << why;
    TempDir dir;
    const std::string shot = dir.file("flight.png");
    BinaryResult r = runBinary({"--scene", "GameScene01", "--seed", "7", "--dt", "0.0166667", "--frames", "91", "--screenshot-frame",
                                "90", "--screenshot", shot, "--window", "480x270", "--vsync", "off", "--prefs", ":memory:", "--quiet"},
                               dir);
    ASSERT_EQ(r.code, 0) << r.err;
    Picture now = load(shot);
    ASSERT_FALSE(now.rgb.empty()) << "cannot read the screenshot";

    if (std::getenv("KESTRAVA_UPDATE_SCREENSHOT")) {
        std::filesystem::copy_file(shot, referencePath(), std::filesystem::copy_options::overwrite_existing);
        std::printf("Screenshot: the reference %s is written; look at it before you commit it\n", referencePath().c_str());
        return;
    }
    Picture reference = load(referencePath());
    ASSERT_FALSE(reference.rgb.empty()) << "cannot read " << referencePath();
    Comparison c = compare(reference, now);
    if (!c.matches()) {
        const std::string kept = (std::filesystem::temp_directory_path() / "kestrava-screenshot-flight.png").string();
        std::filesystem::copy_file(shot, kept, std::filesystem::copy_options::overwrite_existing);
        ADD_FAILURE() << "the flight no longer looks as it did: " << c.cellsDiffering << " of " << kCellsX * kCellsY
                      << " cells of the screen changed (worst by " << c.worstCell << " of 255). The new picture is " << kept
                      << "; if the change is meant, run `make screenshot-reference` and commit the new reference";
    }
}

}  // namespace

}  // namespace screenshot_test
}  // namespace
