// Frame times for --stats, kept in fixed space however long the run: a histogram of frame times on a
// logarithmic scale (bins 0.5% wide from 1 microsecond to 100 seconds), so a two-hour flight costs the
// same few kilobytes as a ten-second one. The median and the 99th percentile come from the bins and
// are within 0.25% of the exact order statistic; the shortest and longest frames are exact, so a run
// of one frame, or of equal frames, reports them exactly.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/core/Json.h"

namespace kestrava {

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;

    void frameStarted(Clock::time_point now);
    void frameEnded(Clock::time_point now);
    // {"firstFrameMs", "frames", "fps", "medianFrameMs", "p99FrameMs"}; firstFrameMs counts from the
    // program's start. A frame lasts from its start to the next frame's start; the last one to its end.
    engine::Json summary() const;

    // The histogram on its own, for the summary and for tests.
    class Histogram {
    public:
        void add(double ms);
        std::uint64_t count() const { return count_; }
        // The q-quantile (0 < q <= 1): the ceil(q * count)-th shortest time; 0 when empty.
        double quantile(double q) const;
        std::size_t bytes() const { return bins_.capacity() * sizeof(std::uint32_t); }

    private:
        std::vector<std::uint32_t> bins_;   // made on the first sample, never resized after
        std::uint64_t count_ = 0;
        double min_ = 0, max_ = 0;
    };

private:
    Histogram frames_;
    Clock::time_point lastStart_{}, lastEnd_{}, firstStart_{};
    bool started_ = false;
    double firstFrameMs_ = -1;
};

}  // namespace kestrava
