// The engine's public face, the screen layout report (what each element covers on the screen), for the
// few game files that check a layout. Apart from Ui.h: it reads and writes JSON.
#pragma once

#include "engine/ui/ScreenLayout.h"
