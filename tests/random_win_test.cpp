// The Random Play Settings window: built from its layout, what its boxes, switch and slider do to
// random play, and its settings carried through a quit and a new start by the preferences file.
#include "presets_fixture.h"
#include "engine_seam.h"

#include "platform/qt/paint.h"
#include "platform/qt/pictures.h"
#include "platform/qt/qt_view.h"

#include <QDir>
#include <QImage>
#include <QStyle>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using plat::ControlKind;

void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A plain 110-byte chime-set record.
std::vector<uint8_t> PlainRecord(std::vector<int> pitches, int instrument)
{
    // Builds a 110-byte record with marker 99 in byte 0 and the note count in byte 1; pitches fill
    // from byte 2 and the one instrument from byte 38, and every other byte stays zero. For
    // example, {60, 64} with instrument 12 gives r[1] = 2, r[2] = 60, r[3] = 64 and r[38] = r[39]
    // = 12.
    std::vector<uint8_t> r(110, 0);
    r[0] = 99;
    r[1] = uint8_t(pitches.size());
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        r[2 + i] = uint8_t(pitches[i]);
        r[38 + i] = uint8_t(instrument);
    }
    return r;
}

// A user's click in the middle of a control.
void ClickOn(plat::Control& c)
{
    // Aims at the centre with integer halves: box 0 at (73, 131), sized 92 by 20, is pressed at
    // (119, 141). Press and release go through the window's pointer handling, so hit-testing and a
    // disabled box's refusal apply, which calling a handler directly would bypass.
    const int x = c.Left() + c.Width() / 2, y = c.Top() + c.Height() / 2;
    c.window().pointer_press(x, y);
    c.window().pointer_release(x, y);
}

// The fixture for the settings window. AddChimeFile writes the same two-note record (60 and 64,
// instrument 12) under any name, so only the name and the number of items differ between files.
class RandomWinTest : public PresetsTest {
protected:
    std::filesystem::path chimes() const { return app_dir / "My Chime Files"; }
    void AddChimeFile(const std::string& name) { WriteFile(chimes() / name, PlainRecord({60, 64}, 12)); }
};

// One expected control: index is -1 for controls outside the RndmCheck array, and text and size
// are "" and 0 for controls that show no text.
struct Row {
    const char* name;
    int index;
    ControlKind kind;
    int left, top, width, height;
    const char* text;
    double size;
};

// Creation order is stacking order; box 12, the files, comes after the slider's labels.
const Row kRows[] = {
    {"RndmCheck", 0, ControlKind::CheckBox, 73, 131, 92, 20, "warm winds", 10},
    {"RndmCheck", 1, ControlKind::CheckBox, 73, 155, 80, 20, "zen garden", 10},
    {"RndmCheck", 2, ControlKind::CheckBox, 73, 179, 80, 20, "crystal", 10},
    {"RndmCheck", 3, ControlKind::CheckBox, 73, 203, 121, 20, "bamboo grove", 10},
    {"RndmCheck", 4, ControlKind::CheckBox, 73, 227, 121, 20, "Forest Chimes", 10},
    {"RndmCheck", 5, ControlKind::CheckBox, 73, 251, 80, 20, "tribal", 10},
    {"RndmCheck", 6, ControlKind::CheckBox, 204, 131, 80, 20, "twilight", 10},
    {"RndmCheck", 7, ControlKind::CheckBox, 204, 155, 80, 20, "firefly", 10},
    {"RndmCheck", 8, ControlKind::CheckBox, 204, 179, 80, 20, "silver", 10},
    {"RndmCheck", 9, ControlKind::CheckBox, 204, 203, 80, 20, "deep wood", 10},
    {"RndmCheck", 10, ControlKind::CheckBox, 204, 227, 91, 20, "morning mist", 10},
    {"RndmCheck", 11, ControlKind::CheckBox, 204, 251, 100, 20, "shadow bells", 10},
    {"RandomOnOff", -1, ControlKind::CheckBox, 68, 57, 255, 40, "Random Play On/Off", 18},
    {"RandomPeriodSlider", -1, ControlKind::Slider, 67, 353, 228, 23, "", 0},
    {"StaticText4", -1, ControlKind::StaticText, 2, 108, 339, 26, "Check the presets you want to include in Random Play",
     10},
    {"StaticText5", -1, ControlKind::StaticText, 124, 329, 117, 20, "Change Speed", 12},
    {"StaticText6", -1, ControlKind::StaticText, 67, 330, 48, 20, "short", 10},
    {"StaticText7", -1, ControlKind::StaticText, 272, 330, 51, 20, "long", 10},
    {"StaticText8", -1, ControlKind::StaticText, 42, 18, 287, 50,
     "When Random Play is on, Aerolune will randomly change presets while playing. ", 11},
    {"RndmCheck", 12, ControlKind::CheckBox, 73, 290, 222, 20, "Include \"My Chime Files\"", 10},
    {"Separator1", -1, ControlKind::Separator, 96, 282, 174, 2, "", 0},
    {"Separator2", -1, ControlKind::Separator, 96, 316, 174, 2, "", 0},
};

TEST_F(RandomWinTest, TheWindowIsBuiltHiddenFromItsLayoutWithNothingChosen)
{
    // These stored settings must not reach the boxes or the switch, which all read unchecked
    // below.
    Module1.RandomOn = 1; // stored settings show only once the Random Play button sets them
    Module1.RndmPresets(3) = 1;
    RandomPlaySettingsWindow& w = *RandomWin;
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.Title(), "Random Play Settings");
    EXPECT_EQ(w.Width(), 366);
    EXPECT_EQ(w.Height(), 407);
    EXPECT_EQ(w.frame(), plat::Frame::Floating);
    EXPECT_EQ(w.placement(), plat::Placement::OverParent);
    EXPECT_TRUE(w.HasBackColor());
    EXPECT_EQ(w.BackColor(), plat::RGB(204, 197, 204));
    EXPECT_FALSE(w.spec().resizable);
    EXPECT_TRUE(w.spec().close_button);
    EXPECT_TRUE(w.spec().minimize_button);
    EXPECT_FALSE(w.spec().maximize_button);

    const auto& controls = w.controls();
    // The comparison goes position by position, so a control created out of order fails here even
    // if every field matches.
    ASSERT_EQ(controls.size(), std::size(kRows));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Row& want = kRows[i];
        const plat::Control& c = *controls[i];
        SCOPED_TRACE(std::string(want.name) + " " + std::to_string(want.index));
        EXPECT_EQ(c.name(), want.name);
        EXPECT_EQ(c.Index(), want.index);
        EXPECT_EQ(c.kind(), want.kind);
        EXPECT_EQ(c.bounds(), (plat::Rect{want.left, want.top, want.width, want.height}));
        EXPECT_TRUE(c.Visible());
        EXPECT_TRUE(c.Enabled());
        EXPECT_EQ(c.TabIndex(), int(i)) << "the focus order is the creation order";
        // Only check boxes and static texts have their text and font checked; the slider and the
        // separators match neither cast, so their empty text and zero size are never compared.
        if (auto* box = dynamic_cast<const plat::CheckBox*>(&c)) {
            EXPECT_EQ(box->Caption(), want.text);
            EXPECT_EQ(box->font.name, "System");
            EXPECT_EQ(box->font.size, want.size);
            EXPECT_FALSE(box->Value());
        }
        if (auto* text = dynamic_cast<const plat::StaticText*>(&c)) {
            EXPECT_EQ(text->Text(), want.text);
            EXPECT_EQ(text->font.name, "System");
            EXPECT_EQ(text->font.size, want.size);
            EXPECT_EQ(text->TextColor, plat::RGB(0, 0, 0));
            const std::string name = want.name;
            EXPECT_EQ(text->TextAlign, name == "StaticText4" || name == "StaticText5" ? 1 : 0);
            EXPECT_EQ(text->Multiline, name == "StaticText4" || name == "StaticText8");
        }
    }
    const plat::Slider& slider = w.RandomPeriodSlider();
    EXPECT_EQ(slider.Minimum(), 2);
    EXPECT_EQ(slider.Maximum(), 255);
    // With the period at five times the slider value, the starting value 10 would mean 50 ticks
    // had the slider's handler run.
    EXPECT_EQ(slider.Value(), 10);
    EXPECT_EQ(slider.LineStep, 1);
    EXPECT_EQ(slider.PageStep, 20);
    EXPECT_FALSE(slider.LiveScroll);
    EXPECT_EQ(Module1.RandomPeriod, 0) << "building runs no handler";
    EXPECT_EQ(Module1.RndmPresets(0), 0);
}

TEST_F(RandomWinTest, Screenshot)
{
    plat::qt::ensure_app();
    plat::qt::install_picture_probe();
    QDir().mkpath(QStringLiteral(AEROLUNE_TEST_OUTPUT));
    Module1.RandomOn = 1;
    Module1.RandomPeriod = 300;
    for (int i : {0, 2, 4, 7, 12})
        Module1.RndmPresets(i) = 1;
    Click(Applet1->RandomButton());
    // Clicking the button shows the window; running the pending events lets it lay out and paint
    // before the capture.
    plat::loop().run_pending();
    const QString path = QStringLiteral(AEROLUNE_TEST_OUTPUT "/random_win.png");
    ASSERT_TRUE(plat::qt::save_screenshot(*RandomWin, path));
    EXPECT_EQ(QImage(path).size(), QSize(366, 407));
}

// Switched off, random play greys its thirteen boxes: each caption still reads, at least 3:1
// against the window's (204, 197, 204), and reads plainly dimmer than while the boxes take clicks.
TEST_F(RandomWinTest, DisabledBoxesKeepLegibleCaptions)
{
    plat::qt::ensure_app();
    plat::qt::install_picture_probe();
    QDir().mkpath(QStringLiteral(AEROLUNE_TEST_OUTPUT));
    Click(Applet1->RandomButton());
    // From the fresh state the first click switches random play on, giving a shot with the boxes
    // enabled; the second click at 654 switches it off.
    Click(RandomWin->RandomOnOff());
    plat::loop().run_pending();
    // Both shots are converted to one pixel format so that pixelColor reads the two images alike.
    const QImage on = plat::qt::grab_window(*RandomWin).convertToFormat(QImage::Format_RGB32);
    Click(RandomWin->RandomOnOff());
    plat::loop().run_pending();
    ASSERT_FALSE(RandomWin->RndmCheck(0).Enabled());
    const QImage off = plat::qt::grab_window(*RandomWin).convertToFormat(QImage::Format_RGB32);
    off.save(QStringLiteral(AEROLUNE_TEST_OUTPUT "/random_win_off.png"));

    const plat::Color window = plat::RGB(204, 197, 204);
    // The caption lies right of the box's indicator.
    const int indicator = plat::qt::style().pixelMetric(QStyle::PM_IndicatorWidth) +
                          plat::qt::style().pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    // Returns the highest contrast ratio against the window colour over the caption area right of
    // the indicator. It starts at 1, the ratio of a colour to itself, so an area with no caption
    // pixels yields 1 and fails the 3:1 check.
    const auto strongest = [&](const QImage& shot, const plat::Control& box) {
        double best = 1;
        for (int y = box.Top(); y < box.Top() + box.Height(); ++y)
            for (int x = box.Left() + indicator; x < box.Left() + box.Width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                best = std::max(best, plat::contrast_ratio(plat::RGB(c.red(), c.green(), c.blue()), window));
            }
        return best;
    };
    for (int i = 0; i <= 12; ++i) {
        SCOPED_TRACE(RandomWin->RndmCheck(i).Caption());
        const double enabled = strongest(on, RandomWin->RndmCheck(i));
        const double disabled = strongest(off, RandomWin->RndmCheck(i));
        EXPECT_GE(disabled, 3.0) << "legible";
        // The disabled caption must reach less than half the enabled contrast: an enabled 12:1
        // allows at most just under 6:1, with 3:1 as the floor.
        EXPECT_LT(disabled, enabled / 2) << "plainly dimmer: enabled " << enabled << ":1";
    }
}

TEST_F(RandomWinTest, TheBoxesStoreTheChoiceAndBoxTwelveCountsMyChimeFiles)
{
    // Three chime-set files, a sub-folder and a hidden file: four items count.
    for (const char* name : {"one.alf", "two.alf", "three.alf", ".DS_Store"})
        AddChimeFile(name);
    std::filesystem::create_directory(chimes() / "older sets");
    Click(Applet1->RandomButton());

    // With box 12 unchecked, checking another box leaves the count untouched.
    Click(RandomWin->RndmCheck(4));
    EXPECT_EQ(Module1.RndmPresets(4), 1);
    EXPECT_EQ(Module1.MyChimeFilesCount, 0) << "the folder is counted only while its box is checked";
    Click(RandomWin->RndmCheck(12));
    EXPECT_EQ(Module1.RndmPresets(12), 1);
    EXPECT_EQ(Module1.MyChimeFilesCount, 4);

    AddChimeFile("four.alf");
    // This click unchecks box 4, yet the count rises to 5 because box 12 is still checked.
    Click(RandomWin->RndmCheck(4));
    EXPECT_EQ(Module1.RndmPresets(4), 0);
    EXPECT_EQ(Module1.MyChimeFilesCount, 5) << "any box counts again while box 12 is checked";

    // Box 12 is unchecked before five.alf appears, so checking box 4 again keeps the earlier count
    // of 5.
    Click(RandomWin->RndmCheck(12));
    AddChimeFile("five.alf");
    Click(RandomWin->RndmCheck(4));
    EXPECT_EQ(Module1.RndmPresets(12), 0);
    EXPECT_EQ(Module1.MyChimeFilesCount, 5) << "unchecked, the last count stays";

    std::filesystem::remove_all(chimes());
    // Checking box 12 with the folder gone recounts to 0 instead of keeping the 5.
    Click(RandomWin->RndmCheck(12));
    EXPECT_EQ(Module1.MyChimeFilesCount, 0) << "no folder, nothing counted";
}

// The slider holds values from 2 to 255, and the period is five times the held value: 300 is held
// as 255, giving 1275, and 1 is held as 2, giving 10.
TEST_F(RandomWinTest, TheSliderSetsThePeriodInFivesOfTicks)
{
    struct Case {
        int set, held, period;
    };
    for (auto [set, held, period] : {Case{2, 2, 10}, Case{255, 255, 1275}, Case{10, 10, 50}, Case{300, 255, 1275},
                                      Case{1, 2, 10}}) {
        SCOPED_TRACE(set);
        RandomWin->RandomPeriodSlider().set_value(set);
        EXPECT_EQ(RandomWin->RandomPeriodSlider().Value(), held);
        EXPECT_EQ(Module1.RandomPeriod, period);
    }
}

TEST_F(RandomWinTest, TheSwitchLightsTheButtonAndEnablesTheBoxesKeepingTheirMarks)
{
    // The next switch threshold and the engine's counter are checked at the end to show that
    // switching on and off leaves both alone.
    Module1.RandomPeriod2 = 123;
    EngineSet().randomcounter = 45;
    Click(Applet1->RandomButton());
    // Slider 30 stands for 5 × 30 = 150 ticks, which 739 expects once the stored 2 is replaced.
    RandomWin->RandomPeriodSlider().set_value(30);
    Click(RandomWin->RndmCheck(3));

    // Set in code, so that no activation puts the period on the slider first.
    Module1.RandomPeriod = 2; // below 5: switching on takes the slider's
    RandomWin->RandomOnOff().set_value(true);
    EXPECT_EQ(Module1.RandomOn, 1);
    EXPECT_EQ(Module1.RandomPeriod, 150);
    EXPECT_EQ(Applet1->RandomButton().Icon(), BevelButtonIcon());

    Click(RandomWin->RandomOnOff());
    EXPECT_EQ(Module1.RandomOn, 0);
    EXPECT_EQ(Applet1->RandomButton().Icon(), BevelButtonIconUp());
    for (int i = 0; i <= 12; ++i)
        EXPECT_FALSE(RandomWin->RndmCheck(i).Enabled()) << i;
    // This click goes through the window at a disabled box, so it must not set the choice.
    Click(RandomWin->RndmCheck(5));
    EXPECT_EQ(Module1.RndmPresets(5), 0) << "a disabled box takes no click";
    EXPECT_TRUE(RandomWin->RndmCheck(3).Value());
    EXPECT_EQ(Module1.RndmPresets(3), 1);

    Module1.RandomPeriod = 60;
    // This click switches random play back on, and 60 is not below 5, so the slider's 150 does not
    // replace it.
    Click(RandomWin->RandomOnOff());
    EXPECT_EQ(Module1.RandomPeriod, 60) << "a period of 5 or more stays";
    for (int i = 0; i <= 12; ++i)
        EXPECT_TRUE(RandomWin->RndmCheck(i).Enabled()) << i;
    EXPECT_TRUE(RandomWin->RndmCheck(3).Value());
    EXPECT_EQ(Module1.RandomPeriod2, 123);
    EXPECT_EQ(Engine.state().randomcounter, 45);
}

TEST_F(RandomWinTest, SwitchingOffCancelsTheSwitchPauseButNeitherPlaysAPausedNorAnEmptySet)
{
    struct Case {
        const char* name;
        bool paused, empty;
        int engine_mode;
    };
    const Case cases[] = {
        {"during a switch pause play goes on", false, false, 2},
        {"paused from the Controls menu it stays paused", true, false, 0},
        {"an empty set stays silent", false, true, 0},
    };
    Click(Applet1->RandomButton());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from warm winds playing from its button, so a silenced or paused set
        // from the case before does not carry over.
        Applet1->BevelButton3_Action();
        Click(RandomWin->RandomOnOff());
        ASSERT_EQ(Module1.RandomOn, 1);
        // The engine stops at a lull for the switch pause.
        EngineTimer().set_mode(0);
        Applet1->RandomChangePauser().set_mode(1);
        if (c.paused)
            plat::app().menu_command("ControlsPause");
        if (c.empty)
            Module1.addchime = 0;
        const std::size_t heard = sound.notes.size();

        Click(RandomWin->RandomOnOff());
        // Twenty seconds is enough time for the pauser or the engine to fire if switching off had
        // left either armed.
        Advance(20000);

        EXPECT_EQ(Module1.RandomOn, 0);
        EXPECT_EQ(Applet1->RandomChangePauser().Mode(), 0);
        EXPECT_EQ(EngineTimer().Mode(), c.engine_mode);
        EXPECT_EQ(Module1.Pause, c.paused ? 1 : 0);
        EXPECT_EQ(Applet1->PauseText().Visible(), c.paused);
        // New strikes are expected exactly when the engine is left running.
        EXPECT_EQ(StrikesSince(heard).empty(), c.engine_mode == 0);
        // Stops the engine so it does not keep striking into the next case.
        EngineTimer().set_mode(0);
    }
}

TEST_F(RandomWinTest, ShowingTheWindowPutsThePeriodOnTheSlider)
{
    struct Case {
        const char* name;
        int period, slider, period_after;
    };
    // The slider shows the period divided by five (50 gives 10, 1000 gives 200); a stored 0 puts
    // the slider at its minimum 2, which then sets the period to 10.
    const Case cases[] = {
        {"a period from the slider comes back unchanged", 50, 10, 50},
        {"a long period too", 1000, 200, 1000},
        {"nothing stored yet: the shortest period", 0, 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing first makes each click show the window anew, and the showing is what puts the
        // period on the slider.
        RandomWin->Close();
        Module1.RandomPeriod = c.period;
        Click(Applet1->RandomButton());
        EXPECT_TRUE(RandomWin->Visible());
        EXPECT_EQ(RandomWin->RandomPeriodSlider().Value(), c.slider);
        EXPECT_EQ(Module1.RandomPeriod, c.period_after);
    }
}

TEST_F(RandomWinTest, AfterItsCloseBoxTheWindowComesBackFromTheStoredSettings)
{
    AddChimeFile("one.alf");
    Click(Applet1->RandomButton());
    Click(RandomWin->RandomOnOff());
    Click(RandomWin->RndmCheck(9));
    Click(RandomWin->RndmCheck(12));
    // user_close acts as the close box; the window is reopened below from the stored settings.
    RandomWin->user_close();
    // The count is cleared and a second file is added, so the 2 expected at 840 can only come from
    // a recount on reopening.
    Module1.MyChimeFilesCount = 0;
    AddChimeFile("two.alf");

    Click(Applet1->RandomButton());
    EXPECT_TRUE(RandomWin->Visible());
    EXPECT_TRUE(RandomWin->RandomOnOff().Value());
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(RandomWin->RndmCheck(i).Value(), i == 9 || i == 12) << i;
    EXPECT_EQ(Module1.MyChimeFilesCount, 2) << "checking box 12 again counts the folder";
}

TEST_F(RandomWinTest, TheWindowEnablesTheCloseCommand)
{
    Click(Applet1->RandomButton());
    // Menu items are enabled on request, so the check below reads the state with the window
    // showing.
    plat::app().enable_menu_items();
    EXPECT_TRUE(plat::app().menu_item("FileClose")->Enabled());
    plat::app().menu_command("FileClose");
    EXPECT_FALSE(RandomWin->Visible());
    EXPECT_TRUE(RandomWin->RndmCheck(0).Enabled()) << "hidden, it keeps its controls";
}

// ---- through a quit and a new start

class RandomPlaySettingsSaved : public ProgramTest {
protected:
    // Quits through the menu and runs pending events so that the quit handling completes, asserted
    // by quit_done. It then clears the loop, the app, Module1, the engine and the loaded pictures
    // before starting again, so nothing but what the program saved survives.
    void Restart()
    {
        plat::app().menu_command("FileQuit");
        plat::loop().run_pending();
        ASSERT_TRUE(plat::app().quit_done());
        plat::loop().reset();
        plat::set_app(nullptr);
        ResetModule1();
        Engine.reset();
        ForgetPictures();
        StartProgram();
        plat::loop().advance(2100); // past the hand-over
    }
};

TEST_F(RandomPlaySettingsSaved, ChoicesSwitchAndPeriodComeBackAfterAQuitAndFilesAreDrawnAtOnce)
{
    // The file is written before the program starts, so the folder already holds one item when the
    // first switch counts it.
    WriteFile(app_dir / "My Chime Files" / "Evening.alf", PlainRecord({60, 64, 67}, 9));
    StartProgram();
    plat::loop().advance(2100);
    ClickOn(Applet1->RandomButton());
    ClickOn(RandomWin->RandomOnOff());
    for (int i : {1, 6, 12})
        ClickOn(RandomWin->RndmCheck(i));
    RandomWin->RandomPeriodSlider().set_value(200); // 1000 ticks, more than the slider's 255

    Restart();

    EXPECT_EQ(Module1.RandomOn, 1);
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(Module1.RndmPresets(i), i == 1 || i == 6 || i == 12 ? 1 : 0) << i;
    EXPECT_EQ(Module1.RandomPeriod, 1000);
    // After the new start, the next switch threshold equals the restored period of 1000.
    EXPECT_EQ(Module1.RandomPeriod2, 1000);
    EXPECT_EQ(Applet1->RandomButton().Icon(), BevelButtonIcon());
    EXPECT_FALSE(RandomWin->Visible());
    // At start-up the folder has not been counted yet, though box 12 is restored as chosen.
    EXPECT_EQ(Module1.MyChimeFilesCount, 0);

    // The first switch, the settings window never opened: a file can be drawn (index 12 of 13).
    for (double d : {0.0, 0.99, 0.0})
        random.push(d);
    // Stopping the chime timer and arming the pauser for 3000 ms stands in for the engine stopping
    // at a lull; 3000 ms on, the pause ends and the switch runs.
    StartUpWindow->TimerChimePlay().set_mode(0);
    Applet1->RandomChangePauser().set_mode(1);
    Applet1->RandomChangePauser().set_period(3000);
    plat::loop().advance(3000);
    EXPECT_EQ(Module1.chimenamestore, "Evening");
    EXPECT_EQ(Module1.button, 12);
    EXPECT_EQ(Module1.MyChimeFilesCount, 1);
    // The first draw, 0.0, renews the period at one times 1000, so the threshold stays 1000.
    EXPECT_EQ(Module1.RandomPeriod2, 1000);

    ClickOn(Applet1->RandomButton());
    EXPECT_TRUE(RandomWin->RandomOnOff().Value());
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(RandomWin->RndmCheck(i).Value(), i == 1 || i == 6 || i == 12) << i;
    // Showing the window turns the stored 1000 ticks back into slider value 1000 / 5 = 200.
    EXPECT_EQ(RandomWin->RandomPeriodSlider().Value(), 200);
    EXPECT_EQ(Module1.RandomPeriod, 1000);
}

TEST_F(RandomWinTest, AFailureInABoxHandlerEndsItWithOneLineOnStderr)
{
    // No box has the index 13: the handler's look-up fails where a damaged binding would.
    RandomWin->RandomOnOff().set_value(true);
    // The stored value of the last real box is kept so the test can show that the failed call
    // changed no choice.
    const int32_t stored = Module1.RndmPresets(12);
    testing::internal::CaptureStderr();
    RandomWin->RndmCheck_Action(13);
    const std::string err = testing::internal::GetCapturedStderr();
    // Exactly one newline: the failure ends the handler with a single report line instead of a
    // crash or repeated output.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("aerolune: "), std::string::npos) << err;
    EXPECT_EQ(Module1.RndmPresets(12), stored);
}

} // namespace
