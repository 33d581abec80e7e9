// The window's drawing surface: what code draws shows at once, stays until that area is
// repainted, and a repaint lets each canvas paint in turn, later canvases over earlier ones.
#include "platform_fixture.h"

#include <optional>

namespace platform_test {
namespace {

using PlatformDrawing = PlatformTest;

// Colours shared by the drawing tests; at() compares against them.
const plat::Color red = plat::RGB(255, 0, 0);
const plat::Color blue = plat::RGB(0, 0, 255);
const plat::Color green = plat::RGB(0, 255, 0);

// The colour code left at (x, y), or nothing.
std::optional<plat::Color> at(const plat::Window& w, int x, int y) { return w.surface().pixel(x, y); }

TEST_F(PlatformDrawing, DrawingOnAWindowShowsAtOnceClippedToTheWindowAndAlsoWhenHidden)
{
    // form(200, 100) makes a 200 by 100 window. FillRect(10,10,5,5) covers 10..14 on each axis, so
    // 15,15 is empty. The second rectangle starts at 190,90 and is clipped at 199,99. The window
    // is never shown, yet what was drawn can still be read.
    auto& w = make_window({}, {}, form(200, 100));
    auto& g = w.graphics();
    g.ForeColor = red;
    g.FillRect(10, 10, 5, 5);
    g.FillRect(190, 90, 50, 50);
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(at(w, 10, 10), red);
    EXPECT_EQ(at(w, 14, 14), red);
    EXPECT_EQ(at(w, 15, 15), std::nullopt);
    EXPECT_EQ(at(w, 9, 10), std::nullopt);
    EXPECT_EQ(at(w, 199, 99), red);
    EXPECT_EQ(at(w, 200, 99), std::nullopt);
}

TEST_F(PlatformDrawing, ARefreshRepaintsTheWindowAndClearsWhatCodeDrew)
{
    auto& w = make_window();
    w.Show();
    w.graphics().ForeColor = red;
    w.graphics().FillRect(10, 10, 5, 5);
    // Running the loop does not repaint over what code drew; Refresh() with the default erases it,
    // while Refresh(false) below keeps it.
    plat::loop().run_pending();
    EXPECT_EQ(at(w, 12, 12), red) << "kept until repainted";
    w.Refresh();
    EXPECT_EQ(at(w, 12, 12), std::nullopt);
}

TEST_F(PlatformDrawing, ARefreshWithoutEraseKeepsWhatCodeDrew)
{
    auto& w = make_window();
    w.Show();
    w.graphics().ForeColor = red;
    w.graphics().FillRect(10, 10, 5, 5);
    plat::loop().run_pending();
    w.Refresh(false);
    EXPECT_EQ(at(w, 12, 12), red);
}

TEST_F(PlatformDrawing, AControlWhoseLookChangesRepaintsOnlyItsOwnRectangleAfterTheEvent)
{
    auto& w = make_window({row(plat::ControlKind::StaticText, "Label", 0, 0, 50, 20)});
    w.Show();
    plat::loop().run_pending();
    // The label's repaint waits until this event returns, and then clears only the label's 0,0 to
    // 50,20, so the red at 100,100 stays.
    plat::loop().dispatch([&] {
        w.graphics().ForeColor = red;
        w.graphics().FillRect(10, 10, 5, 5);   // under the label
        w.graphics().FillRect(100, 100, 5, 5); // away from it
        w.get<plat::StaticText>("Label").set_text("Paused");
        EXPECT_EQ(at(w, 12, 12), red) << "drawing in the same event is not lost before it returns";
    });
    plat::loop().run_pending();
    EXPECT_EQ(at(w, 12, 12), std::nullopt);
    EXPECT_EQ(at(w, 102, 102), red);
}

TEST_F(PlatformDrawing, ControlsFarApartChangedInOneEventRepaintOnlyTheirOwnRectangles)
{
    int paints = 0;
    // The canvas "Between" spans 60..140 by 40..60, lying between Top (0..50 by 0..20) and Bottom
    // (150..200 by 80..100).
    auto& w = make_window({canvas("Between", 60, 40, 80, 20), row(plat::ControlKind::StaticText, "Top", 0, 0, 50, 20),
                           row(plat::ControlKind::StaticText, "Bottom", 150, 80, 50, 20)},
                          [&](plat::Control& c) {
                              if (c.name() == "Between")
                                  static_cast<plat::Canvas&>(c).on_paint = [&](plat::Canvas&, plat::Graphics&) { ++paints; };
                          },
                          form(200, 100));
    w.Show();
    plat::loop().run_pending();
    // Paints from the first show are reset here, so only repaints caused by the event are counted.
    paints = 0;
    plat::loop().dispatch([&] {
        w.graphics().ForeColor = red;
        w.graphics().FillRect(0, 0, 200, 100);
        w.get<plat::StaticText>("Top").set_text("one");
        w.get<plat::StaticText>("Bottom").set_text("two");
    });
    plat::loop().run_pending();
    // Top and Bottom are cleared while 100,50 inside the canvas keeps its red, so the two areas
    // are repainted apart; one enclosing rectangle would have covered the canvas as well.
    EXPECT_EQ(at(w, 10, 10), std::nullopt);
    EXPECT_EQ(at(w, 160, 90), std::nullopt);
    EXPECT_EQ(at(w, 100, 50), red) << "what code drew over the canvas between them stays";
    EXPECT_EQ(at(w, 100, 10), red);
    EXPECT_EQ(paints, 0) << "the canvas between them did not change";
}

TEST_F(PlatformDrawing, ACanvasPaintsWithItsOriginAtTheCanvasClippedToIt)
{
    // Canvas at 50,60, 40 by 40: its origin 0,0 lands at 50,60, so the blue covers 50..59 by
    // 60..69, and the green from local 30,30 starts at 80,90 and is clipped at 89,99.
    auto& w = make_window({canvas("Canvas1", 50, 60, 40, 40)}, [](plat::Control& c) {
        static_cast<plat::Canvas&>(c).on_paint = [](plat::Canvas&, plat::Graphics& g) {
            g.ForeColor = blue;
            g.FillRect(0, 0, 10, 10);
            g.ForeColor = green;
            g.FillRect(30, 30, 100, 100);
        };
    });
    w.Refresh();
    EXPECT_EQ(at(w, 50, 60), blue);
    EXPECT_EQ(at(w, 59, 69), blue);
    EXPECT_EQ(at(w, 49, 60), std::nullopt);
    EXPECT_EQ(at(w, 89, 99), green);
    EXPECT_EQ(at(w, 90, 99), std::nullopt);
    EXPECT_EQ(at(w, 89, 100), std::nullopt);
}

TEST_F(PlatformDrawing, ALaterCanvasRepaintCoversWhatAnEarlierCanvasPaintedBeneathIt)
{
    // Returns a paint handler that fills a size by size square from the canvas origin in the given
    // colour.
    auto paints = [](plat::Color colour, int size) {
        return [colour, size](plat::Canvas&, plat::Graphics& g) {
            g.ForeColor = colour;
            g.FillRect(0, 0, size, size);
        };
    };
    // Lower fills 0..99 blue; Upper sits at 50,50 but paints only a 10 by 10 green square. 75,75
    // lies inside Upper outside its green, so reading nothing there shows Upper's repaint covered
    // Lower's blue.
    auto& w = make_window({canvas("Lower", 0, 0, 100, 100), canvas("Upper", 50, 50, 100, 100)},
                          [&](plat::Control& c) {
                              static_cast<plat::Canvas&>(c).on_paint =
                                  c.name() == "Lower" ? paints(blue, 100) : paints(green, 10);
                          });
    w.Refresh();
    EXPECT_EQ(at(w, 25, 25), blue);
    EXPECT_EQ(at(w, 55, 55), green);
    EXPECT_EQ(at(w, 75, 75), std::nullopt) << "the upper canvas covers the lower one's paint";
}

TEST_F(PlatformDrawing, AControlCreatedAfterACanvasLiesOverWhatTheCanvasPainted)
{
    // The label is created after the canvas; 30,30 inside the label must not show the canvas's
    // blue.
    auto& w = make_window({canvas("Canvas1", 0, 0, 100, 100), row(plat::ControlKind::StaticText, "Label", 20, 20, 50, 20)},
                          [](plat::Control& c) {
                              if (auto* k = dynamic_cast<plat::Canvas*>(&c))
                                  k->on_paint = [](plat::Canvas&, plat::Graphics& g) {
                                      g.ForeColor = blue;
                                      g.FillRect(0, 0, 100, 100);
                                  };
                          });
    w.Refresh();
    EXPECT_EQ(at(w, 10, 10), blue);
    EXPECT_EQ(at(w, 30, 30), std::nullopt) << "the label, stacked above, is not painted over";
}

TEST_F(PlatformDrawing, AnAreaMarkedAfterOneItCoversRepaintsItsCanvasOnce)
{
    int paints = 0;
    auto& w = make_window({canvas("Canvas1", 0, 0, 100, 100)}, [&](plat::Control& c) {
        static_cast<plat::Canvas&>(c).on_paint = [&](plat::Canvas&, plat::Graphics&) { ++paints; };
    });
    w.Show();
    plat::loop().run_pending();
    paints = 0;
    // The second area contains the first, and the canvas must paint only once for both.
    w.mark_dirty({10, 10, 5, 5});
    w.mark_dirty({0, 0, 100, 100});
    plat::loop().run_pending();
    EXPECT_EQ(paints, 1);
}

// A disabled caption stays legible (3:1 at the least) and reads plainly dimmer than the enabled
// caption, whatever it is drawn on.
TEST(DisabledCaption, StaysLegibleAndReadsDimmerOnEveryGround)
{
    // Each pair must come out at or above kDisabledCaptionContrast, less than 0.1 over it, and
    // under 0.8 of the enabled contrast.
    struct Case {
        const char* what;
        plat::Color caption, ground;
    };
    const Case cases[] = {
        {"black on the Random Play window's lilac", plat::RGB(0, 0, 0), plat::RGB(204, 197, 204)},
        {"black on a list's white", plat::RGB(0, 0, 0), plat::RGB(255, 255, 255)},
        {"black on a button's grey face", plat::RGB(0, 0, 0), plat::RGB(228, 228, 230)},
        {"white on a selected row's blue", plat::RGB(255, 255, 255), plat::RGB(56, 117, 215)},
        {"pale text on a deep teal panel", plat::RGB(209, 255, 234), plat::RGB(0, 60, 80)},
        {"red on white", plat::RGB(200, 0, 0), plat::RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const plat::Color dimmed = plat::disabled_caption(c.caption, c.ground);
        const double enabled = plat::contrast_ratio(c.caption, c.ground);
        const double disabled = plat::contrast_ratio(dimmed, c.ground);
        EXPECT_GE(disabled, plat::kDisabledCaptionContrast);
        EXPECT_LT(disabled, plat::kDisabledCaptionContrast + 0.1) << "no further from the ground than it must be";
        EXPECT_LT(disabled, enabled * 0.8) << "plainly dimmer than the enabled caption";
    }
}

TEST(DisabledCaption, ACaptionAlreadyFaintKeepsItsContrastAndLosesItsHue)
{
    // Light teal on the presets window's teal: under the contrast a disabled caption keeps.
    const plat::Color caption = plat::RGB(188, 255, 235), ground = plat::RGB(28, 161, 173);
    // A precondition: this caption already sits under the disabled contrast.
    ASSERT_LT(plat::contrast_ratio(caption, ground), plat::kDisabledCaptionContrast);
    const plat::Color dimmed = plat::disabled_caption(caption, ground);
    // Equal channels make the dimmed caption a grey, with its hue dropped.
    EXPECT_EQ(dimmed.r, dimmed.g);
    EXPECT_EQ(dimmed.g, dimmed.b);
    // The grey keeps the caption's contrast to within 0.05.
    EXPECT_NEAR(plat::contrast_ratio(dimmed, ground), plat::contrast_ratio(caption, ground), 0.05);
}

TEST(ContrastRatio, RunsFromOneForTheSameColourToTwentyOneForBlackOnWhite)
{
    // The ratio does not depend on the order of the colours; black on white gives the top value of
    // 21.
    EXPECT_DOUBLE_EQ(plat::contrast_ratio(plat::RGB(0, 0, 0), plat::RGB(255, 255, 255)), 21.0);
    EXPECT_DOUBLE_EQ(plat::contrast_ratio(plat::RGB(255, 255, 255), plat::RGB(0, 0, 0)), 21.0);
    EXPECT_DOUBLE_EQ(plat::contrast_ratio(plat::RGB(204, 197, 204), plat::RGB(204, 197, 204)), 1.0);
    // The faint captions users reported: (190, 190, 190) on (204, 197, 204).
    EXPECT_NEAR(plat::contrast_ratio(plat::RGB(190, 190, 190), plat::RGB(204, 197, 204)), 1.1, 0.05);
}

} // namespace
} // namespace platform_test
