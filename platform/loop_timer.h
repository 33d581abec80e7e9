#pragma once
// A timer on the event loop: mode 0 off, 1 fire once, 2 fire repeatedly; a period in
// milliseconds. Owned by whatever needs one (the chime engine's); it knows nothing of windows, so
// what uses only it links no window model. `Timer` (timer.h), the control a window's layout makes,
// is the same rule with the control's Action event.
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

} // namespace plat
