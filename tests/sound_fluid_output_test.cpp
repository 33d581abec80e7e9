// The FluidSynth note player, heard offline: each test plays a few notes in step with a model
// clock and listens to what was rendered. Skipped when no General MIDI soundfont is installed.
#include "core/chime_types.h"
#include "platform/sound/fluid_sound_output.h"
#include "sound_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using plat::FluidSoundOutput;
using plat::FluidSoundOptions;
using sound_test::AlsaDevices;
using sound_test::captured_stderr;
using sound_test::ScopedEnv;

// General MIDI programs counted from 1, as the model names them.
constexpr int church_organ = 20;
constexpr int flute = 74;
constexpr int woodblock = 116;

double dbfs(float amplitude)
{
    return 20.0 * std::log10(static_cast<double>(amplitude));
}

// The first frame from `from` on where either channel rises above -120 dBFS. (Running, the
// synthesiser's reverb never gives exact zeros: it keeps a tiny offset against denormals.)
std::optional<int64_t> first_sound(const std::vector<float>& stereo, int64_t from = 0)
{
    for (auto i = static_cast<std::size_t>(2 * from); i < stereo.size(); ++i) {
        if (std::fabs(stereo[i]) > 1e-6f)
            return static_cast<int64_t>(i / 2);
    }
    return std::nullopt;
}

double hz_of(double midi_note)
{
    return 440.0 * std::pow(2.0, (midi_note - 69.0) / 12.0);
}

TEST(FluidOutputCreate, WithoutAUsableSoundfontThereIsNoOutputAndTheReasonSaysSo)
{
    const auto junk = std::filesystem::temp_directory_path() / "aerolune-not-a-soundfont.sf2";
    std::ofstream(junk) << "RIFF, but not really";
    const std::string paths[] = {"/nonexistent/aerolune.sf2", junk.string(),
                                 std::filesystem::temp_directory_path().string()};
    for (const std::string& path : paths) {
        auto made = FluidSoundOutput::create(FluidSoundOptions{.soundfont = path, .realtime = false});
        EXPECT_EQ(made.output, nullptr) << path;
        EXPECT_EQ(made.reason, "no soundfont") << path;
    }
    std::filesystem::remove(junk);
}

class FluidOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto made = FluidSoundOutput::create(FluidSoundOptions{.realtime = false});
        if (!made.output)
            GTEST_SKIP() << made.reason;
        out = std::move(made.output);
        player = out->open_player();
    }

    // The left channel between two times, in seconds of rendered audio.
    std::vector<double> left(double from_s, double to_s) const
    {
        const auto& s = out->samples();
        const auto rate = out->sample_rate();
        std::size_t first = static_cast<std::size_t>(from_s * rate);
        std::size_t last = std::min(static_cast<std::size_t>(to_s * rate), s.size() / 2);
        std::vector<double> mono;
        for (std::size_t i = first; i < last; ++i)
            mono.push_back(s[2 * i]);
        return mono;
    }

    double rms(double from_s, double to_s) const
    {
        auto x = left(from_s, to_s);
        double sum = 0;
        for (double v : x)
            sum += v * v;
        return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
    }

    // The strongest frequency between lo and hi Hz in a stretch of the left channel: the
    // magnitude of a Hann-windowed DFT (one Goertzel pass per frequency), scanned coarsely and
    // then finely around the best.
    double loudest_hz(double from_s, double to_s, double lo, double hi) const
    {
        auto x = left(from_s, to_s);
        const double n = static_cast<double>(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] *= 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n);
        auto power = [&](double hz) {
            const double w = 2 * std::numbers::pi * hz / out->sample_rate();
            const double k = 2 * std::cos(w);
            double s1 = 0, s2 = 0;
            for (double v : x) {
                double s0 = v + k * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            return s1 * s1 + s2 * s2 - k * s1 * s2;
        };
        auto best_in = [&](double a, double b, double step) {
            double best = a, best_power = -1;
            for (double f = a; f <= b; f += step) {
                if (double p = power(f); p > best_power)
                    best_power = p, best = f;
            }
            return best;
        };
        double coarse = best_in(lo, hi, 1.0);
        return best_in(coarse - 1.0, coarse + 1.0, 0.05);
    }

    // The pitch heard from one note held for a second, alone, looked for within half an octave
    // of where it should be.
    double heard_hz(int instrument, int pitch)
    {
        out->clear_samples();
        const int64_t start = out->rendered_ms();
        play(instrument, pitch, 100, start);
        out->render_until(start + 1000);
        play(instrument, pitch, 0, start + 1000);
        out->render_until(start + 3000); // let it die away before the next one
        double nominal = hz_of(pitch > 127 ? pitch / 256.0 : pitch);
        return loudest_hz(0.3, 1.0, nominal / 1.4, nominal * 1.4);
    }

    void play(int instrument, int pitch, int velocity, int64_t at_ms)
    {
        out->play_note(player, instrument, pitch, velocity, at_ms);
    }

    std::unique_ptr<FluidSoundOutput> out;
    int player = 0;
};

TEST_F(FluidOutput, AFractionalPitchSoundsItsFractionAboveItsKey)
{
    struct Case {
        int key;
        int fraction; // 256ths
    };
    const Case cases[] = {{69, 128}, {64, 64}, {72, 200}, {57, 32}};
    for (const Case& c : cases) {
        double plain = heard_hz(flute, c.key);
        double fractional = heard_hz(flute, c.key * 256 + c.fraction);
        // The soundfont's own samples are a few cents off true pitch, so judge the plain key
        // loosely and the fraction against it closely.
        EXPECT_NEAR(plain, hz_of(c.key), hz_of(c.key) * 0.005) << "key " << c.key;
        EXPECT_NEAR(1200.0 * std::log2(fractional / plain), c.fraction * 100.0 / 256.0, 1.0)
            << "key " << c.key << " + " << c.fraction << "/256";
        // The retuning is for that one note: the key played plain again is plain.
        EXPECT_NEAR(1200.0 * std::log2(heard_hz(flute, c.key) / plain), 0.0, 1.0) << "key " << c.key;
    }
    EXPECT_NEAR(heard_hz(flute, 69 * 256 + 128), 452.9, 3.0);
}

TEST_F(FluidOutput, AStrikeAtAnotherFractionOfTheKeyDoesNotBendARingingNote)
{
    struct Case {
        int ringing;
        int later;
    };
    const Case cases[] = {{69 * 256 + 128, 69}, {69, 69 * 256 + 128}, {60 * 256 + 50, 60 * 256 + 200}};
    for (const Case& c : cases) {
        const double alone = heard_hz(flute, c.ringing);

        out->clear_samples();
        const int64_t t = out->rendered_ms();
        play(flute, c.ringing, 100, t);
        play(flute, c.later, 100, t + 300);
        play(flute, c.later, 0, t + 1000);
        out->render_until(t + 2500);
        const double nominal = hz_of(c.ringing > 127 ? c.ringing / 256.0 : c.ringing);
        const double heard = loudest_hz(1.7, 2.5, nominal / 1.4, nominal * 1.4);
        play(flute, c.ringing, 0, t + 2500);
        out->render_until(t + 4000);

        // A bend would be the later note's whole fraction away (up to 58 cents here). Two cents
        // leave room for what the synthesiser's state does to a note that starts after it has
        // rested in silence (about 1.6 cents on the last case), far below what an ear hears.
        EXPECT_NEAR(1200.0 * std::log2(heard / alone), 0.0, 2.0)
            << "ringing " << c.ringing << ", later " << c.later;
    }
}

TEST_F(FluidOutput, VelocityZeroEndsEveryNoteOfItsIdentityAndNoOther)
{
    struct Note {
        int player; // 1 or 2
        int instrument;
        int pitch;
    };
    struct Case {
        const char* what;
        std::vector<Note> struck; // 100 ms apart
        Note ended;               // at 800 ms
        bool still_heard;         // a second after the end
    };
    const Case cases[] = {
        {"a plain note ended in fixed-point form", {{1, flute, 60}}, {1, flute, 15360}, false},
        {"a fixed-point note ended in plain form", {{1, flute, 15360}}, {1, flute, 60}, false},
        {"overlapping strikes of one note", {{1, flute, 69}, {1, flute, 69}}, {1, flute, 69}, false},
        {"another instrument on the same pitch", {{1, church_organ, 69}, {1, flute, 69}},
         {1, flute, 69}, true},
        {"another player's note", {{2, flute, 69}, {1, flute, 69}}, {1, flute, 69}, true},
        {"a 256th of a semitone away", {{1, flute, 69}}, {1, flute, 69 * 256 + 1}, true},
    };
    const int second = out->open_player();
    for (const Case& c : cases) {
        out->clear_samples();
        const int64_t t = out->rendered_ms();
        auto id = [&](int p) { return p == 1 ? player : second; };
        int64_t at = t;
        for (const Note& n : c.struck) {
            out->play_note(id(n.player), n.instrument, n.pitch, 100, at);
            at += 100;
        }
        out->play_note(id(c.ended.player), c.ended.instrument, c.ended.pitch, 0, t + 800);
        out->render_until(t + 2500);
        double before = rms(0.5, 0.8);
        double after = rms(1.8, 2.5);
        if (c.still_heard)
            EXPECT_GT(after, before * 0.2) << c.what;
        else
            EXPECT_LT(after, before * 0.01) << c.what;

        // Silence everything before the next case.
        for (const Note& n : c.struck)
            out->play_note(id(n.player), n.instrument, n.pitch, 0, t + 2500);
        out->render_until(t + 5000);
    }
}

TEST_F(FluidOutput, ASecondStrikeOfANoteRingsBesideTheFirst)
{
    play(flute, 69, 100, 0);
    out->render_until(300);
    const int one_note = out->active_voices();
    ASSERT_GT(one_note, 0);
    play(flute, 69, 100, 300);
    // Long enough for a first note released by the second to have died away.
    out->render_until(2000);
    EXPECT_EQ(out->active_voices(), 2 * one_note);
}

TEST_F(FluidOutput, ClosingAPlayerLetsItsNotesRingOut)
{
    play(flute, 69, 100, 0);
    out->close_player(player);
    out->render_until(1500);
    EXPECT_GT(rms(1.0, 1.5), rms(0.3, 0.6) * 0.5);
}

TEST_F(FluidOutput, VelocitiesAboveTheRangeAreClampedAndNotesOutOfRangePlayNothing)
{
    auto loudness = [&](int instrument, int pitch, int velocity) {
        out->clear_samples();
        const int64_t t = out->rendered_ms();
        play(instrument, pitch, velocity, t);
        out->render_until(t + 600);
        double heard = rms(0.0, 0.6);
        play(instrument, pitch, 0, t + 600);
        out->render_until(t + 3000);
        return heard;
    };
    const double full = loudness(flute, 69, 127);
    ASSERT_GT(full, 0.0);
    // What is left of earlier notes in the reverb makes two strikes differ a little; a velocity
    // taken modulo 128, or refused, would differ by far more.
    EXPECT_NEAR(loudness(flute, 69, 128), full, full * 0.03);
    EXPECT_NEAR(loudness(flute, 69, 1000), full, full * 0.03);

    struct Silent {
        int instrument;
        int pitch;
        int velocity;
    };
    const Silent silent[] = {
        {0, 69, 100},           {129, 69, 100},          {-5, 69, 100},
        {flute, -1, 100},       {flute, -256, 100},      {flute, 128 * 256, 100},
        {flute, 40000, 100},    {flute, 69, 0},          {flute, 69, -20},
    };
    for (const Silent& s : silent) {
        EXPECT_LT(loudness(s.instrument, s.pitch, s.velocity), full * 1e-4)
            << "instrument " << s.instrument << " pitch " << s.pitch << " velocity " << s.velocity;
        EXPECT_EQ(out->sounding_notes(), 0u);
    }
}

TEST(FluidOutputLimits, NotesThatNeverEndAreReleasedSoVoicesStayBounded)
{
    const plat::NoteLimits limits{.max_notes_per_player = 16, .max_age_ms = 2000};
    auto made = FluidSoundOutput::create(
        FluidSoundOptions{.realtime = false, .limits = limits, .keep_audio = false});
    if (!made.output)
        GTEST_SKIP() << made.reason;
    auto& out = *made.output;
    const int player = out.open_player();

    // An organ holds its note for as long as the key is down; no velocity 0 ever comes.
    int64_t t = 0;
    for (int i = 0; i < 300; ++i, t += 50)
        out.play_note(player, church_organ, (48 + (i * 7) % 40) * 256 + (i * 37) % 256, 100, t);
    EXPECT_LE(out.sounding_notes(), limits.max_notes_per_player);
    // Unbounded, 300 held organ notes would fill all 256 voices of the synthesiser.
    EXPECT_LT(out.peak_voices(), 128);

    // The last of them reaches the age limit, is released, and the organ's release dies away.
    out.render_until(t + limits.max_age_ms + 3000);
    EXPECT_EQ(out.sounding_notes(), 0u);
    EXPECT_EQ(out.active_voices(), 0);
}

// One strike alone, heard until it has died away: its peak in dBFS.
double strike_peak(FluidSoundOutput& out, int player, int instrument, int pitch, int velocity)
{
    out.clear_samples();
    const int64_t t = out.rendered_ms();
    out.play_note(player, instrument, pitch, velocity, t);
    out.render_until(t + 1000);
    out.play_note(player, instrument, pitch, 0, t + 1000);
    float peak = 0.0f;
    for (float s : out.samples())
        peak = std::max(peak, std::fabs(s));
    out.render_until(t + 3000);
    return dbfs(peak);
}

// The level every strike is trimmed to, in dBFS, at a velocity: the note player's level at 64,
// and the General MIDI velocity curve (amplitude as velocity squared) around it.
double level_at(int velocity)
{
    return plat::NoteLevels::level_dbfs + 40.0 * std::log10(velocity / 64.0);
}

const char* const timgm6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Soundfonts leave their programs and registers far apart; every strike is trimmed to one level.
class FluidOutputLevel : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        const std::string soundfont = GetParam();
        if (!soundfont.empty() && !std::filesystem::exists(soundfont))
            GTEST_SKIP() << soundfont << " is not installed";
        auto made = FluidSoundOutput::create(FluidSoundOptions{.soundfont = soundfont, .realtime = false});
        if (!made.output)
            GTEST_SKIP() << made.reason;
        out = std::move(made.output);
        player = out->open_player();
    }
    double peak(int instrument, int pitch, int velocity)
    {
        return strike_peak(*out, player, instrument, pitch, velocity);
    }
    std::unique_ptr<FluidSoundOutput> out;
    int player = 0;
};

INSTANTIATE_TEST_SUITE_P(Soundfonts, FluidOutputLevel, ::testing::Values("", timgm6mb),
                         [](const auto& info) { return std::string(*info.param ? "TimGM6mb" : "SystemSoundfont"); });

TEST_P(FluidOutputLevel, ChimesThatTheSoundfontLeavesFarApartStrikeAtOneLevel)
{
    // Pairs far apart as the soundfonts have them (FluidR3: the high vibraphone of "firefly"
    // 27 dB under the tubular bells of "forest chimes"; TimGM6mb: the celeste of "morning mist"
    // 11 dB under the bamboo of "bamboo grove"), struck in turn on the same key, so that the
    // synthesiser's channels are handed from one to the other.
    struct Case {
        const char* what;
        int quiet, loud, key;
    };
    const Case cases[] = {
        {"firefly's long bells and forest chimes' tubular bells", chime_program::long_bells,
         chime_program::tubular_bells, 100},
        {"morning mist's celeste and bamboo grove's bamboo", chime_program::celeste, chime_program::bamboo, 90},
        {"deep wood's music box and zen garden's tinkle bells", chime_program::music_box,
         chime_program::tinkle_bells, 73},
    };
    for (const Case& c : cases) {
        for (int velocity : {20, 40, 64, 127}) {
            for (int round = 0; round < 2; ++round) {
                for (int instrument : {c.quiet, c.loud}) {
                    EXPECT_NEAR(peak(instrument, c.key, velocity), level_at(velocity), 3.0)
                        << c.what << ": program " << instrument << " key " << c.key << " velocity " << velocity;
                }
            }
        }
    }
}

TEST_P(FluidOutputLevel, AVelocity64StrikeOfEveryChimeTypePeaksWithin2DbOfMinus18Dbfs)
{
    for (const ChimeType& chime : kChimeTypes) {
        std::vector<double> peaks;
        for (int key = 36; key <= 96; key += 12)
            peaks.push_back(peak(chime.program, key, 64));
        std::ranges::sort(peaks);
        // "crystal" rings through the chorus, whose slow swing moves a strike's peak by a few dB
        // with the moment it is struck; its middle strike is where the others all are.
        const bool chorus = chime.program == chime_program::crystal;
        EXPECT_NEAR(peaks[peaks.size() / 2], -18.0, 2.0) << chime.name;
        for (double p : peaks)
            EXPECT_NEAR(p, -18.0, chorus ? 6.0 : 2.0) << chime.name;
    }
}

TEST_P(FluidOutputLevel, VelocityKeepsItsOrderWithinAChime)
{
    struct Chime {
        int instrument, key;
    };
    // FluidR3's high vibraphone answers velocity far more steeply than its other chimes, the
    // crystal goes through the chorus, the music box is one of TimGM6mb's.
    const Chime chimes[] = {{chime_program::long_bells, 100}, {chime_program::crystal, 86},
                            {chime_program::music_box, 79},   {chime_program::wood, 55},
                            {chime_program::bamboo, 60},      {chime_program::celeste, 90}};
    for (const Chime& c : chimes) {
        // What is left of the last chime's loudest strike dies away first.
        out->render_until(out->rendered_ms() + 8000);
        std::vector<double> peaks;
        for (int velocity : {5, 10, 20, 40, 64, 127})
            peaks.push_back(peak(c.instrument, c.key, velocity));
        for (std::size_t i = 1; i < peaks.size(); ++i)
            EXPECT_GT(peaks[i], peaks[i - 1]) << "program " << c.instrument << " key " << c.key << " step " << i;
        EXPECT_LE(peaks[2], peaks.back() - 15.0) << "program " << c.instrument << " key " << c.key;
    }
}

TEST_P(FluidOutputLevel, ATrimLeavesTheNotesAlreadyRingingAsTheyWere)
{
    // A held organ note, then on another key (and the same channel: each key starts from the
    // first) a chime turned down by quite another amount. The organ sounds as it does alone.
    auto organ_after_chime = [&](bool chime) {
        auto made = FluidSoundOutput::create(FluidSoundOptions{.soundfont = GetParam(), .realtime = false});
        auto& o = *made.output;
        const int p = o.open_player();
        o.play_note(p, church_organ, 36, 100, 0);
        if (chime)
            o.play_note(p, chime_program::tubular_bells, 84, 100, 1000);
        o.render_until(2000);
        // The organ's own fundamental, far below the chime.
        const auto& s = o.samples();
        const double w = 2 * std::numbers::pi * hz_of(36) / o.sample_rate();
        const double k = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (auto i = static_cast<std::size_t>(1.3 * o.sample_rate()); i < static_cast<std::size_t>(1.8 * o.sample_rate()); ++i) {
            const double s0 = s[2 * i] + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return 10 * std::log10(s1 * s1 + s2 * s2 - k * s1 * s2);
    };
    EXPECT_NEAR(organ_after_chime(true), organ_after_chime(false), 1.0);
}

TEST(FluidOutputLoudness, APileUpOfFullVelocityStrikesIsHeldUnderFullScale)
{
    auto made = FluidSoundOutput::create(FluidSoundOptions{.realtime = false});
    if (!made.output)
        GTEST_SKIP() << made.reason;
    auto& out = *made.output;
    const int player = out.open_player();
    // Every chime type on a chord of keys at once, three times over: far louder than any gust.
    for (int64_t t = 0; t < 300; t += 100) {
        for (const ChimeType& chime : kChimeTypes) {
            const int type = chime.program;
            for (int key : {55, 64, 72})
                out.play_note(player, type, key, 127, t);
        }
    }
    out.render_until(4000);
    EXPECT_LE(out.peak_amplitude(), FluidSoundOutput::ceiling + 1e-6f);
    EXPECT_GT(out.peak_amplitude(), FluidSoundOutput::ceiling * 0.9f); // turned down, not muted
}

// Of the chime types only "crystal" sends to the chorus. Run only while a voice sends to it, the
// chorus must still be heard in full, from a note's first frame to the end of what it holds.
TEST(FluidOutputChorus, RunsOnlyWhileAVoiceSendsToItAndSoundsAsIfItAlwaysRan)
{
    auto gated_made = FluidSoundOutput::create(FluidSoundOptions{.realtime = false});
    auto always_made = FluidSoundOutput::create(FluidSoundOptions{.realtime = false, .chorus_when_sent = false});
    if (!gated_made.output || !always_made.output)
        GTEST_SKIP() << gated_made.reason;
    auto& gated = *gated_made.output;
    auto& always = *always_made.output;
    const int gated_player = gated.open_player(), always_player = always.open_player();
    auto play = [&](int instrument, int pitch, int velocity, int64_t at_ms) {
        gated.play_note(gated_player, instrument, pitch, velocity, at_ms);
        always.play_note(always_player, instrument, pitch, velocity, at_ms);
    };
    auto render_until = [&](int64_t ms) {
        gated.render_until(ms);
        always.render_until(ms);
    };

    // A crystal strike, and a tubular bell (no chorus of its own) struck while it rings.
    play(chime_program::crystal, 72, 127, 0);
    play(chime_program::tubular_bells, 60, 100, 400);
    render_until(500);
    EXPECT_TRUE(gated.chorus_running());
    play(chime_program::crystal, 72, 0, 1500);
    render_until(10500); // the crystal rings for about 8 s
    EXPECT_FALSE(gated.chorus_running()) << "the crystal note has died away";

    const auto& a = gated.samples();
    const auto& b = always.samples();
    ASSERT_EQ(a.size(), b.size());
    float differs = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        differs = std::max(differs, std::fabs(a[i] - b[i]));
    EXPECT_EQ(differs, 0.0f);

    // A bell without chorus leaves it stopped; the next crystal strike starts it again.
    gated.play_note(gated_player, chime_program::tubular_bells, 67, 100, 10500);
    gated.render_until(11000);
    EXPECT_FALSE(gated.chorus_running());
    gated.play_note(gated_player, chime_program::crystal, 76, 127, 11000);
    gated.render_until(11100);
    EXPECT_TRUE(gated.chorus_running());
}

// Live, a note is placed by the moment it was played, at a constant latency, inside a period the
// driver renders later. Here a fake clock stands for that moment, and render() for the driver.
class ClockedOutput : public ::testing::Test {
protected:
    static constexpr int period = 4096;

    void SetUp() override
    {
        auto made = FluidSoundOutput::create(FluidSoundOptions{
            .realtime = false, .period_frames = period, .clock = [this] { return now_ns; }});
        if (!made.output)
            GTEST_SKIP() << made.reason;
        out = std::move(made.output);
        player = out->open_player();
    }

    // One driver period: rendered at the current moment, and the clock moves on by its length.
    void render_period()
    {
        out->render(period);
        now_ns += int64_t(period) * 1'000'000'000 / out->sample_rate();
    }
    void advance_ms(double ms) { now_ns += static_cast<int64_t>(ms * 1e6); }
    // The frame that sounds at the current moment, as the renders so far place it.
    double frame_now() const
    {
        return static_cast<double>(now_ns - start_ns) * out->sample_rate() * 1e-9;
    }
    void strike(int key) { out->play_note(player, woodblock, key, 120, now_ns / 1'000'000); }
    // FluidSynth takes a note-on at the start of its next 64-frame block (1.5 ms), never before
    // the frame asked for.
    static bool within_a_block(int64_t heard, double due)
    {
        return static_cast<double>(heard) >= due - 1.0 && static_cast<double>(heard) < due + 64.0;
    }

    int64_t start_ns = 5'000'000'000; // any moment: the clock is not the frame count
    int64_t now_ns = start_ns;
    std::unique_ptr<FluidSoundOutput> out;
    int player = 0;
};

TEST_F(ClockedOutput, NotesPlayedBetweenTwoPeriodsStartAtTheirOwnFrameAConstantLatencyLater)
{
    for (int i = 0; i < 20; ++i)
        render_period();
    const double latency_frames = out->latency_ms() * out->sample_rate() / 1000.0;
    ASSERT_GE(latency_frames, period); // a note always lands in a period not yet rendered

    struct Strike {
        double after_render_ms; // since the start of the latest period's render
        int key;
    };
    // Two strikes inside one period, then one early and one late in later periods: a renderer that
    // starts each note at the period it falls into would start the first two together.
    const Strike strikes[] = {{1.0, 60}, {41.0, 67}, {5.0, 72}, {80.0, 64}};
    for (const Strike& s : strikes) {
        const int64_t rendered = out->rendered_frames();
        advance_ms(s.after_render_ms);
        const double expected = frame_now() + latency_frames;
        strike(s.key);
        advance_ms(-s.after_render_ms);
        for (int i = 0; i < 3; ++i)
            render_period();
        const auto heard = first_sound(out->samples(), rendered);
        ASSERT_TRUE(heard) << "key " << s.key;
        EXPECT_TRUE(within_a_block(*heard, expected)) << "key " << s.key << " heard at frame " << *heard
                                                      << ", due at " << expected;
        for (int i = 0; i < 40; ++i) // let it die away before the next one
            render_period();
    }
}

TEST_F(ClockedOutput, SilenceStopsTheSynthesiserAndTheNextStrikeResumesItOnTime)
{
    for (int i = 0; i < 4; ++i)
        render_period();
    EXPECT_EQ(out->synthesised_frames(), 0); // nothing played yet: nothing computed

    strike(60);
    for (int i = 0; i < 3; ++i)
        render_period();
    EXPECT_GT(out->synthesised_frames(), 0);
    EXPECT_GT(out->active_voices(), 0);

    // The woodblock and its reverb die away within seconds; from then on nothing is computed.
    for (int i = 0; i < 200; ++i)
        render_period();
    const int64_t computed = out->synthesised_frames();
    for (int i = 0; i < 50; ++i)
        render_period();
    EXPECT_EQ(out->synthesised_frames(), computed);
    const int64_t silent_from = out->rendered_frames() - 50 * period;
    EXPECT_FALSE(first_sound(out->samples(), silent_from));

    // The next strike sounds at its frame, as if the synthesiser had never stopped.
    const int64_t rendered = out->rendered_frames();
    advance_ms(30);
    const double expected = frame_now() + out->latency_ms() * out->sample_rate() / 1000.0;
    strike(64);
    advance_ms(-30);
    for (int i = 0; i < 3; ++i)
        render_period();
    const auto heard = first_sound(out->samples(), rendered);
    ASSERT_TRUE(heard);
    EXPECT_TRUE(within_a_block(*heard, expected)) << "heard at frame " << *heard << ", due at " << expected;
    EXPECT_GT(out->synthesised_frames(), computed);
}

// While the editor shows, its keys' player is immediate: its notes take a short lead, and the
// driver renders small periods to match. The engine's strikes keep their constant latency through
// every change, so none moves and none overtakes another.
class ImmediatePlayer : public ClockedOutput {
protected:
    static constexpr int small = 512; // FluidSoundOptions' prompt period

    void SetUp() override
    {
        ClockedOutput::SetUp();
        if (!out)
            return;
        hand = out->open_player();
        for (int i = 0; i < 20; ++i)
            render_period();
    }
    // Renders `frames` in periods of the size the driver uses now.
    void render_for(int frames)
    {
        const int size = immediate ? small : period;
        for (int done = 0; done < frames; done += size) {
            out->render(size);
            now_ns += int64_t(size) * 1'000'000'000 / out->sample_rate();
        }
    }
    void set_immediate(bool on)
    {
        immediate = on;
        out->set_immediate(hand, on);
    }
    double lead_frames(bool prompt) const
    {
        return (prompt ? out->prompt_latency_ms() : out->latency_ms()) * out->sample_rate() / 1000.0;
    }

    // Within FluidSynth's block, and the few quiet frames a woodblock sample may start with: far
    // less than the leads differ by.
    static bool on_time(int64_t heard, double due)
    {
        return static_cast<double>(heard) >= due - 1.0 && static_cast<double>(heard) < due + 96.0;
    }

    int hand = 0;
    bool immediate = false;
};

TEST_F(ImmediatePlayer, ItsNotesTakeTheShortLeadWhileSetAndTimedNotesKeepTheirsThroughEveryChange)
{
    const double timed_lead = lead_frames(false);
    struct Step {
        const char* what;
        bool immediate;  // set before the strike
        bool by_hand;    // struck on the immediate player, else on the engine's
        bool short_lead; // expected
    };
    const Step steps[] = {
        {"a timed strike", false, false, false},
        {"the hand's player, not yet immediate", false, true, false},
        {"made immediate: the hand's note", true, true, true},
        {"a timed strike meanwhile", true, false, false},
        {"no longer immediate: the hand's note", false, true, false},
        {"a timed strike after", false, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.immediate != immediate)
            set_immediate(step.immediate);
        render_for(period); // the driver settles into its period
        const int64_t rendered = out->rendered_frames();
        advance_ms(3.0);
        const double due = frame_now() + (step.short_lead ? lead_frames(true) : timed_lead);
        out->play_note(step.by_hand ? hand : player, woodblock, 64, 120, now_ns / 1'000'000);
        advance_ms(-3.0);
        render_for(3 * period);
        const auto heard = first_sound(out->samples(), rendered);
        ASSERT_TRUE(heard);
        EXPECT_TRUE(on_time(*heard, due)) << "heard at frame " << *heard << ", due at " << due;
        if (step.short_lead) {
            EXPECT_LT(lead_frames(true), timed_lead / 4);
        }
        EXPECT_EQ(lead_frames(false), timed_lead);
        render_for(40 * period); // dies away before the next one
    }
}

// The change comes between a timed strike and its frame: the strike still sounds exactly where it
// was placed, and a key played by hand just after it sounds at its own, sooner frame.
TEST_F(ImmediatePlayer, AChangeOfBufferMovesNoTimedStrikeAndAHandsNoteOvertakesOnePlayedBeforeIt)
{
    for (bool by_hand_after : {false, true}) {
        SCOPED_TRACE(by_hand_after ? "a key played by hand after it" : "the strike alone");
        const int64_t rendered = out->rendered_frames();
        const double due = frame_now() + lead_frames(false);
        out->play_note(player, woodblock, 64, 120, now_ns / 1'000'000);
        set_immediate(true);
        double hand_due = 0;
        if (by_hand_after) {
            render_for(small);
            advance_ms(1.0);
            hand_due = frame_now() + lead_frames(true);
            ASSERT_LT(hand_due, due);
            out->play_note(hand, woodblock, 76, 120, now_ns / 1'000'000);
            advance_ms(-1.0);
        }
        render_for(3 * period);
        const auto heard = first_sound(out->samples(), rendered);
        ASSERT_TRUE(heard);
        const double first_due = by_hand_after ? hand_due : due;
        EXPECT_TRUE(on_time(*heard, first_due)) << "heard at frame " << *heard << ", due at " << first_due;
        if (by_hand_after) {
            // the timed strike is heard too, at its frame: the sound jumps up there
            const auto& s = out->samples();
            const auto at = static_cast<std::size_t>(due) + 64;
            double before = 0, after = 0;
            for (std::size_t i = 0; i < 64; ++i) {
                before = std::max(before, static_cast<double>(std::fabs(s[2 * (at - 200 + i)])));
                after = std::max(after, static_cast<double>(std::fabs(s[2 * (at + 32 + i)])));
            }
            EXPECT_GT(after, 1.5 * before);
        }
        set_immediate(false);
        render_for(40 * period);
    }
}

TEST(FrameClock, NotesTimedByAGuessBeforeTheFirstRenderAreMovedToWhereTheRealOnePlacesThem)
{
    struct Case {
        const char* what;
        int64_t guessed_frame; // restart(): the render of this frame is guessed to come...
        int frames_until;      // ...this many frames after the moment of the restart
        int64_t first_ms;      // but the first render comes this long after it
        int64_t first_frame;   // and renders from this frame
    };
    const Case cases[] = {
        {"a stream that starts late", 0, 0, 700, 0},
        {"a corked stream that asks sooner than guessed", 88200, 2048, 10, 88200},
        {"a corked stream that asks later than guessed", 88200, 2048, 300, 88200},
    };
    for (const Case& c : cases) {
        plat::FrameClock clock(44100, 4096);
        const int64_t t0 = 1'000'000'000;
        clock.restart(c.guessed_frame, t0, c.frames_until);
        const int64_t played = t0 + 5'000'000; // a note played 5 ms after the restart
        const int64_t guessed = clock.note_frame(played);
        const int64_t moved = clock.rendering(c.first_frame, t0 + c.first_ms * 1'000'000);
        EXPECT_EQ(guessed + moved, clock.note_frame(played)) << c.what;
        // Later renders in step with the first move nothing more.
        EXPECT_EQ(clock.rendering(c.first_frame + 2048, t0 + c.first_ms * 1'000'000 + 46'439'909), 0) << c.what;
    }
}

// Live, a note must land beyond everything the output holds; an output that holds more than it
// said (a sink with latency of its own) moves the lead once, and never back.
TEST(FrameClock, TheLeadGrowsOnlyWhenTheOutputHoldsMoreThanItCovers)
{
    struct Case {
        const char* what;
        int64_t held; // frames written ahead of the frame heard, after a render
        int lead;     // the lead afterwards
    };
    // 48 kHz: 5 ms is 240 frames of slack for the server clock's jitter.
    const Case cases[] = {
        {"a buffer well inside the lead", 4096, 6144},
        {"a buffer just inside the slack", 6144 - 240, 6144},
        {"an output that holds more", 7000, 7000 + 480},
        {"then less again: the lead stays", 4096, 7000 + 480},
    };
    plat::FrameClock clock(48000, 6144);
    for (const Case& c : cases) {
        clock.cover(c.held);
        EXPECT_EQ(clock.lead_frames(), c.lead) << c.what;
    }
}

// While the output holds a small buffer, notes that answer the user's hand take a lead of their own
// from the same readings; timed notes keep theirs throughout.
TEST(FrameClock, PromptNotesTakeTheSmallBuffersLeadOnlyWhileItIsInEffect)
{
    // 48 kHz: the small buffer's lead covers it as the usual one covers the usual buffer, with
    // 0.5 ms (24 frames) of slack where a timed note has 5 ms.
    plat::FrameClock clock(48000, 6144);
    clock.rendering(96000, 2'000'000'000); // frame 96000 heard at 2 s
    const int64_t now = 2'100'000'000;     // 100 ms later: frame 100800 is heard
    struct Step {
        const char* what;
        std::function<void()> act;
        int64_t timed, prompt; // frames of a note played now
    };
    const Step steps[] = {
        {"no small buffer", [] {}, 100800 + 6144, 100800 + 6144},
        {"growing the prompt lead before the small buffer does nothing", [&] { clock.cover_prompt(2000); },
         100800 + 6144, 100800 + 6144},
        {"the small buffer in effect", [&] { clock.start_prompt(512); }, 100800 + 6144, 100800 + 512 + 48},
        {"it holds more than it said", [&] { clock.cover_prompt(900); }, 100800 + 6144, 100800 + 900 + 48},
        {"and less again: the lead stays", [&] { clock.cover_prompt(512); }, 100800 + 6144, 100800 + 900 + 48},
        {"the small buffer given up", [&] { clock.set_prompt_lead(0); }, 100800 + 6144, 100800 + 6144},
        {"in effect again, afresh", [&] { clock.start_prompt(512); }, 100800 + 6144, 100800 + 512 + 48},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(clock.note_frame(now), step.timed);
        EXPECT_EQ(clock.note_frame(now, true), step.prompt);
        EXPECT_EQ(clock.lead_frames(), 6144);
    }
}

TEST(FluidOutputCreate, WithoutAnAudioDeviceNothingIsPrintedWhileTheDriversAreProbed)
{
    if (FluidSoundOutput::find_system_soundfont().empty())
        GTEST_SKIP() << "no soundfont";
    // No sound server to reach, and ALSA told there are no cards: every driver fails, and the
    // player waits for a server.
    FluidSoundOutput::Made made;
    std::string printed;
    {
        ScopedEnv server("PULSE_SERVER", "unix:/nonexistent/aerolune-test-socket");
        AlsaDevices alsa(AlsaDevices::none);
        printed = captured_stderr([&] {
            made = FluidSoundOutput::create();
            made.output.reset(); // closed while it waits
        });
    }
    EXPECT_EQ(made.reason, "");
    // The program's own line is the only one the user sees.
    EXPECT_EQ(printed, "aerolune: no sound server yet; waiting for one\n");
}

// A stream that plays the server's part only as far as this test needs: whether it found a server
// when it was opened, and what became of it.
class RecordedStream final : public plat::AudioStream {
public:
    struct Record {
        bool started = false;
        bool closed = false;
    };
    RecordedStream(bool connected, Record& record) : connected_(connected), record_(record) {}
    ~RecordedStream() override { record_.closed = true; }
    RecordedStream(const RecordedStream&) = delete;
    RecordedStream& operator=(const RecordedStream&) = delete;

    void start(Render, Resuming) override { record_.started = true; }
    void stop() override {}
    void wake(const Resuming&) override {}
    bool connected() const override { return connected_; }
    // As PulseStream: its output's rate, or with no server the rate it will open at when one
    // answers.
    int sample_rate() const override { return connected_ ? 48000 : 44100; }
    int buffer_frames() const override { return 6144; }
    int period_frames() const override { return 3072; }
    int underruns() const override { return 0; }

private:
    bool connected_;
    Record& record_;
};

TEST(FluidOutputCreate, WithNoServerADeviceOfTheMachinesPlaysAndWithNoDeviceEitherTheStreamWaits)
{
    if (FluidSoundOutput::find_system_soundfont().empty())
        GTEST_SKIP() << "no soundfont";
    struct Case {
        const char* what;
        bool server;        // the stream found a server when it was opened
        bool device;        // ALSA has a device (its null device)
        bool plays_through; // the stream is started, and kept
        int rate;           // the synthesiser's
    };
    const Case cases[] = {
        {"a server, and a device beside it", true, true, true, 48000},
        {"a server, and no device", true, false, true, 48000},
        {"no server yet, and a device", false, true, false, 44100},
        {"no server yet, and no device", false, false, true, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlsaDevices alsa(c.device ? AlsaDevices::null_device : AlsaDevices::none);
        RecordedStream::Record record;
        auto made = FluidSoundOutput::create(FluidSoundOptions{.open_stream = [&](int) {
            return std::unique_ptr<plat::AudioStream>(std::make_unique<RecordedStream>(c.server, record));
        }});
        ASSERT_TRUE(made.output) << made.reason;
        EXPECT_EQ(record.started, c.plays_through);
        EXPECT_EQ(record.closed, !c.plays_through) << "a stream that does not play is closed at once";
        // The synthesiser runs at the stream's rate, whichever plays: a server that comes later
        // takes the stream at that rate.
        EXPECT_EQ(made.output->sample_rate(), c.rate);
        made.output.reset();
        EXPECT_TRUE(record.closed);
    }
}

TEST(FluidOutputSoundfont, TheXdgDataFoldersAreSearchedBeforeTheFixedPaths)
{
    ScopedEnv data_home("XDG_DATA_HOME", "");
    ScopedEnv data_dirs("XDG_DATA_DIRS", "");
    const auto root = std::filesystem::temp_directory_path() / "aerolune-xdg-test";
    std::filesystem::remove_all(root);
    struct Case {
        const char* what;
        std::string data_home; // empty: unset
        std::string data_dirs; // empty: unset
        std::string placed;    // a soundfont file made here, relative to root
        std::string found;     // what find_system_soundfont() answers, relative to root
    };
    const std::string odd = "odd $(touch pwned); `x` 'q'";
    const Case cases[] = {
        {"user's sounds/sf2", (root / "home").string(), "", "home/sounds/sf2/FluidR3_GM.sf2",
         "home/sounds/sf2/FluidR3_GM.sf2"},
        {"a system dir's soundfonts, second in the list", "", "relative/dir:" + (root / "a").string() + ":" +
         (root / "b").string(), "b/soundfonts/default.sf2", "b/soundfonts/default.sf2"},
        {"a folder name full of shell characters is only a path", (root / odd).string(), "",
         odd + "/soundfonts/default-GM.sf2", odd + "/soundfonts/default-GM.sf2"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(root);
        const auto placed = root / c.placed;
        std::filesystem::create_directories(placed.parent_path());
        std::ofstream(placed) << "RIFF";
        data_home.set(c.data_home);
        data_dirs.set(c.data_dirs);

        EXPECT_EQ(FluidSoundOutput::find_system_soundfont(), (root / c.found).string()) << c.what;
        for (const std::string& path : FluidSoundOutput::soundfont_candidates())
            EXPECT_EQ(path.front(), '/') << c.what << ": " << path;
    }
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    std::filesystem::remove_all(root);
}

} // namespace
