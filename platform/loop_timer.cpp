#include "platform/loop_timer.h"

#include "platform/event_loop.h"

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

} // namespace plat
