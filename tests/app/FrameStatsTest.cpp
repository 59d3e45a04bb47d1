/*
 * Checks the frame time statistics in two layers: the histogram that estimates quantiles in fixed
 * space, and the summary built from the start and end of each frame. The histogram is fed random
 * times from fixed seeds and compared with quantiles taken from the full sorted list. The summary
 * gets invented time points instead of real waiting, so its results can be worked out by hand.
 */
#include "app/FrameStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {
namespace frame_stats_test {

namespace {

using kestrava::FrameStats;
using Histogram = kestrava::FrameStats::Histogram;

// The nearest-rank quantile: of 10 values, q = 0.99 gives rank ceil(9.9) = 10, the largest. The
// clamp lifts rank 0 to 1 for q = 0. The list must not be empty.
double exactQuantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

TEST(FrameStatsHistogram, QuantilesStayWithinAQuarterPercentOfTheExactOnes) {
    struct Case { const char* name; std::function<double(std::mt19937&)> draw; };
    const std::vector<Case> cases = {
        {"steady 60 Hz with jitter", [](std::mt19937& r) { return std::normal_distribution<double>(16.67, 0.4)(r); }},
        {"fast headless frames", [](std::mt19937& r) { return std::uniform_real_distribution<double>(0.05, 0.9)(r); }},
        {"long tail of hitches", [](std::mt19937& r) { return std::lognormal_distribution<double>(1.0, 1.2)(r); }},
    };
    for (const Case& c : cases) {
        // A fixed seed for each case keeps the draws the same from run to run on one standard
        // library.
        std::mt19937 rng(11);
        Histogram h;
        std::vector<double> all;
        for (int i = 0; i < 20000; ++i) {
            // The normal distribution can give values at or below zero, so times are held to at
            // least 0.01 ms.
            double ms = std::max(0.01, c.draw(rng));
            h.add(ms);
            all.push_back(ms);
        }
        for (double q : {0.5, 0.9, 0.99}) {
            double exact = exactQuantile(all, q);
            // The tolerance is relative, 0.26 percent: about 0.043 ms at 16.67 ms.
            EXPECT_NEAR(h.quantile(q), exact, exact * 0.0026) << c.name << " q=" << q;
        }
        // The top quantile must be the true maximum, not a bin's estimate.
        EXPECT_EQ(h.quantile(1.0), *std::max_element(all.begin(), all.end())) << c.name;
    }
}

TEST(FrameStatsHistogram, SpaceIsFixedAndSmallCasesAreExact) {
    Histogram h;
    EXPECT_EQ(h.quantile(0.5), 0.0) << "empty";
    h.add(16.5);
    EXPECT_EQ(h.quantile(0.5), 16.5);
    EXPECT_EQ(h.quantile(0.99), 16.5);
    const std::size_t bytes = h.bytes();
    EXPECT_LE(bytes, 32u * 1024);
    // Every seventh frame is slow, about 14 percent, so the median falls among the 16.5 ms frames
    // and the 99th percentile among the 33.3 ms ones.
    for (int i = 0; i < 2'000'000; ++i) h.add(i % 7 == 0 ? 33.3 : 16.5);
    EXPECT_EQ(h.bytes(), bytes) << "two million frames take no more room than one";
    EXPECT_EQ(h.count(), 2'000'001u);
    EXPECT_NEAR(h.quantile(0.5), 16.5, 16.5 * 0.0026);
    EXPECT_NEAR(h.quantile(0.99), 33.3, 33.3 * 0.0026);
    // Out-of-range times land in the end bins instead of being lost.
    h.add(0.0);
    h.add(1e9);
    EXPECT_EQ(h.count(), 2'000'003u);
    EXPECT_EQ(h.quantile(1.0), 1e9);
}

TEST(FrameStatsSummary, CountsFramesFromStartToStartAndTheLastToItsEnd) {
    using Clock = FrameStats::Clock;
    using std::chrono::milliseconds;
    FrameStats stats;
    Clock::time_point t0 = Clock::now();
    // Nine frames of 10 ms, then one of 40 ms (from its start to its end).
    for (int i = 0; i < 10; ++i) {
        // Starts lie 10 ms apart though frames 0 to 8 end after 5 ms; the time between starts is
        // what counts. Only the last frame, with no start after it, is measured to its end.
        stats.frameStarted(t0 + milliseconds(10 * i));
        stats.frameEnded(t0 + milliseconds(10 * i + (i == 9 ? 40 : 5)));
    }
    engine::Json s = stats.summary();
    EXPECT_EQ(s["frames"], 10);
    EXPECT_NEAR(s["medianFrameMs"].get<double>(), 10.0, 0.03);
    EXPECT_NEAR(s["p99FrameMs"].get<double>(), 40.0, 0.001);
    // Ten frames in 9 * 10 + 40 = 130 ms make about 76.9 frames per second.
    EXPECT_NEAR(s["fps"].get<double>(), 10 * 1000.0 / 130, 0.01);
    EXPECT_GE(s["firstFrameMs"].get<double>(), 0.0);
}

}  // namespace

}  // namespace frame_stats_test
}  // namespace
