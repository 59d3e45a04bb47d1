// The headless GUI backend: reports every element drawn to the world's gui hook and answers buttons
// from the engine's mouse. The ImGui backend builds on it, so windowed runs report the same events.
//
// Each report is {"kind": "label" | "button" | "texture" | "scrollView", "rect": [x, y, w, h], ...}
// with "text" (label, button), "texture" (its name, or null), "content" and "scroll" (scroll view).
// Rects are reported as the game gave them (inside a scroll view: relative to its content).
//
// The GUI's pointer is the first finger on the screen, else the mouse: a button is pressed in the
// frame that pointer goes down over it, and a press inside a scroll view's visible area that is then
// dragged scrolls the view with it (the wheel also scrolls, in a window), as a finger scrolls a list
// on a phone.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/ui/Gui.h"

namespace engine {

class RecordingGuiBackend : public GuiBackend {
public:
    void begin(World& world) override;
    void end(World& world) override;
    void setSkin(const GuiSkin* skin) override { skin_ = skin; }
    void drawTexture(const Rect& r, Texture* texture, ScaleMode mode, bool alphaBlend) override;
    bool button(const Rect& r, const std::string& text) override;
    void label(const Rect& r, const std::string& text) override;
    Vec2 beginScrollView(const Rect& position, Vec2 scroll, const Rect& content) override;
    void endScrollView() override;

    const GuiSkin* skin() const { return skin_; }
    // Where a rect given at this point of the pass lies on the screen (pixels from the top-left).
    Rect toScreen(const Rect& r) const;
    // The part of the screen that shows at this point of the pass (inside every open scroll view).
    Rect visibleArea() const;
    // The GUI's pointer (the first touch, else the mouse), in pixels from the top-left.
    Vec2 mouse() const;
    bool mouseOver(const Rect& screenRect) const;

    // What the last GUI pass drew, each element's visible part on the screen (pixels from the
    // top-left, cut by the scroll views around it; elements scrolled out of sight are left out).
    struct Drawn {
        std::string kind;             // "label", "button", "texture", "scrollView"
        std::string name;             // its text, or the texture's name
        Rect screen;
    };
    const std::vector<Drawn>& drawn() const { return drawn_; }

protected:
    World& world() const;
    void report(Json element) const;
    void remember(const std::string& kind, const std::string& name, const Rect& r);
    struct Pointer {
        bool present = false;         // a finger is down, or there is a mouse
        bool pressed = false;         // went down in this frame
        bool held = false;
        Vec2 position{0, 0};          // pixels from the top-left
    };
    Pointer pointer() const;
    struct View {
        Rect screen;                  // the scroll view's visible area on the screen
        Vec2 scroll{0, 0};
        Rect visible;                 // that area cut by the views around it
    };
    std::vector<View> views_;
    const GuiSkin* skin_ = nullptr;
    World* world_ = nullptr;          // set by begin; until then the current world
    std::vector<Drawn> drawn_;

    // A drag that scrolls a view: the view is known by its place in the pass (the n-th scroll view
    // begun), which an immediate-mode GUI keeps from frame to frame.
    struct Drag {
        bool active = false;
        int view = -1;
        Vec2 last{0, 0};
        bool seen = false;            // the view was drawn in this pass
    };
    Drag drag_;
    int viewSerial_ = 0;
};

Json rectJson(const Rect& r);

}  // namespace engine
