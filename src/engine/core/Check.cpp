#include "engine/core/Check.h"

#include <atomic>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {

std::string CheckReport::text() const {
    return std::string("engine check failed at ") + file + ":" + std::to_string(line) + " in " + function + ": " + what +
           " (" + condition + ")";
}

CheckFailure::CheckFailure(CheckReport report) : std::logic_error(report.text()), report_(std::move(report)) {}

namespace check {
namespace {
std::atomic<Handler> gHandler{nullptr};
}  // namespace

void logAndAbort(const CheckReport& report) {
    log::error(report.text());
    std::abort();
}

void throwOnFailure(const CheckReport& report) {
    log::error(report.text());
    throw CheckFailure(report);
}

Handler setHandler(Handler handler) { return gHandler.exchange(handler); }

void failed(const char* file, int line, const char* function, const char* condition, std::string what) {
    CheckReport report;
    report.file = file;
    report.line = line;
    report.function = function;
    report.condition = condition;
    report.what = std::move(what);
    Handler handler = gHandler.load();
    if (!handler) logAndAbort(report);
    handler(report);
    std::abort();   // the handler returned
}

}  // namespace check
}  // namespace engine
