// The engine tick: the prologue that draws the tick's chime and velocity, the dispatch to the run
// under way, the decision step with its single ring, and the two strike operations.
#include "playback/engine.h"

#include "editor/userwin.h"
#include "platform/failure.h"
#include "playback/startup_window.h"
#include "presets/applet1.h"

void SplashWindow::TimerChimePlay_Action()
{
    try {
        const engine::Tick t = engine::TickPrologue();
        if (Module1.ntset > 0)
            engine::PhraseStep(t.n);
        else if (Module1.rthm > 0)
            engine::RhythmStep(t.n);
        else if (Module1.slowset > 0)
            engine::SlowStep(t.n);
        else
            engine::DecisionStep(t);
    } catch (const plat::Failure&) {
        // A failure (a chime index beyond the arrays from a damaged set) ends this tick quietly.
        // What the tick stored, played and gave the timer stays, so the next tick still comes.
    }
}

namespace engine {

void SetPeriod(int32_t ms) { StartUpWindow->TimerChimePlay().set_period(ms); }

Tick TickPrologue()
{
    Tick t;
    Module1.randomcounter = Module1.randomcounter + 1;
    t.prevN = Module1.nold;
    t.n = to_int32(r() * Module1.addchime);
    Module1.nold = t.n;
    t.prevVel = Module1.velold;
    Module1.vel = to_int32(r() * vol() / 1.6 + vol() / 2.5);
    if (r() < 0.13)
        Module1.vel = to_int32(r() * (vol() / 3) + vol() / 6);
    if (Module1.vel < 7)
        Module1.vel = to_int32(r() * (vol() / 2) + vol() / 6);
    if (t.n == t.prevN && Module1.vel * 2.2 < t.prevVel)
        Module1.vel = to_int32(Module1.vel * 1.5);
    Module1.velold = Module1.vel;
    return t;
}

void DecisionStep(const Tick& t)
{
    if (r() > 0.83 && wspd() < 0.65) {
        LullStep(t.n);
        return;
    }

    if (r() < 0.67) {
        // A new phrase.
        Module1.ntset = to_int32(2 + r() * 5);
        if (r() < 0.2)
            Module1.ntset = to_int32(Module1.ntset * (r() + 1));
        Module1.tmset = to_int32(r() * (300 / wspd()) + 50 / wspd());
        if (Module1.Gusty == 1 && r() > 0.7) {
            Module1.tmset = to_int32(Module1.tmset / (r() / 1.9 + 1));
            Module1.ntset = to_int32(Module1.ntset * (r() / 1.8 + 0.85));
        }
        if (wspd() < 0.75 && r() < 0.2)
            Module1.tmset = to_int32(Module1.tmset + r() * 5);
        Module1.velset = to_int32(vol() * (r() / 5 + 0.8));
        if (wspd() > 0.52 && Module1.Gusty == 1) {
            Module1.tmset = to_int32(Module1.tmset * ((1 - wspd() / 7) - r() / 4));
            if (r() < 0.6)
                Module1.tmset = to_int32(Module1.tmset * (r() / 4 + 0.7));
        }
    }

    if (r() < wspd() / 8 + 0.1) {
        // A new rhythm between the tick's chime and a second one.
        Module1.rthm = to_int32(2 + r() * 6);
        Module1.rvel = to_int32(vol() * (r() / 3 + 0.64));
        Module1.rtim = to_int32(r() * 500 + 700);
        Module1.rn = t.n;
        Module1.rn2 = t.n;
        if (Module1.addchime > 1)
            while (Module1.rn2 == Module1.rn)
                Module1.rn2 = to_int32(plat::Floor(r() * Module1.addchime));
        if (!(wspd() > 0.45))
            Module1.rthm = 0;
    }

    if (r() > wspd() / 1.4 + 0.1) {
        LullStep(t.n);
        return;
    }

    SingleRing(t);
}

void SingleRing(const Tick& t)
{
    Module1.time = to_int32(100 + r() * (10000 / (12 * wspd() - 5)));
    if (wspd() > 1.0) {
        const double r1 = r();
        const double r2 = r();
        Module1.time = to_int32(r1 * 2000 + r2 * 100);
    }
    if (Module1.vel > vol() - vol() / 3 || Module1.vel > 75)
        Module1.vel = to_int32(Module1.vel * (r() / 4 + 0.2));
    if (t.n == t.prevN && Module1.vel * 2 < t.prevVel)
        Module1.vel = to_int32(Module1.vel * 1.5);
    Module1.velold = Module1.vel;
    if (r() < 0.07)
        Module1.time = 0;
    SetPeriod(Module1.time);
    StrikeChime(t.n);
    if (r() > wspd() / 1.4 + 0.12)
        LullStep(t.n);
}

namespace {

// The chime's sound and the editor's key follow, common to both strikes. An empty set has no
// chime to sound: element 0 of the arrays is left over from an earlier set (or note 0 on
// instrument 0 after the editor's Clear), so nothing is played.
void Sound(int32_t n, bool end_previous)
{
    if (Module1.addchime < 1)
        return;
    plat::NotePlayer& notes = Applet1->Notes1();
    notes.set_instrument(Module1.ptch(n));
    if (end_previous)
        notes.PlayNote(Module1.charr(n), 0);
    // Passed as computed: a rising rhythm may exceed 127, and the note player clamps it.
    notes.PlayNote(Module1.charr(n), Module1.vel);
    Module1.keyplay = Module1.charr(n);
    if (userwin->Visible())
        userwin->KeyboardAutoPlay();
}

} // namespace

void StrikeChime(int32_t n) { Sound(n, true); }

void SoftStrikeChime(int32_t n) { Sound(n, false); }

} // namespace engine
