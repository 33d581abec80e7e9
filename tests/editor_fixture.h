#pragma once
// The editor window, built as start-up builds it, beside the presets and start-up windows, with
// volume 80 and a few note names; input goes in as the user's pointer and key events.
#include "program_fixture.h"

#include "editor/userwin.h"
#include "playback/startup_window.h"
#include "presets/applet1.h"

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

    static void ClickAt(int x, int y)
    {
        userwin->pointer_move(x, y);
        userwin->pointer_press(x, y);
        userwin->pointer_release(x, y);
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
    static plat::Timer& EngineTimer() { return StartUpWindow->TimerChimePlay(); }
};
