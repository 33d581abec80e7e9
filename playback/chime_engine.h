#pragma once
// The chime engine: the working state that rings the current chime set tick by tick, and the timer
// whose every Action is one tick. It sits below every window and meets them through three ports:
//   - NoteOutput, where its chimes sound (the presets window's note player, Notes1);
//   - EngineListener, what it tells the windows: a chime struck (the editor's key follow) and a
//     random switch due (the presets window's pause timer);
//   - the platform's event-loop timer, TimerChimePlay, which the engine owns.
// The start-up window still answers to TimerChimePlay and TimerChimePlay_Action, and the presets
// window's play-control routines (TurnOffOldNotes, StartWoutSilence, StartChimePlay) come down to
// SilenceSet, RestartWithoutSilence and Resume here; no window sets the timer's mode itself.
//
// The engine reads the chime set, volume, wind, gusty flag and random-play settings from Module1
// afresh on every tick; what it keeps from tick to tick is its own (EngineState), which the windows
// above only ask it to change by verbs named for what they want (CutRunsShort, BeginRun, QuitRun,
// ...), each doing its effects in the order the program's design gives them.
#include "platform/loop_timer.h"

#include <cstdint>

// Where the engine's chimes sound.
class NoteOutput {
public:
    virtual ~NoteOutput() = default;
    virtual void set_instrument(int program) = 0;
    // Velocity 0 ends the note of that pitch on the current instrument.
    virtual void PlayNote(int pitch, int velocity) = 0;
};

// A note player of its own on the platform's sound output, for an engine that runs without the
// program's windows (tests, benchmarks).
class PlayerNotes final : public NoteOutput {
public:
    PlayerNotes();
    ~PlayerNotes() override;
    PlayerNotes(const PlayerNotes&) = delete;
    PlayerNotes& operator=(const PlayerNotes&) = delete;
    void set_instrument(int program) override { instrument_ = program; }
    void PlayNote(int pitch, int velocity) override;
    int player_id() const { return player_; }

private:
    int player_;
    int instrument_ = 1;
};

// What the windows above hear from the engine.
class EngineListener {
public:
    virtual ~EngineListener() = default;
    // After every strike: the pitch struck (as the set holds it, fraction and all).
    virtual void KeyFollow(int32_t /*pitch*/) {}
    // A lull found a random switch due and stopped the engine's timer; the pause before the next
    // set is `pause_ms`.
    virtual void RandomSwitchDue(int32_t /*pause_ms*/) {}
};

// What the engine keeps from tick to tick, written by its steps and its verbs alone.
struct EngineState {
    int32_t randomcounter = 0; // engine ticks since the last random switch
    int32_t time = 0; // ms to the next engine tick
    int32_t vel = 0; // velocity of the current strike
    int32_t velold = 0; // velocity of the previous tick
    int32_t nold = 0; // chime picked on the previous tick
    int32_t ntset = 0; // notes left in the current phrase
    int32_t tmset = 0; // base interval of the current phrase, ms
    int32_t velset = 0; // running velocity of the current phrase
    int32_t rthm = 0; // strikes left in the current rhythm
    int32_t rvel = 0; // running velocity of the current rhythm
    int32_t rtim = 0; // interval of the current rhythm, ms
    int32_t rn = 0; // first of the two chimes a rhythm alternates
    int32_t rn2 = 0; // second chime of a rhythm
    int32_t i = 0; // which rhythm chime strikes next: 0 rn, 1 rn2
    int32_t slowset = 0; // strikes left in the current slow run
    int32_t rflag = 0; // rebounds: 0 none yet, 1 one pending, 2 struck
    int32_t rbnc = 0; // 1 while a second rebound is pending
    float rtim2 = 0.0f; // fraction of the rhythm interval that times a rebound
    float rtim3 = 0.0f; // fraction of the rhythm interval that times the second rebound
    int32_t xstart = 0; // 0 until the engine's first lull; the Quit command sets 20
};

class ChimeEngine final : private EngineState {
public:
    ChimeEngine();

    // What the engine keeps, to look at.
    const EngineState& state() const { return *this; }

    // ---- ports, set by the layer that wires the program together; without them the engine
    // plays and tells nothing
    void set_note_output(NoteOutput* notes) { notes_ = notes; }
    void set_listener(EngineListener* listener) { listener_ = listener; }

    // ---- the engine timer and its tick
    plat::LoopTimer& TimerChimePlay() { return timer_; }
    // One tick: strikes a chime or rests, and sets the period to the delay to the next tick.
    void TimerChimePlay_Action();

    // ---- play control
    // A velocity-0 note for every chime of the set the arrays hold now, each on its own instrument,
    // and the rhythm under way ends.
    void SilenceSet();
    // A fresh phrase, drawn from the volume and wind in force, whose first note comes 100 ms from
    // now, whatever the timer's mode and period were.
    void RestartWithoutSilence();
    // A rung gust's burst: a long quick phrase whose first note comes 10 ms from now.
    void RingGust();
    // The timer runs again with the period it has.
    void Resume();
    // The timer stops; the engine's state stays as it is.
    void Stop();

    // ---- what the windows above ask of the engine's state
    // A run of the program begins: the ticks since the last random switch count from 1, and the
    // velocity remembered from the previous tick is 20.
    void BeginRun();
    // The velocity remembered from the previous tick is 20 again (the presets window opened).
    void RestVelocity();
    // The phrase, the rhythm and the slow run under way end: the next tick decides afresh.
    void CutRunsShort();
    // The phrase and the rhythm under way end; a slow run goes on.
    void CutPhraseAndRhythmShort();
    // The slow run under way ends.
    void CutSlowRunShort();
    // A random switch that came due while play was paused stays due for the first lull after the
    // resume, rather than waiting a whole period again.
    void KeepRandomSwitchDue();
    // The Quit command: the timer stops, the engine is marked as past its start, and every chime
    // of the set is silenced.
    void QuitRun();

    // Back to program start: the state as it begins, the timer off with its first period.
    void reset();

    // ---- the steps a tick is made of; a step runs alone only in tests
    struct Tick {
        int32_t n = 0; // the tick's chime index
        int32_t prevN = 0; // nold as the tick found it
        int32_t prevVel = 0; // velold as the tick found it
    };
    void RunTick();
    Tick TickPrologue();
    void DecisionStep(const Tick& t);
    void SingleRing(const Tick& t);
    void PhraseStep(int32_t n);
    void RhythmStep(int32_t n);
    void ReboundStep(int32_t n);
    void SecondRebound(int32_t n);
    void SlowStep(int32_t n);
    void LullStep(int32_t n);

private:
    void SetUpSlowRun();
    // The two ways a step sounds chime n at vel.
    void StrikeChime(int32_t n);
    void SoftStrikeChime(int32_t n);
    void Sound(int32_t n, bool end_previous);
    // The engine timer's period: the delay to the next tick.
    void SetPeriod(int32_t ms) { timer_.set_period(ms); }

    // The count of ticks since the last random switch starts again from 1 past this, so that it
    // never overflows while random play is off.
    static constexpr int32_t kRandomCountWrap = 100000;
    // The one way tests set the working state directly (tests/engine_seam.h).
    friend struct EngineTestSeam;

    plat::LoopTimer timer_;
    NoteOutput* notes_ = nullptr;
    EngineListener* listener_ = nullptr;
};

// The program's one engine. It lives for the whole run.
extern ChimeEngine& Engine;
