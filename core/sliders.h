#pragma once
// The volume and wind sliders' ranges, in the sliders' own units (the wind's is the wind / 100),
// and the values the presets window's sliders are made with, which are also what settings without
// a volume or wind a slider could hold fall back to.
#include <cstdint>

inline constexpr int32_t kVolumeLeast = 30;
inline constexpr int32_t kVolumeMost = 120;
inline constexpr int32_t kVolumeFirst = 75;
inline constexpr int32_t kWindLeast = 42;
inline constexpr int32_t kWindMost = 110;
inline constexpr int32_t kWindFirst = 76;
