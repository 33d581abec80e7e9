#pragma once
// The port behind every NotePlayer control. The model never talks to a synthesiser directly:
// the program gets FluidSynth (platform/sound), tests get a recorder or an offline renderer.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // A new independent player with its own channels. Returns its id.
    virtual int open_player() = 0;
    // The player is gone; notes it started ring out on their own.
    virtual void close_player(int player) = 0;

    // instrument: General MIDI program counted from 1 (outside 1..128 plays nothing).
    // pitch: 0..127 a MIDI note; above 127 a fixed-point pitch, note * 256 + 256ths of a semitone.
    // velocity: 1..127 starts a note (above 127 is clamped); 0 or below ends every sounding note
    // of this player with the same instrument and the same pitch, and no other.
    // at_ms: the model clock when the note was played, so offline rendering stays in step.
    virtual void play_note(int player, int instrument, int pitch, int velocity, int64_t at_ms) = 0;

    // While set, the player's notes answer the user's hand: they sound as soon as the output can,
    // which may cost it more wake-ups; other players' notes keep their own constant latency.
    // Closing the player clears it.
    virtual void set_immediate(int /*player*/, bool /*immediate*/) {}

    // Still loading something on a thread of its own (a soundfont): destroying the output now
    // would wait for that to finish.
    virtual bool loading() const { return false; }
};

// Plays nothing. Used when no soundfont or audio device could be opened.
class SilentSoundOutput final : public SoundOutput {
public:
    int open_player() override { return next_++; }
    void close_player(int) override {}
    void play_note(int, int, int, int, int64_t) override {}

private:
    int next_ = 1;
};

// Records every call in order; the tests' ear.
class RecordingSoundOutput final : public SoundOutput {
public:
    struct Note {
        int player;
        int instrument;
        int pitch;
        int velocity;
        int64_t at_ms;
        bool operator==(const Note&) const = default;
    };

    int open_player() override { return next_++; }
    void close_player(int player) override { std::erase(immediate_players, player); }
    void play_note(int player, int instrument, int pitch, int velocity, int64_t at_ms) override
    {
        notes.push_back({player, instrument, pitch, velocity, at_ms});
    }
    void set_immediate(int player, bool immediate) override
    {
        std::erase(immediate_players, player);
        if (immediate)
            immediate_players.push_back(player);
    }

    std::vector<Note> notes;
    std::vector<int> immediate_players; // those set immediate now

private:
    int next_ = 1;
};

// The one sound output the model uses. Never null: starts as a silent output.
SoundOutput& sound_output();
void set_sound_output(SoundOutput* output); // nullptr restores the silent output

} // namespace plat
