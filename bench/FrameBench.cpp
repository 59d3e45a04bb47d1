// One headless frame with a crowded scene: 10,000 objects each carrying a trivial component and 1,000
// calls by name waiting in the scheduler. The budget is a 60 Hz frame; the engine's share should stay
// well under a millisecond.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Runner.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kObjects = 10000;
constexpr int kCalls = 1000;

class BenchTicker : public engine::Component {
public:
    int ticks = 0;
    int pings = 0;
    void update() override { ++ticks; }
    void ping() { ++pings; }
};
KESTRAVA_COMPONENT(BenchTicker, state(ticks, pings), methods(ping))
KESTRAVA_REGISTER(BenchTicker)

}  // namespace

namespace {

// Spreads the calls over the objects. repeating: every call repeats once a second from a random start,
// so about 17 run in each frame; otherwise they are all due an hour from now and only wait.
void populate(engine::World& world, bool repeating) {
    std::vector<BenchTicker*> tickers;
    tickers.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) tickers.push_back(world.createObject("Ticker")->addComponent<BenchTicker>());
    for (int i = 0; i < kCalls; ++i) {
        BenchTicker* t = tickers[static_cast<std::size_t>(i) * kObjects / kCalls];
        if (repeating) t->invokeRepeating("ping", world.random().range(0.0f, 1.0f), 1.0f);
        else t->invoke("ping", 3600);
    }
}

void BM_HeadlessFrame(benchmark::State& state) {
    engine::World world;
    populate(world, state.range(0) != 0);
    world.step(kDt);   // every component's start
    for (auto _ : state) world.step(kDt);
    state.counters["objects"] = kObjects;
    state.counters["pendingCalls"] = static_cast<double>(world.scheduler().pendingCount());
}
BENCHMARK(BM_HeadlessFrame)->ArgName("repeatingCalls")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same frame through the runner: the world's step plus a frame line with two watches, written
// to a trace file.
void BM_RunnerFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("kestrava-frame-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["Empty"]})";
    std::ofstream(dir / "scenes" / "Empty.json") << R"({"name": "Empty", "objects": []})";

    kestrava::RunOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    o.prefsPath = ":memory:";
    o.quiet = true;
    o.tracePath = (dir / "trace.jsonl").string();
    o.watches = {"#BenchTicker", "*.BenchTicker.ticks"};
    kestrava::Runner runner(o);
    std::ostringstream out, err;
    runner.setStreams(out, err);
    if (runner.open() != 0 || runner.loadFirstScene() != 0) {
        state.SkipWithError(err.str().c_str());
        return;
    }
    populate(*runner.world(), true);
    runner.stepFrame(kDt);
    for (auto _ : state) runner.stepFrame(kDt);
    runner.finish(0);
    fs::remove_all(dir);
}
BENCHMARK(BM_RunnerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
