// Any bytes as a chime-set file: decoding never faults, and a set read, saved and read again is the
// same set.
#include "core/chime_set_record.h"

#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "chime set: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto first = DecodeChimeSetRecord(data, size);
    if (!first)
        return 0;
    const ChimeSetSave saved = EncodeChimeSet(*first);
    const auto second = DecodeChimeSetRecord(saved.record.data(), saved.record.size());
    if (!second)
        Fail("a record the writer wrote does not read");
    if (!(static_cast<const ChimeSet&>(*second) == static_cast<const ChimeSet&>(*first)))
        Fail("decode, encode, decode is not a fixed point");
    return 0;
}
