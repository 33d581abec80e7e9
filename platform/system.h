#pragma once
// Keyboard state and screen metrics, kept by the view (or a test) and read by the program.
#include "platform/graphics.h"

#include <set>
#include <vector>

namespace plat {

class Keyboard {
public:
    // By the Mac virtual key codes the program uses (51 is Backspace).
    bool AsyncKeyDown(int code) const { return down_.count(code) > 0; }
    void press(int code) { down_.insert(code); }
    void release(int code) { down_.erase(code); }
    void clear() { down_.clear(); }

private:
    std::set<int> down_;
};
Keyboard& keyboard();

struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Margins&) const = default;
};

struct Screen {
    int Width = 1280, Height = 1024;
    int AvailableLeft = 0, AvailableTop = 0, AvailableWidth = 1280, AvailableHeight = 1024;
    // The menu bar a window carries above its content area; 0 where the menus are the screen's.
    int MenuBarHeight = 0;
    // The frame a window manager puts around a window it frames, its title bar above and its
    // borders, as the view has seen it on a window of ours; none with no window manager, or before
    // any window was framed.
    Margins WindowFrame{};
    // The available areas of any further screens.
    std::vector<Rect> OtherAvailable{};

    Rect available() const { return {AvailableLeft, AvailableTop, AvailableWidth, AvailableHeight}; }
};
// The main screen.
Screen& screen();

// Where a window's frame goes so that all of it lies on the available area of the screen holding
// most of it (the main screen when it is on none). A frame larger than that area keeps its top and
// left edges on it, where its title and menus are.
Rect on_screen(const Rect& frame, const Screen& s);
// The available area of the screen holding most of `frame` (the main screen's when none does).
Rect screen_area_holding(const Rect& frame, const Screen& s);

} // namespace plat
