#pragma once
// What the offline play benchmarks share: the process's CPU time, a note output that counts the
// chimes struck on their way to the synthesiser, and what one run of play gives.
#include "platform/sound/fluid_sound_output.h"
#include "platform/sound_output.h"

#include <cstdint>
#include <ctime>

inline double cpu_seconds()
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
    void set_immediate(int player, bool immediate) override { inner_.set_immediate(player, immediate); }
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

struct PlayResult {
    double cpu_s = 0;
    long strikes = 0;
    int peak_voices = 0;
    float peak_amplitude = 0;
};

// What a run gives once played: the CPU since `cpu_before`, the chimes counted and, where the run
// rendered through the synthesiser, its peak voices and amplitude.
inline PlayResult PlayResultOf(double cpu_before, const CountingOutput& counting, plat::FluidSoundOutput* synth)
{
    PlayResult r;
    r.cpu_s = cpu_seconds() - cpu_before;
    r.strikes = counting.strikes;
    if (synth) {
        r.peak_voices = synth->peak_voices();
        r.peak_amplitude = synth->peak_amplitude();
    }
    return r;
}
