#include "engine/platform/Browser.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::browser {

namespace {
bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }
}  // namespace

RuntimePlatform platformFromUserAgent(const std::string& ua, int touchPoints) {
    if (contains(ua, "Android")) return RuntimePlatform::Android;
    if (contains(ua, "iPhone") || contains(ua, "iPad") || contains(ua, "iPod")) return RuntimePlatform::IPhonePlayer;
    // iPadOS asks for desktop pages by default and names itself a Mac; Macs have no touch screen.
    if (contains(ua, "Macintosh") && touchPoints > 1) return RuntimePlatform::IPhonePlayer;
    return RuntimePlatform::WebGLPlayer;
}

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(int, kestravaUserAgent, (char* buffer, int size), {
    var ua = typeof navigator === "undefined" ? "" : String(navigator.userAgent || "");
    stringToUTF8(ua, buffer, size);
    return lengthBytesUTF8(ua);
});
EM_JS(int, kestravaMaxTouchPoints, (), {
    return typeof navigator === "undefined" ? 0 : (navigator.maxTouchPoints | 0);
});
EM_JS(void, kestravaPersist, (), {
    if (Module.kestravaPersist) Module.kestravaPersist();
});
// clang-format on

std::string userAgent() {
    char buffer[512];
    kestravaUserAgent(buffer, sizeof buffer);   // a longer one is cut; the words we look for come early
    return buffer;
}
int maxTouchPoints() { return kestravaMaxTouchPoints(); }
void persistFiles() { kestravaPersist(); }
#else
std::string userAgent() { return {}; }
int maxTouchPoints() { return 0; }
void persistFiles() {}
#endif

}  // namespace engine::browser
