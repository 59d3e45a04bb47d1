// Engine checks: what the engine's callers must keep to, checked in every build (release included).
//
//   KESTRAVA_CHECK(target != nullptr, "instantiate needs a template");
//
// A failed check hands a report (file, line, function, the condition, what was wrong) to the check
// handler. The default handler writes the report as one error line to the log (so to standard error
// and to a headless run's trace) and aborts: a broken promise inside the engine is a fault to fix,
// never a state to play on in. Tests install check::throwOnFailure (or their own handler) to see the
// report as an engine::CheckFailure instead. The message is built only when the check fails.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

struct CheckReport {
    const char* file = "";
    int line = 0;
    const char* function = "";
    const char* condition = "";
    std::string what;
    // "engine check failed at src/engine/core/Object.h:71 in operator->: <what> (<condition>)"
    std::string text() const;
};

class CheckFailure : public std::logic_error {
public:
    explicit CheckFailure(CheckReport report);
    const CheckReport& report() const { return report_; }

private:
    CheckReport report_;
};

namespace check {

// A handler either does not return (aborts, throws) or returns to have the check abort after it.
using Handler = void (*)(const CheckReport&);

[[noreturn]] void logAndAbort(const CheckReport& report);     // the default
[[noreturn]] void throwOnFailure(const CheckReport& report);  // logs, then throws CheckFailure

// Installs a handler (nullptr: the default) and returns the one it replaces.
Handler setHandler(Handler handler);

// A handler for a scope (a test, a tool run), the previous one back at its end.
class ScopedHandler {
public:
    explicit ScopedHandler(Handler handler) : previous_(setHandler(handler)) {}
    ~ScopedHandler() { setHandler(previous_); }
    ScopedHandler(const ScopedHandler&) = delete;
    ScopedHandler& operator=(const ScopedHandler&) = delete;

private:
    Handler previous_;
};

// What KESTRAVA_CHECK calls when its condition is false.
[[noreturn]] void failed(const char* file, int line, const char* function, const char* condition, std::string what);

}  // namespace check
}  // namespace engine

#define KESTRAVA_CHECK(condition, what)                                                        \
    do {                                                                                       \
        if (!(condition)) ::engine::check::failed(__FILE__, __LINE__, __func__, #condition, (what)); \
    } while (false)
