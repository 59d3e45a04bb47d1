#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>

namespace kestrava {
namespace {

using Clock = FrameStats::Clock;

// As near the program's start as portable code gets (static initialisation).
const Clock::time_point kProgramStart = Clock::now();

constexpr double kLowestMs = 1e-3;     // 1 microsecond; shorter frames share the first bin
constexpr double kBinRatio = 1.005;    // each bin is 0.5% wider than the one before
constexpr std::size_t kBins = 3700;    // up to about 1e-3 * 1.005^3700 ms, some 100 seconds

const double kLogRatio = std::log(kBinRatio);

double msBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double rounded(double v) { return std::round(v * 1000) / 1000; }

std::size_t binOf(double ms) {
    if (!(ms > kLowestMs)) return 0;   // also NaN
    double i = std::floor(std::log(ms / kLowestMs) / kLogRatio);
    return i >= static_cast<double>(kBins - 1) ? kBins - 1 : static_cast<std::size_t>(i);
}

// The middle of a bin on the logarithmic scale.
double middleOf(std::size_t bin) { return kLowestMs * std::exp((static_cast<double>(bin) + 0.5) * kLogRatio); }

}  // namespace

void FrameStats::Histogram::add(double ms) {
    if (bins_.empty()) bins_.assign(kBins, 0);
    std::uint32_t& bin = bins_[binOf(ms)];
    if (bin < UINT32_MAX) ++bin;
    min_ = count_ == 0 ? ms : std::min(min_, ms);
    max_ = count_ == 0 ? ms : std::max(max_, ms);
    ++count_;
}

double FrameStats::Histogram::quantile(double q) const {
    if (count_ == 0) return 0;
    auto rank = static_cast<std::uint64_t>(std::ceil(q * static_cast<double>(count_)));
    rank = std::clamp<std::uint64_t>(rank, 1, count_);
    if (rank == 1) return min_;
    if (rank == count_) return max_;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < bins_.size(); ++i) {
        seen += bins_[i];
        if (seen >= rank) return std::clamp(middleOf(i), min_, max_);
    }
    return max_;
}

void FrameStats::frameStarted(Clock::time_point now) {
    if (started_) frames_.add(msBetween(lastStart_, now));
    else firstStart_ = now;
    started_ = true;
    lastStart_ = now;
}

void FrameStats::frameEnded(Clock::time_point now) {
    if (firstFrameMs_ < 0) firstFrameMs_ = msBetween(kProgramStart, now);
    lastEnd_ = now;
}

engine::Json FrameStats::summary() const {
    Histogram all = frames_;
    if (started_) all.add(msBetween(lastStart_, lastEnd_));   // the last frame, to its end
    double totalMs = started_ ? msBetween(firstStart_, lastEnd_) : 0;
    double fps = totalMs > 0 ? static_cast<double>(all.count()) * 1000.0 / totalMs : 0;
    return engine::Json{{"firstFrameMs", rounded(std::max(0.0, firstFrameMs_))},
                        {"frames", all.count()},
                        {"fps", rounded(fps)},
                        {"medianFrameMs", rounded(all.quantile(0.5))},
                        {"p99FrameMs", rounded(all.quantile(0.99))}};
}

}  // namespace kestrava
