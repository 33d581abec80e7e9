/*
 * Builds the table of the twelve built-in sets once, on first use, and finds a set either by its
 * button number or by its place in the random-play order. Both lookups scan the same table and
 * return a pointer into it, or nullptr when no entry matches.
 */
#include "presets/preset_sets.h"

#include "core/chime_types.h"

namespace {

using namespace chime_program;

// A run of count chimes all on one instrument: all(crystal, 8) gives eight equal entries, one for
// each of an eight-pitch list.
std::vector<int32_t> all(int32_t instrument, int count) { return std::vector<int32_t>(count, instrument); }

} // namespace

const std::vector<PresetSet>& PresetSets()
{
    // Built on the first call and kept for the program's life, so the pointers the lookups hand
    // out stay valid. In every entry the pitch and instrument lists are the same length, which
    // LoadPresetSet relies on when it copies them pair by pair.
    static const std::vector<PresetSet> sets = {
        // WarmWinds, "warm winds"
        {3, 0, {40, 52, 56, 59, 63, 64, 66, 68, 71, 75, 76, 78}, all(long_bells, 12)},
        // ZenGarden, "zen garden"
        {4, 1, {73, 85, 87, 88, 92, 93, 97, 99}, all(tinkle_bells, 8)},
        // BambooGrove, "bamboo grove"
        {5, 3, {58, 60, 57, 49, 63, 64, 52, 55}, all(bamboo, 8)},
        // DeepWood, "deep wood"
        {6, 9, {11, 35, 37, 47, 49, 50}, {music_box, wood, wood, wood, wood, wood}},
        // ForestChimes, "forest chimes"
        {7, 4, {61, 66, 73, 75, 78, 80, 82, 85, 87, 90, 92, 94}, all(tubular_bells, 12)},
        // Crystal, "crystal"
        {8, 2, {82, 84, 86, 89, 91, 94, 96, 98}, all(crystal, 8)},
        // MorningMist, "morning mist"
        {9, 10, {85, 89, 90, 92, 93, 97}, all(celeste, 6)},
        // Firefly, "firefly"
        {10, 7, {91, 93, 95, 97, 98, 102, 103, 105}, all(long_bells, 8)},
        // Silver, "silver"
        {11, 8, {59, 64, 66, 88, 90, 92, 83, 95, 107, 71}, all(bright_chimes, 10)},
        // Twilight, "twilight"
        {13, 6, {74, 76, 78, 81, 83, 73}, all(long_bells, 6)},
        // ShadowBells, "shadow bells": the repeated 50 rings as wood
        {15, 11, {50, 53, 55, 57, 59, 60, 62, 64, 65, 50},
         {long_bells, long_bells, long_bells, long_bells, long_bells, long_bells, long_bells, long_bells, long_bells,
          wood}},
        // Tribal, "tribal"
        {16, 5, {43, 43, 31, 55, 56, 57, 92, 93, 36},
         {crystal, tinkle_bells, tinkle_bells, bamboo, bamboo, bamboo, bright_chimes, bright_chimes, wood}},
    };
    return sets;
}

// Button numbers are unique in the table, so the first match is the only one; 12 and 14 find
// nothing.
const PresetSet* PresetSetOf(int32_t button)
{
    for (const auto& s : PresetSets())
        if (s.button == button)
            return &s;
    return nullptr;
}

// The random indexes 0 to 11 each appear once in the table, so any index in that range finds a
// set. The random switch relies on this when it dereferences the result for a draw below 12.
const PresetSet* PresetSetInRandomOrder(int32_t index)
{
    for (const auto& s : PresetSets())
        if (s.random_index == index)
            return &s;
    return nullptr;
}
