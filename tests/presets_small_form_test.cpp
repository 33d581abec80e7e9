// The presets window's two forms: the toggle on the small chime icon, what each form shows, the
// screen clamp and each form's remembered position.
#include "presets_fixture.h"

#include <optional>

namespace {

// The top 22 pixels are outside the available area: AvailableTop is 22 and AvailableHeight is 900
// - 22 = 878.
const plat::Screen kLaptop{.Width = 1440, .Height = 900, .AvailableLeft = 0, .AvailableTop = 22,
                           .AvailableWidth = 1440, .AvailableHeight = 878};

// Each test starts from the twilight preset, with play started and the large form applied. The two
// remembered pairs are set to different values (top 100, left 200 for the large form; top 300,
// left 400 for the small) so that a test can tell which pair placed the window.
class PresetsSmallForm : public PresetsTest {
protected:
    void SetUp() override
    {
        PresetsTest::SetUp();
        plat::screen() = kLaptop;
        Module1.WindowTopL = 100, Module1.WindowLeftL = 200;
        Module1.WindowTopS = 300, Module1.WindowLeftS = 400;
        Applet1->Twilight();
        Applet1->StartChimePlay();
        Applet1->ApplyLargeForm();
        plat::loop().run_pending();
    }
    // A click on the small chime icon in the window's top-left corner.
    static void Toggle() { Click(Applet1->RingSmllChime()); }
    // The Rect fields run left, top, width, height: the small form below lands at left 400, top
    // 300 and is 210 by 66.
    static plat::Rect Placed() { return Applet1->bounds(); }
};

TEST_F(PresetsSmallForm, TheToggleShowsTheSmallFormWithTheSetNameAndTheSmallSliders)
{
    Toggle();
    Applet1Window& w = *Applet1;
    EXPECT_EQ(Module1.WindowSizeFlag, 1);
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(Placed(), (plat::Rect{400, 300, 210, 66}));
    EXPECT_EQ(w.Backdrop(), SmallWindow());
    EXPECT_EQ(w.BackColor(), plat::RGB(0, 130, 170));
    EXPECT_TRUE(w.StaticTextName().Visible());
    EXPECT_EQ(w.StaticTextName().Text(), "twilight");
    for (plat::Control* c : {static_cast<plat::Control*>(&w.StaticTextV()), static_cast<plat::Control*>(&w.StaticTextW()),
                             static_cast<plat::Control*>(&w.SliderV()), static_cast<plat::Control*>(&w.SliderW())})
        EXPECT_TRUE(c->Visible()) << c->name();
    // 75 and 76 are the twilight preset's volume and wind, carried into the small sliders.
    EXPECT_EQ(w.SliderV().Value(), 75);
    EXPECT_EQ(w.SliderW().Value(), 76);
    EXPECT_EQ(w.CanvasRingSmallChime().Backdrop(), ChimesMonoSmall());
    EXPECT_EQ(w.SmllColorChm().Backdrop(), nullptr);
    EXPECT_FALSE(w.PauseText2().Visible());
}

TEST_F(PresetsSmallForm, TheToggleBackShowsTheLargeFormAtItsOwnRememberedPlace)
{
    Toggle();
    Toggle();
    Applet1Window& w = *Applet1;
    EXPECT_EQ(Module1.WindowSizeFlag, 0);
    EXPECT_TRUE(w.Visible());
    // The large form returns to its own pair (left 200, top 100) at 682 by 419, not to where the
    // small form was.
    EXPECT_EQ(Placed(), (plat::Rect{200, 100, 682, 419}));
    EXPECT_EQ(w.Backdrop(), presetwin3());
    EXPECT_EQ(w.BackColor(), plat::RGB(28, 161, 173));
    for (plat::Control* c : {static_cast<plat::Control*>(&w.StaticTextName()), static_cast<plat::Control*>(&w.StaticTextV()),
                             static_cast<plat::Control*>(&w.StaticTextW()), static_cast<plat::Control*>(&w.SliderV()),
                             static_cast<plat::Control*>(&w.SliderW())})
        EXPECT_FALSE(c->Visible()) << c->name();
    EXPECT_EQ(w.CanvasRingSmallChime().Backdrop(), nullptr);
    EXPECT_EQ(w.SmllColorChm().Backdrop(), nullptr);
}

// The expected values work out as follows. The top edge is held at 44 on kLaptop. The right edge
// gives 1440 - 682 - 6 = 752 for the large form and 1440 - 210 - 6 = 1224 for the small. The
// bottom edge gives 900 - 419 - 8 = 473 and 900 - 66 - 8 = 826. On tiny, the bottom gives 400 -
// 419 - 8 = -27, and the left ends at 6.
TEST_F(PresetsSmallForm, TheScreenClampKeepsEachFormOnTheMainScreen)
{
    struct Case {
        const char* what;
        plat::Screen screen;
        bool small;
        int top, left;
        int want_top, want_left;
        // Where the window shows, when the remembered place leaves part of it off the screen.
        std::optional<int> shown_top = std::nullopt;
    };
    // left_dock moves the available area's left edge to 50. tiny is smaller than the large form's
    // 682 by 419 in both directions.
    const plat::Screen left_dock{.Width = 1440, .Height = 900, .AvailableLeft = 50, .AvailableTop = 0};
    const plat::Screen tiny{.Width = 600, .Height = 400, .AvailableLeft = 0, .AvailableTop = 22};
    const Case cases[] = {
        {"small form at 0,0 goes below the menu bar and off the edge", kLaptop, true, 0, 0, 44, 6},
        {"large form at 0,0 keeps left 0 with no dock", kLaptop, false, 0, 0, 44, 0},
        {"large form exactly at the available left stays", left_dock, false, 100, 50, 100, 50},
        {"small form exactly at the available left moves in", left_dock, true, 100, 50, 100, 56},
        {"large form left of the dock moves in", left_dock, false, 100, 0, 100, 56},
        {"large form over the bottom and right edges", kLaptop, false, 890, 1400, 473, 752},
        {"small form over the bottom and right edges", kLaptop, true, 880, 1300, 826, 1224},
        {"large form on a second screen to the right", kLaptop, false, 100, 2000, 100, 752},
        {"large form below the main screen", kLaptop, false, 1200, 200, 473, 200},
        {"large form on a screen too small: bottom and left rules win, but the window shows its top", tiny, false, 0,
         0, -27, 6, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::screen() = c.screen;
        if (c.small) {
            Module1.WindowTopS = c.top, Module1.WindowLeftS = c.left;
            Applet1->ApplySmallForm();
            EXPECT_EQ(Module1.WindowTopS, c.want_top);
            EXPECT_EQ(Module1.WindowLeftS, c.want_left);
        } else {
            Module1.WindowTopL = c.top, Module1.WindowLeftL = c.left;
            Applet1->ApplyLargeForm();
            EXPECT_EQ(Module1.WindowTopL, c.want_top);
            EXPECT_EQ(Module1.WindowLeftL, c.want_left);
        }
        // Only the tiny case sets shown_top: its pair keeps -27 while the window shows at 22.
        EXPECT_EQ(Applet1->Top(), c.shown_top.value_or(c.want_top));
        EXPECT_EQ(Applet1->Left(), c.want_left);
    }
}

TEST_F(PresetsSmallForm, EachFormRemembersWhereTheUserMovedIt)
{
    Toggle();
    // The small pair takes the move and the large pair is untouched. The toggles that follow check
    // that each form returns to its own pair.
    Applet1->user_moved(500, 600); // left, top
    plat::loop().run_pending();
    EXPECT_EQ(Module1.WindowTopS, 600);
    EXPECT_EQ(Module1.WindowLeftS, 500);
    EXPECT_EQ(Module1.WindowTopL, 100) << "the large form's pair is not touched";
    EXPECT_EQ(Module1.WindowLeftL, 200);

    Toggle();
    plat::loop().run_pending();
    EXPECT_EQ(Placed().left, 200);
    EXPECT_EQ(Placed().top, 100);
    Toggle();
    plat::loop().run_pending();
    EXPECT_EQ(Placed().left, 500);
    EXPECT_EQ(Placed().top, 600);
    // Placing the window in code raised no Moved that could mix the pairs.
    EXPECT_EQ(Module1.WindowTopL, 100);
    EXPECT_EQ(Module1.WindowLeftL, 200);
    EXPECT_EQ(Module1.WindowTopS, 600);
    EXPECT_EQ(Module1.WindowLeftS, 500);
}

TEST_F(PresetsSmallForm, OnAFirstRunTheToggleFirstRemembersWhereTheWindowIs)
{
    // On a first run both large-pair values are 0, so the toggle must first read the window's
    // place (left 333, top 222) into that pair, or toggling back would place the large form at 0,
    // 0.
    Module1.FirstRun = 1;
    Module1.WindowTopL = 0, Module1.WindowLeftL = 0;
    Applet1->set_position(333, 222); // where the platform first placed it
    Toggle();
    EXPECT_EQ(Module1.WindowTopL, 222);
    EXPECT_EQ(Module1.WindowLeftL, 333);
    Toggle();
    EXPECT_EQ(Placed().left, 333);
    EXPECT_EQ(Placed().top, 222);
}

TEST_F(PresetsSmallForm, WhilePausedTheSmallFormShowsPausedAndTheLargeFormsNoticeIsLeftAlone)
{
    // PauseText is made visible by hand to check that going to the small form and back leaves it
    // as it was.
    Module1.Pause = 1;
    Applet1->PauseText().set_visible(true);
    Toggle();
    EXPECT_TRUE(Applet1->PauseText2().Visible());
    Toggle();
    EXPECT_FALSE(Applet1->PauseText2().Visible());
    EXPECT_TRUE(Applet1->PauseText().Visible());
}

TEST_F(PresetsSmallForm, SliderChangesInEitherFormAreInTheOtherWhenItReturns)
{
    Applet1->Slider2().set_value(90);
    Toggle();
    EXPECT_EQ(Applet1->SliderW().Value(), 90);
    Applet1->SliderV().set_value(100);
    Toggle();
    EXPECT_EQ(Applet1->Slider1().Value(), 100);
    EXPECT_EQ(Module1.vol, 100);
    EXPECT_EQ(Module1.wspd, 0.9f);
}

// The chase is started and given 90 before the toggle. After 90 * 12 more it has run to its end
// (flasher 0) and the wind is back to twilight's 0.76, so the toggle interrupted neither timer.
TEST_F(PresetsSmallForm, TheToggleNeitherStopsPlayNorTheLightChase)
{
    Click(Applet1->RingChime());
    Advance(90);
    Toggle();
    EXPECT_EQ(EngineTimer().Mode(), 2);
    EXPECT_EQ(Applet1->Timer2().Mode(), 2);
    Advance(90 * 12);
    EXPECT_EQ(Module1.flasher, 0);
    EXPECT_EQ(Module1.wspd, 0.76f);
}

TEST_F(PresetsSmallForm, TheSmallChimeIconTurnsRedUnderThePointerAndBlueAfter)
{
    Toggle();
    PointAway(*Applet1);
    EXPECT_EQ(Applet1->SmllColorChm().Backdrop(), smllChimeBlue());
    PointAt(Applet1->RingSmllChime());
    EXPECT_EQ(Applet1->SmllColorChm().Backdrop(), smllChimeRed());
    EXPECT_TRUE(Applet1->SmllColorChm().Visible());
    EXPECT_EQ(Applet1->cursor(), plat::Cursor::PointingFinger);
    PointAway(*Applet1);
    EXPECT_EQ(Applet1->SmllColorChm().Backdrop(), smllChimeBlue());
    EXPECT_EQ(Applet1->RingSmllChime().MouseCursor(), plat::Cursor::Standard);
}

} // namespace
