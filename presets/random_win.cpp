// The random play settings window: its layout and the handlers that keep Module1's random-play
// values in step with its controls.
#include "presets/random_win.h"

#include "core/file_types.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "platform/application.h"
#include "platform/event_bindings.h"
#include "platform/files.h"
#include "platform/numeric.h"
#include "playback/chime_engine.h"

plat::WindowAccessor<RandomPlaySettingsWindow> RandomWin;

namespace {
// The link used until SetPresetsWindowLink is called, and whenever it is given nullptr: every call
// on it does nothing.
PresetsWindowLink no_presets_window;
PresetsWindowLink* presets_window = &no_presets_window;
PresetsWindowLink& PresetsWindow() { return *presets_window; }
} // namespace

void SetPresetsWindowLink(PresetsWindowLink* link) { presets_window = link ? link : &no_presets_window; }

using plat::ControlKind;
using plat::ControlSpec;

namespace {

// Not resizable, so the window stays 366 by 407. It is hidden until something shows it.
const plat::WindowSpec kWindow{
    .title = "Random Play Settings",
    .frame = plat::Frame::Floating,
    .placement = plat::Placement::OverParent,
    .width = 366,
    .height = 407,
    .min_width = 64,
    .min_height = 64,
    .max_width = 32000,
    .max_height = 32000,
    .resizable = false,
    .close_button = true,
    .minimize_button = true,
    .maximize_button = false,
    .has_back_color = true,
    .back_color = {204, 197, 204},
    .visible = false,
    .menu_bar_visible = true,
    // Every control has its place in the focus order, the texts and separators too.
    .tab_order = plat::TabOrder::DrawnControls,
};

// Values for a static text's text_align.
constexpr int kLeft = 0, kCentred = 1;
const plat::Font kBoxFont{"System", 10};

// The boxes' index is their entry in Module1.RndmPresets: the random-play order, not the order
// of the preset buttons.
ControlSpec Box(int index, int left, int top, int width, const char* caption)
{
    // Every box shares the name RndmCheck and is told apart by its index, which is how
    // RndmCheck(index) and the handlers' index parameter reach it.
    return {.kind = ControlKind::CheckBox, .name = "RndmCheck", .index = index, .left = left, .top = top,
            .width = width, .height = 20, .text = caption, .font = kBoxFont};
}

ControlSpec Text(const char* name, int left, int top, int width, int height, const char* text, double size,
                 int align, bool multiline = false)
{
    return {.kind = ControlKind::StaticText, .name = name, .left = left, .top = top, .width = width,
            .height = height, .text = text, .font = {"System", size}, .text_align = align, .multiline = multiline};
}

// Boxes 0 to 11 are the presets in random-play order, in two columns of six. Box 12 sits between
// the two separators and lets the files of "My Chime Files" take part. The period slider runs from
// 2 to 255, and its value is stored times five.
const ControlSpec kControls[] = {
    Box(0, 73, 131, 92, "warm winds"),
    Box(1, 73, 155, 80, "zen garden"),
    Box(2, 73, 179, 80, "crystal"),
    Box(3, 73, 203, 121, "bamboo grove"),
    Box(4, 73, 227, 121, "Forest Chimes"),
    Box(5, 73, 251, 80, "tribal"),
    Box(6, 204, 131, 80, "twilight"),
    Box(7, 204, 155, 80, "firefly"),
    Box(8, 204, 179, 80, "silver"),
    Box(9, 204, 203, 80, "deep wood"),
    Box(10, 204, 227, 91, "morning mist"),
    Box(11, 204, 251, 100, "shadow bells"),
    {.kind = ControlKind::CheckBox, .name = "RandomOnOff", .left = 68, .top = 57, .width = 255, .height = 40,
     .text = "Random Play On/Off", .font = {"System", 18}},
    {.kind = ControlKind::Slider, .name = "RandomPeriodSlider", .left = 67, .top = 353, .width = 228, .height = 23,
     .value = 10, .minimum = 2, .maximum = 255, .line_step = 1, .page_step = 20},
    Text("StaticText4", 2, 108, 339, 26, "Check the presets you want to include in Random Play", 10, kCentred, true),
    Text("StaticText5", 124, 329, 117, 20, "Change Speed", 12, kCentred),
    Text("StaticText6", 67, 330, 48, 20, "short", 10, kLeft),
    Text("StaticText7", 272, 330, 51, 20, "long", 10, kLeft),
    Text("StaticText8", 42, 18, 287, 50,
         "When Random Play is on, Aerolune will randomly change presets while playing. ", 11, kLeft, true),
    Box(12, 73, 290, 222, "Include \"My Chime Files\""),
    {.kind = ControlKind::Separator, .name = "Separator1", .left = 96, .top = 282, .width = 174, .height = 2},
    {.kind = ControlKind::Separator, .name = "Separator2", .left = 96, .top = 316, .width = 174, .height = 2},
};

using W = RandomPlaySettingsWindow;
// All the RndmCheck boxes share one action handler and one open handler, each given the index of
// the box.
const plat::EventBinding<W> kBindings[] = {
    plat::action("RndmCheck", &W::RndmCheck_Action),
    plat::open("RndmCheck", &W::RndmCheck_Open),
    plat::action("RandomOnOff", &W::RandomOnOff_Action),
    plat::value_changed("RandomPeriodSlider", &W::RandomPeriodSlider_ValueChanged),
    plat::enable_menu_items(&W::Event_EnableMenuItems),
    plat::activate(&W::Event_Activate),
};

} // namespace

// Lists the folder once and drops names beginning with a dot; an empty name is kept. When there is
// no such child of the application folder, or it is no directory, the result is nothing rather
// than an empty list.
std::optional<std::vector<plat::FolderItem>> MyChimeFiles()
{
    plat::FolderItem folder = plat::folders::application().Child(kMyChimeFilesName);
    if (!folder.Directory())
        return std::nullopt;
    std::vector<plat::FolderItem> counted;
    // One listing per count: the folder is read afresh each time, never item by item.
    for (plat::FolderItem& item : folder.items()) {
        const std::string name = item.Name();
        if (name.empty() || name[0] != '.')
            counted.push_back(std::move(item));
    }
    return counted;
}

// Zero both for a missing folder and for an empty one.
int32_t CountMyChimeFiles()
{
    auto items = MyChimeFiles();
    return items ? int32_t(items->size()) : 0;
}

void RandomPlaySettingsWindow::Layout()
{
    apply(kWindow);
    create_controls(kControls);
}

void RandomPlaySettingsWindow::bind_events() { plat::bind_events(*this, kBindings); }

// Stores the clicked box's state as 1 or 0 at its index in Module1.RndmPresets. Whatever box was
// clicked, the folder is then recounted while box 12 is checked, so the random switch draws from a
// current count.
void RandomPlaySettingsWindow::RndmCheck_Action(int32_t index)
{
    // A failure here ends the handler; what it stored before stays.
    try {
        Module1.RndmPresets(index) = RndmCheck(index).Value() ? 1 : 0;
        if (RndmCheck(12).Value())
            Module1.MyChimeFilesCount = CountMyChimeFiles();
    } catch (const plat::Failure& f) {
        plat::report_failure(f);
    }
}

// A box 12 that is already checked when it opens has the folder counted at once.
void RandomPlaySettingsWindow::RndmCheck_Open(int32_t index)
{
    try {
        if (index == 12 && RndmCheck(12).Value())
            Module1.MyChimeFilesCount = CountMyChimeFiles();
    } catch (const plat::Failure& f) {
        plat::report_failure(f);
    }
}

void RandomPlaySettingsWindow::RandomOnOff_Action()
{
    // Turning on enables all thirteen boxes, lights the presets window's button and sets RandomOn.
    // Turning off disables them, unlights the button, clears RandomOn and cancels any random
    // pause.
    if (RandomOnOff().Value()) {
        for (int32_t i = 0; i <= 12; ++i)
            RndmCheck(i).set_enabled(true);
        PresetsWindow().LightRandomButton(true);
        Module1.RandomOn = 1;
        // A period below 5 cannot come from the slider, whose minimum of 2 gives 10. Such a value
        // is replaced by the slider's: a slider at 10 gives a period of 50.
        if (Module1.RandomPeriod < 5)
            Module1.RandomPeriod = RandomPeriodSlider().Value() * 5;
    } else {
        for (int32_t i = 0; i <= 12; ++i)
            RndmCheck(i).set_enabled(false);
        PresetsWindow().LightRandomButton(false);
        Module1.RandomOn = 0;
        PresetsWindow().CancelRandomPause();
        // Play goes on if the engine had stopped for a random-switch pause, but a pause the user
        // chose holds, and an empty set has nothing to play.
        if (Module1.Pause != 1 && Module1.addchime > 0)
            Engine.Resume();
    }
    // Both branches end with the presets window redrawn, so its Random Play button shows the new
    // state.
    PresetsWindow().Refresh();
}

// The slider counts in fives: a value of 20 stores a period of 100. Event_Activate divides by 5
// again to set the slider back.
void RandomPlaySettingsWindow::RandomPeriodSlider_ValueChanged() { Module1.RandomPeriod = RandomPeriodSlider().Value() * 5; }

void RandomPlaySettingsWindow::Event_EnableMenuItems()
{
    // Keeps File > Close enabled for this window; nothing is done when the menu has no FileClose
    // item.
    if (auto* item = plat::app().menu_item("FileClose"))
        item->set_enabled(true);
}

void RandomPlaySettingsWindow::Event_Activate()
{
    // Sets the slider from the stored period each time the window is activated: a period of 50
    // shows as 10. A period that is not a multiple of five goes through plat::to_int32.
    RandomPeriodSlider().set_value(plat::to_int32(Module1.RandomPeriod / 5.0));
}
