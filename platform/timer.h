#pragma once
// Timers: mode 0 off, 1 fire once, 2 fire repeatedly; a period in milliseconds. `LoopTimer` is the
// rule on the event loop, owned by whatever needs one; `Timer` is the control a window's layout
// makes, the same rule with the control's Action event.
#include "platform/control.h"

#include <functional>

namespace plat {

class LoopTimer {
public:
    LoopTimer() = default;
    explicit LoopTimer(int period) : period_(period < 0 ? 0 : period) {}
    virtual ~LoopTimer();
    LoopTimer(const LoopTimer&) = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

    int Mode() const { return mode_; }
    // Off to on starts the count from now; the same mode again does nothing; the period is kept.
    void set_mode(int mode);
    int Period() const { return period_; }
    // On an armed timer the count restarts from now. Inside its own Action, the last period set is
    // the delay to the next Action. Negative counts as 0: fire at the next opportunity.
    void set_period(int ms);

    // A timer that is no control runs this as its Action.
    std::function<void()> on_timeout;

    // For the event loop.
    void fire();

protected:
    virtual void action();
    // Design-time mode and period, before the timer is started.
    void set_design(int mode, int period);
    void start_from_design() { set_mode(init_mode_); }

private:
    void arm();
    int mode_ = 0;
    int init_mode_ = 0;
    int period_ = 0;
    bool in_action_ = false;
};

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
