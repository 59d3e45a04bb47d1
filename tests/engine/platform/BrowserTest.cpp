#include "engine/platform/Browser.h"

#include <gtest/gtest.h>

namespace {
namespace browser_test {

using engine::RuntimePlatform;
using engine::browser::platformFromUserAgent;

namespace {

TEST(Browser, PhonesAndTabletsAreMobilePlatformsOtherBrowsersAreNot) {
    struct Case { const char* ua; int touchPoints; RuntimePlatform expected; };
    const Case cases[] = {
        {"Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36",
         5, RuntimePlatform::Android},
        {"Mozilla/5.0 (Linux; Android 13; SM-X700) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36",
         10, RuntimePlatform::Android},   // an Android tablet (no "Mobile")
        {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 Mobile/15E148 Safari/604.1",
         5, RuntimePlatform::IPhonePlayer},
        {"Mozilla/5.0 (iPad; CPU OS 12_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148",
         5, RuntimePlatform::IPhonePlayer},
        // iPadOS asks for the desktop page and calls itself a Mac: only the touch screen tells.
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 Safari/605.1.15",
         5, RuntimePlatform::IPhonePlayer},
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 Safari/605.1.15",
         0, RuntimePlatform::WebGLPlayer},
        {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Safari/537.36",
         0, RuntimePlatform::WebGLPlayer},
        // A Windows laptop with a touch screen is still a desktop (keyboard and mouse).
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:121.0) Gecko/20100101 Firefox/121.0", 10, RuntimePlatform::WebGLPlayer},
        {"", 0, RuntimePlatform::WebGLPlayer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platformFromUserAgent(c.ua, c.touchPoints), c.expected) << c.ua << " with " << c.touchPoints << " touch points";
}

}  // namespace

}  // namespace browser_test
}  // namespace
