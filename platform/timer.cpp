/*
 * A window's timer control: its constructor adds it to the window's timers, apply() records design
 * mode and period without arming, and action() calls the handler.
 */
#include "platform/timer.h"

#include "platform/window.h"

namespace plat {

Timer::Timer(Window& window, ControlKind kind, std::string name, int index)
    : Control(window, kind, std::move(name), index)
{
    window.timers_.push_back(this);
}

void Timer::apply(const ControlSpec& row)
{
    Control::apply(row);
    set_design(row.mode, row.period);
}

void Timer::action()
{
    if (on_action)
        on_action(*this);
}

} // namespace plat
