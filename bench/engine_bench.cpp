// An hour of play at the lowest, the default and the highest wind, gusts on, the engine alone (no
// window) through the FluidSynth note player rendering offline: the CPU it takes per second of audio (as a share
// of one core) and the most voices sounding at once. The same hour on a silent note player gives
// the engine's own share. Usage: engine_bench [minutes] (default 60).
#include "headless_play.h"
#include "platform/event_loop.h"
#include "platform/sound/fluid_sound_output.h"
#include "platform/sound_output.h"
#include "play_counting.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using Result = PlayResult;

// The engine as a first run's hand-over starts it, then the wind and gusts as a user sets them,
// and `minutes` of play rendered a second at a time.
Result Play(int wind, int minutes, plat::FluidSoundOutput* synth, plat::SoundOutput& out)
{
    CountingOutput counting(out);
    HeadlessPlay play(counting, 20240601u + static_cast<uint64_t>(wind));
    plat::loop().advance(2100);
    HeadlessPlay::set_wind(wind);

    const int64_t start = plat::loop().now();
    const int64_t end = start + int64_t(minutes) * 60 * 1000;
    const double cpu_before = cpu_seconds();
    while (plat::loop().now() < end) {
        plat::loop().advance(1000);
        if (synth)
            synth->render_until(plat::loop().now());
    }
    return PlayResultOf(cpu_before, counting, synth);
}

} // namespace

int main(int argc, char** argv)
{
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
