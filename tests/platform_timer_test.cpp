// Timers under the virtual clock: when an Action runs, and what mode and period the timer keeps,
// for every way the program switches, re-times and stops its timers.
#include "platform_fixture.h"

#include "platform/failure.h"
#include "platform/timer.h"

#include <cstdint>

namespace platform_test {
namespace {

using plat::Timer;

// A change the program makes to a timer, at a virtual time or inside the timer's own Action.
using Change = std::function<void(Timer&)>;

// Each helper returns a Change applied later, as its own event at a step's time or inside the
// Action.
Change mode(int m)
{
    return [m](Timer& t) { t.set_mode(m); };
}
Change period(int ms)
{
    return [ms](Timer& t) { t.set_period(ms); };
}
// a runs before b, so both(period(100), mode(1)) stores the period before the timer is armed.
Change both(Change a, Change b)
{
    return [a, b](Timer& t) {
        a(t);
        b(t);
    };
}
Change nothing()
{
    return [](Timer&) {};
}

// One change the run loop makes at virtual time at.
struct Step {
    int64_t at;
    Change change; // one event of its own at that time
};

// until is the clock the loop advances to after the last step; mode_after and period_after are
// read then.
struct TimerCase {
    const char* behaviour;
    std::vector<Step> steps;
    // Runs inside the Action; firing counts from 1.
    std::function<void(Timer&, int firing)> action;
    int64_t until;
    std::vector<int64_t> fired; // the clock at each Action
    int mode_after;
    int period_after;
};

// The Action's own changes on one firing, nothing on the others.
std::function<void(Timer&, int)> on_firing(int n, Change change)
{
    // firing is 1-based, so on_firing(1, ...) acts on the first Action only.
    return [n, change](Timer& t, int firing) {
        if (firing == n)
            change(t);
    };
}

class PlatformTimers : public PlatformTest {
protected:
    // Runs a case on a timer of a hidden window; returns the clock at each Action.
    std::vector<int64_t> run(const TimerCase& c)
    {
        // The row gives no mode or period; each case's steps set them.
        auto& w = make_window({timer_row("T")});
        auto& t = w.get<Timer>("T");
        std::vector<int64_t> fired;
        // The firing number is taken after the push, so the first Action sees 1.
        t.on_action = [&](Timer& self) {
            fired.push_back(plat::loop().now());
            if (c.action)
                c.action(self, int(fired.size()));
        };
        testing::internal::CaptureStderr(); // failures thrown on purpose are reported there
        for (const Step& s : c.steps) {
            // Advancing first lets every Action due up to s.at run before the change, which then
            // runs as an event of its own at exactly s.at.
            plat::loop().advance_to(s.at);
            plat::loop().dispatch([&] { s.change(t); });
        }
        plat::loop().advance_to(c.until);
        // The captured output is discarded; only the firings are checked.
        testing::internal::GetCapturedStderr();
        mode_after = t.Mode();
        period_after = t.Period();
        return fired;
    }
    // -1 until run() has read the timer.
    int mode_after = -1, period_after = -1;
};

TEST_F(PlatformTimers, FireWhenTheirModeAndPeriodSay)
{
    // Example for the restart case: armed at 0 with 100 it fires at 100; period 300 set at 150
    // gives 450 and 750 before 800. Stopped inside the first Action and re-armed at 500 with the
    // stored 40, a timer fires at 540.
    const TimerCase cases[] = {
        {"a once-timer fires once, one period after it is switched on, and returns to mode 0",
         {{0, both(period(100), mode(1))}}, nullptr, 500, {100}, 0, 100},
        {"a repeating timer fires every period",
         {{0, both(period(100), mode(2))}}, nullptr, 350, {100, 200, 300}, 2, 100},
        {"a timer in mode 0 never fires",
         {{0, period(100)}}, nullptr, 500, {}, 0, 100},
        {"switching a timer on counts its period from that moment",
         {{0, period(100)}, {250, mode(2)}}, nullptr, 500, {350, 450}, 2, 100},
        {"setting the mode a repeating timer already has does not restart its count",
         {{0, both(period(100), mode(2))}, {50, mode(2)}, {150, mode(2)}}, nullptr, 250, {100, 200}, 2, 100},
        {"setting mode 1 again on an armed once-timer neither restarts it nor fires it twice",
         {{0, both(period(100), mode(1))}, {50, mode(1)}}, nullptr, 500, {100}, 0, 100},
        {"mode 0 disarms and keeps the period for the next start",
         {{0, both(period(100), mode(2))}, {150, mode(0)}, {300, mode(2)}}, nullptr, 450, {100, 400}, 2, 100},
        {"turning a once-timer into a repeating one keeps its count and its period",
         {{0, both(period(100), mode(1))}, {50, mode(2)}}, nullptr, 350, {100, 200, 300}, 2, 100},
        {"a period set on an armed timer restarts its count with that period",
         {{0, both(period(100), mode(2))}, {150, period(300)}}, nullptr, 800, {100, 450, 750}, 2, 300},
        {"the same period set again on an armed timer still restarts its count",
         {{0, both(period(100), mode(2))}, {50, period(100)}}, nullptr, 260, {150, 250}, 2, 100},
        {"a period set on a timer that is off is only stored",
         {{0, period(100)}, {50, period(300)}, {200, mode(2)}}, nullptr, 600, {500}, 2, 300},
        {"a once-timer is off inside its Action, so the Action can arm it again",
         {{0, both(period(100), mode(1))}}, on_firing(1, mode(1)), 500, {100, 200}, 0, 100},
        {"a period set inside the Action is the delay to the next Action",
         {{0, both(period(100), mode(2))}}, on_firing(1, period(250)), 700, {100, 350, 600}, 2, 250},
        {"inside its Action the last period set wins, also when set from a nested event",
         {{0, both(period(100), mode(2))}},
         on_firing(1, [](Timer& t) {
             // The nested event sets 300 after this 50, so the next Action comes 300 after 100, at
             // 400.
             t.set_period(50);
             plat::loop().dispatch([&] { t.set_period(300); });
         }),
         800, {100, 400, 700}, 2, 300},
        {"an Action that stops its timer and then sets a period leaves it off, keeping that period",
         {{0, both(period(100), mode(2))}, {500, mode(2)}}, on_firing(1, both(mode(0), period(40))), 560,
         {100, 540}, 2, 40},
        {"a negative period counts as 0: the timer fires at the next opportunity",
         {{10, both(period(-5), mode(1))}}, nullptr, 100, {10}, 0, 0},
        {"a failure in the Action leaves the timer with the period the Action set",
         {{0, both(period(100), mode(2))}},
         [](Timer& t, int) {
             // With period 70 kept after each throw, firings land at 100, 170 and 240.
             t.set_period(70);
             throw plat::OutOfBoundsException("charr(99)");
         },
         250, {100, 170, 240}, 2, 70},
        {"a failure in the Action of a once-timer that armed itself again leaves it armed",
         {{0, both(period(100), mode(1))}},
         [](Timer& t, int firing) {
             if (firing == 1)
                 t.set_mode(1);
             throw plat::NilObjectException("stream");
         },
         500, {100, 200}, 0, 100},
        {"an Action that changes nothing lets a repeating timer go on at its period",
         {{0, both(period(40), mode(2))}}, on_firing(1, nothing()), 130, {40, 80, 120}, 2, 40},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // reset gives each case a fresh clock and window.
        reset();
        EXPECT_EQ(run(c), c.fired);
        EXPECT_EQ(mode_after, c.mode_after);
        EXPECT_EQ(period_after, c.period_after);
    }
}

TEST_F(PlatformTimers, APeriodZeroTimerFiresOnlyAfterTheEventThatArmedIt)
{
    auto& w = make_window({timer_row("T")});
    auto& t = w.get<Timer>("T");
    t.on_action = [&](Timer&) { log.push_back("Action at " + std::to_string(plat::loop().now())); };
    // The Action is expected at 30, the clock when armed, and only once run_pending runs events
    // queued after the arming one.
    plat::loop().advance(30);
    plat::loop().dispatch([&] {
        t.set_period(0);
        t.set_mode(1);
        log.push_back("the arming event goes on");
    });
    EXPECT_EQ(log, std::vector<std::string>{"the arming event goes on"});
    plat::loop().run_pending();
    EXPECT_EQ(log, (std::vector<std::string>{"the arming event goes on", "Action at 30"}));
}

TEST_F(PlatformTimers, TimersDueTogetherFireInDueTimeOrderAndTiesInArmingOrder)
{
    auto& w = make_window({timer_row("A"), timer_row("B"), timer_row("C"), timer_row("D")});
    for (const char* name : {"A", "B", "C", "D"})
        w.get<Timer>(name).on_action = [&, name](Timer&) {
            log.push_back(std::string(name) + "@" + std::to_string(plat::loop().now()));
        };
    plat::loop().dispatch([&] {
        // B and D are both due at 100; B is armed first, so it fires first.
        const std::pair<const char*, int> arming[] = {{"A", 300}, {"B", 100}, {"C", 200}, {"D", 100}};
        for (auto [name, ms] : arming) {
            w.get<Timer>(name).set_period(ms);
            w.get<Timer>(name).set_mode(1);
        }
    });
    plat::loop().advance(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"B@100", "D@100", "C@200", "A@300"}));
}

TEST_F(PlatformTimers, AFailureEscapingATimerActionIsReportedOnStderrAndTheProgramGoesOn)
{
    // Mode 2 and period 100 here: the first Action throws at 100, the message appears on stderr,
    // and the second Action at 200 still runs.
    auto& w = make_window({timer_row("T", 2, 100)});
    int actions = 0;
    w.get<Timer>("T").on_action = [&](Timer&) {
        ++actions;
        if (actions == 1)
            throw plat::OutOfBoundsException("RndmPresets(13)");
    };
    testing::internal::CaptureStderr();
    plat::loop().advance(200);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("RndmPresets(13)"), std::string::npos) << err;
    EXPECT_EQ(actions, 2);
}

TEST_F(PlatformTimers, ATimerFiresWhetherItsWindowIsShownOrHidden)
{
    const std::pair<const char*, std::function<void(plat::Window&)>> states[] = {
        {"never shown", [](plat::Window&) {}},
        {"shown", [](plat::Window& w) { w.Show(); }},
        {"shown, then hidden", [](plat::Window& w) { w.Show(); w.Hide(); }},
    };
    for (const auto& [state, put] : states) {
        SCOPED_TRACE(state);
        reset();
        auto& w = make_window({timer_row("T", 2, 100)});
        put(w);
        int actions = 0;
        w.get<Timer>("T").on_action = [&](Timer&) { ++actions; };
        // Period 100 over 250 ms gives Actions at 100 and 200 in every state.
        plat::loop().advance(250);
        EXPECT_EQ(actions, 2);
    }
}

TEST_F(PlatformTimers, ATimerLaidOutRunningStartsCountingWhenItsWindowIsBuilt)
{
    plat::loop().advance(40);
    std::vector<int64_t> fired;
    // The window is built at clock 40, so with period 100 the Actions fall at 140 and 240 before
    // the clock reaches 260.
    make_window({timer_row("T", 2, 100)}, [&](plat::Control& c) {
        static_cast<Timer&>(c).on_action = [&](Timer&) { fired.push_back(plat::loop().now()); };
    });
    plat::loop().advance(220);
    EXPECT_EQ(fired, (std::vector<int64_t>{140, 240}));
}

TEST_F(PlatformTimers, ClosingAWindowStopsItsTimers)
{
    auto& w = make_window({timer_row("T", 2, 100)});
    int actions = 0;
    w.get<Timer>("T").on_action = [&](Timer&) { ++actions; };
    plat::loop().advance(150);
    // The Action at 100 has run; closing inside an event at 150 prevents any of the five further
    // firings in the next 500 ms.
    plat::loop().dispatch([&] { w.Close(); });
    plat::loop().advance(500);
    EXPECT_EQ(actions, 1);
}

TEST_F(PlatformTimers, AWindowClosedByItsOwnTimerHearsNoMoreActions)
{
    auto& w = make_window({timer_row("T", 2, 100)});
    int actions = 0;
    w.get<Timer>("T").on_action = [&](Timer& t) {
        ++actions;
        // Closing from inside its own first Action stops the timer, so the count stays 1.
        t.window().Close();
    };
    plat::loop().advance(500);
    EXPECT_EQ(actions, 1);
}

} // namespace
} // namespace platform_test
