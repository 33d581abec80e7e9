/*
 * Runs the program's events on one thread: posted calls first, in posting order, then armed timers
 * by due time and arming order. Posted calls go through dispatch, which catches a Failure only at
 * the outermost level and then calls after_event. The clock is the loop's own: advance_to steps it
 * to each timer's due time, while run_due sets it once and runs what is due by then. While a modal
 * dialog is open, run_one runs nothing.
 */
#include "platform/event_loop.h"

#include "platform/failure.h"
#include "platform/loop_timer.h"

#include <cstdio>

namespace plat {

EventLoop& loop()
{
    static EventLoop instance;
    return instance;
}

void report_failure(const Failure& f) { std::fprintf(stderr, "aerolune: unhandled failure: %s\n", f.what()); }

void EventLoop::dispatch(const std::function<void()>& fn)
{
    // A nested call runs straight through, so a Failure reaches the outermost dispatch, and
    // after_event runs once per outermost event.
    if (depth_ > 0) {
        fn();
        return;
    }
    ++depth_;
    try {
        fn();
    } catch (const Failure& f) {
        report_failure(f);
    }
    --depth_;
    if (after_event)
        after_event();
}

void EventLoop::post(std::function<void()> fn)
{
    posted_.emplace(seq_++, std::move(fn));
    if (on_schedule_changed)
        on_schedule_changed();
}

void EventLoop::leave_modal()
{
    if (modal_depth_ > 0)
        --modal_depth_;
    if (modal_depth_ == 0 && on_schedule_changed)
        on_schedule_changed();
}

void EventLoop::arm(LoopTimer* t, int64_t due)
{
    // Re-arming drops the old entry, so a timer is armed at most once.
    disarm(t);
    // Equal due times fire in arming order: timers due at 5 with sequence numbers 3 and 7 fire 3
    // first.
    auto key = std::make_pair(due, seq_++);
    timers_.emplace(key, t);
    armed_.emplace(t, key);
    if (on_schedule_changed)
        on_schedule_changed();
}

void EventLoop::disarm(LoopTimer* t)
{
    auto it = armed_.find(t);
    if (it == armed_.end())
        return;
    timers_.erase(it->second);
    armed_.erase(it);
}

std::optional<int64_t> EventLoop::next_due() const
{
    if (!posted_.empty())
        return now_;
    if (timers_.empty())
        return std::nullopt;
    return std::max(now_, timers_.begin()->first.first);
}

bool EventLoop::run_one(int64_t limit, bool step_clock, uint64_t horizon)
{
    if (modal())
        return false;
    if (!posted_.empty()) {
        auto node = posted_.extract(posted_.begin());
        dispatch(node.mapped());
        return true;
    }
    // A timer whose sequence number is at or past horizon was armed after the pass began and is
    // left for the next pass.
    if (timers_.empty() || timers_.begin()->first.first > limit || timers_.begin()->first.second >= horizon)
        return false;
    auto [key, timer] = *timers_.begin();
    timers_.erase(timers_.begin());
    armed_.erase(timer);
    if (step_clock && key.first > now_)
        now_ = key.first;
    timer->fire();
    return true;
}

void EventLoop::advance_to(int64_t t)
{
    while (run_one(t, true)) {
    }
    // The clock never moves backward.
    if (t > now_)
        now_ = t;
}

void EventLoop::run_due(int64_t t)
{
    if (t > now_)
        now_ = t;
    // A timer armed during this pass, such as one that re-arms itself with period 0, waits for the
    // next pass, so the view's own events get their turn in between.
    const uint64_t horizon = seq_;
    while (run_one(now_, false, horizon)) {
    }
}

void EventLoop::reset()
{
    now_ = 0;
    depth_ = 0;
    modal_depth_ = 0;
    posted_.clear();
    timers_.clear();
    armed_.clear();
    after_event = nullptr;
    on_schedule_changed = nullptr;
}

} // namespace plat
