// The most voices the synthesiser is asked for, the whole program running headless: an hour at the
// highest wind with gusts on, random play switching presets at its shortest period and a gust rung
// on the large chime picture every S seconds (20), rendered offline with the given polyphony
// (default 256, so that the figure is what the play asks for rather than where the synthesiser
// stops). Usage: storm_bench [minutes] [--polyphony N] [--seed S] [--gust-every S].
#include "program_play.h"
#include "platform/event_loop.h"
#include "platform/sound/fluid_sound_output.h"
#include "platform/sound_output.h"
#include "play_counting.h"
#include "presets/applet1.h"
#include "presets/random_win.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using Result = PlayResult;

// Start-up on a first run, the hand-over, then the wind slider and the Gusty box as a user sets
// them, random play at its shortest period, and `minutes` of play rendered a second at a time with a
// gust rung every `gust_every_ms`.
Result Play(int wind, int minutes, plat::FluidSoundOutput* synth, plat::SoundOutput& out, uint64_t seed,
            int gust_every_ms)
{
    CountingOutput counting(out);
    ProgramPlay play(counting, seed + static_cast<uint64_t>(wind));
    plat::loop().advance(2100);
    ProgramPlay::set_wind(wind);
    plat::loop().dispatch([] {
        RandomWin->RandomPeriodSlider().set_value(RandomWin->RandomPeriodSlider().Minimum());
        RandomWin->RandomOnOff().set_value(true);
    });
    int64_t next_gust = plat::loop().now() + gust_every_ms;

    const int64_t start = plat::loop().now();
    const int64_t end = start + int64_t(minutes) * 60 * 1000;
    const double cpu_before = cpu_seconds();
    while (plat::loop().now() < end) {
        plat::loop().advance(1000);
        if (plat::loop().now() >= next_gust) {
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
    return PlayResultOf(cpu_before, counting, synth);
}

} // namespace

int main(int argc, char** argv)
{
    int minutes = 60, polyphony = 256, gust_every_s = 20;
    uint64_t seed = 20240601u;
    for (int i = 1; i < argc; ++i) {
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
        std::printf("storm_bench: no General MIDI soundfont; nothing measured\n");
        return 0;
    }
    Result r = Play(110, minutes, made.output.get(), *made.output, seed, gust_every_s * 1000);
    std::printf("%d min at wind 110, gusts on and rung every %d s, random play at its shortest period:\n"
                "%ld strikes, peak voices %d (polyphony %d), cpu %.3f%% of the audio's time\n",
                minutes, gust_every_s, r.strikes, r.peak_voices, polyphony, 100.0 * r.cpu_s / (minutes * 60.0));
    return 0;
}
