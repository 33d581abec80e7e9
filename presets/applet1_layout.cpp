// The presets window's layout: the window's own properties, its 37 controls in creation order
// (later ones lie on top), and the handler bound to each control event.
#include "core/pictures.h"
#include "core/sliders.h"
#include "core/system_words.h"
#include "platform/event_bindings.h"
#include "presets/applet1.h"

using plat::ControlKind;
using plat::ControlSpec;
using plat::Font;
using plat::RGB;

namespace {

// The window is built with the large form's size but the small form's backdrop; a form is always
// applied before it is first shown.
const plat::WindowSpec kWindow{
    .title = "",
    .frame = plat::Frame::Textured,
    .placement = plat::Placement::MainScreen,
    .width = 682,
    .height = 419,
    .min_width = 64,
    .min_height = 64,
    .max_width = 350,
    .max_height = 100,
    .resizable = false,
    .close_button = true,
    .minimize_button = true,
    .maximize_button = false,
    .has_back_color = true,
    .back_color = {29, 161, 173},
    .backdrop = SmallWindow,
    .visible = false,
    .menu_bar_visible = true,
};

// The text_align codes the static texts take: 0 left, 1 centred, 2 right.
constexpr int kLeft = 0, kCentred = 1, kRight = 2;
// Bevel codes: the large bevel for the twelve preset buttons and the make-your-own-chimes button,
// the normal one for the small Random Play button.
constexpr int kLargeBevel = 2, kNormalBevel = 1;
// Shared by every preset button and by BevelButton14, so all thirteen set buttons read alike.
const Font kButtonFont{"geneva", 14, true};
const Font kSliderCaptionFont{"geneva", 10};
const Font kMarkFont{"System", 18};
// Used by the Volume caption and the + and - marks. The Wind Intensity caption spells out its own
// colour instead.
const plat::Color kCaptionColour = RGB(214, 255, 250);
// Shared by PauseText and the small form's PauseText2, so both "PAUSED" notices look the same.
const plat::Color kPauseColour = RGB(175, 1, 7);

// Describes a preset button for creation only; it is not the window's PresetButton(int32_t), which
// finds a built button by its number. Every preset button is 164 by 29 with the button font and
// large bevel, and only name, place, caption and picture vary. With no icon the button starts
// without a picture. Only BevelButton3 and BevelButton13 start with BevelButtonIconUp.
ControlSpec PresetButton(const char* name, int left, int top, const char* caption, plat::Picture* (*icon)() = nullptr)
{
    return {.kind = ControlKind::BevelButton, .name = name, .left = left, .top = top, .width = 164, .height = 29,
            .text = caption, .font = kButtonFont, .picture = icon, .bevel = kLargeBevel};
}

// The preset buttons sit in two columns, at left 43 and 251. Their rows run from top 106 to 356 in
// steps of 50, so six rows give twelve buttons: warm winds at (43,106) has twilight beside it at
// (251,106). The list is not in button-number order, since 16 comes before 13. ColorChime is
// created after RingChime and overlaps it, so it covers RingChime when shown. RingSmllChime
// likewise lies over SmllColorChm. Both timers start with mode 0. Each name here is what the
// header's accessors and kBindings look up, so renaming one breaks both.
const ControlSpec kControls[] = {
    {.kind = ControlKind::NotePlayer, .name = "Notes1"},
    {.kind = ControlKind::Slider, .name = "Slider1", .left = 458, .top = 214, .width = 200, .height = 16,
     .value = kVolumeFirst, .minimum = kVolumeLeast, .maximum = kVolumeMost},
    {.kind = ControlKind::Slider, .name = "Slider2", .left = 458, .top = 269, .width = 200, .height = 16,
     .value = kWindFirst, .minimum = kWindLeast, .maximum = kWindMost},
    {.kind = ControlKind::StaticText, .name = "StaticText4", .left = 533, .top = 196, .width = 51, .height = 16,
     .text = "Volume", .font = kSliderCaptionFont, .text_color = kCaptionColour, .text_align = kCentred},
    {.kind = ControlKind::StaticText, .name = "StaticText5", .left = 518, .top = 251, .width = 90, .height = 16,
     .text = "Wind Intensity", .font = kSliderCaptionFont, .text_color = RGB(214, 255, 251), .text_align = kCentred},
    {.kind = ControlKind::StaticText, .name = "StaticText2", .left = 652, .top = 241, .width = 16, .height = 16,
     .text = "+", .font = kMarkFont, .text_color = kCaptionColour, .text_align = kLeft},
    {.kind = ControlKind::StaticText, .name = "StaticText6", .left = 458, .top = 241, .width = 18, .height = 15,
     .text = "-", .font = kMarkFont, .text_color = kCaptionColour, .text_align = kLeft},
    PresetButton("BevelButton3", 43, 106, "warm winds", BevelButtonIconUp),
    PresetButton("BevelButton4", 43, 156, "zen garden"),
    PresetButton("BevelButton5", 43, 256, "bamboo grove"),
    PresetButton("BevelButton6", 251, 256, "deep wood"),
    PresetButton("BevelButton7", 43, 306, "forest chimes"),
    PresetButton("BevelButton8", 43, 206, "crystal"),
    PresetButton("BevelButton9", 251, 306, "morning mist"),
    PresetButton("BevelButton10", 251, 156, "firefly"),
    PresetButton("BevelButton11", 251, 206, "silver"),
    PresetButton("BevelButton16", 43, 356, "tribal"),
    PresetButton("BevelButton13", 251, 106, "twilight", BevelButtonIconUp),
    {.kind = ControlKind::BevelButton, .name = "BevelButton14", .left = 458, .top = 330, .width = 200, .height = 29,
     .text = "make your own chimes", .font = kButtonFont, .bevel = kLargeBevel},
    {.kind = ControlKind::StaticText, .name = "PauseText", .left = 1, .top = 384, .width = 525, .height = 28,
     .text = PauseNoticeText(), .font = {"System", 20, false, true, true},
     .text_color = kPauseColour, .text_align = kCentred},
    PresetButton("BevelButton15", 251, 356, "shadow bells"),
    {.kind = ControlKind::CheckBox, .name = "Check1", .left = 465, .top = 116, .width = 61, .height = 20,
     .text = "Gusty", .font = {"System", 12}},
    {.kind = ControlKind::Canvas, .name = "RingChime", .left = 555, .top = 10, .width = 90, .height = 175},
    {.kind = ControlKind::Timer, .name = "Timer2", .mode = 0, .period = 90},
    {.kind = ControlKind::StaticText, .name = "chimename", .left = 445, .top = 295, .width = 223, .height = 24,
     .font = {"System", 18}, .text_color = RGB(203, 199, 234), .text_align = kCentred},
    {.kind = ControlKind::Canvas, .name = "ColorChime", .left = 551, .top = 7, .width = 102, .height = 186,
     .visible = false, .picture = ChimesColorLarge},
    {.kind = ControlKind::BevelButton, .name = "RandomButton", .left = 458, .top = 158, .width = 75, .height = 22,
     .text = "Random Play", .font = {"System", 9}, .bevel = kNormalBevel},
    {.kind = ControlKind::Timer, .name = "RandomChangePauser", .mode = 0, .period = 6000},
    {.kind = ControlKind::Canvas, .name = "SmllColorChm", .left = -4, .top = -1, .width = 24, .height = 35,
     .visible = false},
    {.kind = ControlKind::Canvas, .name = "RingSmllChime", .left = 0, .top = 0, .width = 25, .height = 36},
    // Built at 0, below their minimum: they take the large sliders' values whenever the small form
    // is applied, before they are shown.
    {.kind = ControlKind::Slider, .name = "SliderV", .left = 45, .top = 24, .width = 120, .height = 14,
     .visible = false, .value = 0, .minimum = kVolumeLeast, .maximum = kVolumeMost},
    {.kind = ControlKind::Slider, .name = "SliderW", .left = 45, .top = 46, .width = 120, .height = 14,
     .visible = false, .value = 0, .minimum = kWindLeast, .maximum = kWindMost},
    {.kind = ControlKind::StaticText, .name = "StaticTextV", .left = 13, .top = 20, .width = 26, .height = 20,
     .text = "V", .font = {"System", 10}, .text_color = RGB(248, 247, 249), .text_align = kRight, .visible = false},
    {.kind = ControlKind::StaticText, .name = "StaticTextW", .left = 15, .top = 44, .width = 26, .height = 17,
     .text = "W", .font = {"System", 10}, .text_color = RGB(248, 247, 249), .text_align = kRight, .visible = false},
    {.kind = ControlKind::StaticText, .name = "StaticTextName", .left = 20, .top = 1, .width = 163, .height = 21,
     .font = {"System", 12}, .text_color = RGB(255, 255, 255), .text_align = kCentred, .visible = false},
    {.kind = ControlKind::Canvas, .name = "CanvasRingSmallChime", .left = 173, .top = 0, .width = 34, .height = 68},
    {.kind = ControlKind::StaticText, .name = "PauseText2", .left = 74, .top = 29, .width = 65, .height = 20,
     .text = "Paused", .font = {"System", 18, false, true}, .text_color = kPauseColour, .text_align = kCentred,
     .visible = false},
};

using W = Applet1Window;
// Ties each control name or window event to its handler; a name must match a spec in kControls. A
// handler declared in applet1.h but absent here is never called. The press entries get the mouse
// position and return a bool, as the menu entries also return one.
const plat::EventBinding<W> kBindings[] = {
    plat::value_changed("Slider1", &W::Slider1_ValueChanged),
    plat::value_changed("Slider2", &W::Slider2_ValueChanged),
    plat::action("BevelButton3", &W::BevelButton3_Action),
    plat::action("BevelButton4", &W::BevelButton4_Action),
    plat::action("BevelButton5", &W::BevelButton5_Action),
    plat::action("BevelButton6", &W::BevelButton6_Action),
    plat::action("BevelButton7", &W::BevelButton7_Action),
    plat::action("BevelButton8", &W::BevelButton8_Action),
    plat::action("BevelButton9", &W::BevelButton9_Action),
    plat::action("BevelButton10", &W::BevelButton10_Action),
    plat::action("BevelButton11", &W::BevelButton11_Action),
    plat::action("BevelButton16", &W::BevelButton16_Action),
    plat::action("BevelButton13", &W::BevelButton13_Action),
    plat::action("BevelButton14", &W::BevelButton14_Action),
    plat::action("BevelButton15", &W::BevelButton15_Action),
    plat::action("Check1", &W::Check1_Action),
    plat::mouse_exit("RingChime", &W::RingChime_MouseExit),
    plat::mouse_enter("RingChime", &W::RingChime_MouseEnter),
    plat::press("RingChime", &W::RingChime_MouseDown),
    plat::action("Timer2", &W::Timer2_Action),
    plat::action("RandomButton", &W::RandomButton_Action),
    plat::action("RandomChangePauser", &W::RandomChangePauser_Action),
    plat::open("SmllColorChm", &W::SmllColorChm_Open),
    plat::press("RingSmllChime", &W::RingSmllChime_MouseDown),
    plat::mouse_exit("RingSmllChime", &W::RingSmllChime_MouseExit),
    plat::mouse_enter("RingSmllChime", &W::RingSmllChime_MouseEnter),
    plat::value_changed("SliderV", &W::SliderV_ValueChanged),
    plat::value_changed("SliderW", &W::SliderW_ValueChanged),
    plat::mouse_exit("CanvasRingSmallChime", &W::CanvasRingSmallChime_MouseExit),
    plat::mouse_enter("CanvasRingSmallChime", &W::CanvasRingSmallChime_MouseEnter),
    plat::press("CanvasRingSmallChime", &W::CanvasRingSmallChime_MouseDown),
    plat::moved(&W::Event_Moved),
    plat::activate(&W::Event_Activate),
    plat::enable_menu_items(&W::Event_EnableMenuItems),
    plat::open(&W::Event_Open),
    plat::close(&W::Event_Close),
    plat::menu("AppleAboutAerolune", &W::_AppleAboutAerolune_Action),
    plat::menu("FileOpen", &W::_FileOpen_Action),
    plat::menu("FileSave", &W::_FileSave_Action),
    plat::menu("ControlsInfo", &W::_ControlsInfo_Action),
    plat::menu("ControlsMakeYourOwnChimes", &W::_ControlsMakeYourOwnChimes_Action),
};

} // namespace

// The window's own properties are applied first and the controls are created afterwards, in
// kControls order.
void Applet1Window::Layout()
{
    apply(kWindow);
    create_controls(kControls);
}

// Every control and window event of this window gets its handler from kBindings alone.
void Applet1Window::bind_events() { plat::bind_events(*this, kBindings); }
