#pragma once
// The model's one thread of events. Every application, window, control, menu, timer and Apple
// event runs through dispatch(), to completion, before the next one. Time is the model's own:
// the program's driver feeds it the real clock, tests advance it by hand.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace plat {

class LoopTimer;

class EventLoop {
public:
    int64_t now() const { return now_; }

    // Runs fn as one event: a failure nobody caught is reported on stderr and the program goes on.
    // Nested calls (an event raised inside another) run inline and share the outer boundary.
    void dispatch(const std::function<void()>& fn);

    // Queues fn to run as its own event after the current one (or at the next opportunity).
    void post(std::function<void()> fn);

    // Virtual time: runs everything that falls due up to now() + ms, each timer at its own time.
    void advance(int64_t ms) { advance_to(now_ + ms); }
    void advance_to(int64_t t);
    // Real time: the clock already reads t; runs what is due by then, late timers once each.
    void run_due(int64_t t);
    // Runs posted events and timers due now, without moving the clock.
    void run_pending() { advance_to(now_); }

    // The earliest moment something is due, or nothing.
    std::optional<int64_t> next_due() const;

    // While a modal dialog is open nothing else runs: posted events and timers wait.
    bool modal() const { return modal_depth_ > 0; }
    void enter_modal() { ++modal_depth_; }
    void leave_modal();

    bool in_event() const { return depth_ > 0; }

    // Called after every outermost event, so a view can mirror the model once per event.
    std::function<void()> after_event;
    // Called whenever next_due() may have moved earlier, so a real driver can re-arm.
    std::function<void()> on_schedule_changed;

    // For timers only.
    void arm(LoopTimer* t, int64_t due);
    void disarm(LoopTimer* t);

    // A fresh loop for a test: clock at 0, nothing queued.
    void reset();

private:
    // Timers armed at or after the sequence number `horizon` wait for a later pass.
    bool run_one(int64_t limit, bool step_clock, uint64_t horizon = UINT64_MAX);

    int64_t now_ = 0;
    int depth_ = 0;
    int modal_depth_ = 0;
    uint64_t seq_ = 0;
    std::multimap<uint64_t, std::function<void()>> posted_;       // by sequence
    std::map<std::pair<int64_t, uint64_t>, LoopTimer*> timers_;       // by (due, arming order)
    std::map<LoopTimer*, std::pair<int64_t, uint64_t>> armed_;
};

EventLoop& loop();

} // namespace plat
