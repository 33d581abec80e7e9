#pragma once
// The editor window, built as start-up builds it, beside the presets and start-up windows, with
// volume 80 and a few note names. Input goes in as the view delivers it: each pointer or key event
// is one model event, and what it posted for later (a repaint, a window's re-activation) runs
// before the next input, as the view's driver runs it at the next opportunity.
#include "program_fixture.h"

#include "app/startup_window.h"
#include "editor/userwin.h"
#include "presets/applet1.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A note the editor's audition player played: pitch and velocity (0 ends it).
struct Note {
    int pitch, velocity;
    bool operator==(const Note&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Note& n)
{
    return os << "(" << n.pitch << ", " << n.velocity << ")";
}

class EditorTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        BuildWindows();
    }
    // The windows start-up builds, volume 80, a few note names, nothing heard.
    void BuildWindows()
    {
        Applet1.get();
        StartUpWindow.get();
        userwin.get();
        Module1.vol = 80;
        for (int n : {60, 61, 62, 64, 65})
            Module1.NoteNameArray(n) = "n" + std::to_string(n);
        plat::loop().run_pending();
        sound.notes.clear();
    }

    // What the editor's audition player played since the last call.
    std::vector<Note> Auditioned()
    {
        std::vector<Note> heard;
        for (const auto& n : sound.notes)
            if (n.player == userwin->NotePlayer1().player_id())
                heard.push_back({n.pitch, n.velocity});
        sound.notes.clear();
        return heard;
    }

    // One input event, then what it posted.
    template <class Event>
    static void Deliver(Event&& event)
    {
        event();
        plat::loop().run_pending();
    }
    static void Move(int x, int y) { Deliver([&] { userwin->pointer_move(x, y); }); }
    static void Press(int x, int y) { Deliver([&] { userwin->pointer_press(x, y); }); }
    static void Release(int x, int y) { Deliver([&] { userwin->pointer_release(x, y); }); }
    static void TypeKey(const std::string& text, int code) { Deliver([&] { userwin->key_press(text, code); }); }
    // The editor shown as the presets window's button shows it, and what that posted.
    static void ShowEditor() { Deliver([] { userwin->Show(); }); }
    static void ClickAt(int x, int y)
    {
        Move(x, y);
        Press(x, y);
        Release(x, y);
    }
    static void ClickControl(const std::string& name)
    {
        const plat::Control& c = *userwin->find(name);
        ClickAt(c.Left() + 5, c.Top() + 5);
    }
    // A point on a key's face, below the black keys for a white key.
    static std::pair<int, int> OnKey(int note)
    {
        const plat::Control* k = userwin->Canvas1(note);
        if (k)
            return {k->Left() + 4, k->Top() + 50};
        k = userwin->Canvas2(note);
        return {k->Left() + 4, k->Top() + 20};
    }
    static void ClickKey(int note)
    {
        auto [x, y] = OnKey(note);
        ClickAt(x, y);
    }
    // What the window shows on a key's face: what code or the key's own Paint drew there.
    static std::optional<plat::Color> KeyLook(int note)
    {
        auto [x, y] = OnKey(note);
        return userwin->surface().pixel(x, y);
    }
    static plat::LoopTimer& EngineTimer() { return StartUpWindow->TimerChimePlay(); }
};
