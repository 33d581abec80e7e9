#pragma once
// How many chimes a set holds. The chime set's arrays hold slots 0 to kLastChimeSlot, 36 chimes; a
// set the editor builds, or a save keeps, has at most kMostChimes.
#include <cstdint>

inline constexpr int32_t kLastChimeSlot = 35;
inline constexpr int32_t kMostChimes = 35;
