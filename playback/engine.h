#pragma once
// The steps of one engine tick, shared by the files that hold them: the prologue, dispatch,
// decision step and single ring (engine_tick.cpp), phrases, rhythms and rebounds (phrases.cpp),
// slow runs and lulls (slow_runs.cpp). Every step works on Module1's engine state; a step that
// needs the tick's chime takes it as n.
#include "core/module1.h"
#include "platform/numeric.h"
#include "platform/random.h"

#include <cstdint>

namespace engine {

// The numbers every step is written in. r is a fresh draw at each call. The wind and the volume
// are read widened to double, so that no product or quotient of them is formed in single
// precision or as an integer division.
inline double r() { return plat::rnd(); }
inline double wspd() { return static_cast<double>(Module1.wspd); }
inline double vol() { return static_cast<double>(Module1.vol); }
using plat::to_int32;

// What the prologue draws and remembers for this tick only.
struct Tick {
    int32_t n = 0;       // the tick's chime index
    int32_t prevN = 0;   // nold as the tick found it
    int32_t prevVel = 0; // velold as the tick found it
};

Tick TickPrologue();
void DecisionStep(const Tick& t);
void SingleRing(const Tick& t);

void PhraseStep(int32_t n);
void RhythmStep(int32_t n);
void ReboundStep(int32_t n);
void SecondRebound(int32_t n);

void SlowStep(int32_t n);
void LullStep(int32_t n);

// The two ways a step sounds chime n at Module1.vel.
void StrikeChime(int32_t n);
void SoftStrikeChime(int32_t n);

// The engine timer's period: the delay to the next tick.
void SetPeriod(int32_t ms);

} // namespace engine
