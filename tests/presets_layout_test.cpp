// The presets window as it is built, before a form is applied: the window's own properties, its 37
// controls in creation order with their places and design-time values, and that building it runs
// none of the controls' handlers.
#include "presets_fixture.h"

#include "core/system_words.h"

namespace {

using plat::ControlKind;

// PresetsLayout derives from ProgramTest rather than PresetsTest, so none of PresetsTest's SetUp
// runs: there is no start-up, no volume or wind, and the small sliders are not set. The window is
// checked in the state that building alone leaves.
class PresetsLayout : public ProgramTest {};

// One expected control: its name, its kind, its bounds as left, top, width and height, and its
// design-time visibility.
struct Placed {
    const char* name;
    ControlKind kind;
    int left, top, width, height;
    bool visible;
};

// Creation order is stacking order: a later control lies above an earlier one.
const Placed kCreationOrder[] = {
    {"Notes1", ControlKind::NotePlayer, 0, 0, 0, 0, true},
    {"Slider1", ControlKind::Slider, 458, 214, 200, 16, true},
    {"Slider2", ControlKind::Slider, 458, 269, 200, 16, true},
    {"StaticText4", ControlKind::StaticText, 533, 196, 51, 16, true},
    {"StaticText5", ControlKind::StaticText, 518, 251, 90, 16, true},
    {"StaticText2", ControlKind::StaticText, 652, 241, 16, 16, true},
    {"StaticText6", ControlKind::StaticText, 458, 241, 18, 15, true},
    {"BevelButton3", ControlKind::BevelButton, 43, 106, 164, 29, true},
    {"BevelButton4", ControlKind::BevelButton, 43, 156, 164, 29, true},
    {"BevelButton5", ControlKind::BevelButton, 43, 256, 164, 29, true},
    {"BevelButton6", ControlKind::BevelButton, 251, 256, 164, 29, true},
    {"BevelButton7", ControlKind::BevelButton, 43, 306, 164, 29, true},
    {"BevelButton8", ControlKind::BevelButton, 43, 206, 164, 29, true},
    {"BevelButton9", ControlKind::BevelButton, 251, 306, 164, 29, true},
    {"BevelButton10", ControlKind::BevelButton, 251, 156, 164, 29, true},
    {"BevelButton11", ControlKind::BevelButton, 251, 206, 164, 29, true},
    {"BevelButton16", ControlKind::BevelButton, 43, 356, 164, 29, true},
    {"BevelButton13", ControlKind::BevelButton, 251, 106, 164, 29, true},
    {"BevelButton14", ControlKind::BevelButton, 458, 330, 200, 29, true},
    {"PauseText", ControlKind::StaticText, 1, 384, 525, 28, true},
    {"BevelButton15", ControlKind::BevelButton, 251, 356, 164, 29, true},
    {"Check1", ControlKind::CheckBox, 465, 116, 61, 20, true},
    {"RingChime", ControlKind::Canvas, 555, 10, 90, 175, true},
    {"Timer2", ControlKind::Timer, 0, 0, 0, 0, true},
    {"chimename", ControlKind::StaticText, 445, 295, 223, 24, true},
    {"ColorChime", ControlKind::Canvas, 551, 7, 102, 186, false},
    {"RandomButton", ControlKind::BevelButton, 458, 158, 75, 22, true},
    {"RandomChangePauser", ControlKind::Timer, 0, 0, 0, 0, true},
    {"SmllColorChm", ControlKind::Canvas, -4, -1, 24, 35, true}, // shown by its Open event
    {"RingSmllChime", ControlKind::Canvas, 0, 0, 25, 36, true},
    {"SliderV", ControlKind::Slider, 45, 24, 120, 14, false},
    {"SliderW", ControlKind::Slider, 45, 46, 120, 14, false},
    {"StaticTextV", ControlKind::StaticText, 13, 20, 26, 20, false},
    {"StaticTextW", ControlKind::StaticText, 15, 44, 26, 17, false},
    {"StaticTextName", ControlKind::StaticText, 20, 1, 163, 21, false},
    {"CanvasRingSmallChime", ControlKind::Canvas, 173, 0, 34, 68, true},
    {"PauseText2", ControlKind::StaticText, 74, 29, 65, 20, false},
};

// Compares the window's control list with kCreationOrder, entry by entry. The size check is an
// ASSERT, so a list of the wrong length stops the test before the loop can index past the end of
// the table.
TEST_F(PresetsLayout, TheThirtySevenControlsAreCreatedInOrderAtTheirPlaces)
{
    const auto& controls = Applet1->controls();
    ASSERT_EQ(controls.size(), std::size(kCreationOrder));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Placed& want = kCreationOrder[i];
        const plat::Control& c = *controls[i];
        // Tags any failure in this pass with the expected name, so a mismatch names the control
        // and not just the loop index.
        SCOPED_TRACE(want.name);
        EXPECT_EQ(c.name(), want.name);
        EXPECT_EQ(c.kind(), want.kind);
        // Every control must report Index -1 and be enabled, whatever its kind.
        EXPECT_EQ(c.Index(), -1);
        EXPECT_TRUE(c.Enabled());
        // Bounds and visibility are compared only for controls that report drawn(). The all-zero
        // places in the table are never checked for a control that is not drawn.
        if (c.drawn()) {
            // The extra parentheses keep the commas inside the braced Rect from being read as
            // separate EXPECT_EQ macro arguments.
            EXPECT_EQ(c.bounds(), (plat::Rect{want.left, want.top, want.width, want.height}));
            EXPECT_EQ(c.Visible(), want.visible);
        }
    }
}

TEST_F(PresetsLayout, TheWindowIsBuiltHiddenAtTheLargeSizeWithTheSmallFormsBackdrop)
{
    Applet1Window& w = *Applet1;
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.Title(), "");
    EXPECT_EQ(w.Width(), 682);
    EXPECT_EQ(w.Height(), 419);
    EXPECT_EQ(w.frame(), plat::Frame::Textured);
    EXPECT_EQ(w.placement(), plat::Placement::MainScreen);
    EXPECT_TRUE(w.HasBackColor());
    EXPECT_EQ(w.BackColor(), plat::RGB(29, 161, 173));
    // The backdrop is compared by pointer with SmallWindow(). Asserting that this picture exists
    // first stops a null backdrop from passing by matching a null picture.
    ASSERT_NE(SmallWindow(), nullptr);
    EXPECT_EQ(w.Backdrop(), SmallWindow());
    EXPECT_FALSE(w.spec().resizable);
    EXPECT_TRUE(w.spec().close_button);
    EXPECT_TRUE(w.spec().minimize_button);
    EXPECT_FALSE(w.spec().maximize_button);
}

struct Text {
    const char* name;
    std::string text;
    const char* font;
    double size;
    bool italic, underline;
    plat::Color colour;
    int align; // 0 left, 1 centred, 2 right
};

// Ten of the static texts. PauseText's expected text is taken from PauseNoticeText() when the
// table is built, which is why the text field is a std::string.
const Text kTexts[] = {
    {"StaticText4", "Volume", "geneva", 10, false, false, {214, 255, 250}, 1},
    {"StaticText5", "Wind Intensity", "geneva", 10, false, false, {214, 255, 251}, 1},
    {"StaticText2", "+", "System", 18, false, false, {214, 255, 250}, 0},
    {"StaticText6", "-", "System", 18, false, false, {214, 255, 250}, 0},
    {"PauseText", PauseNoticeText(), "System", 20, true, true, {175, 1, 7}, 1},
    {"chimename", "", "System", 18, false, false, {203, 199, 234}, 1},
    {"StaticTextV", "V", "System", 10, false, false, {248, 247, 249}, 2},
    {"StaticTextW", "W", "System", 10, false, false, {248, 247, 249}, 2},
    {"StaticTextName", "", "System", 12, false, false, {255, 255, 255}, 1},
    {"PauseText2", "Paused", "System", 18, true, false, {175, 1, 7}, 1},
};

TEST_F(PresetsLayout, StaticTextsCarryTheirTextsFontsAndColours)
{
    for (const Text& want : kTexts) {
        SCOPED_TRACE(want.name);
        // Looks the control up by name as a StaticText. The font size is then compared exactly as
        // a double, which works because every expected size is a whole number.
        const auto& t = Applet1->get<plat::StaticText>(want.name);
        EXPECT_EQ(t.Text(), want.text);
        EXPECT_EQ(t.font.name, want.font);
        EXPECT_EQ(t.font.size, want.size);
        EXPECT_FALSE(t.font.bold);
        EXPECT_EQ(t.font.italic, want.italic);
        EXPECT_EQ(t.font.underline, want.underline);
        EXPECT_EQ(t.TextColor, want.colour);
        EXPECT_EQ(t.TextAlign, want.align);
        EXPECT_FALSE(t.Multiline);
    }
}

struct Button {
    const char* name;
    const char* caption;
    bool icon_up; // BevelButtonIconUp at creation; none otherwise
};

// Thirteen buttons, including BevelButton14 (the editor button). The fixture's PresetButtons()
// leaves that button out.
const Button kButtons[] = {
    {"BevelButton3", "warm winds", true},     {"BevelButton4", "zen garden", false},
    {"BevelButton5", "bamboo grove", false},  {"BevelButton6", "deep wood", false},
    {"BevelButton7", "forest chimes", false}, {"BevelButton8", "crystal", false},
    {"BevelButton9", "morning mist", false},  {"BevelButton10", "firefly", false},
    {"BevelButton11", "silver", false},       {"BevelButton16", "tribal", false},
    {"BevelButton13", "twilight", true},      {"BevelButton14", "make your own chimes", false},
    {"BevelButton15", "shadow bells", false},
};

TEST_F(PresetsLayout, PresetButtonsAreLargeBoldGenevaAndOnlyWarmWindsAndTwilightCarryAnIcon)
{
    // Without this assert, the entries that expect BevelButtonIconUp could pass by comparing null
    // with null.
    ASSERT_NE(BevelButtonIconUp(), nullptr);
    for (const Button& want : kButtons) {
        SCOPED_TRACE(want.name);
        const auto& b = Applet1->get<plat::BevelButton>(want.name);
        EXPECT_EQ(b.Caption(), want.caption);
        EXPECT_EQ(b.font.name, "geneva");
        EXPECT_EQ(b.font.size, 14);
        EXPECT_TRUE(b.font.bold);
        EXPECT_EQ(b.Bevel, 2);
        EXPECT_EQ(b.Icon(), want.icon_up ? BevelButtonIconUp() : nullptr);
    }
    // RandomButton is checked apart from the table because it differs in font, size, boldness and
    // bevel, and it carries no icon.
    const auto& random = Applet1->RandomButton();
    EXPECT_EQ(random.Caption(), "Random Play");
    EXPECT_EQ(random.font.name, "System");
    EXPECT_EQ(random.font.size, 9);
    EXPECT_FALSE(random.font.bold);
    EXPECT_EQ(random.Bevel, 1);
    EXPECT_EQ(random.Icon(), nullptr);
}

TEST_F(PresetsLayout, SlidersCheckBoxTimersCanvasesAndNotePlayerTakeTheirDesignValues)
{
    // Range holds a reference, so the structured binding's copy still refers to the live slider,
    // and Value() reads the control itself.
    struct Range {
        plat::Slider& s;
        int minimum, maximum, value;
    };
    // The small sliders are built at 0, below their minimum; a slider holds its value within range.
    for (auto [s, minimum, maximum, value] : {Range{Applet1->Slider1(), 30, 120, 75},
                                              Range{Applet1->Slider2(), 42, 110, 76},
                                              Range{Applet1->SliderV(), 30, 120, 30},
                                              Range{Applet1->SliderW(), 42, 110, 42}}) {
        SCOPED_TRACE(s.name());
        EXPECT_EQ(s.Minimum(), minimum);
        EXPECT_EQ(s.Maximum(), maximum);
        EXPECT_EQ(s.Value(), value);
        EXPECT_EQ(s.LineStep, 1);
        EXPECT_EQ(s.PageStep, 10);
        EXPECT_FALSE(s.LiveScroll);
    }
    EXPECT_EQ(Applet1->Check1().Caption(), "Gusty");
    EXPECT_EQ(Applet1->Check1().font.name, "System");
    EXPECT_EQ(Applet1->Check1().font.size, 12);
    EXPECT_FALSE(Applet1->Check1().Value());

    // Both timers are built at mode 0. That is the value later tests read as stopped, where a
    // running timer reads 2. Timer2's 90 ms is the step the gust chase tests advance by.
    EXPECT_EQ(Applet1->Timer2().Mode(), 0);
    EXPECT_EQ(Applet1->Timer2().Period(), 90);
    EXPECT_EQ(Applet1->RandomChangePauser().Mode(), 0);
    EXPECT_EQ(Applet1->RandomChangePauser().Period(), 6000);
    EXPECT_EQ(Applet1->Notes1().Instrument(), 1);

    ASSERT_NE(ChimesColorLarge(), nullptr);
    EXPECT_EQ(Applet1->ColorChime().Backdrop(), ChimesColorLarge());
    EXPECT_EQ(Applet1->RingChime().Backdrop(), nullptr);
    EXPECT_EQ(Applet1->RingSmllChime().Backdrop(), nullptr);
    EXPECT_EQ(Applet1->CanvasRingSmallChime().Backdrop(), nullptr);
    // The small chime icon's Open event shows it blue.
    EXPECT_EQ(Applet1->SmllColorChm().Backdrop(), smllChimeBlue());
}

TEST_F(PresetsLayout, BuildingRunsNoControlHandlerAndTheOpenEventSetsTheFirstVelocity)
{
    // Makes sure the window exists before the checks. Since this fixture skips start-up, any
    // change to Module1 or the engine would have come from building.
    Applet1.get();
    // Design values raise nothing: no volume, wind or gusty was written, no phrase, no timer runs.
    EXPECT_EQ(Module1.vol, 0);
    EXPECT_EQ(Module1.wspd, 0.0f);
    EXPECT_EQ(Module1.Gusty, 0);
    EXPECT_EQ(Engine.state().ntset, 0);
    // velold is the one engine value expected to be non-zero after building. It reads 20.
    EXPECT_EQ(Engine.state().velold, 20);
    // Runs whatever is already queued. Afterwards the loop must report no next due time, meaning
    // building left no timer armed.
    plat::loop().run_pending();
    EXPECT_FALSE(plat::loop().next_due().has_value());
}

TEST_F(PresetsLayout, TheColouredChimeLetsThePointerThroughToTheRingChimeBeneath)
{
    Applet1Window& w = *Applet1;
    // The middle of the large chime, where ColorChime covers RingChime.
    w.pointer_move(600, 100);
    EXPECT_EQ(w.hovered(), &w.RingChime());
    // The small chime icon's press area lies above the icon's picture.
    w.pointer_move(5, 5);
    EXPECT_EQ(w.hovered(), &w.RingSmllChime());
}

} // namespace
