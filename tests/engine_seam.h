#pragma once
// The tests' one way to set the chime engine's working state directly, to put it where a case
// begins; the program asks the engine by its verbs, and reads it through Engine.state().
#include "playback/chime_engine.h"

struct EngineTestSeam {
    static EngineState& state(ChimeEngine& engine) { return engine; }
};

// The engine's working state, to set.
inline EngineState& EngineSet() { return EngineTestSeam::state(Engine); }
