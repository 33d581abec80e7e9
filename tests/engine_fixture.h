#pragma once
// The engine driven one tick at a time, with no window: a chime set, the volume and the wind in
// Module1, a note player of its own, and a scripted draw for every r the tick takes. A test of what
// the engine does to the windows (the presets window's pause timer, the editor's key follow) wires
// the engine into the program with WithWindows().
#include "program_fixture.h"

#include "app/wiring.h"
#include "editor/userwin.h"
#include "engine_seam.h"
#include "playback/chime_engine.h"
#include "presets/applet1.h"

#include <memory>

#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

// One note as the note player received it.
struct Struck {
    int instrument;
    int pitch;
    int velocity;
    bool operator==(const Struck&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Struck& s)
{
    return o << "{instrument " << s.instrument << ", pitch " << s.pitch << ", velocity " << s.velocity << "}";
}

class EngineTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        FreshEngine();
    }

    // No window, a fresh clock and Module1 and the engine as program start leaves them, the engine's
    // chimes on a note player of its own, then: volume 80, wind slider 80, four chimes, and the first
    // lull of the run behind us.
    void FreshEngine()
    {
        plat::set_app(nullptr);
        plat::loop().reset();
        ResetModule1();
        Engine.reset();
        notes = std::make_unique<PlayerNotes>();
        Engine.set_note_output(notes.get());
        Engine.set_listener(&key_follow);
        Module1.vol = 80;
        Module1.wspd = 0.80f;
        EngineSet().xstart = 1;
        EngineSet().velold = 20;
        UseSet({{60, 12}, {62, 9}, {64, 113}, {67, 99}});
        sound.notes.clear();
    }

    // The engine as the program wires it: its chimes on the presets window's note player, strikes
    // followed on the editor's keyboard, random switches on the presets window's pause timer.
    void WithWindows()
    {
        Applet1.get();
        userwin.get();
        WireProgram();
        notes.reset();
        sound.notes.clear();
    }

    void TearDown() override
    {
        Engine.set_listener(nullptr);
        Engine.set_note_output(nullptr);
        notes.reset();
        ProgramTest::TearDown();
    }

    // The chime set as (pitch, instrument) pairs.
    static void UseSet(std::initializer_list<std::pair<int, int>> chimes)
    {
        int n = 0;
        for (auto [pitch, instrument] : chimes) {
            Module1.charr(n) = pitch;
            Module1.ptch(n) = instrument;
            ++n;
        }
        Module1.addchime = n;
    }

    // One engine tick that takes exactly these draws, in this order.
    void Tick(std::initializer_list<double> draws)
    {
        for (double d : draws)
            random.push(d);
        const int before = random.draws();
        const std::size_t heard = sound.notes.size();
        plat::loop().dispatch([] { Engine.TimerChimePlay_Action(); });
        EXPECT_EQ(random.draws() - before, static_cast<int>(draws.size())) << "draws taken by the tick";
        struck = NotesSince(heard);
    }

    // The notes played on the engine's note player from the index on.
    std::vector<Struck> NotesSince(std::size_t from) const
    {
        std::vector<Struck> out;
        const int player = notes ? notes->player_id() : Applet1->Notes1().player_id();
        for (std::size_t k = from; k < sound.notes.size(); ++k)
            if (sound.notes[k].player == player)
                out.push_back({sound.notes[k].instrument, sound.notes[k].pitch, sound.notes[k].velocity});
        return out;
    }

    static plat::LoopTimer& EngineTimer() { return Engine.TimerChimePlay(); }
    static int Period() { return EngineTimer().Period(); }

    // What the engine tells the key follow, until WithWindows().
    struct KeyFollowed final : EngineListener {
        void KeyFollow(int32_t pitch) override { last = pitch; }
        int32_t last = 0;
    };
    KeyFollowed key_follow;

    std::unique_ptr<PlayerNotes> notes; // the engine's own note player until WithWindows()
    std::vector<Struck> struck; // what the last Tick played
};
