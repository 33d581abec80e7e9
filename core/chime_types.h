#pragma once
// The nine chime types: each a name, as the editor's chime-type list shows it, and the General
// MIDI program (counted from 1) its chimes sound with. The presets and the editor both use these.
#include <cstdint>

namespace chime_program {
inline constexpr int32_t long_bells = 12, celeste = 9, tinkle_bells = 113, crystal = 99, tubular_bells = 15,
                         music_box = 11, bright_chimes = 10, bamboo = 14, wood = 13;
} // namespace chime_program

struct ChimeType {
    const char* name;
    int32_t program;
};

// In the order of the editor's chime-type list; type number = position + 1.
inline constexpr ChimeType kChimeTypes[] = {
    {"long bells", chime_program::long_bells},       {"celeste", chime_program::celeste},
    {"tinkle bells", chime_program::tinkle_bells},   {"crystal", chime_program::crystal},
    {"tubular bells", chime_program::tubular_bells}, {"music box", chime_program::music_box},
    {"bright chimes", chime_program::bright_chimes}, {"bamboo", chime_program::bamboo},
    {"wood", chime_program::wood},
};
