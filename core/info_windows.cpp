/*
 * Builds the four information windows from fixed tables and connects their few events. Each Layout
 * applies the window's frame, size and colours, then creates its controls from a static
 * ControlSpec array. Each bind_events passes a static binding table to plat::bind_events, which
 * ties a named control's event, or a window event, to a member function. The Setweaver scroll bar
 * chooses among three mode pictures, while the About window and the wood hint hide themselves on
 * input.
 */
#include "core/info_windows.h"

#include "platform/event_bindings.h"

#include "core/pictures.h"

// Defined here for the extern declarations in info_windows.h; the rest of the program reaches the
// windows through these names.
plat::WindowAccessor<ControlsInfoWindow> ControlsWindow;
plat::WindowAccessor<AboutAeroluneWindow> AboutAerolune;
plat::WindowAccessor<SetweaverInfoWindow> infowindow;
plat::WindowAccessor<WoodWindow> Wood;

namespace {

using plat::Color;
using plat::ControlKind;
using plat::Font;
using plat::Frame;
using plat::Placement;

constexpr int kCentred = 1;

} // namespace

// ---- Aerolune Info

void ControlsInfoWindow::Layout()
{
    // The borderless text area below shares this 0xE5 grey back colour, so no edge shows between
    // the text and the window.
    apply({.title = "Aerolune Info",
           .frame = Frame::Floating,
           .placement = Placement::ParentScreen,
           .width = 465,
           .height = 353,
           .min_width = 64,
           .min_height = 64,
           .resizable = true,
           .maximize_button = true,
           .has_back_color = true,
           .back_color = {0xE5, 0xE5, 0xE5},
           .visible = true});
    // Static: the array is initialised on the first Layout only, so AeroluneHelpText() runs once
    // and every later Layout reuses that text.
    static const plat::ControlSpec controls[] = {
        {.kind = ControlKind::TextArea,
         .name = "textfield1",
         .left = 9,
         .top = 5,
         .width = 457,
         .height = 339,
         .text = AeroluneHelpText(),
         .font = {.name = "geneva", .size = 10},
         .text_color = {0x00, 0x00, 0x00},
         .multiline = true,
         .border = false,
         .back_color = {0xE5, 0xE5, 0xE5}},
    };
    // Controls are found later by the names in this table, as textfield1() in the header does, so
    // a renamed entry must be renamed there too.
    create_controls(controls);
}

// ---- About Aerolune

void AboutAeroluneWindow::Layout()
{
    apply({.title = "About Aerolune",
           .frame = Frame::Floating,
           .placement = Placement::ParentScreen,
           .width = 562,
           .height = 369,
           .min_width = 64,
           .min_height = 64,
           .backdrop = splash});
    // The version line is built with the window, so a window built afresh after its close box was
    // used shows it too; start-up sets the same line again. StaticText4 lies below the window's
    // lower edge and stays hidden: kept as the window has it.
    static const plat::ControlSpec controls[] = {
        {.kind = ControlKind::StaticText,
         .name = "StaticText3",
         .left = 22,
         .top = 4,
         .width = 231,
         .height = 25,
         .text = VersionLine(),
         .font = {.name = "System", .size = 10},
         .text_color = {0xBC, 0xFF, 0xEB}},
        {.kind = ControlKind::StaticText,
         .name = "StaticText4",
         .left = 22,
         .top = 384,
         .width = 158,
         .height = 33,
         .text = "Beta Version",
         .font = {.name = "System", .size = 18},
         .text_color = {0xD1, 0xFF, 0xEA},
         .text_align = kCentred,
         .visible = false},
    };
    create_controls(controls);
}

namespace {
// The one binding names no control: the window's own press event goes to Event_MouseDown.
const plat::EventBinding<AboutAeroluneWindow> kAboutBindings[] = {
    plat::press(&AboutAeroluneWindow::Event_MouseDown),
};
} // namespace

void AboutAeroluneWindow::bind_events() { plat::bind_events(*this, kAboutBindings); }

// The click position is not used: any press delivered here hides the window.
bool AboutAeroluneWindow::Event_MouseDown(int, int)
{
    Hide();
    return false;
}

// ---- Setweaver info

void SetweaverInfoWindow::Layout()
{
    // Unlike the other three windows, this one has a movable modal frame. PushButton1, the default
    // OK button, hides it through the bindings below.
    apply({.title = "Setweaver info",
           .frame = Frame::MovableModal,
           .placement = Placement::Default,
           .width = 796,
           .height = 494,
           .min_width = 64,
           .min_height = 64});
    // ImageWell1 is listed first and named as ScrollBar1's parent. The bar's range 0..2 with steps
    // of 1 gives exactly the three values ScrollBar1_ValueChanged maps to pictures. ImageWell2 is
    // given the function ScaleTones itself, not a picture it returned.
    static const plat::ControlSpec controls[] = {
        {.kind = ControlKind::ImageWell, .name = "ImageWell1", .left = 68, .top = 99, .width = 265, .height = 181},
        {.kind = ControlKind::ScrollBar,
         .name = "ScrollBar1",
         .left = 315,
         .top = 101,
         .width = 16,
         .height = 177,
         .value = 0,
         .minimum = 0,
         .maximum = 2,
         .line_step = 1,
         .page_step = 1,
         .parent = "ImageWell1"},
        {.kind = ControlKind::StaticText,
         .name = "StaticText1",
         .left = 68,
         .top = 27,
         .width = 370,
         .height = 40,
         .text = "Setweaver Map",
         .font = {.name = "Palatino", .size = 36, .bold = true},
         .text_align = kCentred},
        {.kind = ControlKind::ImageWell,
         .name = "ImageWell2",
         .left = 474,
         .top = 35,
         .width = 294,
         .height = 425,
         .picture = ScaleTones},
        {.kind = ControlKind::TextArea,
         .name = "textfield1",
         .left = 37,
         .top = 311,
         .width = 354,
         .height = 149,
         .text = kSetweaverText,
         .font = {.name = "System", .size = 12},
         .text_color = {0x00, 0x00, 0x00},
         .multiline = true,
         .border = true,
         .back_color = {0xFF, 0xFF, 0xFF}},
        {.kind = ControlKind::StaticText,
         .name = "StaticText2",
         .left = 146,
         .top = 77,
         .width = 100,
         .height = 20,
         .text = "Modes",
         .font = {.name = "System", .size = 12},
         .text_align = kCentred},
        {.kind = ControlKind::PushButton,
         .name = "PushButton1",
         .left = 373,
         .top = 178,
         .width = 65,
         .height = 51,
         .text = "OK",
         .font = {.size = 18},
         .default_button = true},
    };
    create_controls(controls);
}

namespace {
// The names "ScrollBar1" and "PushButton1" must match the control table above; the activate
// binding belongs to the window itself.
const plat::EventBinding<SetweaverInfoWindow> kInfoBindings[] = {
    plat::value_changed("ScrollBar1", &SetweaverInfoWindow::ScrollBar1_ValueChanged),
    plat::action("PushButton1", &SetweaverInfoWindow::PushButton1_Action),
    plat::activate(&SetweaverInfoWindow::Event_Activate),
};
} // namespace

void SetweaverInfoWindow::bind_events() { plat::bind_events(*this, kInfoBindings); }

void SetweaverInfoWindow::ScrollBar1_ValueChanged()
{
    const int v = ScrollBar1().Value();
    if (v == 0)
        ImageWell1().set_image(Modes1());
    if (v == 1)
        ImageWell1().set_image(Modes2());
    if (v == 2)
        ImageWell1().set_image(Modes3());
}

void SetweaverInfoWindow::PushButton1_Action() { Hide(); }

// Every time it comes to the front the window starts again on the first mode diagram.
void SetweaverInfoWindow::Event_Activate()
{
    ImageWell1().set_image(Modes1());
    ImageWell2().set_image(ScaleTones());
    // set_value(0) comes after ImageWell1 already shows Modes1, so the bar and the picture agree
    // whether or not setting the value raises ValueChanged.
    ScrollBar1().set_value(0);
}

// ---- the bamboo-and-wood hint

void WoodWindow::Layout()
{
    // The window has no title and no visible flag. It is placed over its parent window rather than
    // on the parent's screen like the info and about windows.
    apply({.title = "",
           .frame = Frame::Floating,
           .placement = Placement::OverParent,
           .width = 271,
           .height = 100,
           .min_width = 64,
           .min_height = 64,
           .has_back_color = true,
           .back_color = {0xDB, 0xDB, 0xDB}});
    static const plat::ControlSpec controls[] = {
        {.kind = ControlKind::StaticText,
         .name = "StaticText1",
         .left = 27,
         .top = 23,
         .width = 218,
         .height = 64,
         .text = kWoodHintText,
         .font = {.name = "System", .size = 12},
         .text_color = {0x00, 0x00, 0x00},
         .multiline = true},
    };
    create_controls(controls);
}

namespace {
// All five bound events lead to Hide: the pointer entering, the pointer moving, a press, a key, or
// the window losing activation.
const plat::EventBinding<WoodWindow> kWoodBindings[] = {
    plat::mouse_enter(&WoodWindow::Event_MouseEnter),
    plat::mouse_move(&WoodWindow::Event_MouseMove),
    plat::press(&WoodWindow::Event_MouseDown),
    plat::key_down(&WoodWindow::Event_KeyDown),
    plat::deactivate(&WoodWindow::Event_Deactivate),
};
} // namespace

void WoodWindow::bind_events() { plat::bind_events(*this, kWoodBindings); }

void WoodWindow::Event_MouseEnter() { Hide(); }
// Bound as well as the enter event, so a move over the window hides it even if no enter event was
// delivered.
void WoodWindow::Event_MouseMove(int, int) { Hide(); }

bool WoodWindow::Event_MouseDown(int, int)
{
    Hide();
    return false;
}

bool WoodWindow::Event_KeyDown(const std::string&)
{
    Hide();
    return false;
}

void WoodWindow::Event_Deactivate() { Hide(); }
