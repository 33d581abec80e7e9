#pragma once
// Keyboard state and screen metrics, kept by the view (or a test) and read by the program.
#include <set>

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

struct Screen {
    int Width = 1280, Height = 1024;
    int AvailableLeft = 0, AvailableTop = 0, AvailableWidth = 1280, AvailableHeight = 1024;
};
// The main screen.
Screen& screen();

} // namespace plat
