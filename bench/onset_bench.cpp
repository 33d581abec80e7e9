// How exactly strikes sound when they were played, through the real audio driver: strikes a short
// percussive note at uneven moments (250..450 ms apart, so a buffer that quantises onsets to its
// period shows up as spread) and writes the moment of each play_note, in milliseconds on the steady
// clock, one a line, with the moment the call returned beside it: on a busy machine the thread can
// be put aside inside the call, and the note is then timed by a moment the line does not know. live_bench.sh records the sound server's output meanwhile and compares the
// onsets heard with these moments; the constant part of the delay is the output latency, the rest
// is onset error.
//
// With --hand immediate, a second player is immediate throughout, as the editor's keys are while
// the editor shows (the stream then holds its small buffer); with --hand switching, it is made
// immediate and ordinary in turn every 2.5 s, so the strikes cross every change of buffer. The
// strikes themselves stay on the ordinary player: their latency must not change.
//
//   onset_bench [--seconds N] [--out FILE] [--hand none|immediate|switching]
#include "platform/sound/fluid_sound_output.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    double seconds = 30;
    std::string out_path = "onset_strikes.txt";
    std::string hand = "none";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--out"))
            out_path = argv[i + 1];
        else if (!std::strcmp(argv[i], "--hand"))
            hand = argv[i + 1];
    }
    const auto opening = std::chrono::steady_clock::now();
    auto made = plat::FluidSoundOutput::create();
    if (!made.output) {
        std::fprintf(stderr, "onset_bench: %s\n", made.reason.c_str());
        return 1;
    }
    auto& out = *made.output;
    std::printf("note player made in %.0f ms; a note is heard %.0f ms after it is played\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opening).count(),
                out.latency_ms());
    const int player = out.open_player();
    const int hand_player = out.open_player();
    bool immediate = hand != "none";
    out.set_immediate(hand_player, immediate);
    auto next_switch = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    int switches = 0;
    constexpr int woodblock = 116; // General MIDI, counted from 1: a sharp attack, a short decay
    std::FILE* file = std::fopen(out_path.c_str(), "w");
    if (!file)
        return 1;

    using clock = std::chrono::steady_clock;
    std::mt19937 random(42);
    std::uniform_int_distribution<int> gap_ms(250, 450);
    const auto start = clock::now();
    auto next = start + std::chrono::milliseconds(1500); // let the stream settle first
    while (next - start < std::chrono::duration<double>(seconds)) {
        std::this_thread::sleep_until(next);
        if (hand == "switching" && clock::now() >= next_switch) {
            immediate = !immediate;
            out.set_immediate(hand_player, immediate);
            next_switch += std::chrono::milliseconds(2500);
            ++switches;
        }
        const auto now = clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now.time_since_epoch()).count();
        const int64_t model_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
        out.play_note(player, woodblock, 76, 0, model_ms);
        out.play_note(player, woodblock, 76, 110, model_ms);
        const double done = std::chrono::duration<double, std::milli>(clock::now().time_since_epoch()).count();
        std::fprintf(file, "%.3f %.3f\n", ms, done);
        next += std::chrono::milliseconds(gap_ms(random));
    }
    std::fclose(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(800)); // the last strike is heard
    std::printf("hand player: %s (%d changes of buffer); latency of its notes at the end %.1f ms;"
                " underruns reported by the server: %d\n",
                hand.c_str(), switches, out.prompt_latency_ms(), out.underruns());
    return 0;
}
