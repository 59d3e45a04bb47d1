#include "engine/render/PreparedFontAtlases.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <mutex>

namespace engine {
namespace {

struct Prepared {
    std::string path;
    int emPixels = 0;
    std::future<PreparedFontAtlas> atlas;
};

// The atlases waiting to be taken, and the threads rasterising them (joined at exit if still running).
struct Store {
    std::mutex lock;
    std::vector<Prepared> waiting;
    std::vector<std::future<void>> workers;
};

Store& store() {
    static Store s;
    return s;
}

#ifndef __EMSCRIPTEN__
PreparedFontAtlas rasterise(const std::string& path, int emPixels) {
    PreparedFontAtlas out;
    out.ok = out.atlas.load(path, emPixels, out.error);
    return out;
}
#endif

}  // namespace

void prepareFontAtlases(const std::vector<std::string>& paths, int emPixels) {
#ifdef __EMSCRIPTEN__
    (void)paths;
    (void)emPixels;
#else
    Store& s = store();
    std::lock_guard<std::mutex> hold(s.lock);
    std::vector<std::string> started;
    std::vector<std::promise<PreparedFontAtlas>> promises;
    for (const std::string& path : paths) {
        const bool waiting = std::any_of(s.waiting.begin(), s.waiting.end(),
                                         [&](const Prepared& p) { return p.path == path && p.emPixels == emPixels; });
        if (waiting || std::find(started.begin(), started.end(), path) != started.end()) continue;
        promises.emplace_back();
        s.waiting.push_back({path, emPixels, promises.back().get_future()});
        started.push_back(path);
    }
    if (started.empty()) return;
    // Workers that are done are let go here, so a long run that opens many windows keeps none.
    s.workers.erase(std::remove_if(s.workers.begin(), s.workers.end(),
                                   [](const std::future<void>& w) { return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }),
                    s.workers.end());
    s.workers.push_back(std::async(std::launch::async, [started = std::move(started), promises = std::move(promises), emPixels]() mutable {
        for (std::size_t i = 0; i < started.size(); ++i) {
            try {
                promises[i].set_value(rasterise(started[i], emPixels));
            } catch (...) {
                promises[i].set_exception(std::current_exception());
            }
        }
    }));
#endif
}

std::optional<PreparedFontAtlas> takePreparedFontAtlas(const std::string& path, int emPixels) {
    std::future<PreparedFontAtlas> atlas;
    {
        Store& s = store();
        std::lock_guard<std::mutex> hold(s.lock);
        auto it = std::find_if(s.waiting.begin(), s.waiting.end(),
                               [&](const Prepared& p) { return p.path == path && p.emPixels == emPixels; });
        if (it == s.waiting.end()) return std::nullopt;
        atlas = std::move(it->atlas);
        s.waiting.erase(it);
    }
    try {
        return atlas.get();
    } catch (const std::exception&) {
        return std::nullopt;   // (out of memory on the worker) the caller rasterises its own
    }
}

}  // namespace engine
