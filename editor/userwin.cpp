// The chime-set editor window: its window events and menu commands, the mirrored volume, wind and
// gusty controls, the chime list's delete and clear, and the panel buttons. The keyboard is in
// userwin_keyboard.cpp, the layout in userwin_layout.cpp, the tour in tutorial.cpp, the chime types,
// modes and Setweaver box in setweaver.cpp, the transpose bar in transpose.cpp.
#include "editor/userwin.h"

#include "core/chime_set_file.h"
#include "core/info_windows.h"
#include "core/module1.h"
#include "core/wind.h"
#include "platform/application.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/system.h"
#include "playback/chime_engine.h"
#include "presets/applet1.h"

plat::WindowAccessor<userwinWindow> userwin;

namespace {
constexpr int kDeleteKeyCode = 51; // the Delete key that deletes backwards
} // namespace

// ---- window events and menu commands

void userwinWindow::Event_Open()
{
    GetInstrRes();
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
        Engine.Resume();
        Module1.flasher = 0;
    }
    if (Module1.QuittingFlag != 1)
        Applet1->Show();
}

void userwinWindow::Event_Deactivate() { Wood->Hide(); }
void userwinWindow::Event_MouseExit() { Wood->Hide(); }

bool userwinWindow::Event_KeyDown(const std::string&)
{
    Wood->Hide();
    return false;
}

bool userwinWindow::Event_MouseDown(int32_t, int32_t)
{
    Wood->Hide();
    return false;
}

void userwinWindow::Event_MouseEnter() { Module1.wkeystore = 0; }

void userwinWindow::Event_EnableMenuItems()
{
    if (Module1.flasher == 0)
        plat::deref(plat::app().menu_item("ControlsPresetsWindow"), "ControlsPresetsWindow").set_enabled(true);
}

// The application's own commands serve these while the editor is in front.
bool userwinWindow::_FileOpen_Action() { return false; }
bool userwinWindow::_FileSave_Action() { return false; }
bool userwinWindow::_AppleAboutAerolune_Action() { return false; }
bool userwinWindow::_ControlsInfo_Action() { return false; }

bool userwinWindow::_ControlsPresetsWindow_Action()
{
    if (Module1.flasher != 0)
        return false;
    if (Module1.addchime == 0)
        Engine.Stop();
    Applet1->Slider2().set_value(WindSliderValue());
    Hide();
    Applet1->BevelButton3().set_visible(true);
    Applet1->Show();
    return false;
}

// ---- the Return to Presets and Clear Chimes buttons

void userwinWindow::BackToPresets_MouseEnter() { Wood->Hide(); }

void userwinWindow::BackToPresets_Action()
{
    if (Module1.addchime == 0)
        Engine.Stop();
    if (Module1.flasher > 0) {
        Engine.Resume();
        Module1.flasher = 0;
    }
    Applet1->Slider2().set_value(WindSliderValue());
    Hide();
    Applet1->BevelButton3().set_visible(true);
    Applet1->Show();
    Module1.WindowFlag = 0;
}

void userwinWindow::Clear_Action()
{
    Module1.addchime = 0;
    ListBox2().DeleteAllRows();
    Engine.Stop();
    Module1.keyplay = Module1.charr(0);
    Module1.keyplayprev = Module1.charr(0);
    Applet1->TurnOffOldNotes();
    chimename().set_text("");
    Module1.chimenamestore = "";
    Module1.autochimeflag = 0;
    Module1.transpose = 60;
    Module1.modetype = 1;
    ListBox3().set_list_index(Module1.modetype - 1);
    Module1.chimetype = 0;
    ListBox1().set_list_index(Module1.chimetype);
    ListBox2().set_list_index(0);
    for (int s = 0; s <= kLastChimeSlot; ++s) {
        Module1.ptch(s) = 0;
        Module1.charr(s) = 0;
    }
    ClearKeyboard();
}

// ---- the chime list: Delete removes the selected chime

bool userwinWindow::ListBox2_KeyDown(const std::string&)
{
    if (plat::keyboard().AsyncKeyDown(kDeleteKeyCode))
        deletechimenote();
    return false;
}

void userwinWindow::deletechimenote()
{
    Module1.keyplayprev = Module1.charr(0);
    const int r = ListBox2().ListIndex();
    if (r == -1)
        return;
    ListBox2().RemoveRow(r);
    if (r < ListBox2().ListCount())
        ListBox2().set_list_index(r);
    else if (r > 0)
        ListBox2().set_list_index(r - 1);
    // A saved set of 36 loses its last chime to the file's limit of 35 while its list keeps 36 rows;
    // that last row has no chime behind it, and removing it must not take a chime of the set.
    if (r >= Module1.addchime)
        return;
    // The later chimes move down a slot. A full set read from a file fills all 36 slots, and there
    // is no slot beyond the last to move down: the last one is emptied instead.
    for (int i = r; i <= Module1.addchime - 1; ++i) {
        Module1.charr(i) = i + 1 <= kLastChimeSlot ? Module1.charr(i + 1) : 0;
        Module1.ptch(i) = i + 1 <= kLastChimeSlot ? Module1.ptch(i + 1) : 0;
    }
    Module1.addchime = Module1.addchime - 1;
    if (Module1.addchime == 0)
        Engine.Stop();
    ClearKeyboard();
    if (Module1.addchime > 0) {
        ChimeSetWhiteKeys();
        ChimeSetBlackKeys();
    }
}

// ---- the mirrored volume, wind and gusty controls

void userwinWindow::Slider1_ValueChanged()
{
    Module1.vol = Slider1().Value();
    Applet1->Slider1().set_value(Module1.vol);
    Engine.CutRunsShort();
    Applet1->StartWoutSilence();
}

void userwinWindow::Slider2_ValueChanged() { WindSliderMoved(Slider2().Value()); }

void userwinWindow::Check1_Action() { GustyBoxTurned(Check1().Value(), Applet1->Check1()); }

// ---- info, Save and Open

void userwinWindow::BevelButton2_Action() { infowindow->Show(); }

void userwinWindow::BevelButton3_Action()
{
    if (Module1.flasher > 0)
        return;
    SaveChimeSetAs();
}

void userwinWindow::BevelButton4_Action()
{
    if (Module1.flasher > 0)
        return;
    const ChimeSetOpen opened = OpenChimeSet();
    if (opened == ChimeSetOpen::Refused || opened == ChimeSetOpen::Failed)
        return;
    ShowLoadedChimeSet({});
    Applet1->StartWoutSilence();
    Applet1->StartChimePlay();
}
