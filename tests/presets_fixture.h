#pragma once
// The presets window as the start-up hand-over leaves it: the application object with its menus,
// the start-up window, the editor and the presets window built, start-up over, volume 75 and wind 76 taken from the sliders and copied into
// the small form's sliders, nothing heard.
#include "program_fixture.h"

#include "app/startup_window.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "editor/userwin.h"
#include "presets/applet1.h"
#include "presets/random_win.h"

#include <ostream>
#include <vector>

// One note as Notes1 received it.
struct Heard {
    int instrument;
    int pitch;
    int velocity;
    bool operator==(const Heard&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Heard& h)
{
    return o << "{instrument " << h.instrument << ", pitch " << h.pitch << ", velocity " << h.velocity << "}";
}

class PresetsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        _Startup();
        StartUpWindow.get();
        userwin.get();
        Applet1.get();
        Module1.vol = 75;
        Module1.wspd = 0.76f;
        Applet1->SliderV().set_value(75);
        Applet1->SliderW().set_value(76);
        sound.notes.clear();
    }

    // The notes Notes1 played, from the index on.
    std::vector<Heard> NotesSince(std::size_t from = 0) const
    {
        std::vector<Heard> out;
        const int player = Applet1->Notes1().player_id();
        for (std::size_t k = from; k < sound.notes.size(); ++k)
            if (sound.notes[k].player == player)
                out.push_back({sound.notes[k].instrument, sound.notes[k].pitch, sound.notes[k].velocity});
        return out;
    }
    // Notes1's notes that sound (velocity above 0).
    std::vector<Heard> StrikesSince(std::size_t from = 0) const
    {
        std::vector<Heard> out;
        for (const Heard& h : NotesSince(from))
            if (h.velocity > 0)
                out.push_back(h);
        return out;
    }

    // A user's click in the middle of a control of the presets window: press, then release.
    static void Click(plat::Control& c)
    {
        const int x = c.Left() + c.Width() / 2, y = c.Top() + c.Height() / 2;
        c.window().pointer_press(x, y);
        c.window().pointer_release(x, y);
    }
    // The pointer moved onto a control, and away from it to a spot no control takes.
    static void PointAt(plat::Control& c) { c.window().pointer_move(c.Left() + c.Width() / 2, c.Top() + c.Height() / 2); }
    static void PointAway(plat::Window& w) { w.pointer_leave(); }

    static plat::LoopTimer& EngineTimer() { return StartUpWindow->TimerChimePlay(); }
    static void Advance(int ms) { plat::loop().advance(ms); }

    // The preset buttons in the order of their numbers.
    static std::vector<plat::BevelButton*> PresetButtons()
    {
        std::vector<plat::BevelButton*> out;
        for (int n : {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 16})
            out.push_back(Applet1->PresetButton(n));
        return out;
    }
    // Button numbers of the lit preset buttons.
    static std::vector<int> LitPresetButtons()
    {
        std::vector<int> lit;
        for (int n : {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 16})
            if (Applet1->PresetButton(n)->Icon() == BevelButtonIcon())
                lit.push_back(n);
        return lit;
    }
};
