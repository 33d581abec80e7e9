// The one thread of events: queued events wait for the current one, the virtual clock runs what
// falls due at its own time, a modal dialog holds everything back, and an uncaught failure ends
// only the event it happened in.
#include "platform_fixture.h"

#include "platform/failure.h"
#include "platform/timer.h"

namespace platform_test {
namespace {

using PlatformEventLoop = PlatformTest;

TEST_F(PlatformEventLoop, QueuedEventsRunAfterTheCurrentEventInTheOrderQueued)
{
    // dispatch runs the lambda at once as the current event, while each post made inside it only
    // queues, which is why the log holds just the current event's entry until run_pending is
    // called.
    plat::loop().dispatch([&] {
        plat::loop().post(note("first queued"));
        plat::loop().post([&] {
            log.push_back("second queued");
            plat::loop().post(note("queued by a queued event"));
        });
        log.push_back("current event ends");
    });
    EXPECT_EQ(log, std::vector<std::string>{"current event ends"});
    // run_pending drains the queue in the order posted, and it also runs an event that a queued
    // event posts, so the third entry lands in this same call after the two queued before it.
    plat::loop().run_pending();
    EXPECT_EQ(log, (std::vector<std::string>{"current event ends", "first queued", "second queued",
                                             "queued by a queued event"}));
}

TEST_F(PlatformEventLoop, AdvancingTheClockRunsExactlyWhatFallsDueEachAtItsOwnTime)
{
    // Every100 has mode 2 and period 100, and Once250 has mode 1 and period 250. The expected logs
    // show that mode 2 repeats and mode 1 fires only once.
    auto& w = make_window({timer_row("Every100", 2, 100), timer_row("Once250", 1, 250)});
    for (const char* name : {"Every100", "Once250"})
        w.get<plat::Timer>(name).on_action = [&, name](plat::Timer&) {
            log.push_back(std::string(name) + "@" + std::to_string(plat::loop().now()));
        };
    // Advancing 299 units fires Every100 at 100 and 200, and Once250 at 250. Each handler sees
    // now() at its own due time rather than at 299, and 300 is not yet due.
    plat::loop().advance(299);
    EXPECT_EQ(log, (std::vector<std::string>{"Every100@100", "Every100@200", "Once250@250"}));
    EXPECT_EQ(plat::loop().now(), 299);
    // One more unit reaches 300, so Every100 fires again while the already-fired Once250 stays
    // silent, leaving four entries in all.
    plat::loop().advance(1);
    EXPECT_EQ(log.back(), "Every100@300");
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(PlatformEventLoop, UnderTheRealClockALateTimerFiresOnceAndAZeroPeriodTimerOncePerPass)
{
    auto& w = make_window({timer_row("Late", 2, 100), timer_row("Eager", 2, 0)});
    int late = 0, eager = 0;
    w.get<plat::Timer>("Late").on_action = [&](plat::Timer&) { ++late; };
    w.get<plat::Timer>("Eager").on_action = [&](plat::Timer& t) {
        if (++eager == 50)
            t.set_mode(0); // ends a pass that would otherwise never return
    };
    // Under run_due the late timer, though many periods overdue, fires once per pass. The
    // zero-period timer also fires once per pass, so a second pass is needed for its second
    // firing.
    plat::loop().run_due(1000);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(eager, 1) << "the view's own events come between two firings";
    plat::loop().run_due(1000);
    EXPECT_EQ(eager, 2);
    EXPECT_EQ(late, 1);
}

TEST_F(PlatformEventLoop, AModalDialogHoldsEverythingBackAndAHeldRepeatingTimerFiresOnce)
{
    auto& w = make_window({timer_row("T", 2, 100)});
    w.get<plat::Timer>("T").on_action = [&](plat::Timer&) {
        log.push_back("Action@" + std::to_string(plat::loop().now()));
    };
    // While the modal state holds, both the posted event and a clock advance of 1000 units wait,
    // even though the 100-unit timer falls due ten times in that span.
    plat::loop().enter_modal();
    plat::loop().post(note("queued input"));
    plat::loop().advance(1000);
    EXPECT_TRUE(log.empty());

    plat::loop().leave_modal();
    // After leaving, run_pending runs the queued input first and then the held timer a single
    // time, stamped 1000.
    plat::loop().run_pending();
    EXPECT_EQ(log, (std::vector<std::string>{"queued input", "Action@1000"}));
    // The timer's next firing counts its period from the held firing at 1000, so it fires at 1100
    // and not at some earlier catch-up time.
    plat::loop().advance(100);
    EXPECT_EQ(log.back(), "Action@1100");
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(PlatformEventLoop, AnUncaughtFailureEndsItsEventKeepsWhatTheEventDidAndIsReportedOnStderr)
{
    int before = 0;
    testing::internal::CaptureStderr();
    plat::loop().dispatch([&] {
        plat::loop().post(note("queued before the failure"));
        ++before;
        plat::Window* missing = nullptr;
        // deref on a null pointer throws a failure that names "window". The dispatch boundary
        // writes it to stderr and ends the event, so the push_back after it does not run.
        plat::deref(missing, "window").Show();
        log.push_back("never reached");
    });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("window"), std::string::npos) << err;
    // Work done before the throw stays: the counter keeps its increment, and the earlier post
    // still runs once the queue is drained.
    EXPECT_EQ(before, 1);
    plat::loop().run_pending();
    EXPECT_EQ(log, std::vector<std::string>{"queued before the failure"});
}

TEST_F(PlatformEventLoop, AFailureInANestedEventReachesTheOuterEventsBoundary)
{
    testing::internal::CaptureStderr();
    plat::loop().dispatch([&] {
        // The inner dispatch does not stop the failure. It reaches the outer dispatch, which ends
        // the outer event before its push_back, leaves the loop out of any event, and reports the
        // message.
        plat::loop().dispatch([] { throw plat::OutOfBoundsException("charr(-1)"); });
        log.push_back("outer event after the nested failure");
    });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("charr(-1)"), std::string::npos) << err;
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(plat::loop().in_event());
}

} // namespace
} // namespace platform_test
