#include "app/startup_window.h"

#include "platform/event_bindings.h"

#include "app/menu_bar.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "editor/userwin.h"
#include "platform/application.h"
#include "platform/failure.h"
#include "presets/applet1.h"

#include <cstdint>
#include <string>

plat::WindowAccessor<SplashWindow> StartUpWindow;

namespace {

// The start-up chord, step by step: a row with an instrument switches Notes1 to it, a row with a
// note plays it. Every note is a G or a D; 13 and 11 are the wood and music-box chime types.
struct ChordStep {
    int instrument;
    int note;
    int velocity;
};
constexpr ChordStep kStartUpChord[] = {
    {103, 0, 0}, {0, 31, 100}, {0, 43, 85}, {0, 50, 85}, {0, 55, 85}, {0, 62, 85},
    {13, 0, 0},  {0, 55, 60},  {0, 62, 60},
    {11, 0, 0},  {0, 79, 53},  {0, 86, 53},
};

// The sweep walks the same steps with velocity 0, so each note is ended on the instrument that
// started it (a velocity-0 note ends only the note of the current instrument).
void PlayChord(bool sweep)
{
    plat::NotePlayer& notes = Applet1->Notes1();
    for (const ChordStep& step : kStartUpChord) {
        if (step.instrument > 0)
            notes.set_instrument(step.instrument);
        else
            notes.PlayNote(step.note, sweep ? 0 : step.velocity);
    }
}

// The hand-over's large form on a first run: the window keeps the place it was created at, so
// unlike the toggle no position is set and no slider is copied.
void TakeLargeFormAtHandOver()
{
    Applet1Window& w = *Applet1;
    w.SmllColorChm().set_backdrop(smllChimeRed());
    w.SetFormLook(kLargeForm);
}

} // namespace

void SplashWindow::Layout()
{
    apply({
        .title = "",
        .frame = plat::Frame::ShadowedBox,
        .placement = plat::Placement::MainScreen,
        .width = 574,
        .height = 373,
        .min_width = 64,
        .min_height = 64,
        .max_width = 32000,
        .max_height = 32000,
        .resizable = false,
        .close_button = true,
        .minimize_button = true,
        .maximize_button = false,
        .has_back_color = true,
        .back_color = plat::RGB(0, 0, 0),
        .backdrop = &splash,
        .visible = false,
        .menu_bar_visible = true,
    });
    CreateControls();
}

void SplashWindow::CreateControls() { _CreateControls0(); }

void SplashWindow::_CreateControls0()
{
    using plat::ControlKind;
    static const plat::ControlSpec rows[] = {
        {.kind = ControlKind::Timer, .name = "Timer4", .mode = 0, .period = 2000},
        {.kind = ControlKind::Timer, .name = "TimerSafeOff", .mode = 0, .period = 4000},
        {.kind = ControlKind::Timer, .name = "Timer3", .mode = 0, .period = 1250},
        {.kind = ControlKind::Timer, .name = "TimerPlay", .mode = 0, .period = 400},
    };
    create_controls(rows);
}

namespace {
using W = SplashWindow;
const plat::EventBinding<W> kBindings[] = {
    plat::action("Timer4", &W::Timer4_Action),
    plat::action("TimerSafeOff", &W::TimerSafeOff_Action),
    plat::action("Timer3", &W::Timer3_Action),
    plat::action("TimerPlay", &W::TimerPlay_Action),
    plat::press(&W::Event_MouseDown),
    plat::enable_menu_items(&W::Event_EnableMenuItems),
    plat::menu("FileQuit", &W::_FileQuit_Action),
};
} // namespace

void SplashWindow::bind_events() { plat::bind_events(*this, kBindings); }

void SplashWindow::TimerPlay_Action() { PlayChord(false); }

void SplashWindow::Timer3_Action() { PlayChord(true); }

void SplashWindow::TimerSafeOff_Action() { PlayChord(true); }

void SplashWindow::Timer4_Action()
{
    PlayChord(true);
    Module1.StartRunning = 0;

    // Setting a box raises its handler, which mirrors it into the other box and writes Gusty.
    if (Module1.Gusty == 1) {
        userwin->Check1().set_value(true);
        Applet1->Check1().set_value(true);
    }
    if (Module1.Gusty == 0) {
        userwin->Check1().set_value(false);
        Applet1->Check1().set_value(false);
    }

    Hide();
    Engine.Resume();

    if (Module1.FirstRun == 1) {
        Applet1->WarmWinds();
        TakeLargeFormAtHandOver();
        Applet1->Show();
        Applet1->StartChimePlay();
        IconSet();
        Applet1->Refresh(true);
        if (Module1.RandomOn == 1)
            Applet1->RandomButton().set_icon(BevelButtonIcon());
    }
    if (Module1.addchime == 0) {
        Applet1->WarmWinds();
        Applet1->StartChimePlay();
    }
    if (Module1.addchime > 0) {
        Applet1->TurnOffOldNotes();
        Applet1->StartWoutSilence();
        Applet1->StartChimePlay();
    }
    // A document the system handed over belongs to no preset button.
    if (Module1.opendocFlag != 1)
        IconSet();
    Applet1->Show();
}

bool SplashWindow::Event_MouseDown(int, int)
{
    // The hand-over comes at the timer's next opportunity; the chord and the sweeps keep their
    // own schedule.
    Timer4().set_period(0);
    Hide();
    return false;
}

void SplashWindow::Event_EnableMenuItems() { plat::deref(FileQuit(), "FileQuit").set_enabled(true); }

bool SplashWindow::_FileQuit_Action()
{
    plat::app().Quit();
    return false;
}

void SplashWindow::IconSet() { ::IconSet(); }
