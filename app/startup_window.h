#pragma once
// The start-up window: the splash picture shown while the program starts, with its four start-up
// timers that fire once (the chord, two note-off sweeps and the hand-over to the presets window).
// The engine timer TimerChimePlay is reached through this window as it always was, but it is the
// chime engine's (playback/chime_engine.h), which lives as long as the program: the window only
// hands it on, and its TimerChimePlay_Action is the engine's tick.
#include "platform/timer.h"
#include "platform/window.h"
#include "playback/chime_engine.h"

class SplashWindow final : public plat::Window {
public:
    // The engine timer goes with the window, as a timer of its own would: the window is closed
    // only when the program quits.
    ~SplashWindow() override { Engine.Stop(); }

    // Building
    void CreateControls();
    void _CreateControls0();

    // The four start-up timers
    void Timer4_Action();
    void TimerSafeOff_Action();
    void Timer3_Action();
    void TimerPlay_Action();
    // The engine tick
    void TimerChimePlay_Action() { Engine.TimerChimePlay_Action(); }

    // Window events and the Quit command
    bool Event_MouseDown(int x, int y);
    void Event_EnableMenuItems();
    bool _FileQuit_Action();

    // Lights the presets window's button of the current preset (presets/applet1.h).
    void IconSet();

    plat::Timer& Timer4() const { return get<plat::Timer>("Timer4"); }
    plat::Timer& TimerSafeOff() const { return get<plat::Timer>("TimerSafeOff"); }
    plat::Timer& Timer3() const { return get<plat::Timer>("Timer3"); }
    plat::Timer& TimerPlay() const { return get<plat::Timer>("TimerPlay"); }
    plat::LoopTimer& TimerChimePlay() const { return Engine.TimerChimePlay(); }

protected:
    void Layout() override;
    void bind_events() override;
};

extern plat::WindowAccessor<SplashWindow> StartUpWindow;
