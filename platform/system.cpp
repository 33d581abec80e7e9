/*
 * Hands out the shared keyboard and main screen, and fits window frames onto the screen area
 * overlapping them most.
 */
#include "platform/system.h"

#include <algorithm>

namespace plat {

Keyboard& keyboard()
{
    static Keyboard k;
    return k;
}

Screen& screen()
{
    static Screen s;
    return s;
}

namespace {

long long overlap(const Rect& a, const Rect& b)
{
    const Rect i = a.intersected(b);
    return i.empty() ? 0 : (long long)i.width * i.height;
}

} // namespace

Rect screen_area_holding(const Rect& frame, const Screen& s)
{
    Rect area = s.available();
    long long most = overlap(frame, area);
    for (const Rect& other : s.OtherAvailable) {
        // Only strictly more overlap replaces the main area, so it wins ties and any frame
        // touching no screen.
        if (const long long o = overlap(frame, other); o > most) {
            most = o;
            area = other;
        }
    }
    return area;
}

Rect on_screen(const Rect& frame, const Screen& s)
{
    const Rect area = screen_area_holding(frame, s);
    Rect r = frame;
    // Applied last, max keeps the left edge on the area even when the frame is wider than it.
    r.left = std::max(std::min(r.left, area.right() - r.width), area.left);
    r.top = std::max(std::min(r.top, area.bottom() - r.height), area.top);
    return r;
}

} // namespace plat
