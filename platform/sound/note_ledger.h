#pragma once
// The note player's memory of what is sounding: which notes a velocity 0 ends, where on the
// synthesiser each one rings, and when an old one has to give way. Knows nothing of FluidSynth,
// so its rules can be checked without a soundfont.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace plat {

// A pitch as the model passes it, split into the key the synthesiser strikes and how far above
// that key the note sounds.
struct NotePitch {
    int key = 0;      // MIDI key, 0..127
    int fraction = 0; // 256ths of a semitone above the key, 0..255

    // 60 and 15360 are the same note: identity compares pitches in 256ths.
    int in_256ths() const { return key * 256 + fraction; }
    double cents() const { return key * 100.0 + fraction * (100.0 / 256.0); }
};

// 0..127 is a plain MIDI note; above that, note * 256 + 256ths. Nothing for a pitch below 0 or a
// note above 127.
std::optional<NotePitch> resolve_pitch(int pitch);

// FluidSynth addresses a sounding note by channel and key, and a second note-on on the same pair
// releases the first. So each pair belongs to at most one remembered note at a time.
struct VoiceSlot {
    int channel = 0;
    int key = 0;
    bool operator==(const VoiceSlot&) const = default;
};

struct NoteLimits {
    // Far more than a chime set of 35 plus its rebound strikes, so a live chime is never the one
    // that gives way; low enough that a few players stay well inside the synthesiser's polyphony.
    std::size_t max_notes_per_player = 48;
    // A bell has died away long before this; only presets that loop for ever are still audible,
    // and those are what the limit is for.
    int64_t max_age_ms = 30000;
};

class NoteLedger {
public:
    static constexpr int channel_count = 16;
    static constexpr int drum_channel = 9; // General MIDI percussion: never ours

    explicit NoteLedger(NoteLimits limits = {}) : limits_(limits)
    {
        for (auto& channel : off_at_)
            channel.fill(std::numeric_limits<int64_t>::min()); // no note-off to come
    }

    // A velocity-0 note: every sounding note of exactly this identity is forgotten and its slot
    // returned, to be released. Other instruments and other players are untouched.
    std::vector<VoiceSlot> end(int player, int instrument, const NotePitch& pitch);

    // A new note, remembered beside any earlier note of the same identity. Returns the slot to
    // strike. Notes that must give way first (the player's oldest beyond the cap, or the oldest
    // holder of the key when every channel already sounds it) are forgotten and appended to
    // `released`. `frame`: where the note starts, so that it takes no slot whose note-off
    // (note_off_at) comes after it while another slot is free; left out, any free slot will do.
    VoiceSlot start(int player, int instrument, const NotePitch& pitch, int64_t now_ms,
                    std::vector<VoiceSlot>& released,
                    int64_t frame = std::numeric_limits<int64_t>::max());

    // The note-off of the slot's last note lands at `frame`: until then the slot still sounds.
    void note_off_at(VoiceSlot slot, int64_t frame);

    // Notes that reached the age limit, forgotten; their slots are returned.
    std::vector<VoiceSlot> expire(int64_t now_ms);

    // Drops a note whose note-on the synthesiser refused.
    void forget(VoiceSlot slot);

    std::size_t sounding() const { return notes_.size(); }
    std::size_t sounding(int player) const;

private:
    struct Note {
        int player;
        int instrument;
        int pitch_256ths;
        VoiceSlot slot;
        int64_t started_ms;
    };
    using Iter = std::vector<Note>::iterator;

    // Forgets the note and hands its slot to `slots`; returns the note after it.
    Iter drop(Iter note, std::vector<VoiceSlot>& slots);
    // A channel on which the key is free: first one whose note-off lands no later than `frame`.
    std::optional<int> free_channel(int key, int64_t frame);

    NoteLimits limits_;
    std::vector<Note> notes_; // in the order they started: oldest first
    std::array<std::array<bool, 128>, channel_count> busy_{};
    std::array<std::array<int64_t, 128>, channel_count> off_at_{}; // the frame of each slot's note-off
    std::array<int, 128> next_channel_{}; // per key, so repeated strikes spread over the channels
};

} // namespace plat
