// Any bytes as a preferences file: decoding never faults, and a usable file's settings, written
// back and read again, are the same settings.
#include "core/preferences.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const PreferencesRead first = DecodePreferences(data, size);
    if (first.state != PreferencesState::Usable)
        return 0;
    const std::vector<uint8_t> bytes = EncodePreferences(first.value);
    const PreferencesRead second = DecodePreferences(bytes);
    if (second.state != PreferencesState::Usable || !(second.value == first.value)) {
        std::fprintf(stderr, "preferences: decode, encode, decode is not a fixed point\n");
        std::abort();
    }
    return 0;
}
