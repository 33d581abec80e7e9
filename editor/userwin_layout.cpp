// The editor window's layout: its own properties, its 159 controls in creation order (later ones lie
// on top, and the order is the tab order too), and the handler bound to each control event. The
// panels are tables; the 120 keys come from one rule.
#include "core/pictures.h"
#include "core/sliders.h"
#include "core/system_words.h"
#include "editor/editor_keyboard.h"
#include "editor/userwin.h"
#include "platform/event_bindings.h"

#include <vector>

using plat::ControlKind;
using plat::ControlSpec;
using plat::Font;
using plat::RGB;

namespace {

// Unlike the presets window's, the editor's wind slider is made at 73; opening the editor gives it
// the wind in force anyway.
constexpr int32_t kEditorWindFirst = 73;

// The window is created hidden and at a fixed 771 by 523. Its maximum equals that size and
// resizing is off, so the key rectangles and panel positions below are laid out for this one size
// only.
const plat::WindowSpec kWindow{
    .title = "Make Your Own Chimes",
    .frame = plat::Frame::Document,
    .placement = plat::Placement::MainScreen,
    .width = 771,
    .height = 523,
    .min_width = 64,
    .min_height = 64,
    .max_width = 771,
    .max_height = 523,
    .resizable = false,
    .close_button = true,
    .minimize_button = true,
    .maximize_button = false,
    .has_back_color = true,
    .back_color = {204, 197, 204},
    .visible = false,
    .menu_bar_visible = true,
    // Every control but the note player and the timer has a place, the texts and the keys too.
    .tab_order = plat::TabOrder::DrawnControls,
};

// A static text's alignment as the control specs take it: 0 puts the text at the left, 1 centres
// it.
constexpr int kLeft = 0, kCentred = 1;
// A bevel button's icon placement: 1 centres the icon, 3 puts it at the right.
constexpr int kIconCentred = 1, kIconRight = 3;
// A popup arrow's facing. PopupArrow1 at left 192 uses 0 and PopupArrow2 at left 309 uses 1, so
// the pair sits at either end of the Chime Types label, which spans 192 to 314.
constexpr int kFacingRight = 0, kFacingLeft = 1;
// The text colour shared by the plain labels; the coloured texts give their own RGB.
const plat::Color kBlack = RGB(0, 0, 0);

// Shorthand for the System font at a point size. ListBox1's geneva 9 and the pause notice's System
// 28 with its three extra flags are written out in full instead.
Font System(double size) { return {"System", size}; }

// Positions 1 to 3: the audition note player, the chime-type list and the volume slider. A key is
// heard as the pointer reaches it, so the player is immediate.
const ControlSpec kFirstControls[] = {
    {.kind = ControlKind::NotePlayer, .name = "NotePlayer1", .immediate = true},
    {.kind = ControlKind::ListBox, .name = "ListBox1", .left = 192, .top = 378, .width = 122, .height = 111,
     .font = {"geneva", 9}},
    {.kind = ControlKind::Slider, .name = "Slider1", .left = 500, .top = 97, .width = 230, .height = 16,
     .value = kVolumeFirst, .minimum = kVolumeLeast, .maximum = kVolumeMost, .line_step = 1, .page_step = 10},
};

// Positions 13 to 23, created between black keys 3 and 6: the chime list, the labels and buttons.
const ControlSpec kChimeListControls[] = {
    {.kind = ControlKind::ListBox, .name = "ListBox2", .left = 36, .top = 300, .width = 122, .height = 189,
     .font = System(9)},
    {.kind = ControlKind::StaticText, .name = "StaticText2", .left = 192, .top = 354, .width = 122, .height = 21,
     .text = "Chime Types", .font = System(12), .text_color = kBlack, .text_align = kCentred},
    {.kind = ControlKind::PopupArrow, .name = "PopupArrow1", .left = 192, .top = 360, .width = 10, .height = 10,
     .facing = kFacingRight, .parent = "StaticText2"},
    {.kind = ControlKind::PopupArrow, .name = "PopupArrow2", .left = 309, .top = 360, .width = 10, .height = 10,
     .facing = kFacingLeft},
    {.kind = ControlKind::BevelButton, .name = "BackToPresets", .left = 500, .top = 195, .width = 227, .height = 35,
     .text = "Return to Presets", .font = System(14), .picture = goldicon3, .icon_align = kIconRight, .bevel = 2},
    {.kind = ControlKind::StaticText, .name = "StaticText4", .left = 50, .top = 236, .width = 386, .height = 23,
     .text = "click on keys to select pitches, or use Setweaver", .font = System(12),
     .text_color = RGB(101, 99, 117), .text_align = kCentred},
    {.kind = ControlKind::StaticText, .name = "StaticText5", .left = 583, .top = 75, .width = 63, .height = 16,
     .text = "volume", .font = System(12), .text_color = kBlack, .text_align = kCentred},
    {.kind = ControlKind::StaticText, .name = "StaticText8", .left = 506, .top = 116, .width = 15, .height = 16,
     .text = "-", .font = System(18), .text_color = kBlack, .text_align = kLeft},
    {.kind = ControlKind::StaticText, .name = "StaticText9", .left = 716, .top = 116, .width = 14, .height = 16,
     .text = "+", .font = System(18), .text_color = kBlack, .text_align = kLeft},
    {.kind = ControlKind::StaticText, .name = "StaticText6", .left = 42, .top = 276, .width = 79, .height = 16,
     .text = "Chimes", .font = System(12), .text_color = kBlack, .text_align = kCentred},
    {.kind = ControlKind::BevelButton, .name = "Clear", .left = 192, .top = 300, .width = 122, .height = 35,
     .text = "Clear Chimes", .font = System(14), .picture = goldicon2, .icon_align = kIconCentred, .bevel = 2},
};

// Positions 135 to 150, after the last key: Setweaver, modes, set name, transpose bar, the lower
// guard strip, wind and gusts, the info button and the panel labels.
const ControlSpec kSetweaverControls[] = {
    {.kind = ControlKind::Canvas, .name = "Canvas3", .left = 356, .top = 318, .width = 180, .height = 180,
     .picture = autochimes2},
    {.kind = ControlKind::ListBox, .name = "ListBox3", .left = 630, .top = 342, .width = 100, .height = 113,
     .font = System(9)},
    {.kind = ControlKind::StaticText, .name = "chimename", .left = 126, .top = 32, .width = 241, .height = 26,
     .font = System(24), .text_color = RGB(130, 127, 150), .text_align = kCentred},
    {.kind = ControlKind::Canvas, .name = "Canvas4", .left = 578, .top = 342, .width = 27, .height = 116,
     .picture = transposebarTaller},
    {.kind = ControlKind::Canvas, .name = "Canvas5", .left = 36, .top = 158, .width = 422, .height = 10},
    {.kind = ControlKind::CheckBox, .name = "Check1", .left = 500, .top = 48, .width = 59, .height = 23,
     .text = "Gusty", .font = System(12), .value = 0},
    {.kind = ControlKind::Slider, .name = "Slider2", .left = 500, .top = 148, .width = 230, .height = 16,
     .value = kEditorWindFirst, .minimum = kWindLeast, .maximum = kWindMost, .line_step = 1, .page_step = 10},
    // An empty label over the set name; nothing gives it a text.
    {.kind = ControlKind::StaticText, .name = "StaticText1", .left = 126, .top = 32, .width = 241, .height = 26,
     .font = System(12), .text_color = kBlack, .text_align = kCentred},
    {.kind = ControlKind::BevelButton, .name = "BevelButton2", .left = 572, .top = 476, .width = 39, .height = 22,
     .text = "info", .font = System(11), .picture = goldicon2, .icon_align = kIconRight, .bevel = 1},
    {.kind = ControlKind::Separator, .name = "Separator1", .left = 36, .top = 261, .width = 694, .height = 4},
    {.kind = ControlKind::StaticText, .name = "StaticText3", .left = 560, .top = 127, .width = 117, .height = 16,
     .text = "wind intensity", .font = System(12), .text_color = kBlack, .text_align = kCentred},
    {.kind = ControlKind::StaticText, .name = "StaticText7", .left = 645, .top = 318, .width = 60, .height = 16,
     .text = "Mode", .font = System(12), .text_color = kBlack, .text_align = kCentred},
    {.kind = ControlKind::StaticText, .name = "StaticText10", .left = 554, .top = 307, .width = 72, .height = 34,
     .text = "click\r transpose", .font = System(10), .text_color = kBlack, .text_align = kCentred,
     .multiline = true},
    {.kind = ControlKind::StaticText, .name = "StaticText11", .left = 353, .top = 297, .width = 183, .height = 16,
     .text = "click in box for auto-chimes", .font = System(11), .text_color = kBlack, .text_align = kCentred},
    {.kind = ControlKind::Canvas, .name = "Canvas6", .left = 378, .top = 272, .width = 171, .height = 24,
     .picture = SetweaverTessane24grey},
    {.kind = ControlKind::StaticText, .name = "PauseText", .left = 50, .top = 1, .width = 667, .height = 32,
     .text = PauseNoticeText(), .font = {"System", 28, true, true, true},
     .text_color = RGB(175, 1, 7), .text_align = kCentred, .visible = false},
};

// Positions 151 to 159: the upper guard strip, Save and Open, the help lines and the tutorial.
const ControlSpec kTutorialControls[] = {
    {.kind = ControlKind::Canvas, .name = "Canvas7", .left = 36, .top = 73, .width = 422, .height = 10},
    {.kind = ControlKind::BevelButton, .name = "BevelButton3", .left = 637, .top = 479, .width = 40, .height = 14,
     .text = "Save", .font = System(10), .picture = goldicon2, .icon_align = kIconRight, .bevel = 0},
    {.kind = ControlKind::BevelButton, .name = "BevelButton4", .left = 690, .top = 479, .width = 40, .height = 14,
     .text = "Open", .font = System(10), .picture = goldicon2, .icon_align = kIconRight, .bevel = 0},
    {.kind = ControlKind::StaticText, .name = "HelpReminder", .left = 28, .top = 505, .width = 677, .height = 20,
     .text = "For help, click \"Setweaver Help\" button.", .font = System(9), .text_color = kBlack,
     .text_align = kCentred, .multiline = true},
    {.kind = ControlKind::StaticText, .name = "helpremind", .left = 554, .top = 1, .width = 203, .height = 84,
     .font = System(11), .text_color = RGB(9, 13, 244), .text_align = kCentred, .multiline = true},
    {.kind = ControlKind::Timer, .name = "timertut", .mode = 0, .period = 0},
    {.kind = ControlKind::PushButton, .name = "tut1", .left = 572, .top = 276, .width = 158, .height = 25,
     .text = "Setweaver Help", .font = System(11)},
    {.kind = ControlKind::StaticText, .name = "WizardHelp", .left = 43, .top = 22, .width = 403, .height = 32,
     .text = "Setweaver Help", .font = System(24), .text_color = RGB(25, 25, 255), .text_align = kCentred,
     .visible = false},
    {.kind = ControlKind::StaticText, .name = "tutorialtext2", .left = 473, .top = 14, .width = 284, .height = 238,
     .font = System(18), .text_color = RGB(27, 15, 255), .text_align = kLeft, .multiline = true},
};

// One key's row: a black note becomes a member of the Canvas2 array, any other note a member of
// Canvas1, with its index equal to its note number. That is why Canvas1(n) or Canvas2(n) in the
// keyboard code reaches the key for note n, and why each key handler receives the note as its
// index.
ControlSpec KeyRow(int note)
{
    // Position and size come entirely from KeyBounds, so the keys' geometry is changed there, not
    // here.
    const plat::Rect r = KeyBounds(note);
    // A given note's row goes under one name only, chosen by IsBlackKey; the painting code probes
    // both arrays and acts on whichever holds the note.
    return {.kind = ControlKind::Canvas, .name = IsBlackKey(note) ? "Canvas2" : "Canvas1", .index = note,
            .left = r.left, .top = r.top, .width = r.width, .height = r.height};
}

// All 159 rows in creation order. The first nine keys (the first octave's white keys and black
// keys 1 and 3) come before the chime-list panel; the other 111 follow it.
const std::vector<ControlSpec>& CreationOrder()
{
    // Built once, by a lambda run as the static's initializer on the first call. C++ runs that
    // initialization once even with concurrent callers, and every later call returns the same
    // vector, so the references handed out stay valid for the program's life.
    static const std::vector<ControlSpec> rows = [] {
        // Positions 1 to 3 come first, so the note player heads the list and is the first control
        // created.
        std::vector<ControlSpec> v(std::begin(kFirstControls), std::end(kFirstControls));
        // The keys follow the shared key creation order, not note order; the loops below only
        // split that order after its ninth entry.
        const std::vector<int> keys = KeyCreationOrder();
        // Nine is a count of entries in the key order, not a note. Key rows 1 to 9 land at
        // positions 4 to 12, which puts the chime-list panel at 13 to 23. Changing this number
        // shifts every later position, and with it the stacking and the tab order.
        constexpr std::size_t kKeysBeforePanel = 9;
        // The key order must hold at least nine entries; with fewer, keys[i] reads past the
        // vector's end.
        for (std::size_t i = 0; i < kKeysBeforePanel; ++i)
            v.push_back(KeyRow(keys[i]));
        // Inserted whole, so the panel's eleven controls keep their table order and lie above the
        // nine keys made before them.
        v.insert(v.end(), std::begin(kChimeListControls), std::end(kChimeListControls));
        // The remaining keys continue from entry 9 to the end of the key order; with the window's
        // 120 keys that is 111 rows, at positions 24 to 134.
        for (std::size_t i = kKeysBeforePanel; i < keys.size(); ++i)
            v.push_back(KeyRow(keys[i]));
        // The Setweaver group takes positions 135 to 150, after every key. Being created later, it
        // lies on top of the keys, and that includes the Canvas5 strip across the rows' top edges.
        v.insert(v.end(), std::begin(kSetweaverControls), std::end(kSetweaverControls));
        // The tutorial group takes positions 151 to 159, last of all. Its Canvas7 strip therefore
        // also lies over the keys, and its timer, like the note player, has no place in the tab
        // order.
        v.insert(v.end(), std::begin(kTutorialControls), std::end(kTutorialControls));
        // Nothing edits the rows once the static holds them; positions only change by editing the
        // tables or the split above.
        return v;
    }();
    return rows;
}

using W = userwinWindow;
// Every key binds these six, in this order; the rest bind their panel events (720 + 28 bindings),
// then the window's own events and its menu items.
const plat::EventBinding<W> kBindings[] = {
    plat::double_click("ListBox1", &W::ListBox1_DoubleClick),
    plat::change("ListBox1", &W::ListBox1_Change),
    plat::value_changed("Slider1", &W::Slider1_ValueChanged),
    plat::mouse_move("Canvas1", &W::Canvas1_MouseMove),
    plat::mouse_exit("Canvas1", &W::Canvas1_MouseExit),
    plat::mouse_up("Canvas1", &W::Canvas1_MouseUp),
    plat::press("Canvas1", &W::Canvas1_MouseDown),
    plat::mouse_enter("Canvas1", &W::Canvas1_MouseEnter),
    plat::paint("Canvas1", &W::Canvas1_Paint),
    plat::mouse_move("Canvas2", &W::Canvas2_MouseMove),
    plat::mouse_exit("Canvas2", &W::Canvas2_MouseExit),
    plat::mouse_up("Canvas2", &W::Canvas2_MouseUp),
    plat::press("Canvas2", &W::Canvas2_MouseDown),
    plat::mouse_enter("Canvas2", &W::Canvas2_MouseEnter),
    plat::paint("Canvas2", &W::Canvas2_Paint),
    plat::key_down("ListBox2", &W::ListBox2_KeyDown),
    plat::mouse_enter("BackToPresets", &W::BackToPresets_MouseEnter),
    plat::action("BackToPresets", &W::BackToPresets_Action),
    plat::action("Clear", &W::Clear_Action),
    plat::press("Canvas3", &W::Canvas3_MouseDown),
    plat::mouse_exit("Canvas3", &W::Canvas3_MouseExit),
    plat::mouse_enter("Canvas3", &W::Canvas3_MouseEnter),
    plat::change("ListBox3", &W::ListBox3_Change),
    plat::mouse_exit("Canvas4", &W::Canvas4_MouseExit),
    plat::mouse_enter("Canvas4", &W::Canvas4_MouseEnter),
    plat::press("Canvas4", &W::Canvas4_MouseDown),
    plat::mouse_exit("Canvas5", &W::Canvas5_MouseExit),
    plat::mouse_enter("Canvas5", &W::Canvas5_MouseEnter),
    plat::action("Check1", &W::Check1_Action),
    plat::value_changed("Slider2", &W::Slider2_ValueChanged),
    plat::action("BevelButton2", &W::BevelButton2_Action),
    plat::mouse_exit("Canvas7", &W::Canvas7_MouseExit),
    plat::mouse_enter("Canvas7", &W::Canvas7_MouseEnter),
    plat::action("BevelButton3", &W::BevelButton3_Action),
    plat::action("BevelButton4", &W::BevelButton4_Action),
    plat::mouse_exit("helpremind", &W::helpremind_MouseExit),
    plat::mouse_enter("helpremind", &W::helpremind_MouseEnter),
    plat::action("timertut", &W::timertut_Action),
    plat::open("tut1", &W::tut1_Open),
    plat::action("tut1", &W::tut1_Action),
    plat::open(&W::Event_Open),
    plat::close(&W::Event_Close),
    plat::activate(&W::Event_Activate),
    plat::deactivate(&W::Event_Deactivate),
    plat::key_down(&W::Event_KeyDown),
    plat::press(&W::Event_MouseDown),
    plat::mouse_enter(&W::Event_MouseEnter),
    plat::mouse_exit(&W::Event_MouseExit),
    plat::enable_menu_items(&W::Event_EnableMenuItems),
    plat::menu("FileOpen", &W::_FileOpen_Action),
    plat::menu("FileSave", &W::_FileSave_Action),
    plat::menu("AppleAboutAerolune", &W::_AppleAboutAerolune_Action),
    plat::menu("ControlsInfo", &W::_ControlsInfo_Action),
    plat::menu("ControlsPresetsWindow", &W::_ControlsPresetsWindow_Action),
};

} // namespace

// Exposes the same row table beyond this file, in the order create_run walks it, so other code can
// read positions and names without creating anything.
const std::vector<plat::ControlSpec>& EditorCreationOrder() { return CreationOrder(); }

// The window's own properties are applied before any control exists, so the controls go into a
// window that already has its fixed size, colour and tab-order rule.
void userwinWindow::Layout()
{
    apply(kWindow);
    CreateControls();
}

// The four runs must go in this order. Each creates the next stretch of positions, and creation
// order is both the stacking and the tab order, so running them out of order would put panels
// under keys or reshuffle the tab cycle.
void userwinWindow::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    _CreateControls3();
}

// Runs of 50 positions: 1 to 50, 51 to 100 and 101 to 150, then a last run of 9. Together they
// cover 1 to 159 once each, with no gap and no overlap.
void userwinWindow::_CreateControls0() { create_run(1, 50); }
void userwinWindow::_CreateControls1() { create_run(51, 100); }
void userwinWindow::_CreateControls2() { create_run(101, 150); }
// The last run ends at 159, the table's size. If the tables grow, this bound must grow with them,
// or the extra rows are never created.
void userwinWindow::_CreateControls3() { create_run(151, 159); }

// Positions are one-based and inclusive at both ends, hence p - 1 into the vector; rows.at throws
// std::out_of_range for a position past the table's end instead of reading beyond it. Example:
// create_run(151, 159) creates vector entries 150 to 158, from the Canvas7 strip through
// tutorialtext2.
void userwinWindow::create_run(int first, int last)
{
    const auto& rows = CreationOrder();
    for (int p = first; p <= last; ++p)
        create_control(rows.at(p - 1));
}

// Connects the kBindings table to this window. The table names controls by the same strings the
// rows use as .name, so renaming a row means renaming its bindings too.
void userwinWindow::bind_events() { plat::bind_events(*this, kBindings); }
