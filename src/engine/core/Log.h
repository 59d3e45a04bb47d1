// The debug log: one line per call. Lines go to standard error and to every listener
// (the headless trace records them as "log" events). A line longer than kMaxLineBytes is cut there
// (followed by "... (N bytes)"), so no outside text quoted in it can flood either.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine::log {

enum class Level { Info, Warning, Error };

constexpr std::size_t kMaxLineBytes = 4096;

using Listener = std::function<void(Level, const std::string&)>;

void info(const std::string& text);
void warning(const std::string& text);
void error(const std::string& text);
void write(Level level, const std::string& text);

// Returns a handle for removeListener.
int addListener(Listener listener);
void removeListener(int handle);

// Standard-error echo (on by default; tests and headless runs may turn it off).
void setEcho(bool on);

// Lines held back on one thread and written later, in order, by the thread that releases them: work
// moved onto a thread (a scene built while the window opens) logs at the point it would have logged
// without it, and never beside the other thread's lines. Held lines are cut as written ones are.
struct HeldLine {
    Level level;
    std::string text;
};
class HoldOnThisThread {
public:
    explicit HoldOnThisThread(std::vector<HeldLine>& into);
    ~HoldOnThisThread();
    HoldOnThisThread(const HoldOnThisThread&) = delete;
    HoldOnThisThread& operator=(const HoldOnThisThread&) = delete;

private:
    std::vector<HeldLine>* previous_;
};
void release(std::vector<HeldLine>& lines);   // writes them and empties the list

}  // namespace engine::log
