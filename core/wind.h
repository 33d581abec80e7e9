#pragma once
// The wind slider's units of the wind in force. Module1.wspd holds the slider value / 100 in single
// precision, which lies a hair above or below the hundredth; a ceiling would turn 0.73 (held as
// 0.7300000190734863) into 74, and every later copy back into a slider would raise the wind again.
// The nearest hundredth gives each slider exactly the value it was set from.
#include "core/module1.h"
#include "core/sliders.h"
#include "platform/control.h"
#include "platform/numeric.h"

#include <cmath>
#include <cstdint>

// The wind a wind slider's value stands for: the value / 100, held as Module1.wspd holds it.
inline float SliderWind(int32_t value) { return static_cast<float>(value / 100.0); }

// The wind in force becomes the wind a wind slider holds: the user's wind again once a rung gust
// or the tour, which hold a wind of their own, is over, and the wind a quit saves.
inline void TakeWindFrom(const plat::Slider& wind_slider) { Module1.wspd = SliderWind(wind_slider.Value()); }

// The wind in force in a wind slider's units.
inline int32_t WindSliderValue() { return plat::to_int32(std::round(double(Module1.wspd) * 100.0)); }
