// The engine tick: the prologue that draws the tick's chime and velocity, the dispatch to the run
// under way, the decision step with its single ring, the two strike operations, and the engine's
// play control.
#include "playback/engine.h"

#include "platform/event_loop.h"
#include "platform/failure.h"
#include "platform/sound_output.h"

#include <algorithm>

using namespace engine;

ChimeEngine& Engine = *new ChimeEngine(); // never destroyed: it outlives every window and timer

namespace {
constexpr int kEngineTimerFirstPeriod = 2000; // the timer's period before anything sets one
} // namespace

ChimeEngine::ChimeEngine() : timer_(kEngineTimerFirstPeriod) { timer_.on_timeout = [this] { TimerChimePlay_Action(); }; }

void ChimeEngine::reset()
{
    timer_.set_mode(0);
    timer_.set_period(kEngineTimerFirstPeriod);
    static_cast<EngineState&>(*this) = EngineState{};
}

void ChimeEngine::TimerChimePlay_Action()
{
    try {
        RunTick();
    } catch (const plat::Failure& f) {
        // A failure (a chime index beyond the arrays from a damaged set) ends this tick. What the
        // tick stored, played and gave the timer stays, so the next tick still comes and the chimes
        // go on ringing; the failure is reported as the event loop reports one nobody caught.
        plat::report_failure(f);
    }
}

void ChimeEngine::RunTick()
{
    const Tick t = TickPrologue();
    if (ntset > 0)
        PhraseStep(t.n);
    else if (rthm > 0)
        RhythmStep(t.n);
    else if (slowset > 0)
        SlowStep(t.n);
    else
        DecisionStep(t);
}

ChimeEngine::Tick ChimeEngine::TickPrologue()
{
    Tick t;
    randomcounter = randomcounter + 1;
    t.prevN = nold;
    t.n = to_int32(r() * Module1.addchime);
    nold = t.n;
    t.prevVel = velold;
    vel = to_int32(r() * vol() / 1.6 + vol() / 2.5);
    if (r() < 0.13)
        vel = to_int32(r() * (vol() / 3) + vol() / 6);
    if (vel < 7)
        vel = to_int32(r() * (vol() / 2) + vol() / 6);
    if (t.n == t.prevN && vel * 2.2 < t.prevVel)
        vel = to_int32(vel * 1.5);
    velold = vel;
    return t;
}

void ChimeEngine::DecisionStep(const Tick& t)
{
    if (r() > 0.83 && wspd() < 0.65) {
        LullStep(t.n);
        return;
    }

    if (r() < 0.67) {
        // A new phrase.
        ntset = to_int32(2 + r() * 5);
        if (r() < 0.2)
            ntset = to_int32(ntset * (r() + 1));
        tmset = to_int32(r() * (300 / wspd()) + 50 / wspd());
        if (Module1.Gusty == 1 && r() > 0.7) {
            tmset = to_int32(tmset / (r() / 1.9 + 1));
            ntset = to_int32(ntset * (r() / 1.8 + 0.85));
        }
        if (wspd() < 0.75 && r() < 0.2)
            tmset = to_int32(tmset + r() * 5);
        velset = to_int32(vol() * (r() / 5 + 0.8));
        if (wspd() > 0.52 && Module1.Gusty == 1) {
            tmset = to_int32(tmset * ((1 - wspd() / 7) - r() / 4));
            if (r() < 0.6)
                tmset = to_int32(tmset * (r() / 4 + 0.7));
        }
    }

    if (r() < wspd() / 8 + 0.1) {
        // A new rhythm between the tick's chime and a second one.
        rthm = to_int32(2 + r() * 6);
        rvel = to_int32(vol() * (r() / 3 + 0.64));
        rtim = to_int32(r() * 500 + 700);
        rn = t.n;
        rn2 = t.n;
        if (Module1.addchime > 1)
            while (rn2 == rn)
                rn2 = to_int32(plat::Floor(r() * Module1.addchime));
        if (!(wspd() > 0.45))
            rthm = 0;
    }

    if (r() > wspd() / 1.4 + 0.1) {
        LullStep(t.n);
        return;
    }

    SingleRing(t);
}

void ChimeEngine::SingleRing(const Tick& t)
{
    time = to_int32(100 + r() * (10000 / (12 * wspd() - 5)));
    if (wspd() > 1.0) {
        const double r1 = r();
        const double r2 = r();
        time = to_int32(r1 * 2000 + r2 * 100);
    }
    if (vel > vol() - vol() / 3 || vel > 75)
        vel = to_int32(vel * (r() / 4 + 0.2));
    if (t.n == t.prevN && vel * 2 < t.prevVel)
        vel = to_int32(vel * 1.5);
    velold = vel;
    if (r() < 0.07)
        time = 0;
    SetPeriod(time);
    StrikeChime(t.n);
    if (r() > wspd() / 1.4 + 0.12)
        LullStep(t.n);
}

// The chime's sound and the key follow, common to both strikes. An empty set has no chime to
// sound: element 0 of the arrays is left over from an earlier set (or note 0 on instrument 0 after
// the editor's Clear), so nothing is played.
void ChimeEngine::Sound(int32_t n, bool end_previous)
{
    if (Module1.addchime < 1)
        return;
    const int32_t pitch = Module1.charr(n);
    if (notes_) {
        notes_->set_instrument(Module1.ptch(n));
        if (end_previous)
            notes_->PlayNote(pitch, 0);
        // Passed as computed: a rising rhythm may exceed 127, and the note player clamps it.
        notes_->PlayNote(pitch, vel);
    }
    if (listener_)
        listener_->KeyFollow(pitch);
}

void ChimeEngine::StrikeChime(int32_t n) { Sound(n, true); }

void ChimeEngine::SoftStrikeChime(int32_t n) { Sound(n, false); }

// ---- play control

void ChimeEngine::SilenceSet()
{
    // The bound is read before every pass; each chime gets its own instrument before its note-off.
    for (int32_t k = 0; k <= Module1.addchime - 1; ++k) {
        const int32_t instrument = Module1.ptch(k);
        const int32_t pitch = Module1.charr(k);
        if (notes_) {
            notes_->set_instrument(instrument);
            notes_->PlayNote(pitch, 0);
        }
    }
    rthm = 0;
}

void ChimeEngine::RestartWithoutSilence()
{
    slowset = 0;
    time = 0;
    Stop();
    ntset = to_int32(r() * 6 + 4);
    tmset = to_int32(r() * (300 / wspd()) + 50 / wspd());
    velset = to_int32(vol() * (r() / 5 + 0.8));
    rthm = 0;
    Resume();
    SetPeriod(100);
}

void ChimeEngine::RingGust()
{
    ntset = to_int32(r() * 15 + 7);
    tmset = to_int32(r() * 180 + 30);
    velset = to_int32(vol() * (r() / 5 + 0.8));
    rthm = 0;
    slowset = 0;
    SetPeriod(10);
    Resume();
}

void ChimeEngine::Resume() { timer_.set_mode(2); }

void ChimeEngine::Stop() { timer_.set_mode(0); }

// ---- what the windows above ask of the engine's state

void ChimeEngine::BeginRun()
{
    randomcounter = 1;
    velold = 20;
}

void ChimeEngine::RestVelocity() { velold = 20; }

void ChimeEngine::CutRunsShort()
{
    rthm = 0;
    ntset = 0;
    slowset = 0;
}

void ChimeEngine::CutPhraseAndRhythmShort()
{
    ntset = 0;
    rthm = 0;
}

void ChimeEngine::CutSlowRunShort() { slowset = 0; }

void ChimeEngine::KeepRandomSwitchDue()
{
    // A period beyond the wrap never comes due, as the count starts again first.
    randomcounter = std::max(randomcounter, std::min(Module1.RandomPeriod2, kRandomCountWrap) + 1);
}

void ChimeEngine::QuitRun()
{
    Stop();
    xstart = 20;
    SilenceSet();
}

// ---- a note player of its own

PlayerNotes::PlayerNotes() : player_(plat::sound_output().open_player()) {}

PlayerNotes::~PlayerNotes() { plat::sound_output().close_player(player_); }

void PlayerNotes::PlayNote(int pitch, int velocity)
{
    plat::sound_output().play_note(player_, instrument_, pitch, velocity, plat::loop().now());
}
