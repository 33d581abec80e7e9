// Preloaded into the program by live_bench.sh: notes the moment of every FluidSynth note-on, so the
// benchmark can tell when the first note of the start-up chord was struck without the program
// keeping a log of its own. Writes "<CLOCK_BOOTTIME ns> <channel> <key> <velocity>" lines to the
// file named by AEROLUNE_NOTE_PROBE, and "sfload <start ns> <end ns>" for each soundfont load, so
// the benchmark can tell how much of the program's start the load takes.
#include <dlfcn.h>
#include <fluidsynth.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

std::mutex guard;
std::FILE* log_file()
{
    static std::FILE* file = [] {
        const char* path = std::getenv("AEROLUNE_NOTE_PROBE");
        return path ? std::fopen(path, "w") : nullptr;
    }();
    return file;
}

} // namespace

namespace {

long long boottime_ns()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace

extern "C" int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets)
{
    using Real = int (*)(fluid_synth_t*, const char*, int);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fluid_synth_sfload"));
    const long long start = boottime_ns();
    const int font = real(synth, filename, reset_presets);
    if (std::FILE* file = log_file()) {
        std::lock_guard lock(guard);
        std::fprintf(file, "sfload %lld %lld\n", start, boottime_ns());
        std::fflush(file);
    }
    return font;
}

extern "C" int fluid_synth_noteon(fluid_synth_t* synth, int chan, int key, int vel)
{
    using Real = int (*)(fluid_synth_t*, int, int, int);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fluid_synth_noteon"));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    if (std::FILE* file = log_file()) {
        std::lock_guard lock(guard);
        std::fprintf(file, "%lld %d %d %d\n",
                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, chan, key, vel);
        std::fflush(file);
    }
    return real(synth, chan, key, vel);
}
