#pragma once
// What the presets window asks of the chime-set editor. The editor sits above the presets window
// (it calls the presets window's play-control routines), so the presets window reaches it only
// through this link, which the application sets at start. Until then, and in a program without an
// editor, the link answers with nothing and does nothing.
#include "platform/control.h"

#include <string>

// What every reader shows once a set was loaded (or an Open was cancelled): the key follow starts
// from the first chime, the editor's chime list is rebuilt, the own-set button is lit and the
// editor's keys show the set. Restarting play is the caller's.
struct LoadedSetShow {
    bool redraw_presets = false; // the File menu's readers redraw the presets window as well
    // Random switching leaves the keys of a hidden editor alone: the editor paints them itself when
    // it is next activated.
    bool keys_only_while_editor_shows = false;
};

class EditorLink {
public:
    virtual ~EditorLink() = default;
    // The editor's controls that mirror the presets window's: its Gusty box, its pause notice, and
    // its wind slider if the editor exists (nullptr otherwise).
    virtual plat::CheckBox* GustyBox() { return nullptr; }
    virtual plat::StaticText* PauseNotice() { return nullptr; }
    virtual const plat::Slider* ExistingWindSlider() { return nullptr; }
    // Before the presets window hands over to the editor: the editor's volume and wind sliders take
    // the presets window's, its keyboard is cleared, and its mode and chime-type lists take the
    // Setweaver's last choice (or their first rows, for a set no Setweaver click made).
    virtual void TakeOver() {}
    virtual void Show() {}
    // After random switching chose a preset: an editor that shows catches up with the new set.
    virtual void FollowSwitchedPreset() {}
    // The readers' common steps (a set read from a file), for random switching's chime-set files.
    virtual void NameLoadedChimeSet(const std::string& /*name*/) {}
    virtual void ShowLoadedChimeSet(LoadedSetShow /*how*/) {}
};

EditorLink& Editor();
void SetEditorLink(EditorLink* link); // nullptr: the link that does nothing
