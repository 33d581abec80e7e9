// An hour of play at the lowest, the default and the highest wind, gusts on, from start-up through
// the FluidSynth note player rendering offline: the CPU it takes per second of audio (as a share
// of one core) and the most voices sounding at once. The same hour on a silent note player gives
// the engine's own share. Usage: engine_bench [minutes] (default 60).
//
// engine_bench --storm [minutes] [--polyphony N] [--seed S] [--gust-every S]: the most voices the
// synthesiser is asked for, at the highest wind with gusts on, random play switching presets at
// its shortest period and a gust rung on the large chime picture every S seconds (20), rendered
// with the given polyphony (default 256, so that the figure is what the play asks for rather
// than where the synthesiser stops).
#include "headless_play.h"
#include "platform/event_loop.h"
#include "platform/sound/fluid_sound_output.h"
#include "platform/sound_output.h"
#include "presets/random_win.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

double cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Passes every call on and counts the chimes struck.
class CountingOutput final : public plat::SoundOutput {
public:
    explicit CountingOutput(plat::SoundOutput& inner) : inner_(inner) {}
    int open_player() override { return inner_.open_player(); }
    void close_player(int player) override { inner_.close_player(player); }
    void play_note(int player, int instrument, int pitch, int velocity, int64_t at_ms) override
    {
        if (velocity > 0)
            ++strikes;
        inner_.play_note(player, instrument, pitch, velocity, at_ms);
    }
    long strikes = 0;

private:
    plat::SoundOutput& inner_;
};

struct Result {
    double cpu_s = 0;
    long strikes = 0;
    int peak_voices = 0;
    float peak_amplitude = 0;
};

// Start-up on a first run, the hand-over, then the wind slider and the Gusty box as a user sets
// them, and `minutes` of play rendered a second at a time.
Result Play(int wind, int minutes, plat::FluidSoundOutput* synth, plat::SoundOutput& out, bool storm = false,
            uint64_t seed = 20240601u, int gust_every_ms = 20000)
{
    CountingOutput counting(out);
    HeadlessPlay play(counting, seed + static_cast<uint64_t>(wind));
    plat::loop().advance(2100);
    HeadlessPlay::set_wind(wind);
    if (storm) {
        plat::loop().dispatch([] {
            RandomWin->RandomPeriodSlider().set_value(RandomWin->RandomPeriodSlider().Minimum());
            RandomWin->RandomOnOff().set_value(true);
        });
    }
    int64_t next_gust = plat::loop().now() + gust_every_ms;

    const int64_t start = plat::loop().now();
    const int64_t end = start + int64_t(minutes) * 60 * 1000;
    const double cpu_before = cpu_seconds();
    while (plat::loop().now() < end) {
        plat::loop().advance(1000);
        if (storm && plat::loop().now() >= next_gust) {
            plat::loop().dispatch([] {
                plat::Control& c = Applet1->RingChime();
                const int x = c.Left() + c.Width() / 2, y = c.Top() + c.Height() / 2;
                c.window().pointer_press(x, y);
                c.window().pointer_release(x, y);
            });
            next_gust += gust_every_ms;
        }
        if (synth)
            synth->render_until(plat::loop().now());
    }
    Result r;
    r.cpu_s = cpu_seconds() - cpu_before;
    r.strikes = counting.strikes;
    if (synth) {
        r.peak_voices = synth->peak_voices();
        r.peak_amplitude = synth->peak_amplitude();
    }
    return r;
}

} // namespace

int Storm(int argc, char** argv)
{
    int minutes = 60, polyphony = 256, gust_every_s = 20;
    uint64_t seed = 20240601u;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--polyphony") && i + 1 < argc)
            polyphony = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--gust-every") && i + 1 < argc)
            gust_every_s = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else
            minutes = std::atoi(argv[i]);
    }
    auto made = plat::FluidSoundOutput::create(
        plat::FluidSoundOptions{.realtime = false, .polyphony = polyphony, .keep_audio = false});
    if (!made.output) {
        std::printf("engine_bench: no General MIDI soundfont; nothing measured\n");
        return 0;
    }
    Result r = Play(110, minutes, made.output.get(), *made.output, true, seed, gust_every_s * 1000);
    std::printf("%d min at wind 110, gusts on and rung every %d s, random play at its shortest period:\n"
                "%ld strikes, peak voices %d (polyphony %d), cpu %.3f%% of the audio's time\n",
                minutes, gust_every_s, r.strikes, r.peak_voices, polyphony, 100.0 * r.cpu_s / (minutes * 60.0));
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1 && !std::strcmp(argv[1], "--storm"))
        return Storm(argc, argv);
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 60;
    if (minutes <= 0) {
        std::fprintf(stderr, "usage: engine_bench [minutes]\n");
        return 2;
    }
    if (!plat::FluidSoundOutput::create(plat::FluidSoundOptions{.realtime = false}).output) {
        std::printf("engine_bench: no General MIDI soundfont; nothing measured\n");
        return 0;
    }

    const double audio_s = minutes * 60.0;
    std::printf("%d min of play per wind, gusts on, FluidSynth offline at 44100 Hz\n\n", minutes);
    std::printf("%5s %9s %10s %12s %12s %11s %9s\n", "wind", "strikes", "cpu s", "cpu/audio", "engine only",
                "peak voices", "peak amp");
    for (int wind : {42, 73, 110}) {
        auto made = plat::FluidSoundOutput::create(plat::FluidSoundOptions{.realtime = false, .keep_audio = false});
        Result heard = Play(wind, minutes, made.output.get(), *made.output);
        plat::SilentSoundOutput silent;
        Result engine = Play(wind, minutes, nullptr, silent);
        std::printf("%5d %9ld %10.2f %11.3f%% %11.4f%% %11d %9.3f\n", wind, heard.strikes, heard.cpu_s,
                    100.0 * heard.cpu_s / audio_s, 100.0 * engine.cpu_s / audio_s, heard.peak_voices,
                    heard.peak_amplitude);
    }
    return 0;
}
