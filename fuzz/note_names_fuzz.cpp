// Any text as the note-name file: decoding never faults, and the names written one a line read back
// as the same names.
#include "core/note_names.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const NoteNames first = DecodeNoteNames(std::string_view(reinterpret_cast<const char*>(data), size));
    if (DecodeNoteNames(EncodeNoteNames(first)) != first) {
        std::fprintf(stderr, "note names: decode, encode, decode is not a fixed point\n");
        std::abort();
    }
    return 0;
}
