// The note player made on its own thread while the windows open: players opened before it is there
// must play through it once it is, and a note must never be lost or go to another player.
#include "platform/deferred_sound_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using Note = plat::RecordingSoundOutput::Note;

// A recorder whose player ids start far from the deferred output's own, so a note sent under the
// wrong id shows.
class Recorder final : public plat::SoundOutput {
public:
    int open_player() override { return 100 + opened++; }
    void close_player(int player) override { closed.push_back(player); }
    void play_note(int player, int instrument, int pitch, int velocity, int64_t at_ms) override
    {
        notes.push_back({player, instrument, pitch, velocity, at_ms});
    }
    void set_immediate(int player, bool immediate) override { immediacy.push_back({player, immediate}); }
    int opened = 0;
    std::vector<int> closed;
    std::vector<Note> notes;
    std::vector<std::pair<int, bool>> immediacy; // every set_immediate, in order
};

struct Making {
    std::promise<std::unique_ptr<plat::SoundOutput>> promise;
    Recorder* recorder = nullptr;
    plat::DeferredSoundOutput output{promise.get_future()};

    void finish()
    {
        auto made = std::make_unique<Recorder>();
        recorder = made.get();
        promise.set_value(std::move(made));
    }
};

TEST(DeferredSoundOutput, PlayersOpenedBeforeTheOutputIsMadePlayThroughTheirOwnRealPlayer)
{
    Making m;
    const int first = m.output.open_player();
    const int second = m.output.open_player();
    m.finish();
    const int third = m.output.open_player(); // not yet ready(): still mapped when it is
    m.output.play_note(second, 15, 60, 100, 400);
    m.output.play_note(first, 10, 72, 90, 410);
    m.output.play_note(third, 9, 64, 80, 420);
    m.output.play_note(second, 15, 60, 0, 900);

    ASSERT_NE(m.recorder, nullptr);
    EXPECT_EQ(m.recorder->notes, (std::vector<Note>{{101, 15, 60, 100, 400},
                                                    {100, 10, 72, 90, 410},
                                                    {102, 9, 64, 80, 420},
                                                    {101, 15, 60, 0, 900}}));
}

// The editor shows (its player immediate) before the sound output is made at start-up, or after.
TEST(DeferredSoundOutput, APlayerMadeImmediateBeforeTheOutputIsMadeIsImmediateOnIt)
{
    Making m;
    const int timed = m.output.open_player();
    const int immediate = m.output.open_player();
    const int undone = m.output.open_player();
    m.output.set_immediate(immediate, true);
    m.output.set_immediate(undone, true);
    m.output.set_immediate(undone, false);
    m.finish();
    m.output.play_note(timed, 15, 60, 100, 400); // makes it ready
    ASSERT_NE(m.recorder, nullptr);
    EXPECT_EQ(m.recorder->immediacy, (std::vector<std::pair<int, bool>>{{101, true}}));

    m.output.set_immediate(immediate, false);
    m.output.set_immediate(timed, true);
    EXPECT_EQ(m.recorder->immediacy, (std::vector<std::pair<int, bool>>{{101, true}, {101, false}, {100, true}}));
}

TEST(DeferredSoundOutput, TheFirstNoteWaitsForAnOutputStillBeingMade)
{
    Making m;
    const int player = m.output.open_player();
    std::thread maker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m.finish();
    });
    m.output.play_note(player, 15, 60, 100, 400);
    maker.join();
    ASSERT_EQ(m.recorder->notes.size(), 1u);
    EXPECT_EQ(m.recorder->notes[0].player, 100);
}

TEST(DeferredSoundOutput, ANoteOffBeforeTheOutputIsMadeEndsNothingAndDoesNotWaitForIt)
{
    Making m;
    const int player = m.output.open_player();
    std::atomic<bool> returned{false}, made{false};
    std::thread maker([&] {
        // Made once the note-off has returned, or after a long while if it waits for the output.
        for (int i = 0; i < 500 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m.finish();
        made = true;
    });
    m.output.play_note(player, 15, 60, 0, 100);
    const bool made_before_it_returned = made;
    returned = true;
    maker.join();
    EXPECT_FALSE(made_before_it_returned);

    m.output.play_note(player, 15, 60, 100, 400);
    EXPECT_EQ(m.recorder->notes, (std::vector<Note>{{100, 15, 60, 100, 400}}));
}

TEST(DeferredSoundOutput, ClosedPlayersAreClosedOnTheRealOutputAndPlayNothing)
{
    Making m;
    const int early = m.output.open_player(); // closed before the output is there
    const int late = m.output.open_player();
    m.output.close_player(early);
    m.finish();
    m.output.ready();
    m.output.close_player(late);
    m.output.play_note(early, 15, 60, 100, 400);
    m.output.play_note(late, 15, 60, 100, 400);
    EXPECT_EQ(m.recorder->opened, 1);
    EXPECT_EQ(m.recorder->closed, std::vector<int>{100});
    EXPECT_TRUE(m.recorder->notes.empty());
}

TEST(DeferredSoundOutput, AnOutputThatCouldNotBeMadePlaysNothing)
{
    std::promise<std::unique_ptr<plat::SoundOutput>> failed;
    plat::DeferredSoundOutput output(failed.get_future());
    const int player = output.open_player();
    failed.set_value(nullptr);
    output.play_note(player, 15, 60, 100, 400); // must not crash
    EXPECT_NE(dynamic_cast<plat::SilentSoundOutput*>(output.ready()), nullptr);
}

// The program's thread reads no input and serves no termination signal while it waits for the
// output: a note waits only so long in all, and not once the program is being ended; it is let go,
// later notes do not wait either, and once the output is made they play on it.
TEST(DeferredSoundOutput, ANoteStopsWaitingForTheOutputAtItsBoundOrOnceTheProgramIsBeingEnded)
{
    using std::chrono::milliseconds;
    struct Case {
        const char* what;
        milliseconds wait_at_most;
        bool ended_meanwhile; // a termination signal comes while the note waits
    };
    const Case cases[] = {
        // A bound of hours: only the termination ends the wait (the test hangs if it does not).
        {"the program is ended while a note waits", std::chrono::hours(10), true},
        {"the wait's bound is spent", milliseconds(30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::promise<std::unique_ptr<plat::SoundOutput>> promise;
        std::atomic<bool> ending{false};
        plat::DeferredSoundOutput output(promise.get_future(), [&] { return ending.load(); }, c.wait_at_most);
        const int player = output.open_player();
        std::thread signal([&] {
            if (!c.ended_meanwhile)
                return;
            std::this_thread::sleep_for(milliseconds(50));
            ending = true;
        });
        output.play_note(player, 15, 60, 100, 400); // returns: it would wait for ever otherwise
        signal.join();
        output.play_note(player, 15, 62, 100, 450); // does not wait either
        EXPECT_TRUE(output.loading()) << "the output is still being made";

        auto made = std::make_unique<Recorder>();
        Recorder* recorder = made.get();
        promise.set_value(std::move(made));
        output.play_note(player, 15, 64, 100, 500);
        EXPECT_EQ(recorder->notes, (std::vector<Note>{{100, 15, 64, 100, 500}}));
    }
}

// What the program's end asks: whether destroying the output would wait for a load to finish.
TEST(DeferredSoundOutput, ItIsLoadingWhileBeingMadeAndThenWhileTheOutputItselfIs)
{
    class Loading final : public plat::SoundOutput {
    public:
        explicit Loading(const std::atomic<bool>& busy) : busy_(busy) {}
        int open_player() override { return 1; }
        void close_player(int) override {}
        void play_note(int, int, int, int, int64_t) override {}
        bool loading() const override { return busy_; }

    private:
        const std::atomic<bool>& busy_;
    };
    std::atomic<bool> busy{true};
    std::promise<std::unique_ptr<plat::SoundOutput>> promise;
    plat::DeferredSoundOutput output(promise.get_future());
    EXPECT_TRUE(output.loading());
    promise.set_value(std::make_unique<Loading>(busy));
    EXPECT_TRUE(output.loading()) << "made, and still loading on its own";
    busy = false;
    EXPECT_FALSE(output.loading());

    std::promise<std::unique_ptr<plat::SoundOutput>> failed;
    plat::DeferredSoundOutput none(failed.get_future());
    failed.set_value(nullptr);
    EXPECT_FALSE(none.loading()) << "an output that could not be made loads nothing";
}

} // namespace
