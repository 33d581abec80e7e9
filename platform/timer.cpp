#include "platform/timer.h"

#include "platform/event_loop.h"
#include "platform/window.h"

namespace plat {

LoopTimer::~LoopTimer() { loop().disarm(this); }

void LoopTimer::set_design(int mode, int period)
{
    init_mode_ = mode;
    period_ = period < 0 ? 0 : period;
}

void LoopTimer::arm() { loop().arm(this, loop().now() + period_); }

void LoopTimer::set_mode(int mode)
{
    if (mode < 0 || mode > 2)
        mode = 0;
    if (mode == mode_)
        return;
    int old = mode_;
    mode_ = mode;
    if (mode == 0)
        loop().disarm(this);
    else if (old == 0 && !in_action_)
        arm();
    // Once <-> repeating keeps the count running. Inside its own Action the timer is re-armed
    // when the Action returns.
}

void LoopTimer::set_period(int ms)
{
    period_ = ms < 0 ? 0 : ms;
    if (mode_ != 0 && !in_action_)
        arm();
}

void LoopTimer::action()
{
    if (on_timeout)
        on_timeout();
}

void LoopTimer::fire()
{
    if (mode_ == 0)
        return;
    if (mode_ == 1)
        mode_ = 0;
    in_action_ = true;
    // The Action is one event; a failure in it is stopped at the boundary and the timer keeps the
    // mode and period it was last given.
    loop().dispatch([this] { action(); });
    in_action_ = false;
    if (mode_ != 0)
        arm();
}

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
