#pragma once
// The chime-set editor window "Make Your Own Chimes": a 120-key keyboard (white keys in the control
// array Canvas1, black keys in Canvas2, each indexed by its note number), two guard strips over the
// top edges of the key rows, and the panels around them. The layout is in userwin_layout.cpp, the
// keyboard's handlers and key looks in userwin_keyboard.cpp, what the chime-set commands show in
// the windows in userwin_chime_sets.cpp, the rest here in userwin.cpp.
#include "platform/files.h"
#include "platform/window.h"
#include "presets/editor_link.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class userwinWindow final : public plat::Window {
public:
    // ---- creation: the window's properties, then its 159 controls in four runs
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void _CreateControls3();

    // ---- control event handlers (a key handler takes the note number of the key that fired)
    void ListBox1_DoubleClick();
    void ListBox1_Change();
    void Slider1_ValueChanged();
    void Canvas1_MouseMove(int32_t index, int32_t X, int32_t Y);
    void Canvas1_MouseExit(int32_t index);
    void Canvas1_MouseUp(int32_t index, int32_t X, int32_t Y);
    bool Canvas1_MouseDown(int32_t index, int32_t X, int32_t Y);
    void Canvas1_MouseEnter(int32_t index);
    void Canvas1_Paint(int32_t index, plat::Graphics& g);
    void Canvas2_MouseMove(int32_t index, int32_t X, int32_t Y);
    void Canvas2_MouseExit(int32_t index);
    void Canvas2_MouseUp(int32_t index, int32_t X, int32_t Y);
    bool Canvas2_MouseDown(int32_t index, int32_t X, int32_t Y);
    void Canvas2_MouseEnter(int32_t index);
    void Canvas2_Paint(int32_t index, plat::Graphics& g);
    bool ListBox2_KeyDown(const std::string& Key);
    void BackToPresets_MouseEnter();
    void BackToPresets_Action();
    void Clear_Action();
    bool Canvas3_MouseDown(int32_t X, int32_t Y);
    void Canvas3_MouseExit();
    void Canvas3_MouseEnter();
    void ListBox3_Change();
    void Canvas4_MouseExit();
    void Canvas4_MouseEnter();
    bool Canvas4_MouseDown(int32_t X, int32_t Y);
    void Canvas5_MouseExit();
    void Canvas5_MouseEnter();
    void Check1_Action();
    void Slider2_ValueChanged();
    void BevelButton2_Action();
    void Canvas7_MouseExit();
    void Canvas7_MouseEnter();
    void BevelButton3_Action();
    void BevelButton4_Action();
    void helpremind_MouseExit();
    void helpremind_MouseEnter();
    void timertut_Action();
    void tut1_Open();
    void tut1_Action();

    // ---- window events and menu handlers
    void Event_Deactivate();
    bool Event_KeyDown(const std::string& Key);
    void Event_Activate();
    void Event_EnableMenuItems();
    void Event_MouseExit();
    void Event_Close();
    bool Event_MouseDown(int32_t X, int32_t Y);
    void Event_MouseEnter();
    void Event_Open();
    bool _FileOpen_Action();
    bool _FileSave_Action();
    bool _AppleAboutAerolune_Action();
    bool _ControlsInfo_Action();
    bool _ControlsPresetsWindow_Action();

    // ---- routines
    void GetInstrRes();
    void RedrawBlackKey();
    void ChimeSetWhiteKeys();
    void ChimeSetBlackKeys();
    void KeyboardAutoPlay();
    void RedrawBlackKeyBlue();
    void AutoChimeMake();
    void ClearKeyboard();
    void deletechimenote();

    // The chime list: one row per chime of the set.
    void RebuildChimeList();

    // ---- controls other code reaches by name
    plat::Slider& Slider1() const { return get<plat::Slider>("Slider1"); }
    plat::Slider& Slider2() const { return get<plat::Slider>("Slider2"); }
    plat::ListBox& ListBox1() const { return get<plat::ListBox>("ListBox1"); }
    plat::ListBox& ListBox2() const { return get<plat::ListBox>("ListBox2"); }
    plat::ListBox& ListBox3() const { return get<plat::ListBox>("ListBox3"); }
    plat::CheckBox& Check1() const { return get<plat::CheckBox>("Check1"); }
    plat::StaticText& chimename() const { return get<plat::StaticText>("chimename"); }
    plat::StaticText& PauseText() const { return get<plat::StaticText>("PauseText"); }
    plat::StaticText& helpremind() const { return get<plat::StaticText>("helpremind"); }
    plat::PushButton& tut1() const { return get<plat::PushButton>("tut1"); }
    plat::Canvas& Canvas3() const { return get<plat::Canvas>("Canvas3"); }
    plat::Canvas& Canvas4() const { return get<plat::Canvas>("Canvas4"); }
    plat::NotePlayer& NotePlayer1() const { return get<plat::NotePlayer>("NotePlayer1"); }
    // A key of the keyboard, or nullptr when that array has no key for the note.
    plat::Canvas* Canvas1(int note) const { return find_as<plat::Canvas>("Canvas1", note); }
    plat::Canvas* Canvas2(int note) const { return find_as<plat::Canvas>("Canvas2", note); }

protected:
    void Layout() override;
    void bind_events() override;

private:
    // Creates the controls of creation positions [first, last] (counted from 1).
    void create_run(int first, int last);
    // The guard strips' two operations, shared by Canvas5 and Canvas7.
    void GuardStripEnter();
    void GuardStripExit();
    // Counts chimes added by the key under the press: both halves of a click test the limit.
    void AddChimePress(int32_t k, bool white);
    void AddChimeRelease(int32_t k, bool white);
};

extern plat::WindowAccessor<userwinWindow> userwin;

// ---- what the chime-set commands show in the windows (userwin_chime_sets.cpp), shared by the
// File menu's commands, the editor's Save and Open buttons and random switching: the name labels of
// both windows, the editor's chime list and keys, the presets window's set buttons, and the dialogs
// that start a save or an open.

// The preferences file must never be read as a set or, worse, replaced by one: refused by its
// names, and by being that very file under another name (a link).
bool IsPreferencesFile(const plat::FolderItem& f);

// Save As: the empty-set message, or the save dialog, the file written whole, the set as saved and
// its name (full file name) in both name labels. Anything that goes wrong leaves the set, its name
// and the files as they were and says so in one message.
void SaveChimeSetAs();

// A set read from a file is no Setweaver set, and both name labels show `name` (the display name).
// Where the name is stored, and whether the small form shows it, is each reader's own.
void NameLoadedChimeSet(const std::string& name);

// What every reader shows once a set was loaded (or an Open was cancelled); see LoadedSetShow.
void ShowLoadedChimeSet(LoadedSetShow how);

// Open, as the File menu and the editor's Open button both do it: the presets window's look kept,
// the set marked as an own set and its notes ended, then the open dialog and what follows it, up to
// a set read and named (display name in the name labels, full name stored and, in the small form,
// shown). On a cancel it first restarts start-up when the set is empty, then lights the current
// preset's button. A file refused or unreadable puts the presets window's look back, so that it
// changes nothing the user sees or the settings keep. The caller rebuilds the list and the keyboard
// and restarts play after Cancelled and Loaded.
enum class ChimeSetOpen { Cancelled, Refused, Failed, Loaded };
ChimeSetOpen OpenChimeSet();

// Start-up again from the preferences, as at launch (App.GetPresetChime): what an Open cancelled on
// an empty set does. The application sets it at start.
void SetStartUpAgain(std::function<void()> start_up_again);
