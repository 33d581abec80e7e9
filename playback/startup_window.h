#pragma once
// The start-up window: the splash picture shown while the program starts, and the owner of the
// playback engine's five timers. Four fire once at start-up (the chord, two note-off sweeps and the
// hand-over to the presets window); TimerChimePlay repeats for the rest of the run and each of its
// Actions is one engine tick. The window is hidden after the hand-over but never closed, so the
// engine timer on it lives as long as the program.
#include "platform/timer.h"
#include "platform/window.h"

class SplashWindow final : public plat::Window {
public:
    // Building
    void CreateControls();
    void _CreateControls0();

    // The four start-up timers
    void Timer4_Action();
    void TimerSafeOff_Action();
    void Timer3_Action();
    void TimerPlay_Action();
    // The engine tick (engine_tick.cpp)
    void TimerChimePlay_Action();

    // Window events and the Quit command
    bool Event_MouseDown(int x, int y);
    void Event_EnableMenuItems();
    bool _FileQuit_Action();

    // Lights the presets window's button of the current preset.
    void IconSet();

    plat::Timer& Timer4() const { return get<plat::Timer>("Timer4"); }
    plat::Timer& TimerSafeOff() const { return get<plat::Timer>("TimerSafeOff"); }
    plat::Timer& Timer3() const { return get<plat::Timer>("Timer3"); }
    plat::Timer& TimerPlay() const { return get<plat::Timer>("TimerPlay"); }
    plat::Timer& TimerChimePlay() const { return get<plat::Timer>("TimerChimePlay"); }

protected:
    void Layout() override;
    void bind_events() override;
};

extern plat::WindowAccessor<SplashWindow> StartUpWindow;
