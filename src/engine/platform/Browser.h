// What the game needs from the page when it runs in a browser: which kind of device the browser is
// on, and keeping the store's folder (in IndexedDB) up to date. Off the browser these do nothing.
#pragma once

#include <string>

#include "engine/platform/Device.h"

namespace engine::browser {

// A phone's or tablet's browser is a mobile platform (touch controls, the back key): Android for
// Android, IPhonePlayer for iPhone, iPad and iPod (and an iPad that calls itself a Mac but has a touch
// screen); any other browser is WebGLPlayer (keyboard and mouse).
RuntimePlatform platformFromUserAgent(const std::string& userAgent, int maxTouchPoints);

// navigator.userAgent and navigator.maxTouchPoints; "" and 0 off the browser.
std::string userAgent();
int maxTouchPoints();

// Copies the persistent folder to the browser's storage after a write (the copy runs in the
// background; a second request while one runs is folded into one more copy). The page says so when
// the browser refuses the storage.
void persistFiles();

}  // namespace engine::browser
