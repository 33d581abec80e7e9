#pragma once
// The timer control a window's layout makes: the event loop's timer rule (LoopTimer, loop_timer.h)
// with the control's Action event.
#include "platform/control.h"
#include "platform/loop_timer.h"

namespace plat {

class Timer final : public Control, public LoopTimer {
public:
    // Joins its window's timers, which the window starts once it is built.
    Timer(Window& window, ControlKind kind, std::string name, int index);
    bool drawn() const override { return false; }

    std::function<void(Timer&)> on_action;

    // Design-time mode and period: no arming yet (the window arms its timers once it is built).
    void apply(const ControlSpec& row) override;
    using LoopTimer::start_from_design;

protected:
    void action() override;
};

} // namespace plat
