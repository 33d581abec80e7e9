// How much of one core the FluidSynth note player needs under dense striking, and how many
// voices it holds at most. Renders offline, in step with a simulated clock, keeping no audio.
//
//   note_player_bench [--seconds N] [--scenario random|set] [--seed S] [--soundfont PATH]
//                     [--polyphony V] [--interval MS]
//
// random: every strike a fresh chime (any of the nine chime types, keys 48..96, a third of them
//         fractional), and every fourth strike also ends one of the last sixteen notes.
// set:    the way the engine plays: a set of twelve chimes, each strike preceded by a velocity 0
//         for that chime except for rebounds, and a new set (after a silencing sweep) every
//         five minutes.
// Either way one strike every 100 ms (or --interval), velocities 30..120.
#include "core/chime_types.h"
#include "platform/sound/fluid_sound_output.h"

#include <ctime>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

int64_t strike_every_ms = 100;

struct Chime {
    int instrument;
    int pitch;
};

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long max_rss_kb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class Striker {
public:
    explicit Striker(uint64_t seed) : random_(seed) {}

    Chime any_chime()
    {
        int instrument = kChimeTypes[pick(0, 8)].program;
        int key = pick(48, 96);
        int pitch = pick(0, 2) == 0 ? key * 256 + pick(1, 255) : key;
        return {instrument, pitch};
    }
    int velocity() { return pick(30, 120); }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

private:
    std::mt19937_64 random_;
};

void run_random(plat::FluidSoundOutput& out, int player, Striker& s, int64_t end_ms)
{
    std::vector<Chime> recent;
    int strikes = 0;
    for (int64_t t = 0; t < end_ms; t += strike_every_ms, ++strikes) {
        Chime c = s.any_chime();
        out.play_note(player, c.instrument, c.pitch, s.velocity(), t);
        recent.push_back(c);
        if (recent.size() > 16)
            recent.erase(recent.begin());
        if (strikes % 4 == 3) {
            const auto last = static_cast<int>(recent.size()) - 1;
            const Chime& old = recent[static_cast<std::size_t>(s.pick(0, last))];
            out.play_note(player, old.instrument, old.pitch, 0, t);
        }
    }
}

void run_set(plat::FluidSoundOutput& out, int player, Striker& s, int64_t end_ms)
{
    std::vector<Chime> set;
    int64_t next_set_ms = 0;
    for (int64_t t = 0; t < end_ms; t += strike_every_ms) {
        if (t >= next_set_ms) {
            for (const Chime& c : set)
                out.play_note(player, c.instrument, c.pitch, 0, t);
            set.clear();
            for (int i = 0; i < 12; ++i)
                set.push_back(s.any_chime());
            next_set_ms = t + 5 * 60 * 1000;
        }
        const Chime& c = set[static_cast<std::size_t>(s.pick(0, 11))];
        if (s.pick(0, 99) >= 15) // not a rebound
            out.play_note(player, c.instrument, c.pitch, 0, t);
        out.play_note(player, c.instrument, c.pitch, s.velocity(), t);
    }
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 3600;
    std::string scenario = "random";
    uint64_t seed = 1;
    plat::FluidSoundOptions options;
    options.realtime = false;
    options.keep_audio = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--scenario"))
            scenario = argv[i + 1];
        else if (!std::strcmp(argv[i], "--seed"))
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--soundfont"))
            options.soundfont = argv[i + 1];
        else if (!std::strcmp(argv[i], "--interval"))
            strike_every_ms = std::max<int64_t>(1, std::atoll(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--polyphony"))
            options.polyphony = std::atoi(argv[i + 1]);
    }
    if (scenario != "random" && scenario != "set") {
        std::fprintf(stderr, "unknown scenario %s (random or set)\n", scenario.c_str());
        return 2;
    }

    auto made = plat::FluidSoundOutput::create(options);
    if (!made.output) {
        std::fprintf(stderr, "note player unavailable: %s\n", made.reason.c_str());
        return 1;
    }
    auto& out = *made.output;
    const int player = out.open_player();
    Striker striker(seed);
    const auto end_ms = static_cast<int64_t>(seconds * 1000);

    const double cpu_start = cpu_seconds();
    if (scenario == "random")
        run_random(out, player, striker, end_ms);
    else
        run_set(out, player, striker, end_ms);
    out.render_until(end_ms);
    const double cpu = cpu_seconds() - cpu_start;

    const double audio = static_cast<double>(out.rendered_ms()) / 1000.0;
    std::printf("scenario            %s, a strike every %lld ms\n", scenario.c_str(),
                static_cast<long long>(strike_every_ms));
    std::printf("audio rendered      %.1f s\n", audio);
    std::printf("cpu used            %.2f s\n", cpu);
    std::printf("cpu per audio sec   %.4f s (%.2f%% of one core)\n", cpu / audio, 100.0 * cpu / audio);
    std::printf("voices              peak %d, mean %.1f (polyphony %d)\n", out.peak_voices(),
                out.mean_voices(), options.polyphony);
    std::printf("peak amplitude      %.3f\n", static_cast<double>(out.peak_amplitude()));
    std::printf("notes still tracked %zu\n", out.sounding_notes());
    std::printf("max resident memory %ld MB\n", max_rss_kb() / 1024);
    return 0;
}
