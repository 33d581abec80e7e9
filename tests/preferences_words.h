#pragma once
// A preferences file as the writer lays it out, in 32-bit big-endian words, and one such file of an
// own set that the preferences tests start from.
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> Words(const std::vector<int32_t>& words)
{
    std::vector<uint8_t> bytes;
    for (int32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t((uint32_t(w) >> shift) & 0xff));
    return bytes;
}

struct OwnSet {
    int32_t hundredths = 50; // of the first chime
    int32_t volume = 90, wind = 55;
};

// A file as a quit writes it: an own set of two chimes, one fractional, named "ab".
inline std::vector<int32_t> OwnSetFile(OwnSet s = {})
{
    return {2,            60, 64,                              // count, whole pitches
            s.hundredths, 0,                                   // hundredths
            12,           99,                                  // instruments
            2,            'a', 'b',                            // name
            12,                                                // button: own set
            1,                                                 // gusty
            0,                                                 // random on
            1,            0,  1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, // random presets
            40,                                                // random period
            0,                                                 // large form
            100,          120, 200, 220,                       // tops L, S, lefts L, S
            s.volume,     s.wind};                             // volume, wind
}
