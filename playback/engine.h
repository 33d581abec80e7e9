#pragma once
// The numbers the engine's steps are written in, shared by the files that hold them: the prologue,
// dispatch, decision step and single ring (engine_tick.cpp), phrases, rhythms and rebounds
// (phrases.cpp), slow runs and lulls (slow_runs.cpp).
#include "core/module1.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "playback/chime_engine.h"

namespace engine {

// r is a fresh draw at each call. The wind and the volume are read widened to double, so that no
// product or quotient of them is formed in single precision or as an integer division.
inline double r() { return plat::rnd(); }
inline double wspd() { return static_cast<double>(Module1.wspd); }
inline double vol() { return static_cast<double>(Module1.vol); }
using plat::to_int32;

} // namespace engine
