// The chime-set editor window. For now it carries the panel controls and routines the presets
// window, the engine and the application rely on; the keyboard and the set-making panels follow.
#include "editor/userwin.h"

#include "core/chime_set_file.h"
#include "core/info_windows.h"
#include "core/module1.h"
#include "core/pitch.h"
#include "core/wind.h"
#include "platform/application.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "playback/startup_window.h"
#include "presets/applet1.h"

plat::WindowAccessor<userwinWindow> userwin;

namespace {
using K = plat::ControlKind;

const plat::ControlSpec kControls[] = {
    {.kind = K::NotePlayer, .name = "NotePlayer1"},
    {.kind = K::ListBox, .name = "ListBox1", .left = 20, .top = 250, .width = 140, .height = 150, .font = {.size = 12}},
    {.kind = K::ListBox, .name = "ListBox2", .left = 180, .top = 250, .width = 200, .height = 150, .font = {.size = 12}},
    {.kind = K::Slider, .name = "Slider1", .left = 20, .top = 440, .width = 200, .height = 16, .value = 75,
     .minimum = 30, .maximum = 120},
    {.kind = K::ListBox, .name = "ListBox3", .left = 400, .top = 250, .width = 140, .height = 150, .font = {.size = 12}},
    {.kind = K::StaticText, .name = "chimename", .left = 400, .top = 420, .width = 300, .height = 30,
     .font = {.size = 24}},
    {.kind = K::CheckBox, .name = "Check1", .left = 250, .top = 480, .width = 80, .height = 20, .text = "Gusty"},
    {.kind = K::Slider, .name = "Slider2", .left = 20, .top = 480, .width = 200, .height = 16, .value = 73,
     .minimum = 42, .maximum = 110},
    {.kind = K::StaticText, .name = "PauseText", .left = 400, .top = 480, .width = 360, .height = 20,
     .text = "PAUSED - press Command \".\" to Resume", .font = {.size = 12, .bold = true}, .visible = false},
};

const char* const kChimeTypeNames[] = {"long bells", "celeste", "tinkle bells", "crystal", "tubular bells",
                                       "music box", "bright chimes", "bamboo", "wood"};
const int32_t kChimeTypePatches[] = {12, 9, 113, 99, 15, 11, 10, 14, 13};
const char* const kModeNames[] = {"Ionian", "Dorian", "Phrygian", "Lydian", "Mixolydian",
                                  "Aeolian", "Locrian", "Harmonic minor", "H.m. mixolydian"};
const int32_t kModeSteps[] = {2, 2, 1, 2, 2, 2, 1, 2, 1, 2, 2, 1, 3, 1};
} // namespace

void userwinWindow::Layout()
{
    apply({.title = "Make Your Own Chimes",
           .frame = plat::Frame::Document,
           .placement = plat::Placement::MainScreen,
           .width = 771,
           .height = 523,
           .min_width = 64,
           .min_height = 64,
           .max_width = 771,
           .max_height = 523,
           .has_back_color = true,
           .back_color = plat::RGB(204, 197, 204)});
    create_controls(kControls);
    on_open = [this] { Event_Open(); };
    on_activate = [this] { Event_Activate(); };
    on_close = [this] { Event_Close(); };
    on_enable_menu_items = [this] { Event_EnableMenuItems(); };
    on_deactivate = [] { Wood->Hide(); };
    on_mouse_exit = [] { Wood->Hide(); };
    on_mouse_enter = [] { Module1.wkeystore = 0; };
    on_mouse_down = [](int, int) {
        Wood->Hide();
        return false;
    };
    on_key_down = [](const std::string&) {
        Wood->Hide();
        return false;
    };
}

void userwinWindow::bind_control(plat::Control& c)
{
    const std::string& n = c.name();
    if (n == "Slider1")
        static_cast<plat::Slider&>(c).on_value_changed = [this](auto&) { Slider1_ValueChanged(); };
    else if (n == "Slider2")
        static_cast<plat::Slider&>(c).on_value_changed = [this](auto&) { Slider2_ValueChanged(); };
    else if (n == "Check1")
        static_cast<plat::CheckBox&>(c).on_action = [this](auto&) { Check1_Action(); };
    else if (n == "ListBox1")
        static_cast<plat::ListBox&>(c).on_change = [this](auto&) { ListBox1_Change(); };
    else if (n == "ListBox3")
        static_cast<plat::ListBox&>(c).on_change = [this](auto&) { ListBox3_Change(); };
}

void userwinWindow::AddMenuHandlers()
{
    for (const char* item : {"FileOpen", "FileSave", "AppleAboutAerolune", "ControlsInfo"})
        menu_handlers[item] = [] { return false; };
    menu_handlers["ControlsPresetsWindow"] = [this] { return _ControlsPresetsWindow_Action(); };
}

void userwinWindow::Event_Open()
{
    ListBox1().DeleteAllRows();
    ListBox3().DeleteAllRows();
    for (int t = 1; t <= 9; ++t) {
        Module1.chimenames(t) = kChimeTypeNames[t - 1];
        ListBox1().AddRow(kChimeTypeNames[t - 1]);
        Module1.modenames(t) = kModeNames[t - 1];
        ListBox3().AddRow(kModeNames[t - 1]);
    }
    for (int s = 1; s <= 14; ++s)
        Module1.mode(s) = kModeSteps[s - 1];
    Module1.instrument = 11;
    Module1.transpose = 60;
    Module1.modetype = 1;
    ListBox1().set_list_index(0);
    NotePlayer1().set_instrument(ListBox1().ListIndex() + 12);
}

void userwinWindow::Event_Activate()
{
    Module1.keyplayprev = Module1.charr(0);
    Module1.wkey = 0;
    if (!Module1.chimenamestore.empty())
        chimename().set_text(Module1.chimenamestore);
    ChimeSetWhiteKeys();
    ChimeSetBlackKeys();
    RebuildChimeList();
    Wood->Hide();
}

void userwinWindow::RebuildChimeList()
{
    ListBox2().DeleteAllRows();
    for (int c = 0; c <= Module1.addchime - 1; ++c)
        ListBox2().AddRow(ChimeListRow(c));
}

void userwinWindow::Event_Close()
{
    if (Module1.flasher > 0) {
        StartUpWindow->TimerChimePlay().set_mode(2);
        Module1.flasher = 0;
    }
    if (Module1.QuittingFlag != 1)
        Applet1->Show();
}

void userwinWindow::Event_EnableMenuItems()
{
    if (Module1.flasher == 0)
        plat::deref(plat::app().menu_item("ControlsPresetsWindow"), "ControlsPresetsWindow").set_enabled(true);
}

bool userwinWindow::_ControlsPresetsWindow_Action()
{
    if (Module1.flasher != 0)
        return false;
    if (Module1.addchime == 0)
        StartUpWindow->TimerChimePlay().set_mode(0);
    Applet1->Slider2().set_value(WindSliderValue());
    Hide();
    Applet1->BevelButton3().set_visible(true);
    Applet1->Show();
    return false;
}

void userwinWindow::BackToPresets_Action()
{
    if (Module1.addchime == 0)
        StartUpWindow->TimerChimePlay().set_mode(0);
    if (Module1.flasher > 0) {
        StartUpWindow->TimerChimePlay().set_mode(2);
        Module1.flasher = 0;
    }
    Applet1->Slider2().set_value(WindSliderValue());
    Hide();
    Applet1->BevelButton3().set_visible(true);
    Applet1->Show();
    Module1.WindowFlag = 0;
}

void userwinWindow::Slider1_ValueChanged()
{
    Module1.vol = Slider1().Value();
    Applet1->Slider1().set_value(Module1.vol);
    Module1.rthm = 0;
    Module1.ntset = 0;
    Module1.slowset = 0;
    Applet1->StartWoutSilence();
}

void userwinWindow::Slider2_ValueChanged()
{
    Module1.ntset = 0;
    Module1.rthm = 0;
    if (double(Module1.wspd) < Slider2().Value() / 100.0) {
        Module1.slowset = 0;
        Applet1->StartWoutSilence();
    }
    Module1.wspd = static_cast<float>(Slider2().Value() / 100.0);
}

void userwinWindow::Check1_Action()
{
    if (Check1().Value()) {
        Applet1->Check1().set_value(true);
        Module1.Gusty = 1;
    }
    if (!Check1().Value()) {
        Applet1->Check1().set_value(false);
        Module1.Gusty = 0;
    }
}

void userwinWindow::ListBox1_Change()
{
    Wood->Hide();
    for (int t = 1; t <= 9; ++t)
        Module1.patches(t) = kChimeTypePatches[t - 1];
    Module1.instrument = Module1.patches(ListBox1().ListIndex() + 1);
    NotePlayer1().set_instrument(Module1.instrument);
    if ((Module1.instrument == 13 || Module1.instrument == 14) && plat::rnd() < 0.5)
        Wood->Show();
    Module1.chimetype = ListBox1().ListIndex();
}

void userwinWindow::ListBox3_Change() { Module1.modetype = ListBox3().ListIndex() + 1; }

void userwinWindow::KeyboardAutoPlay()
{
    if (Module1.keyplay > 125)
        Module1.keyplay = PitchKey(Module1.keyplay);
    if (Module1.keyplay == Module1.keyplayprev)
        return;
    Module1.keyplayprev = Module1.keyplay;
}

void userwinWindow::ClearKeyboard()
{
    auto& g = graphics();
    for (int note = 0; note <= 119; ++note) {
        if (auto* k = Canvas1(note)) {
            g.ForeColor = plat::RGB(50, 50, 50);
            g.FillRect(k->Left(), k->Top(), k->Width(), k->Height());
            g.ForeColor = plat::RGB(255, 255, 255);
            g.FillRect(k->Left() + 1, k->Top() + 1, k->Width() - 2, k->Height() - 2);
        }
    }
    for (int note = 1; note <= 118; ++note) {
        if (auto* k = Canvas2(note)) {
            g.ForeColor = plat::RGB(125, 125, 125);
            g.FillRect(k->Left(), k->Top(), k->Width(), k->Height());
            g.ForeColor = plat::RGB(20, 20, 20);
            g.FillRect(k->Left() + 1, k->Top() + 1, k->Width() - 2, k->Height() - 2);
        }
    }
}

void userwinWindow::ChimeSetWhiteKeys()
{
    auto& g = graphics();
    for (int c = 0; c <= Module1.addchime - 1; ++c) {
        const int note = PitchKey(Module1.charr(c));
        if (auto* k = Canvas1(note)) {
            g.ForeColor = plat::RGB(191, 255, 255);
            g.FillRect(k->Left() + 1, k->Top() + 1, k->Width() - 2, k->Height() - 2);
            Module1.keyindex = note;
            RedrawBlackKey();
        }
    }
}

void userwinWindow::ChimeSetBlackKeys()
{
    auto& g = graphics();
    for (int c = 0; c <= Module1.addchime - 1; ++c) {
        const int note = PitchKey(Module1.charr(c));
        if (auto* k = Canvas2(note)) {
            g.ForeColor = plat::RGB(0, 0, 255);
            g.FillRect(k->Left() + 1, k->Top() + 1, k->Width() - 3, k->Height() - 2);
        }
    }
}

void userwinWindow::RedrawBlackKey()
{
    auto& g = graphics();
    for (int note : {Module1.keyindex - 1, Module1.keyindex + 1}) {
        if (auto* k = Canvas2(note)) {
            g.ForeColor = plat::RGB(125, 125, 125);
            g.FillRect(k->Left(), k->Top(), k->Width(), k->Height());
            g.ForeColor = plat::RGB(20, 20, 20);
            g.FillRect(k->Left() + 1, k->Top() + 1, k->Width() - 2, k->Height() - 2);
        }
    }
}
