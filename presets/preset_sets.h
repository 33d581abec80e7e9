#pragma once
// The twelve built-in chime sets, one table. A set's name is its button's caption, read from the
// presets window at run time, so it is not held here.
#include <cstdint>
#include <vector>

struct PresetSet {
    int32_t button;                   // the number in its button's name, stored in Module1.button
    int32_t random_index;             // its entry in Module1.RndmPresets and the random-play order
    std::vector<int32_t> pitches;     // MIDI note numbers, chime 0 first
    std::vector<int32_t> instruments; // General MIDI programs counted from 1, one per chime
};

const std::vector<PresetSet>& PresetSets();
// The set of a button number, or nullptr (12 is an own or loaded set, 14 the editor's button).
const PresetSet* PresetSetOf(int32_t button);
// The set at an index of the random-play order (0 to 11), or nullptr.
const PresetSet* PresetSetInRandomOrder(int32_t index);
