#pragma once
// A timer control: mode 0 off, 1 fire once, 2 fire repeatedly; a period in milliseconds.
#include "platform/control.h"

namespace plat {

class Timer final : public Control {
public:
    // Joins its window's timers, which the window starts once it is built.
    Timer(Window& window, ControlKind kind, std::string name, int index);
    ~Timer() override;
    bool drawn() const override { return false; }

    int Mode() const { return mode_; }
    // Off to on starts the count from now; the same mode again does nothing; the period is kept.
    void set_mode(int mode);
    int Period() const { return period_; }
    // On an armed timer the count restarts from now. Inside its own Action, the last period set is
    // the delay to the next Action. Negative counts as 0: fire at the next opportunity.
    void set_period(int ms);

    std::function<void(Timer&)> on_action;

    // Design-time mode and period: no arming yet (the window arms its timers once it is built).
    void apply(const ControlSpec& row) override;
    void start_from_design() { set_mode(init_mode_); }

    // For the event loop.
    void fire();

private:
    void arm();
    int mode_ = 0;
    int init_mode_ = 0;
    int period_ = 0;
    bool in_action_ = false;
};

} // namespace plat
