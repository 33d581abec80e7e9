// The chime types and modes, and the Setweaver box: one click in the box picks scale degrees by
// where it lands, and the set maker turns them into a whole chime set on the root note
// Module1.transpose, in the chosen mode, every chime on the chosen chime type's instrument.
//
// A set the box made carries Module1.autochimeflag = 1. While it does, a new chime type, a new
// mode or a click on the transpose bar builds it again from the degrees of the last click.
#include "core/chime_set_file.h"
#include "core/chime_types.h"
#include "core/info_windows.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "editor/setweaver_regions.h"
#include "editor/userwin.h"
#include "platform/random.h"
#include "playback/chime_engine.h"
#include "presets/applet1.h"

namespace {

// The chime types (core/chime_types.h) are the rows of ListBox1 in order.
constexpr int32_t kBamboo = chime_program::bamboo, kWood = chime_program::wood;

// The modes, rows of ListBox3 in order; mode number = row + 1.
const char* const kModeNames[] = {"Ionian",  "Dorian",  "Phrygian",       "Lydian",         "Mixolydian",
                                  "Aeolian", "Locrian", "Harmonic minor", "H.m. mixolydian"};
// The semitone steps the set maker walks: the major scale (elements 1..7), whose rotations are
// modes 1 to 7, then the harmonic minor scale (elements 8..14) for modes 8 and 9.
const int32_t kModeSteps[] = {2, 2, 1, 2, 2, 2, 1, 2, 1, 2, 2, 1, 3, 1};

void WritePatches()
{
    for (int32_t k = 1; k <= 9; ++k)
        Module1.patches(k) = kChimeTypes[k - 1].program;
}

// Where the walk for a mode starts in the step table, and the last element of the seven-step
// window it wraps around in. Mode 0 (no row chosen) starts on the empty element 0.
struct ModeWalk {
    int32_t first, last;
};
ModeWalk WalkOf(int32_t modetype)
{
    if (modetype == 8)
        return {8, 14};
    if (modetype == 9)
        return {12, 14};
    return {modetype, 7};
}

} // namespace

// ---- the tables and the two lists

void userwinWindow::GetInstrRes()
{
    for (int32_t k = 1; k <= 9; ++k)
        Module1.chimenames(k) = kChimeTypes[k - 1].name;
    for (int32_t k = 1; k <= 9; ++k)
        Module1.modenames(k) = kModeNames[k - 1];
    Module1.transpose = 60;
    for (int32_t k = 1; k <= 9; ++k) {
        ListBox1().AddRow(Module1.chimenames(k));
        ListBox3().AddRow(Module1.modenames(k));
    }
    // A Setweaver set keeps its mode, so that rebuilding it later stays in that mode.
    if (Module1.autochimeflag != 1)
        Module1.modetype = 1;
    for (int32_t s = 1; s <= 14; ++s)
        Module1.mode(s) = kModeSteps[s - 1];
}

void userwinWindow::ListBox1_Change()
{
    Wood->Hide();
    WritePatches();
    const int32_t r = ListBox1().ListIndex();
    NotePlayer1().set_instrument(Module1.patches(r + 1));
    Module1.instrument = Module1.patches(r + 1);
    if ((Module1.patches(r + 1) == kWood || Module1.patches(r + 1) == kBamboo) && plat::rnd() < 0.5)
        Wood->Show();
    Module1.chimetype = r;
    if (Module1.autochimeflag == 1 && Module1.Pause != 1 && Visible())
        AutoChimeMake();
}

void userwinWindow::ListBox1_DoubleClick()
{
    WritePatches();
    const int32_t r = ListBox1().ListIndex();
    NotePlayer1().set_instrument(Module1.patches(r + 1));
    Module1.instrument = Module1.patches(r + 1);
}

void userwinWindow::ListBox3_Change()
{
    Module1.modetype = ListBox3().ListIndex() + 1;
    if (Module1.addchime > 0 && Module1.autochimeflag == 1 && Visible())
        AutoChimeMake();
}

// ---- the Setweaver box

void userwinWindow::Canvas3_MouseEnter() { Canvas3().set_mouse_cursor(plat::Cursor::PointingFinger); }
void userwinWindow::Canvas3_MouseExit() { Canvas3().set_mouse_cursor(plat::Cursor::Standard); }

bool userwinWindow::Canvas3_MouseDown(int32_t X, int32_t Y)
{
    if (Module1.addchime > 0)
        Applet1->TurnOffOldNotes();
    Module1.chimenamestore = "untitled";
    chimename().set_text(Module1.chimenamestore);
    // A new Setweaver set starts from middle C; one already made keeps the root it was moved to.
    if (Module1.autochimeflag == 0)
        Module1.transpose = 60;
    Module1.button = kOwnSetButton;
    Module1.autochimeflag = 1;

    const auto degrees = SetweaverDegrees(X, Y);
    for (int32_t d = 1; d <= 10; ++d)
        Module1.autochime(d) = degrees[std::size_t(d)];

    AutoChimeMake();
    return false;
}

// The set maker: the root, then each chosen degree 2..9 going up the mode, then the octave below.
void userwinWindow::AutoChimeMake()
{
    ListBox2().DeleteAllRows();
    const ModeWalk walk = WalkOf(Module1.modetype);
    int32_t s = walk.first;

    int32_t note = Module1.transpose;
    Module1.charr(0) = Module1.transpose;
    Module1.ptch(0) = Module1.instrument;
    int32_t n = 0;
    for (int32_t d = 2; d <= 9; ++d) {
        note = note + Module1.mode(s);
        s = s + 1;
        if (s > walk.last)
            s = s - 7;
        if (Module1.autochime(d) == 1) {
            n = n + 1;
            Module1.charr(n) = note;
            Module1.ptch(n) = Module1.instrument;
        }
    }
    if (Module1.autochime(10) == 1) {
        n = n + 1;
        Module1.charr(n) = Module1.charr(0) - 12;
        Module1.ptch(n) = Module1.instrument;
    }
    Module1.addchime = n + 1;
    Module1.keyplay = Module1.charr(0);
    Module1.keyplayprev = Module1.charr(0);

    for (int32_t c = 0; c <= Module1.addchime - 1; ++c)
        ListBox2().AddRow(ChimeListRow(c));
    ClearKeyboard();
    ChimeSetWhiteKeys();
    ChimeSetBlackKeys();

    Engine.Resume();
    Applet1->TurnOffOldNotes();
    Applet1->StartWoutSilence();
    // After TurnOffOldNotes, which has just unlit every button.
    Applet1->BevelButton14().set_icon(BevelButtonIcon2());
}
