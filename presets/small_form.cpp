// The presets window's two forms: the large window and the small one cut down to its top-left
// corner, each at its own remembered position, kept on the main screen.
#include "core/module1.h"
#include "core/pictures.h"
#include "platform/system.h"
#include "presets/applet1.h"

namespace {

struct Form {
    int32_t flag;
    int width, height;
    plat::Picture* (*backdrop)();
    plat::Color back_color;
    bool left_edge_included; // the small form also moves off a Left exactly at the available edge
};
const Form kLarge{kLargeForm, 682, 419, presetwin3, {28, 161, 173}, false};
const Form kSmall{kSmallForm, 210, 66, SmallWindow, {0, 130, 170}, true};

// Pulls a remembered position back onto the main screen, once the window has the form's size.
// Each rule works on what the earlier ones left, so on a screen too small for the window the
// bottom and the left rules win.
void ScreenClamp(const plat::Window& w, const Form& form, int32_t& top, int32_t& left)
{
    const plat::Screen& s = plat::screen();
    if (top < 2 * s.AvailableTop)
        top = 2 * s.AvailableTop;
    if (s.Height - w.Height() <= top)
        top = s.Height - w.Height() - 8;
    if (s.Width - w.Width() <= left)
        left = s.Width - w.Width() - 6;
    if (form.left_edge_included ? left <= s.AvailableLeft : left < s.AvailableLeft)
        left = s.AvailableLeft + 6;
}

} // namespace

FormSize PresetsFormSize(int32_t form)
{
    const Form& f = form == kSmallForm ? kSmall : kLarge;
    return {f.width, f.height};
}

bool Applet1Window::RingSmllChime_MouseDown(int32_t, int32_t)
{
    // On a first run nothing was restored: the current place becomes this form's remembered one.
    if (Module1.FirstRun == 1)
        RememberFormPlace();
    if (Module1.WindowSizeFlag == kLargeForm)
        ApplySmallForm();
    else if (Module1.WindowSizeFlag == kSmallForm)
        ApplyLargeForm();
    return false;
}

void Applet1Window::RingSmllChime_MouseEnter()
{
    SmllColorChm().set_backdrop(smllChimeRed());
    SmllColorChm().set_visible(true);
    RingSmllChime().set_mouse_cursor(plat::Cursor::PointingFinger);
}

void Applet1Window::RingSmllChime_MouseExit()
{
    SmllColorChm().set_backdrop(smllChimeBlue());
    RingSmllChime().set_mouse_cursor(plat::Cursor::Standard);
}

void Applet1Window::SmllColorChm_Open()
{
    SmllColorChm().set_backdrop(smllChimeBlue());
    SmllColorChm().set_visible(true);
}

// The small sliders only mirror: the large sliders' handlers change the volume and the wind.
void Applet1Window::SliderV_ValueChanged() { Slider1().set_value(SliderV().Value()); }
void Applet1Window::SliderW_ValueChanged() { Slider2().set_value(SliderW().Value()); }

void Applet1Window::SetFormLook(int32_t form)
{
    const Form& f = form == kSmallForm ? kSmall : kLarge;
    set_backdrop(f.backdrop());
    set_back_color(f.back_color);
    set_size(f.width, f.height);
    const bool small = form == kSmallForm;
    StaticTextName().set_visible(small);
    if (small)
        StaticTextName().set_text(Module1.chimenamestore);
    StaticTextV().set_visible(small);
    StaticTextW().set_visible(small);
    SliderV().set_visible(small);
    SliderW().set_visible(small);
}

void Applet1Window::PutFormAtItsPlace(int32_t form, bool clamped)
{
    const bool small = form == kSmallForm;
    int32_t& top = small ? Module1.WindowTopS : Module1.WindowTopL;
    int32_t& left = small ? Module1.WindowLeftS : Module1.WindowLeftL;
    SetFormLook(form);
    if (clamped)
        ScreenClamp(*this, small ? kSmall : kLarge, top, left);
    // One move, raising no Moved: a Moved between Top and Left would store a half-moved place.
    set_position(left, top);
}

void Applet1Window::ApplySmallForm()
{
    Module1.WindowSizeFlag = kSmall.flag;
    Hide();
    SmllColorChm().set_backdrop(nullptr);
    CanvasRingSmallChime().set_backdrop(ChimesMonoSmall());
    PutFormAtItsPlace(kSmall.flag, true);
    if (Module1.Pause == 1)
        PauseText2().set_visible(true);
    SliderV().set_value(Slider1().Value());
    SliderW().set_value(Slider2().Value());
    Show();
}

void Applet1Window::ApplyLargeForm()
{
    Module1.WindowSizeFlag = kLarge.flag;
    CanvasRingSmallChime().set_backdrop(nullptr);
    Hide();
    SmllColorChm().set_backdrop(nullptr);
    PutFormAtItsPlace(kLarge.flag, true);
    if (Module1.Pause == 1)
        PauseText2().set_visible(false);
    Slider1().set_value(SliderV().Value());
    Slider2().set_value(SliderW().Value());
    Show();
}
