/*
 * Connects the chime engine to the windows: its notes go to the presets window's Notes1, its key
 * strikes and random switches reach the editor and the presets window, and the editor and presets
 * links are set. _Startup calls it once, after the application object exists. The port objects are
 * file-scope statics, so the pointers handed to the engine stay valid for the whole run.
 */
#include "app/wiring.h"

#include "core/module1.h"
#include "editor/presets_link.h"
#include "editor/userwin.h"
#include "playback/chime_engine.h"
#include "presets/applet1.h"
#include "presets/random_win.h"

namespace {

// The note player is reached by name at each use, as the window that owns it may be made afresh.
class PresetsNotes final : public NoteOutput {
public:
    void set_instrument(int program) override { Applet1->Notes1().set_instrument(program); }
    void PlayNote(int pitch, int velocity) override { Applet1->Notes1().PlayNote(pitch, velocity); }
};

class WindowsListener final : public EngineListener {
public:
    // The pitch is stored even while the editor is hidden.
    void KeyFollow(int32_t pitch) override
    {
        Module1.keyplay = pitch;
        if (userwin->Visible())
            userwin->KeyboardAutoPlay();
    }
    // The pause timer restarts with the period the engine asked for.
    void RandomSwitchDue(int32_t pause_ms) override
    {
        plat::Timer& pauser = Applet1->RandomChangePauser();
        pauser.set_mode(1);
        pauser.set_period(pause_ms);
    }
};

PresetsNotes presets_notes;
WindowsListener windows_listener;

} // namespace

void WireProgram()
{
    Engine.set_note_output(&presets_notes);
    Engine.set_listener(&windows_listener);
    SetEditorLink(&UserwinLink());
    SetPresetsWindowLink(&Applet1Link());
}
