#pragma once
// The state the program's windows, timers and commands share: the chime set that plays, volume
// and wind, the engine's working values, random play, the presets window's forms and positions,
// the start-up and quit flags, and the editor's tables and keyboard state. Plain members, read and
// written by name from every window; only the GUI thread touches them.
#include "platform/checked_array.h"

#include <cstdint>
#include <string>

struct Module1State {
    Module1State();

    // Chime set
    int32_t addchime = 0;
    plat::Array<int32_t> charr;
    plat::Array<int32_t> ptch;
    std::string chimenamestore;
    int32_t button = 0;
    int32_t autochimeflag = 0;

    // Sound and wind
    int32_t vol = 0;
    float wspd = 0.0f;
    int32_t Gusty = 0;
    int32_t Pause = 0;

    // Engine working state
    int32_t time = 0;
    int32_t vel = 0;
    int32_t velold = 0;
    int32_t nold = 0;
    int32_t ntset = 0;
    int32_t tmset = 0;
    int32_t velset = 0;
    int32_t rthm = 0;
    int32_t rvel = 0;
    int32_t rtim = 0;
    int32_t rn = 0;
    int32_t rn2 = 0;
    int32_t i = 0;
    int32_t slowset = 0;
    int32_t rflag = 0;
    int32_t rbnc = 0;
    float rtim2 = 0.0f;
    float rtim3 = 0.0f;
    int32_t xstart = 0;
    int32_t keyplay = 0;

    // Random play
    int32_t RandomOn = 0;
    int32_t RandomPeriod = 0;
    int32_t RandomPeriod2 = 0;
    int32_t randomcounter = 0;
    plat::Array<int32_t> RndmPresets;
    int32_t MyChimeFilesCount = 0;
    int32_t RndmPrstFlag = 0;

    // Presets window form and positions
    int32_t WindowSizeFlag = 0;
    int32_t WindowTopL = 0;
    int32_t WindowLeftL = 0;
    int32_t WindowTopS = 0;
    int32_t WindowLeftS = 0;
    int32_t WindowFlag = 0;

    // Start-up, quit and hand-over flags
    int32_t StartRunning = 0;
    int32_t LaunchGuard = 0;
    int32_t FirstRun = 0;
    int32_t opendocFlag = 0;
    int32_t QuittingFlag = 0;
    int32_t flasher = 0;

    // Editor tables and keyboard state
    plat::Array<int32_t> patches;
    plat::Array<std::string> chimenames;
    plat::Array<std::string> modenames;
    plat::Array<int32_t> mode;
    plat::Array<std::string> NoteNameArray;
    plat::Array<int32_t> autochime;
    int32_t instrument = 0;
    int32_t chimetype = 0;
    int32_t modetype = 0;
    int32_t transpose = 0;
    int32_t keyindex = 0;
    int32_t keyplayprev = 0;
    int32_t wkey = 0;
    int32_t bkey = 0;
    int32_t wkeystore = 0;
    int32_t wkeystoreold = 0;
};

extern Module1State Module1;

// Back to program initialisation: every scalar 0, 0.0 or empty, the arrays created afresh.
// The program does this once; tests do it before each case.
void ResetModule1();
