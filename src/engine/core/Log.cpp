/*
 * Sends each log line, cut to kMaxLineBytes, to standard error and to the listeners, or into a
 * buffer while the calling thread holds its output. Held lines reach neither until release writes
 * them again.
 */
#include "engine/core/Log.h"

#include "engine/core/Json.h"

#include <cstdio>
#include <map>

namespace engine::log {
namespace {
std::map<int, Listener>& listeners() {
    static std::map<int, Listener> all;
    return all;
}
int nextHandle = 1;
bool echo = true;
thread_local std::vector<HeldLine>* held = nullptr;
}  // namespace

void write(Level level, const std::string& whole) {
    const std::string text = excerpt(whole, kMaxLineBytes);
    if (held) {
        held->push_back({level, text});
        return;
    }
    if (echo) {
        const char* prefix = level == Level::Error ? "error: " : level == Level::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    }
    // Copy so a listener may remove itself while being called.
    auto copy = listeners();
    // The map is ordered by handle, so listeners run in the order they were added.
    for (auto& [handle, listener] : copy) listener(level, text);
}

void info(const std::string& text) { write(Level::Info, text); }
void warning(const std::string& text) { write(Level::Warning, text); }
void error(const std::string& text) { write(Level::Error, text); }

int addListener(Listener listener) {
    int handle = nextHandle++;
    listeners()[handle] = std::move(listener);
    return handle;
}

void removeListener(int handle) { listeners().erase(handle); }

void setEcho(bool on) { echo = on; }

// The earlier buffer is remembered and put back by the destructor, so holds can nest on a thread.
HoldOnThisThread::HoldOnThisThread(std::vector<HeldLine>& into) : previous_(held) { held = &into; }
HoldOnThisThread::~HoldOnThisThread() { held = previous_; }

// Swapping first empties the caller's list and keeps the loop valid even if this thread still
// holds into that same list, where write would append.
void release(std::vector<HeldLine>& lines) {
    std::vector<HeldLine> out;
    out.swap(lines);
    for (const HeldLine& line : out) write(line.level, line.text);
}

}  // namespace engine::log
