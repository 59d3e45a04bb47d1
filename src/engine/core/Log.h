// The debug log: one line per call. Lines go to standard error and to every listener
// (the headless trace records them as "log" events). A line longer than kMaxLineBytes is cut there
// (followed by "... (N bytes)"), so no outside text quoted in it can flood either.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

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

}  // namespace engine::log
