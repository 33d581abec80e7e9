// The FluidSynth note player, heard offline: each test plays a few notes in step with a model
// clock and listens to what was rendered. Skipped when no General MIDI soundfont is installed.
#include "platform/sound/fluid_sound_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace {

using plat::FluidSoundOutput;
using plat::FluidSoundOptions;

// General MIDI programs counted from 1, as the model names them.
constexpr int church_organ = 20;
constexpr int flute = 74;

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

        EXPECT_NEAR(1200.0 * std::log2(heard / alone), 0.0, 1.0)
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
    EXPECT_NEAR(loudness(flute, 69, 128), full, full * 0.01);
    EXPECT_NEAR(loudness(flute, 69, 1000), full, full * 0.01);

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

} // namespace
