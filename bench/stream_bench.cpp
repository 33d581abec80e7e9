// The engine's strikes through the live note player, without windows: the same seeded wind
// every run, so what the sound path costs can be compared from one build or setting to the next
// (the live program's figures also follow what the wind happens to ring). Prints the process's CPU
// use in % of one core, the stream thread's share and the voices that sounded. Run it where a sound
// server plays (stream_bench.sh gives it a private one with a null sink).
//
//   stream_bench [--wind 42..110] [--seconds N] [--warmup N] [--seed N] [--period FRAMES]
//
// Also prints how often the other threads (the stream's) were woken, the latency from a note
// played to heard, and how often the server's buffer ran dry.
#include "headless_play.h"
#include "platform/event_loop.h"
#include "platform/sound/fluid_sound_output.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

double cpu_seconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU ticks used, and times put to sleep (voluntary context switches), by every thread of this
// process but the calling one, from /proc.
struct Others {
    long ticks = 0;
    long sleeps = 0;
};
Others other_threads()
{
    Others others;
    const std::string self = std::to_string(gettid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self)
            continue;
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
        std::size_t at = line.rfind(')');
        if (at == std::string::npos)
            continue;
        std::istringstream rest(line.substr(at + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 1; i <= 13 && rest >> field; ++i) {
            if (i == 12)
                utime = std::atol(field.c_str());
            if (i == 13)
                stime = std::atol(field.c_str());
        }
        others.ticks += utime + stime;
        std::ifstream status(task.path() / "status");
        while (std::getline(status, line)) {
            if (line.starts_with("voluntary_ctxt_switches:"))
                others.sleeps += std::atol(line.c_str() + line.find(':') + 1);
        }
    }
    return others;
}

} // namespace

int main(int argc, char** argv)
{
    int wind = 76, seconds = 60, warmup = 10, period = plat::FluidSoundOptions{}.period_frames;
    unsigned seed = 20240601u;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--wind")
            wind = value;
        else if (name == "--seconds")
            seconds = value;
        else if (name == "--warmup")
            warmup = value;
        else if (name == "--seed")
            seed = static_cast<unsigned>(value);
        else if (name == "--period")
            period = value;
        else {
            std::fprintf(stderr, "stream_bench: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    auto made = plat::FluidSoundOutput::create(plat::FluidSoundOptions{.period_frames = period});
    if (!made.output) {
        std::fprintf(stderr, "stream_bench: %s\n", made.reason.c_str());
        return 1;
    }
    plat::FluidSoundOutput& out = *made.output;

    // The engine as a first run's hand-over starts it, then the wind and gusts as a user sets them;
    // the model clock follows the real one, so each strike is played at its own moment.
    using clock = std::chrono::steady_clock;
    const auto begin = clock::now();
    auto run_until = [&](int64_t ms) {
        for (;;) {
            const auto due = plat::loop().next_due();
            if (!due || *due > ms)
                break;
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(*due));
            plat::loop().advance_to(*due);
        }
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(ms));
        plat::loop().advance_to(ms);
    };
    HeadlessPlay play(out, seed + static_cast<uint64_t>(wind));
    run_until(2100);
    HeadlessPlay::set_wind(wind);

    run_until(int64_t(warmup) * 1000);
    const double cpu0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    const Others others0 = other_threads();
    run_until(int64_t(seconds) * 1000);
    const double cpu = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const Others others1 = other_threads();
    const double others = double(others1.ticks - others0.ticks) / double(sysconf(_SC_CLK_TCK));
    const double span = seconds - warmup;
    std::printf("wind %d, period %d, %d s measured: process %.2f %% of one core, other threads %.2f %% "
                "(%.1f wake-ups/s), latency %.0f ms, peak voices %d, mean voices %.1f, underruns %d\n",
                wind, period, int(span), 100.0 * cpu / span, 100.0 * others / span,
                double(others1.sleeps - others0.sleeps) / span, out.latency_ms(), out.peak_voices(),
                out.mean_voices(), out.underruns());

    return 0;
}
