#pragma once
// The chime-set editor window "Make Your Own Chimes".
#include "platform/window.h"

class userwinWindow final : public plat::Window {
public:
    // Keyboard routines
    void KeyboardAutoPlay();
    void ClearKeyboard();
    void ChimeSetWhiteKeys();
    void ChimeSetBlackKeys();
    void RedrawBlackKey();

    // Window events and menu handlers
    void Event_Open();
    void Event_Activate();
    void Event_Close();
    void Event_EnableMenuItems();
    bool _ControlsPresetsWindow_Action();
    void BackToPresets_Action();

    // Control handlers other windows set off through the editor's controls
    void Slider1_ValueChanged();
    void Slider2_ValueChanged();
    void Check1_Action();
    void ListBox1_Change();
    void ListBox3_Change();

    // The chime list: one row per chime of the set.
    void RebuildChimeList();

    plat::Slider& Slider1() const { return get<plat::Slider>("Slider1"); }
    plat::Slider& Slider2() const { return get<plat::Slider>("Slider2"); }
    plat::ListBox& ListBox1() const { return get<plat::ListBox>("ListBox1"); }
    plat::ListBox& ListBox2() const { return get<plat::ListBox>("ListBox2"); }
    plat::ListBox& ListBox3() const { return get<plat::ListBox>("ListBox3"); }
    plat::CheckBox& Check1() const { return get<plat::CheckBox>("Check1"); }
    plat::StaticText& chimename() const { return get<plat::StaticText>("chimename"); }
    plat::StaticText& PauseText() const { return get<plat::StaticText>("PauseText"); }
    plat::NotePlayer& NotePlayer1() const { return get<plat::NotePlayer>("NotePlayer1"); }
    // A key of the keyboard, or nullptr when that array has no key for the note.
    plat::Canvas* Canvas1(int note) const { return find_as<plat::Canvas>("Canvas1", note); }
    plat::Canvas* Canvas2(int note) const { return find_as<plat::Canvas>("Canvas2", note); }

protected:
    void Layout() override;
    void bind_control(plat::Control& c) override;
    void AddMenuHandlers() override;
};

extern plat::WindowAccessor<userwinWindow> userwin;
