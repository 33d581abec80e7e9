// Every program window's tab places as it is built, control by control in creation order: the
// editor and the random play settings window number every control they draw, the other windows
// only the controls that take the focus or a click, and a control inside a numbered control counts
// within it.
#include "app/startup_window.h"
#include "core/info_windows.h"
#include "editor/userwin.h"
#include "presets/applet1.h"
#include "presets/random_win.h"
#include "program_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using TabOrder = ProgramTest;

std::vector<int> tab_places(const plat::Window& w)
{
    std::vector<int> places;
    for (const auto& c : w.controls())
        places.push_back(c->TabIndex());
    return places;
}

// The editor's 159 places as runs of creation positions (counted from 1), each run numbered on
// from its first place; -1 for none.
std::vector<int> editor_places()
{
    const struct {
        int first, last, first_place;
    } runs[] = {
        {1, 1, -1},      // NotePlayer1
        {2, 14, 0},      // ListBox1 to StaticText2
        {15, 15, 0},     // PopupArrow1, first inside StaticText2
        {16, 155, 13},   // PopupArrow2 to helpremind: the panels and the keys
        {156, 156, -1},  // timertut
        {157, 159, 153}, // tut1, WizardHelp, tutorialtext2
    };
    std::vector<int> places;
    for (const auto& r : runs)
        for (int p = r.first; p <= r.last; ++p)
            places.push_back(r.first_place < 0 ? -1 : r.first_place + (p - r.first));
    return places;
}

TEST_F(TabOrder, EveryProgramWindowGivesEachControlItsTabPlace)
{
    const struct {
        const char* window;
        std::function<plat::Window&()> build;
        std::vector<int> places;
    } cases[] = {
        {"editor", [] () -> plat::Window& { return userwin.get(); }, editor_places()},
        {"random play settings", [] () -> plat::Window& { return RandomWin.get(); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {"presets window", [] () -> plat::Window& { return Applet1.get(); },
         {-1, 0,  1,  -1, -1, -1, -1, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
          -1, 14, 15, -1, -1, -1, -1, 16, -1, -1, -1, 17, 18, -1, -1, -1, -1, -1}},
        {"start-up window", [] () -> plat::Window& { return StartUpWindow.get(); }, {-1, -1, -1, -1}},
        {"help text", [] () -> plat::Window& { return ControlsWindow.get(); }, {0}},
        {"about", [] () -> plat::Window& { return AboutAerolune.get(); }, {-1, -1}},
        // The scroll bar lies inside an image well that has no place, so it counts in the window.
        {"Setweaver info", [] () -> plat::Window& { return infowindow.get(); }, {-1, 0, -1, -1, 1, -1, 2}},
        {"wood hint", [] () -> plat::Window& { return Wood.get(); }, {-1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(tab_places(c.build()), c.places);
    }
}

} // namespace
