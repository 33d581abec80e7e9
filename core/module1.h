#pragma once
// The state the program's windows, timers and commands share: the chime set that plays, volume
// and wind, random play, the presets window's forms and positions, the start-up and quit flags,
// and the editor's tables and keyboard state. Plain members, read and written by name from every
// window; only the GUI thread touches them. The engine's working values are the engine's own
// (playback/chime_engine.h).
#include "core/chime_limits.h"
#include "platform/checked_array.h"

#include <cstdint>
#include <string>

// Values of Module1 members that mean something.
inline constexpr int32_t kOwnSetButton = 12; // `button`: the user's own or a loaded set
inline constexpr int32_t kLargeForm = 0;     // `WindowSizeFlag`
inline constexpr int32_t kSmallForm = 1;     // `WindowSizeFlag`
inline constexpr int32_t kChaseFirstStep = 2; // `flasher`: a rung gust's light chase starts here
inline constexpr int32_t kTourFirstPage = 8;  // `flasher`: the tour counts its pages down from here

struct Module1State {
    Module1State();

    // Chime set
    int32_t addchime = 0; // chimes in the set: slots 0 .. addchime - 1 of charr and ptch
    plat::Array<int32_t> charr; // pitch per chime: a MIDI note 0..127, or note * 256 + 256ths above 127
    plat::Array<int32_t> ptch; // instrument per chime, a General MIDI program counted from 1
    std::string chimenamestore; // the set's name: a preset's caption, a file's name, "untitled", or empty
    int32_t button = 0; // the current preset's button (3..11, 13, 15, 16); kOwnSetButton; 0 none yet
    int32_t autochimeflag = 0; // 1 while the set is one the Setweaver box made

    // Sound and wind
    int32_t vol = 0; // volume 30..120: scales every strike's velocity; the audition velocity
    float wspd = 0.0f; // wind: a wind slider's value / 100; 1.0 in a rung gust, 0.99 in the tour
    int32_t Gusty = 0; // gusty wind on
    int32_t Pause = 0; // 1 while paused by the Pause command

    // Random play
    int32_t RandomOn = 0; // random play on
    int32_t RandomPeriod = 0; // random-play period in engine ticks: the settings slider * 5
    int32_t RandomPeriod2 = 0; // tick count at which the next switch is due
    plat::Array<int32_t> RndmPresets; // 1 = in random play: 0..11 the presets, 12 the chime-set files
    int32_t MyChimeFilesCount = 0; // items of "My Chime Files" random play draws from
    int32_t RndmPrstFlag = 0; // the switch's own flag: 1 once something is chosen or tries ran out

    // Presets window form and positions
    int32_t WindowSizeFlag = 0; // the presets window's form: kLargeForm or kSmallForm
    int32_t WindowTopL = 0; // remembered top of the large form
    int32_t WindowLeftL = 0; // remembered left of the large form
    int32_t WindowTopS = 0; // remembered top of the small form
    int32_t WindowLeftS = 0; // remembered left of the small form
    int32_t WindowFlag = 0; // which window a reopen shows: 0 the presets window, 1 the editor

    // Start-up, quit and hand-over flags
    int32_t StartRunning = 0; // 1 from start-up until the hand-over
    int32_t LaunchGuard = 0; // 1 until the launch event: no reopen shows a window, a quit saves nothing
    int32_t FirstRun = 0; // 1 when no preferences file existed
    int32_t opendocFlag = 0; // 1 once the system handed over a document
    int32_t QuittingFlag = 0; // 1 once quitting: closing the editor then shows no presets window
    int32_t flasher = 0; // 0 idle; the tour's page (8 down to 1) or the light chase's step (from 2)

    // Editor tables and keyboard state
    plat::Array<int32_t> patches; // instrument of chime types 1..9
    plat::Array<std::string> chimenames; // names of chime types 1..9
    plat::Array<std::string> modenames; // names of modes 1..9
    plat::Array<int32_t> mode; // the Setweaver's semitone steps, 1..7 major, 8..14 harmonic minor
    plat::Array<std::string> NoteNameArray; // note names by note number 0..119
    plat::Array<int32_t> autochime; // scale degrees 1..10 the last Setweaver click chose
    int32_t instrument = 0; // instrument of the chimes the Setweaver box makes
    int32_t chimetype = 0; // chime type last chosen, 0..8
    int32_t modetype = 0; // mode of the Setweaver box, 1..9
    int32_t transpose = 0; // root note of Setweaver sets
    int32_t keyindex = 0; // note of the white key last painted
    int32_t keyplay = 0; // pitch of the chime the engine struck last, as its key follow tells it
    int32_t keyplayprev = 0; // pitch of the key shown as sounding
    int32_t wkey = 0; // 1 while the mouse is on a guard strip
    int32_t bkey = 0; // 1 while the mouse is over a black key
    int32_t wkeystore = 0; // note of the white key under the mouse, 0 none
    int32_t wkeystoreold = 0; // note of the white key last sounded again
};

extern Module1State Module1;

// Back to program initialisation: every scalar 0, 0.0 or empty, the arrays created afresh.
// The program does this once; tests do it before each case.
void ResetModule1();
