// The note player's bookkeeping, without a synthesiser: which notes a velocity 0 ends and which
// notes give way when too many ring.
#include "platform/sound/note_ledger.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace {

using plat::NoteLedger;
using plat::NoteLimits;
using plat::NotePitch;
using plat::VoiceSlot;

NotePitch pitch(int p)
{
    return *plat::resolve_pitch(p);
}

TEST(NoteLedger, PitchesResolveToAKeyAndAFractionOrToNothing)
{
    struct Case {
        int pitch;
        bool plays;
        int key;
        int fraction;
    };
    const Case cases[] = {
        {-1, false, 0, 0},     {0, true, 0, 0},        {60, true, 60, 0},
        {127, true, 127, 0},   {128, true, 0, 128},    {15360, true, 60, 0},
        {17792, true, 69, 128}, {32767, true, 127, 255}, {32768, false, 0, 0},
    };
    for (const Case& c : cases) {
        auto resolved = plat::resolve_pitch(c.pitch);
        ASSERT_EQ(resolved.has_value(), c.plays) << "pitch " << c.pitch;
        if (c.plays) {
            EXPECT_EQ(resolved->key, c.key) << "pitch " << c.pitch;
            EXPECT_EQ(resolved->fraction, c.fraction) << "pitch " << c.pitch;
        }
    }
}

TEST(NoteLedger, VelocityZeroEndsExactlyTheNotesOfItsIdentity)
{
    struct Strike {
        int player;
        int instrument;
        int pitch;
    };
    // One note as a plain 60, and neighbours that differ in one part of the identity each.
    const Strike strikes[] = {{1, 12, 60}, {1, 9, 60}, {2, 12, 60}, {1, 12, 61}, {1, 12, 15361}};
    struct Case {
        const char* what;
        Strike ending;
        std::set<int> ended; // indexes into strikes
    };
    const Case cases[] = {
        {"fixed-point form of a plain note", {1, 12, 15360}, {0}},
        {"plain form", {1, 12, 60}, {0}},
        {"another instrument", {1, 9, 15360}, {1}},
        {"another player", {2, 12, 60}, {2}},
        {"a 256th higher", {1, 12, 15361}, {4}},
        {"nothing of that identity", {3, 12, 60}, {}},
    };
    for (const Case& c : cases) {
        NoteLedger ledger;
        std::vector<VoiceSlot> slots, released;
        for (const Strike& s : strikes)
            slots.push_back(ledger.start(s.player, s.instrument, pitch(s.pitch), 0, released));

        auto ended = ledger.end(c.ending.player, c.ending.instrument, pitch(c.ending.pitch));

        std::vector<VoiceSlot> expected;
        for (int i : c.ended)
            expected.push_back(slots[i]);
        EXPECT_EQ(ended, expected) << c.what;
        EXPECT_EQ(ledger.sounding(), std::size(strikes) - c.ended.size()) << c.what;
    }
}

TEST(NoteLedger, RepeatedStrikesOfOneNoteRingOnTheirOwnChannelsAndOneVelocityZeroEndsThemAll)
{
    NoteLedger ledger;
    std::vector<VoiceSlot> released;
    std::set<int> channels;
    for (int i = 0; i < 15; ++i) {
        VoiceSlot slot = ledger.start(1, 12, pitch(64), i, released);
        EXPECT_EQ(slot.key, 64);
        EXPECT_NE(slot.channel, NoteLedger::drum_channel);
        channels.insert(slot.channel);
    }
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(channels.size(), 15u);
    EXPECT_EQ(ledger.end(1, 12, pitch(64 * 256)).size(), 15u);
    EXPECT_EQ(ledger.sounding(), 0u);
}

// A note that answers the user's hand is placed sooner than timed notes played just before it: a
// slot whose note-off still lies ahead of the new note's frame would have that note-off cut the new
// note short, so another slot is found, even if an old note must give way for it.
TEST(NoteLedger, ANoteTakesNoSlotWhoseNoteOffComesAfterItsFrame)
{
    struct Case {
        const char* what;
        int64_t frame; // the new note's
        bool takes_the_ended_slot;
    };
    const Case cases[] = {
        {"before the note-off", 15000, false},
        {"at the note-off", 20000, true},
        {"after it", 25000, true},
        {"with no frame given", std::numeric_limits<int64_t>::max(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoteLedger ledger;
        std::vector<VoiceSlot> released;
        std::vector<VoiceSlot> slots; // key 64 on every channel, each note its own instrument
        for (int i = 0; i < 15; ++i)
            slots.push_back(ledger.start(1, i + 1, pitch(64), i, released, 1000 * i));
        ASSERT_TRUE(released.empty());
        const std::vector<VoiceSlot> ended = ledger.end(1, 1, pitch(64));
        ASSERT_EQ(ended, std::vector<VoiceSlot>{slots[0]});
        ledger.note_off_at(slots[0], 20000);

        const VoiceSlot slot = ledger.start(2, 12, pitch(64), 100, released, c.frame);
        if (c.takes_the_ended_slot) {
            EXPECT_EQ(slot, slots[0]);
            EXPECT_TRUE(released.empty());
        } else {
            // the oldest note still ringing on the key gives way, at the new note's frame
            EXPECT_EQ(released, std::vector<VoiceSlot>{slots[1]});
            EXPECT_EQ(slot, slots[1]);
        }
    }
}

TEST(NoteLedger, OldestNotesGiveWayWhenTooManyRing)
{
    struct Strike {
        int player;
        int key;
    };
    auto repeated = [](Strike s, int times) { return std::vector<Strike>(times, s); };
    auto join = [](std::vector<std::vector<Strike>> parts) {
        std::vector<Strike> all;
        for (auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* what;
        std::size_t cap;
        std::vector<Strike> strikes; // in order, a millisecond apart
        std::vector<int> released;   // indexes into strikes, in release order
    };
    const Case cases[] = {
        {"up to the cap", 5, join({{{2, 70}}, repeated({1, 70}, 2), {{1, 20}, {1, 21}, {1, 22}}}), {}},
        {"two over the cap: the player's two oldest, not another player's", 5,
         join({{{2, 70}}, repeated({1, 70}, 2), {{1, 20}, {1, 21}, {1, 22}, {1, 23}, {1, 24}}}), {1, 2}},
        {"a sixteenth note on a key every channel sounds: the key's oldest, whoever's", 48,
         join({{{2, 70}}, repeated({1, 70}, 15)}), {0}},
    };
    for (const Case& c : cases) {
        NoteLedger ledger(NoteLimits{.max_notes_per_player = c.cap, .max_age_ms = 30000});
        std::vector<VoiceSlot> started, released;
        int64_t t = 0;
        for (const Strike& s : c.strikes)
            started.push_back(ledger.start(s.player, 12, pitch(s.key), t++, released));

        std::vector<VoiceSlot> expected;
        for (int i : c.released)
            expected.push_back(started[i]);
        EXPECT_EQ(released, expected) << c.what;
    }
}

TEST(NoteLedger, NotesAreReleasedOnceTheyReachTheAgeLimit)
{
    NoteLedger ledger(NoteLimits{.max_notes_per_player = 48, .max_age_ms = 30000});
    std::vector<VoiceSlot> released;
    VoiceSlot first = ledger.start(1, 12, pitch(60), 1000, released);
    ledger.start(1, 12, pitch(62), 5000, released);

    EXPECT_TRUE(ledger.expire(30999).empty());
    EXPECT_EQ(ledger.expire(31000), std::vector<VoiceSlot>{first});
    EXPECT_EQ(ledger.sounding(), 1u);
}

} // namespace
