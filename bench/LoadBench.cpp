// Reading the flight: a fresh headless runner opening GameScene01 from the game's own data and stepping
// its first frame (models, the terrain's collision tree, templates, every component's start). The
// program's own start (loading libraries) is left out; bench/rows/35-loading.sh measures the whole.
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/Runner.h"

namespace {

constexpr float kDt = 1.0f / 60;

void BM_LoadGameScene01(benchmark::State& state) {
    for (auto _ : state) {
        kestrava::RunOptions o;
        o.headless = true;
        o.scene = "GameScene01";
        o.seed = 7;
        o.prefsPath = ":memory:";
        o.quiet = true;
        kestrava::Runner runner(o);
        std::ostringstream out, err;
        runner.setStreams(out, err);
        if (runner.open() != 0 || runner.loadFirstScene() != 0 || runner.stepFrame(kDt) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        runner.finish(0);
    }
}
BENCHMARK(BM_LoadGameScene01)->Unit(benchmark::kMillisecond);

}  // namespace
