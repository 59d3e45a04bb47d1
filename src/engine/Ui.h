// The engine's public face, screens: canvases, UI elements and their events, the UI system (safe area,
// pointer), flashing texts and the immediate-mode GUI.
#pragma once

#include "engine/ui/Gui.h"
#include "engine/ui/TextFlash.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
