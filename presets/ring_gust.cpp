// Ringing a gust from a chime picture, and the light chase over the preset buttons that lasts as
// long as the gust.
#include "core/module1.h"
#include "core/pictures.h"
#include "core/wind.h"
#include "playback/chime_engine.h"
#include "presets/applet1.h"

namespace {

// One step of the chase per firing of Timer2: the button it lights, whether the small chime icon
// shows, and the button it unlights unless that is the current preset's. The chase goes by button
// number; 12 and 14 are no preset buttons and are stepped over.
struct ChaseStep {
    int32_t flasher;
    int32_t lit;        // 0: none
    bool icon_visible;
    int32_t unlit;      // 0: none
};

constexpr ChaseStep kChase[] = {
    {3, 3, true, 0},     {4, 4, false, 3},    {5, 5, true, 4},    {6, 6, false, 5},   {7, 7, true, 6},
    {8, 8, false, 7},    {9, 9, true, 8},     {10, 10, false, 9}, {11, 11, true, 10}, {13, 13, false, 11},
    {15, 15, true, 13},  {16, 16, false, 15}, {17, 0, true, 16},
};
constexpr int32_t kChaseEnd = 17;

} // namespace

void Applet1Window::RingChime_MouseEnter()
{
    ColorChime().set_visible(true);
    RingChime().set_mouse_cursor(plat::Cursor::PointingFinger);
}

void Applet1Window::RingChime_MouseExit()
{
    ColorChime().set_visible(false);
    RingChime().set_mouse_cursor(plat::Cursor::Standard);
}

bool Applet1Window::RingChime_MouseDown(int32_t, int32_t) { return RingAGust(); }

void Applet1Window::CanvasRingSmallChime_MouseEnter()
{
    if (Module1.WindowSizeFlag != kSmallForm)
        return;
    CanvasRingSmallChime().set_backdrop(ChimesColorSmall());
    CanvasRingSmallChime().set_mouse_cursor(plat::Cursor::PointingFinger);
}

void Applet1Window::CanvasRingSmallChime_MouseExit()
{
    if (Module1.WindowSizeFlag != kSmallForm)
        return;
    CanvasRingSmallChime().set_backdrop(ChimesMonoSmall());
    CanvasRingSmallChime().set_mouse_cursor(plat::Cursor::Standard);
}

bool Applet1Window::CanvasRingSmallChime_MouseDown(int32_t, int32_t) { return RingAGust(); }

bool Applet1Window::RingAGust()
{
    if (!(Module1.addchime > 0))
        return false;
    Module1.flasher = kChaseFirstStep;
    Module1.wspd = 1.0f;
    Engine.RingGust();
    SmllColorChm().set_backdrop(smllChimeRed());
    Timer2().set_mode(2);
    HidePauseNotices();
    // The gust plays and the pause notices are gone, so play is no longer paused: a Pause flag left
    // at 1 would read "Resume" in the menu and hold back the random switch's restart.
    Module1.Pause = 0;
    return false;
}

void Applet1Window::Timer2_Action()
{
    Refresh(true);
    Module1.flasher = Module1.flasher + 1;
    if (Module1.flasher == 12 || Module1.flasher == 14)
        Module1.flasher = Module1.flasher + 1;
    Refresh(true);

    for (const ChaseStep& step : kChase) {
        if (step.flasher != Module1.flasher)
            continue;
        if (step.lit != 0)
            PresetButton(step.lit)->set_icon(BevelButtonIcon());
        SmllColorChm().set_visible(step.icon_visible);
        if (step.unlit != 0 && Module1.button != step.unlit)
            PresetButton(step.unlit)->set_icon(BevelButtonIconUp());
        if (step.flasher == kChaseEnd) {
            // The gust is over: the icon rests blue and the wind is the slider's again.
            SmllColorChm().set_backdrop(smllChimeBlue());
            Module1.flasher = 0;
            TakeWindFrom(Slider2());
            Timer2().set_mode(0);
        }
        break;
    }
}
