/*
 * Tracks what is sounding. `notes_` is kept oldest first, `busy_` marks each channel and key pair
 * a remembered note holds, and `off_at_` holds the frame of each slot's pending note-off. start()
 * first makes room, by the player's cap and then by crowding on the key, before it takes a slot.
 * end(), expire() and forget() all remove notes through drop(), which keeps `busy_` in step with
 * `notes_`.
 */
#include "platform/sound/note_ledger.h"

#include <algorithm>

namespace plat {

// E.g. 60 gives key 60, fraction 0; 15488 gives key 60, fraction 128; 200 gives key 0, fraction
// 200; anything from 32768 up gives key 128 and so nothing.
std::optional<NotePitch> resolve_pitch(int pitch)
{
    if (pitch < 0)
        return std::nullopt;
    if (pitch <= 127)
        return NotePitch{pitch, 0};
    int key = pitch / 256;
    if (key > 127)
        return std::nullopt;
    return NotePitch{key, pitch % 256};
}

std::vector<VoiceSlot> NoteLedger::end(int player, int instrument, const NotePitch& pitch)
{
    std::vector<VoiceSlot> ended;
    // Pitches are compared in 256ths, so a note started as 60 is ended by 15360.
    const int p = pitch.in_256ths();
    for (auto it = notes_.begin(); it != notes_.end();) {
        if (it->player == player && it->instrument == instrument && it->pitch_256ths == p)
            it = drop(it, ended);
        else
            ++it;
    }
    return ended;
}

VoiceSlot NoteLedger::start(int player, int instrument, const NotePitch& pitch, int64_t now_ms,
                            std::vector<VoiceSlot>& released, int64_t frame)
{
    // A cap of 0 turns the cap off; otherwise the player's first note in `notes_`, its oldest, is
    // dropped until the player is under the cap.
    while (limits_.max_notes_per_player > 0 && sounding(player) >= limits_.max_notes_per_player) {
        auto oldest = std::find_if(notes_.begin(), notes_.end(),
                                   [&](const Note& n) { return n.player == player; });
        drop(oldest, released);
    }

    auto channel = free_channel(pitch.key, frame);
    if (!channel) {
        // Fifteen notes already ring on this key; the oldest of them has had the longest to fade.
        auto oldest = std::find_if(notes_.begin(), notes_.end(),
                                   [&](const Note& n) { return n.slot.key == pitch.key; });
        if (oldest != notes_.end()) {
            drop(oldest, released);
            // drop() has just appended the key's slot to `released`; its note-off is brought
            // forward to `frame` so the next free_channel() call can take it.
            off_at_[released.back().channel][pitch.key] = std::min(off_at_[released.back().channel][pitch.key], frame);
        }
        channel = free_channel(pitch.key, frame);
    }
    if (!channel) // every free slot's note-off is yet to come: the next free one in turn is taken
        channel = free_channel(pitch.key, std::numeric_limits<int64_t>::max());

    VoiceSlot slot{*channel, pitch.key};
    busy_[slot.channel][slot.key] = true;
    notes_.push_back({player, instrument, pitch.in_256ths(), slot, now_ms});
    return slot;
}

std::vector<VoiceSlot> NoteLedger::expire(int64_t now_ms)
{
    std::vector<VoiceSlot> expired;
    for (auto it = notes_.begin(); it != notes_.end();) {
        // E.g. a note started at 1000 ms expires at 31000 with the default 30000 limit.
        if (now_ms - it->started_ms >= limits_.max_age_ms)
            it = drop(it, expired);
        else
            ++it;
    }
    return expired;
}

void NoteLedger::forget(VoiceSlot slot)
{
    auto it = std::find_if(notes_.begin(), notes_.end(),
                           [&](const Note& n) { return n.slot == slot; });
    // The refused note never sounded, so its slot is not handed back for release.
    std::vector<VoiceSlot> dropped;
    if (it != notes_.end())
        drop(it, dropped);
}

std::size_t NoteLedger::sounding(int player) const
{
    return static_cast<std::size_t>(
        std::count_if(notes_.begin(), notes_.end(), [&](const Note& n) { return n.player == player; }));
}

NoteLedger::Iter NoteLedger::drop(Iter note, std::vector<VoiceSlot>& slots)
{
    slots.push_back(note->slot);
    // `off_at_` is left alone: a note-off still to come keeps the slot from being reused before it
    // lands.
    busy_[note->slot.channel][note->slot.key] = false;
    return notes_.erase(note);
}

void NoteLedger::note_off_at(VoiceSlot slot, int64_t frame)
{
    off_at_[slot.channel][slot.key] = frame;
}

std::optional<int> NoteLedger::free_channel(int key, int64_t frame)
{
    int& next = next_channel_[key];
    for (int tried = 0; tried < channel_count; ++tried) {
        int channel = (next + tried) % channel_count;
        // Slots that never had a note-off have `off_at_` at the minimum, so they always pass this
        // test.
        if (channel == drum_channel || busy_[channel][key] || off_at_[channel][key] > frame)
            continue;
        // The search for this key starts after the chosen channel next time, so repeated strikes
        // on a key take channels 0, 1, 2 and so on, skipping 9.
        next = (channel + 1) % channel_count;
        return channel;
    }
    return std::nullopt;
}

} // namespace plat
