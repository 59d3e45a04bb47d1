#include "engine/platform/MainLoop.h"

#include <memory>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
namespace {
struct Loop {
    std::function<bool()> frame;
    std::function<int()> done;
};

void tick(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    std::unique_ptr<Loop> owned(loop);
    int code = owned->done();
    EM_ASM({ if (Module.kestravaStopped) Module.kestravaStopped($0); }, code);   // the page says so
}
}  // namespace

void runMainLoop(std::function<bool()> frame, std::function<int()> done) {
    auto* loop = new Loop{std::move(frame), std::move(done)};
    // 0 frames per second: the browser's animation frames (its vsync). Never returns.
    emscripten_set_main_loop_arg(tick, loop, 0, 1);
}
#else
void runMainLoop(std::function<bool()> frame, std::function<int()> done) {
    while (frame()) {
    }
    done();
}
#endif

}  // namespace engine
