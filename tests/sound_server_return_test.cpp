// The note player when the sound server goes away and comes back (restarted, crashed, updated), or
// is not there yet when the player is made: a stand-in stream plays the server's part, on a clock
// the test moves, so what would be heard and when is known to the frame. Skipped when no General
// MIDI soundfont is installed.
#include "platform/sound/fluid_sound_output.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using plat::AudioStream;
using plat::FluidSoundOptions;
using plat::FluidSoundOutput;

constexpr int rate = 44100;
constexpr int period = 2048;
constexpr int woodblock = 116; // General MIDI, counted from 1: a sharp attack, a short decay

int64_t ns_of_frames(int64_t frames)
{
    return frames * 1'000'000'000 / rate;
}

// A server that plays steadily from the moment it first asks for sound: it holds two periods and
// asks for another each time one has been played, saying how much it still holds (except at its
// first request, when it cannot tell). Taken away, what it held is lost; brought back, it is a new
// stream that asks for its first sound `start_delay` later. One that is not there at the start
// comes, for the first time, the same way.
class FakeServer final : public AudioStream {
public:
    FakeServer(int64_t& now_ns, bool there) : now_ns_(now_ns), connected_(there) {}

    struct Heard {
        int64_t ns; // when its first frame is played
        std::vector<float> stereo;
    };

    void start(Render render, Resuming resuming) override
    {
        render_ = std::move(render);
        resuming_ = std::move(resuming);
        if (connected_)
            begin(0);
    }
    void stop() override {}                // it renders only when the test plays it on
    void wake(const Resuming&) override {} // it never corks: every period is asked for
    bool connected() const override { return connected_; }
    int sample_rate() const override { return rate; }
    int buffer_frames() const override { return 2 * period; }
    int period_frames() const override { return period; }
    int underruns() const override { return 0; }

    // Plays on until `until_ns`. At each request the test's clock stands at the moment of the
    // request, as it would on the stream's thread; afterwards at `until_ns`.
    void play_until(int64_t until_ns)
    {
        while (connected_) {
            const int64_t request_ns = written_ == 0 ? origin_ns_ : origin_ns_ + ns_of_frames(written_ - period);
            if (request_ns > until_ns)
                break;
            now_ns_ = request_ns;
            const int frames = written_ == 0 ? 2 * period : period;
            const int64_t queued = written_ == 0 ? 0 : period;
            Heard heard{origin_ns_ + ns_of_frames(written_), std::vector<float>(2 * static_cast<std::size_t>(frames))};
            render_(heard.stereo.data(), frames, queued);
            heard_.push_back(std::move(heard));
            written_ += frames;
        }
        now_ns_ = until_ns;
    }

    void go_away()
    {
        connected_ = false;
        // Frames written and not played yet are lost with the server; played on, they would have
        // ended here.
        gone_end_ns_ = origin_ns_ + ns_of_frames(written_);
        std::erase_if(heard_, [&](const Heard& h) { return h.ns >= now_ns_; });
        if (!heard_.empty()) {
            Heard& last = heard_.back();
            const auto played = static_cast<std::size_t>((now_ns_ - last.ns) * rate / 1'000'000'000);
            last.stereo.resize(std::min(last.stereo.size(), 2 * played));
        }
    }
    void come_back(int64_t start_delay_ns) { begin(start_delay_ns); }

    // Where the next request's frames would have been heard had the server stayed, and where the
    // stream that came back plays them.
    int64_t gone_end_ns() const { return gone_end_ns_; }
    int64_t origin_ns() const { return origin_ns_; }

    // Moments a strike starts, from `from_ns` on: the first frame above -120 dBFS after at least
    // 100 ms below it, when the sound reaches -40 dBFS within 10 ms (a reverb tail dying away
    // flickers around -120 dBFS, and is no strike).
    std::vector<int64_t> onsets(int64_t from_ns) const
    {
        std::vector<int64_t> moments;
        std::vector<float> levels;
        for (const Heard& h : heard_) {
            for (std::size_t i = 0; i < h.stereo.size() / 2; ++i) {
                moments.push_back(h.ns + ns_of_frames(static_cast<int64_t>(i)));
                levels.push_back(std::max(std::fabs(h.stereo[2 * i]), std::fabs(h.stereo[2 * i + 1])));
            }
        }
        std::vector<int64_t> found;
        int64_t quiet = 0;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            if (levels[i] <= 1e-6f) {
                ++quiet;
                continue;
            }
            if (quiet >= rate / 10 && moments[i] >= from_ns) {
                const std::size_t until = std::min(levels.size(), i + rate / 100);
                if (std::any_of(levels.begin() + static_cast<std::ptrdiff_t>(i),
                                levels.begin() + static_cast<std::ptrdiff_t>(until), [](float l) { return l > 0.01f; }))
                    found.push_back(moments[i]);
            }
            quiet = 0;
        }
        return found;
    }

private:
    void begin(int64_t start_delay_ns)
    {
        // As a real stream does once it is ready and before its first request: nothing written.
        resuming_(0);
        connected_ = true;
        origin_ns_ = now_ns_ + start_delay_ns;
        written_ = 0;
    }

    int64_t& now_ns_;
    Render render_;
    Resuming resuming_;
    bool connected_;
    int64_t origin_ns_ = 0;
    int64_t written_ = 0;
    int64_t gone_end_ns_ = 0;
    std::vector<Heard> heard_;
};

class ServerReturn : public ::testing::Test {
protected:
    // A fresh note player on a fresh server, or on none yet; false (with the reason) when it cannot
    // be made.
    bool open_output(bool server_there = true)
    {
        out.reset();
        auto made = FluidSoundOutput::create(FluidSoundOptions{
            .period_frames = period,
            .clock = [this] { return now_ns; },
            .open_stream = [this, server_there](int) {
                auto stream = std::make_unique<FakeServer>(now_ns, server_there);
                server = stream.get();
                return std::unique_ptr<AudioStream>(std::move(stream));
            }});
        reason = made.reason;
        out = std::move(made.output);
        if (out)
            player = out->open_player();
        return out != nullptr;
    }

    // Strikes `ms` from now on the clock, the server playing on until then; returns the moment.
    int64_t strike_in(double ms, int key = 72)
    {
        const int64_t at = now_ns + static_cast<int64_t>(ms * 1e6);
        server->play_until(at);
        out->play_note(player, woodblock, key, 120, at / 1'000'000);
        return at;
    }
    // `strikes` spread over `away_ms` with no server, then a server that answers and asks for its
    // first sound `start_delay_ms` later; returns the moment it answered.
    int64_t strike_while_away_then_return(int64_t away_ms, int strikes, int64_t start_delay_ms)
    {
        const int64_t from = now_ns;
        for (int i = 1; i <= strikes; ++i)
            strike_in(static_cast<double>(away_ms) / (strikes + 1), 60 + i % 24);
        now_ns = from + away_ms * 1'000'000;
        server->come_back(start_delay_ms * 1'000'000);
        return now_ns;
    }
    int64_t lead_ns() const { return static_cast<int64_t>(out->latency_ms() * 1e6); }
    // FluidSynth takes a note-on at the start of its next 64-frame block (1.5 ms), never before
    // the frame asked for; the woodblock's sound then rises from nothing, above -120 dBFS 9 frames
    // after its note-on (12 when the strike is trimmed hard), so a strike due just after a block
    // starts is heard up to 75 frames late.
    static bool within_a_block(int64_t heard_ns, int64_t due_ns)
    {
        return heard_ns >= due_ns - ns_of_frames(1) && heard_ns < due_ns + ns_of_frames(64 + 12);
    }

    int64_t now_ns = 3'000'000'000; // any moment: the clock is not the frame count
    // With no server, a sound card would play instead: this machine's, if it has one, is hidden.
    sound_test::AlsaDevices no_cards{sound_test::AlsaDevices::none};
    std::unique_ptr<FluidSoundOutput> out;
    std::string reason;
    FakeServer* server = nullptr;
    int player = 0;
};

TEST_F(ServerReturn, StrikesAfterTheServerIsBackSoundAtTheirOwnFrameAndThoseWhileItWasGoneNever)
{
    struct Case {
        const char* what;
        int64_t away_ms;        // from the loss until the server answers again
        int64_t start_delay_ms; // from its stream being ready until it first asks for sound
        int strikes_while_gone; // spread over the wait
        bool strike_waiting;    // one strike played just before the loss
        double first_after_ms;  // from the return to the first strike after it
    };
    // A strike played before the new stream's first reading is timed by a guess that it plays at
    // once; one that starts late is read from its second request on (as a real server's first
    // report lags), and strikes from then on are exact. The waiting strike sounds within the
    // first 100 ms after the return; the first strike after it comes once it has died away.
    const Case cases[] = {
        {"a server restarted at once", 300, 0, 1, false, 9.0},
        {"a server that starts its new stream late", 2'000, 60, 3, true, 3'000.0},
        {"a server away for a minute while the chimes ring on", 60'000, 0, 120, true, 3'000.0},
    };
    for (const Case& c : cases) {
        if (!open_output())
            GTEST_SKIP() << reason;
        SCOPED_TRACE(c.what);
        const int64_t lead = lead_ns();

        // Before: strikes between two requests sound a constant latency after they were played.
        server->play_until(now_ns + 1'000'000'000);
        for (double after_ms : {13.0, 4'031.0}) {
            const int64_t from = now_ns;
            const int64_t played = strike_in(after_ms);
            server->play_until(played + 4'000'000'000); // it dies away before the next one
            const auto heard = server->onsets(from);
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_TRUE(within_a_block(heard[0], played + lead)) << heard[0] - played - lead << " ns late";
        }

        // A strike played just before the loss has not been rendered yet: it keeps its frame, and
        // so sounds right after the return, as far from the frames before it as it was.
        const int64_t waiting = c.strike_waiting ? strike_in(17.0) : 0;
        server->go_away();
        const int64_t back_at = strike_while_away_then_return(c.away_ms, c.strikes_while_gone, c.start_delay_ms);
        const int64_t shifted = server->origin_ns() - server->gone_end_ns();

        // After: strikes at uneven moments, each between two requests, at the same latency as before.
        std::vector<int64_t> played;
        for (double after_ms : {c.first_after_ms, 4'047.0, 4'023.0})
            played.push_back(strike_in(after_ms));
        server->play_until(now_ns + 4'000'000'000);

        auto heard = server->onsets(back_at);
        if (c.strike_waiting) {
            ASSERT_FALSE(heard.empty());
            EXPECT_TRUE(within_a_block(heard[0], waiting + lead + shifted))
                << "the waiting strike: " << heard[0] - (waiting + lead + shifted) << " ns late";
            heard.erase(heard.begin());
        }
        ASSERT_EQ(heard.size(), played.size()) << "the strikes played after the return, and no other";
        for (std::size_t i = 0; i < played.size(); ++i) {
            EXPECT_TRUE(within_a_block(heard[i], played[i] + lead))
                << "strike " << i << " after the return: " << heard[i] - played[i] - lead << " ns late";
        }
        EXPECT_EQ(lead_ns(), lead) << "the latency is the same as before";
    }
}

// A server's stream renders on a thread of its own for as long as it lives. The note player lets
// go of its stream at the end, and a render reaches the stream through the player: the stream's
// thread must have stopped before then, or a render in progress finds the player's stream gone.
// (Quitting while sound played ended in a crash a few times in a thousand, under load.)
class StreamOnItsOwnThread final : public AudioStream {
public:
    struct Seen {
        std::atomic<int> renders{0};
        std::atomic<bool> stopped{false};
        std::atomic<bool> stopped_before_destroyed{false};
    };
    explicit StreamOnItsOwnThread(Seen& seen) : seen_(seen) {}
    ~StreamOnItsOwnThread() override
    {
        seen_.stopped_before_destroyed = seen_.stopped.load();
        stop();
    }

    void start(Render render, Resuming resuming) override
    {
        resuming(0);
        thread_ = std::thread([this, render = std::move(render)] {
            std::vector<float> stereo(2 * period);
            int64_t written = 0;
            while (!stopping_) {
                render(stereo.data(), period, written == 0 ? 0 : period);
                written += period;
                ++seen_.renders;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void stop() override
    {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
        seen_.stopped = true;
    }
    void wake(const Resuming&) override {}
    bool connected() const override { return true; }
    int sample_rate() const override { return rate; }
    int buffer_frames() const override { return 2 * period; }
    int period_frames() const override { return period; }
    int underruns() const override { return 0; }

private:
    Seen& seen_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

TEST(NotePlayerEnd, TheStreamsThreadStopsBeforeThePlayerLetsGoOfTheStream)
{
    StreamOnItsOwnThread::Seen seen;
    auto made = FluidSoundOutput::create(FluidSoundOptions{
        .period_frames = period,
        .open_stream = [&](int) { return std::unique_ptr<AudioStream>(std::make_unique<StreamOnItsOwnThread>(seen)); }});
    if (!made.output)
        GTEST_SKIP() << made.reason;
    const int player = made.output->open_player();
    made.output->play_note(player, woodblock, 72, 120, 0);
    while (seen.renders < 20)
        std::this_thread::yield();

    made.output.reset();

    EXPECT_TRUE(seen.stopped_before_destroyed) << "a render could still be running into the player as it went";
}

TEST_F(ServerReturn, WithNoServerAtTheStartStrikesWaitForNoneAndThoseAfterOneAnswersSoundAtTheirOwnFrame)
{
    struct Case {
        const char* what;
        int64_t late_ms;         // from the player being made until a server answers
        int64_t start_delay_ms;  // from its stream being ready until it first asks for sound
        int strikes_before;      // spread over the wait, as the start-up chord and the first chimes are
        double first_after_ms;   // from the server answering to the first strike after it
    };
    // A strike played before the stream's first reading is timed by a guess that it plays at once;
    // one that starts late is read from its second request on, and strikes from then on are exact.
    const Case cases[] = {
        {"a server that answers 300 ms after the start", 300, 0, 1, 9.0},
        {"a session's server, 3 s late, whose first stream starts late", 3'000, 60, 6, 250.0},
        {"a server that comes after a minute of chimes", 60'000, 0, 120, 3'000.0},
    };
    // The latency of a player whose server was there from the start.
    if (!open_output())
        GTEST_SKIP() << reason;
    const int64_t lead = lead_ns();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open_output(false)) << "made, though no server answers yet: " << reason;
        EXPECT_FALSE(server->connected());

        // Strikes while there is none are let go: kept, they would all sound at once when it comes.
        const int64_t answered_at = strike_while_away_then_return(c.late_ms, c.strikes_before, c.start_delay_ms);

        std::vector<int64_t> played;
        for (double after_ms : {c.first_after_ms, 4'047.0, 4'023.0})
            played.push_back(strike_in(after_ms));
        server->play_until(now_ns + 4'000'000'000);

        const auto heard = server->onsets(answered_at);
        ASSERT_EQ(heard.size(), played.size()) << "the strikes played after the server answered, and no other";
        for (std::size_t i = 0; i < played.size(); ++i) {
            EXPECT_TRUE(within_a_block(heard[i], played[i] + lead))
                << "strike " << i << " after the server answered: " << heard[i] - played[i] - lead << " ns late";
        }
        EXPECT_EQ(lead_ns(), lead) << "the latency of a player whose server was there from the start";
    }
}

} // namespace
