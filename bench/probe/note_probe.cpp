// Preloaded into the program by live_bench.sh and audition_bench.sh: notes the moment of every
// FluidSynth note-on, so the benchmark can tell when the first note of the start-up chord was
// struck without the program keeping a log of its own. Writes "<CLOCK_BOOTTIME ns> <channel> <key>
// <velocity>" lines to the file named by AEROLUNE_NOTE_PROBE, "sfload <start ns> <end ns>" for each
// soundfont load, so the benchmark can tell how much of the program's start the load takes, and
// "input <ns> <X event type>" for each pointer event as the program reads it from the X server, so
// the benchmark can tell when the input it sent reached the program. Only the note player's
// synthesiser is logged: the first to load a soundfont (the note levels load it again, on a
// private synthesiser whose note-ons are measurements nobody hears).
#include <dlfcn.h>
#include <fluidsynth.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

std::mutex guard;
fluid_synth_t* heard = nullptr; // under the guard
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
        if (heard && heard != synth)
            return font;
        heard = synth;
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
        if (synth == heard) {
            std::fprintf(file, "%lld %d %d %d\n",
                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, chan, key, vel);
            std::fflush(file);
        }
    }
    return real(synth, chan, key, vel);
}

// The X connection's events as Qt reads them (on its own reader thread, as soon as they arrive).
// Only the first byte of an event, its type, is looked at.
struct xcb_connection_t;
struct xcb_generic_event_t {
    uint8_t response_type;
};

namespace {

// Pointer events: button press and release, motion, enter and leave, and XInput 2's generic events
// (Qt takes the pointer through XInput 2 where the server has it).
bool pointer_event(const xcb_generic_event_t* event)
{
    if (!event)
        return false;
    const int type = event->response_type & 0x7f;
    return (type >= 4 && type <= 8) || type == 35;
}

xcb_generic_event_t* note_input(xcb_generic_event_t* event)
{
    if (pointer_event(event)) {
        if (std::FILE* file = log_file()) {
            const long long now = boottime_ns();
            std::lock_guard lock(guard);
            std::fprintf(file, "input %lld %d\n", now, event->response_type & 0x7f);
            std::fflush(file);
        }
    }
    return event;
}

using ReadEvent = xcb_generic_event_t* (*)(xcb_connection_t*);

} // namespace

extern "C" xcb_generic_event_t* xcb_wait_for_event(xcb_connection_t* c)
{
    static ReadEvent real = reinterpret_cast<ReadEvent>(dlsym(RTLD_NEXT, "xcb_wait_for_event"));
    return note_input(real(c));
}

extern "C" xcb_generic_event_t* xcb_poll_for_event(xcb_connection_t* c)
{
    static ReadEvent real = reinterpret_cast<ReadEvent>(dlsym(RTLD_NEXT, "xcb_poll_for_event"));
    return note_input(real(c));
}

extern "C" xcb_generic_event_t* xcb_poll_for_queued_event(xcb_connection_t* c)
{
    static ReadEvent real = reinterpret_cast<ReadEvent>(dlsym(RTLD_NEXT, "xcb_poll_for_queued_event"));
    return note_input(real(c));
}
