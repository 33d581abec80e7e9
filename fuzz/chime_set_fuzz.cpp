// Any bytes as a chime-set file: decoding never faults, and a set read, saved and read again is the
// same set (a full set of 36 comes back as the 35 a save keeps of it, and from then on unchanged).
#include "core/chime_set_record.h"

#include <algorithm>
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
    if (second->addchime != std::min(first->addchime, kMostChimes))
        Fail("a save changed the count beyond its cap");
    for (int i = 0; i < second->addchime; ++i)
        if (second->charr[i] != first->charr[i] || second->ptch[i] != first->ptch[i])
            Fail("a saved chime reads back as another");
    if (first->addchime <= kMostChimes && !(static_cast<const ChimeSet&>(*second) == static_cast<const ChimeSet&>(*first)))
        Fail("decode, encode, decode is not a fixed point");
    const ChimeSetSave again = EncodeChimeSet(*second);
    const auto third = DecodeChimeSetRecord(again.record.data(), again.record.size());
    if (!third || !(static_cast<const ChimeSet&>(*third) == static_cast<const ChimeSet&>(*second)))
        Fail("a saved set does not read back as itself");
    return 0;
}
