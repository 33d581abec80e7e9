// The editor window as it is built: its own properties, its 159 controls in creation order with
// their tab places and design values, and the keyboard's keys.
#include "editor_fixture.h"

#include "core/system_words.h"
#include "editor/editor_keyboard.h"

namespace {

using EditorLayout = EditorTest;

// The window starts hidden, and its maximum size equals its size while resizable is false, so the
// editor is held at exactly 771 by 523; only the 64 by 64 minimum differs from the built size.
TEST_F(EditorLayout, TheWindowIsBuiltHiddenAtItsFixedSize)
{
    userwinWindow& w = *userwin;
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.Title(), "Make Your Own Chimes");
    EXPECT_EQ(w.Width(), 771);
    EXPECT_EQ(w.Height(), 523);
    EXPECT_EQ(w.spec().min_width, 64);
    EXPECT_EQ(w.spec().min_height, 64);
    EXPECT_EQ(w.spec().max_width, 771);
    EXPECT_EQ(w.spec().max_height, 523);
    EXPECT_FALSE(w.spec().resizable);
    EXPECT_TRUE(w.spec().close_button);
    EXPECT_TRUE(w.spec().minimize_button);
    EXPECT_FALSE(w.spec().maximize_button);
    EXPECT_EQ(w.frame(), plat::Frame::Document);
    EXPECT_EQ(w.placement(), plat::Placement::MainScreen);
    EXPECT_TRUE(w.HasBackColor());
    EXPECT_EQ(w.BackColor(), plat::RGB(204, 197, 204));
}

// Positions are counted from 1, so position p is read from controls[p - 1]. An index of -1 marks a
// control that belongs to no control array, while the keys carry their note number as index. For
// example, Canvas1 0 at position 4 and Canvas1 11 at position 10 bound the first octave's white
// keys, and black keys 1 and 3 follow at positions 11 and 12.
TEST_F(EditorLayout, ControlsAreCreatedInTheirFixedOrder)
{
    const auto& controls = userwin->controls();
    ASSERT_EQ(controls.size(), 159u);
    struct Place {
        int position;
        const char* name;
        int index;
    };
    const Place places[] = {
        {1, "NotePlayer1", -1}, {2, "ListBox1", -1},    {3, "Slider1", -1},      {4, "Canvas1", 0},
        {10, "Canvas1", 11},    {11, "Canvas2", 1},     {12, "Canvas2", 3},      {13, "ListBox2", -1},
        {15, "PopupArrow1", -1}, {23, "Clear", -1},     {24, "Canvas2", 6},      {27, "Canvas1", 12},
        {50, "Canvas2", 34},    {51, "Canvas1", 36},    {68, "Canvas1", 57},     {72, "Canvas2", 56},
        {73, "Canvas1", 59},    {74, "Canvas2", 58},    {100, "Canvas1", 86},    {101, "Canvas1", 88},
        {106, "Canvas2", 85},   {133, "Canvas1", 119},  {134, "Canvas2", 118},   {135, "Canvas3", -1},
        {139, "Canvas5", -1},   {140, "Check1", -1},    {150, "PauseText", -1},  {151, "Canvas7", -1},
        {152, "BevelButton3", -1}, {156, "timertut", -1}, {157, "tut1", -1},    {159, "tutorialtext2", -1},
    };
    for (const auto& p : places) {
        const plat::Control& c = *controls[p.position - 1];
        EXPECT_EQ(c.name(), p.name) << "position " << p.position;
        EXPECT_EQ(c.Index(), p.index) << "position " << p.position;
    }
}

// position.at throws for a key that is not among the controls, so a missing key fails the test
// instead of reading a default. Every black pitch class (1, 3, 6, 8, 10) has white notes on both
// sides, so note - 1 and note + 1 stay within 0..119. For example, black key 1 is checked against
// 0 and 2, and black key 118 against 117 and 119.
TEST_F(EditorLayout, EveryBlackKeyIsCreatedAfterBothWhiteKeysItLiesOver)
{
    std::map<const plat::Control*, int> position;
    for (std::size_t i = 0; i < userwin->controls().size(); ++i)
        position[userwin->controls()[i].get()] = int(i);
    for (int note = 0; note <= 119; ++note) {
        if (!IsBlackKey(note))
            continue;
        const int black = position.at(userwin->Canvas2(note));
        EXPECT_GT(black, position.at(userwin->Canvas1(note - 1))) << note;
        EXPECT_GT(black, position.at(userwin->Canvas1(note + 1))) << note;
    }
}

// PopupArrow1 shares tab place 0 with ListBox1 because it is the only control here with a parent
// (StaticText2, checked below). PopupArrow2, which has no parent, takes 13. The gap between tab
// place and creation position grows as untabbed controls appear: Canvas1 0 sits at position 4 with
// tab 2, and Canvas2 118 sits at position 134 with tab 131.
TEST_F(EditorLayout, TabPlacesFollowTheCreationOrder)
{
    struct Tab {
        const char* name;
        int index;
        int tab;
    };
    const Tab tabs[] = {
        {"ListBox1", -1, 0},   {"Slider1", -1, 1},     {"Canvas1", 0, 2},       {"Canvas1", 11, 8},
        {"Canvas2", 1, 9},     {"Canvas2", 3, 10},     {"ListBox2", -1, 11},    {"StaticText2", -1, 12},
        {"PopupArrow1", -1, 0}, {"PopupArrow2", -1, 13}, {"Clear", -1, 20},     {"Canvas2", 6, 21},
        {"Canvas1", 86, 97},   {"Canvas1", 88, 98},    {"Canvas2", 118, 131},   {"Canvas3", -1, 132},
        {"Canvas5", -1, 136},  {"PauseText", -1, 147}, {"Canvas7", -1, 148},    {"helpremind", -1, 152},
        {"tut1", -1, 153},     {"WizardHelp", -1, 154}, {"tutorialtext2", -1, 155},
    };
    for (const auto& t : tabs)
        EXPECT_EQ(userwin->find(t.name, t.index)->TabIndex(), t.tab) << t.name << " " << t.index;
    EXPECT_EQ(userwin->find("NotePlayer1")->TabIndex(), -1);
    EXPECT_EQ(userwin->find("timertut")->TabIndex(), -1);
}

TEST_F(EditorLayout, PanelControlsStartWithTheirDesignValues)
{
    userwinWindow& w = *userwin;
    EXPECT_EQ(w.Slider1().Minimum(), 30);
    EXPECT_EQ(w.Slider1().Maximum(), 120);
    EXPECT_EQ(w.Slider1().Value(), 75);
    EXPECT_EQ(w.Slider2().Minimum(), 42);
    EXPECT_EQ(w.Slider2().Maximum(), 110);
    EXPECT_EQ(w.Slider2().Value(), 73);
    EXPECT_FALSE(w.Check1().Value());
    EXPECT_EQ(w.Check1().Caption(), "Gusty");
    EXPECT_EQ(w.chimename().Text(), "");
    EXPECT_EQ(w.chimename().font.size, 24);
    EXPECT_EQ(w.get<plat::BevelButton>("BackToPresets").Caption(), "Return to Presets");
    EXPECT_EQ(w.get<plat::BevelButton>("Clear").Caption(), "Clear Chimes");
    // The caption holds a carriage return, which makes the two words two lines.
    EXPECT_EQ(w.get<plat::StaticText>("StaticText10").Text(), "click\r transpose");
    EXPECT_EQ(w.get<plat::StaticText>("PauseText").Text(), PauseNoticeText());
    EXPECT_EQ(w.find("PopupArrow1")->parent(), w.find("StaticText2"));
    EXPECT_EQ(w.find("PopupArrow2")->parent(), nullptr);
    EXPECT_EQ(w.get<plat::Timer>("timertut").Mode(), 0);
    // The Open event has run: the lists are filled, the first chime type chosen, the button's
    // caption made smaller.
    EXPECT_EQ(w.ListBox1().ListCount(), 9);
    EXPECT_EQ(w.ListBox1().ListIndex(), 0);
    EXPECT_EQ(w.ListBox3().List(0), "Ionian");
    EXPECT_EQ(w.NotePlayer1().Instrument(), 12);
    EXPECT_EQ(w.tut1().Caption(), "Setweaver Help");
    EXPECT_EQ(w.tut1().font.size, 10);

    // Every control is checked, so any control added later must also start visible and enabled
    // unless it joins PauseText and WizardHelp here.
    for (const auto& c : w.controls()) {
        const bool hidden_at_start = c->name() == "PauseText" || c->name() == "WizardHelp";
        EXPECT_EQ(c->Visible(), !hidden_at_start) << c->name();
        EXPECT_TRUE(c->Enabled()) << c->name();
    }
}

// Slider1 writes vol and Slider2 writes wspd, as the lifecycle tests show. Had building fired
// those handlers, vol would read 75 and wspd 0.73 from the design values instead of the zeros
// checked here.
TEST_F(EditorLayout, BuildingRunsNoHandlerOfTheMirroredControls)
{
    // A fresh program in which only the editor exists yet.
    plat::set_app(nullptr);
    plat::loop().reset();
    ResetModule1();
    Engine.reset();
    userwin.get();
    EXPECT_EQ(Module1.wspd, 0.0f);
    EXPECT_EQ(Module1.vol, 0);
    EXPECT_EQ(Module1.Gusty, 0);
}

TEST_F(EditorLayout, KeysExistExactlyForNotes0To119InTheirColoursArray)
{
    for (int note = -1; note <= 120; ++note) {
        const bool on_keyboard = note >= 0 && note <= 119;
        // C++ % keeps the sign of the left operand, so -1 % 12 is -1. Adding 12 and taking % 12
        // again gives 11, the pitch class of the note one below 0.
        const int pc = ((note % 12) + 12) % 12;
        const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
        EXPECT_EQ(userwin->Canvas1(note) != nullptr, on_keyboard && !black) << note;
        EXPECT_EQ(userwin->Canvas2(note) != nullptr, on_keyboard && black) << note;
    }
}

TEST_F(EditorLayout, KeysLieWhereTheRuleSays)
{
    struct Where {
        int note;
        plat::Rect bounds;
    };
    // Bounds are x, y, width and height, and white keys start 12 pixels apart. Note 59 is the 35th
    // white key of the upper row, so its x is 36 + 34 * 12 = 444. Note 60 starts the lower row at
    // y 167, and a black key sits 6 pixels right of the white key below it (1 at 42 after 0 at
    // 36).
    const Where keys[] = {
        {0, {36, 80, 13, 63}},    {1, {42, 80, 10, 38}},   {5, {72, 80, 13, 63}},   {10, {102, 80, 10, 38}},
        {11, {108, 80, 13, 63}},  {12, {120, 80, 13, 63}}, {59, {444, 80, 13, 63}}, {60, {36, 167, 13, 63}},
        {118, {438, 167, 10, 38}}, {119, {444, 167, 13, 63}},
    };
    for (const auto& k : keys) {
        const plat::Control* c = IsBlackKey(k.note) ? userwin->Canvas2(k.note) : userwin->Canvas1(k.note);
        EXPECT_EQ(c->bounds(), k.bounds) << k.note;
    }
}

// What the pointer is over, by the window's own hit-testing.
std::pair<std::string, int> Under(int x, int y)
{
    userwin->pointer_move(x, y);
    const plat::Control* c = userwin->hovered();
    return c ? std::pair{c->name(), c->Index()} : std::pair{std::string(), -1};
}

TEST_F(EditorLayout, BlackKeysAndStripsLieOnTopAndTheRowsHaveNoGaps)
{
    struct Point {
        int x, y;
        const char* name;
        int index;
    };
    // Each strip takes the key edge it covers: y 82 and 167 fall to Canvas7 and Canvas5, one pixel
    // lower falls to the key. x 457 is past the last white key (444 + 13), and y 150 lies between
    // the rows, which end at 142 and start at 167.
    const Point points[] = {
        {47, 100, "Canvas2", 1}, {47, 120, "Canvas1", 0}, {48, 130, "Canvas1", 2}, {36, 82, "Canvas7", -1},
        {36, 83, "Canvas1", 0},  {36, 167, "Canvas5", -1}, {36, 168, "Canvas1", 60}, {457, 100, "", -1},
        {457, 75, "Canvas7", -1}, {100, 150, "", -1},      {450, 190, "Canvas1", 119}, {440, 190, "Canvas2", 118},
    };
    for (const auto& p : points)
        EXPECT_EQ(Under(p.x, p.y), (std::pair<std::string, int>{p.name, p.index})) << p.x << "," << p.y;

    // Below the black keys each row is white keys from end to end.
    for (int top : {80, 167})
        for (int x = 36; x <= 456; ++x)
            EXPECT_EQ(Under(x, top + 50).first, "Canvas1") << x << "," << top + 50;
}

} // namespace
