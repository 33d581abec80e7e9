// The file readers as pure functions: bytes to a value (or why the bytes are no value), and back.
// What applying a value does to the program is tested with the program (core_preferences_test,
// chime_set_record_test); here, what the bytes mean, and that a value written and read again is the
// same value.
#include "core/chime_set_record.h"
#include "core/note_names.h"
#include "core/preferences.h"
#include "preferences_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes MostChimes()
{
    std::vector<int32_t> words(1 + 3 * kPreferencesMostChimes + 1, 0);
    words[0] = kPreferencesMostChimes;
    return Words(words);
}

// Decoded, encoded and decoded again: the same settings.
void ExpectPreferencesRoundTrip(const Bytes& bytes)
{
    const PreferencesRead first = DecodePreferences(bytes);
    ASSERT_EQ(first.state, PreferencesState::Usable);
    const PreferencesRead second = DecodePreferences(EncodePreferences(first.value));
    ASSERT_EQ(second.state, PreferencesState::Usable);
    EXPECT_EQ(second.value, first.value);
}

} // namespace

TEST(PreferencesDecode, AQuitsFileGivesItsSettingsAndEncodesWordForWord)
{
    const PreferencesRead read = DecodePreferences(Words(OwnSetFile()));
    ASSERT_EQ(read.state, PreferencesState::Usable);
    const Preferences& p = read.value;
    EXPECT_EQ(p.charr, (std::vector<int32_t>{60 * 256 + 128, 64 * 256}));
    EXPECT_EQ(p.ptch, (std::vector<int32_t>{12, 99}));
    EXPECT_EQ(p.name, "ab");
    EXPECT_EQ(p.button, 12);
    EXPECT_EQ(p.gusty, 1);
    EXPECT_EQ(p.random_presets[12], 1);
    EXPECT_EQ(p.random_period, 40);
    EXPECT_EQ(p.top_small, 120);
    EXPECT_EQ(p.left_large, 200);
    EXPECT_EQ(p.volume, 90);
    EXPECT_EQ(p.wind, 55);
    EXPECT_EQ(EncodePreferences(p), Words(OwnSetFile()));
}

TEST(PreferencesDecode, WhatTheBytesAre)
{
    struct Case {
        const char* what;
        Bytes bytes;
        PreferencesState state;
    };
    auto older = OwnSetFile();
    older.resize(older.size() - 7); // ends before the positions, volume and wind
    const Case cases[] = {
        {"an empty file", {}, PreferencesState::Unfilled},
        {"a file cut inside its count", {0, 0, 0}, PreferencesState::Unfilled},
        {"a file that ends before its name length", Words({2, 60, 64, 50, 0, 12, 99}), PreferencesState::Unfilled},
        {"a file of an older length", Words(older), PreferencesState::Usable},
        {"a whole file", Words(OwnSetFile()), PreferencesState::Usable},
        {"the most chimes the arrays hold", MostChimes(), PreferencesState::Usable},
        {"count above the arrays", Words({37, 1, 2, 3}), PreferencesState::Damaged},
        {"negative count", Words({-5, 0, 0}), PreferencesState::Damaged},
        {"name longer than the file", Words({0, 1000000000, 65}), PreferencesState::Damaged},
        {"negative name length", Words({0, -3}), PreferencesState::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodePreferences(c.bytes).state, c.state);
    }
}

TEST(PreferencesDecode, FallBacksApplyToTheValuesRead)
{
    struct Case {
        int32_t form, volume, wind;
        int32_t want_form, want_volume, want_wind;
    };
    for (const Case& c : {Case{1, 30, 42, 1, 30, 42}, Case{-1, 29, 41, 0, 75, 76}, Case{5, 0, 0, 0, 75, 76},
                          Case{0, 200, 300, 0, 200, 300}}) {
        auto words = OwnSetFile();
        const std::size_t n = words.size();
        words[n - 7] = c.form;
        words[n - 2] = c.volume;
        words[n - 1] = c.wind;
        const Preferences p = DecodePreferences(Words(words)).value;
        EXPECT_EQ(p.window_form, c.want_form) << c.form;
        EXPECT_EQ(p.volume, c.want_volume) << c.volume;
        EXPECT_EQ(p.wind, c.want_wind) << c.wind;
    }
}

TEST(PreferencesDecode, NamesAndFilesOfAnOlderLengthRoundTrip)
{
    auto older = OwnSetFile();
    older.resize(older.size() - 7);
    auto unnamed = OwnSetFile();
    unnamed.erase(unnamed.begin() + 7, unnamed.begin() + 10);
    unnamed.insert(unnamed.begin() + 7, 0);
    auto foreign = OwnSetFile();
    foreign[8] = 0x98a8;       // a character beyond ASCII
    foreign[9] = 0xD800;       // no character: stored as U+FFFD from then on
    for (const auto& words : {OwnSetFile(), older, unnamed, foreign}) {
        SCOPED_TRACE(words.size());
        ExpectPreferencesRoundTrip(Words(words));
    }
}

// Found by fuzzing: hundredths below 0, or a whole semitone so large that the pitch passes 32 bits,
// gave a pitch the next save wrote as a different one, so a damaged file's set changed again at the
// quit after the start that read it.
TEST(PreferencesDecode, ADamagedPitchIsTakenAsTheNextSaveWritesIt)
{
    struct Case {
        const char* what;
        int32_t whole, hundredths;
        int32_t pitch;
    };
    const Case cases[] = {
        {"hundredths just below 0", 60, -1, 59 * 256 + 253},
        {"hundredths far below 0, carried under note 0", 60, -83886080, 60 * 256},
        {"a whole semitone beyond 32 bits", 0x48000000, 25, 8388607 * 256 + 253},
        {"the largest semitone that fits, with hundredths that carry it over", 8388607, 150, 8388607 * 256 + 253},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto words = OwnSetFile();
        words[1] = c.whole;
        words[3] = c.hundredths;
        const Bytes bytes = Words(words);
        EXPECT_EQ(DecodePreferences(bytes).value.charr[0], c.pitch);
        ExpectPreferencesRoundTrip(bytes);
    }
}

TEST(PreferencesDecode, PitchesAFileHoldsComeBackAsWritten)
{
    // Every hundredths value, on a low, a middle and the highest note. (Note 0 with a fraction is
    // none the writer writes: below half a semitone it stays note 0.)
    for (int32_t whole : {1, 60, 127}) {
        for (int32_t hundredths = 0; hundredths <= 99; ++hundredths) {
            auto words = OwnSetFile({.hundredths = hundredths});
            words[1] = whole;
            const Bytes bytes = Words(words);
            const Preferences p = DecodePreferences(bytes).value;
            EXPECT_EQ(EncodePreferences(p), bytes) << whole << " " << hundredths;
        }
    }
}

TEST(ChimeSetDecode, ARecordReadSavedAndReadAgainIsTheSameSet)
{
    auto record = [](int marker, int count, std::vector<int> pitches, std::vector<int> hundredths) {
        Bytes b(kChimeSetRecordLength, 0);
        b[0] = uint8_t(marker);
        b[1] = uint8_t(count);
        for (std::size_t i = 0; i < pitches.size(); ++i) {
            b[2 + i] = uint8_t(pitches[i]);
            b[38 + i] = uint8_t(i + 1);
        }
        for (std::size_t i = 0; i < hundredths.size(); ++i)
            b[74 + i] = uint8_t(hundredths[i]);
        return b;
    };
    Bytes legacy(29, 0);
    legacy[0] = 12;
    legacy[1] = 50;
    legacy[3] = 200;
    legacy[15] = 9;
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"plain", record(99, 3, {60, 64, 67, 90}, {})},
        {"fractional", record(98, 4, {60, 60, 60, 60}, {50, 1, 99, 33})},
        {"fractional with hundredths 0", record(98, 2, {60, 64}, {0, 0})},
        {"damaged hundredths and a semitone above 127", record(98, 3, {200, 0, 60}, {255, 238, 100})},
        {"count beyond the slots", record(99, 255, {60}, {})},
        {"legacy", legacy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto first = DecodeChimeSetRecord(c.bytes);
        ASSERT_TRUE(first);
        const ChimeSetSave saved = EncodeChimeSet(*first);
        const auto second = DecodeChimeSetRecord(saved.record.data(), saved.record.size());
        ASSERT_TRUE(second);
        EXPECT_EQ(static_cast<const ChimeSet&>(*second), static_cast<const ChimeSet&>(*first));
    }
}

TEST(NoteNamesDecode, LinesAsTheFileHoldsThem)
{
    std::string long_file;
    for (int i = 0; i < 200; ++i)
        long_file += "n" + std::to_string(i) + "\n";
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> first; // the leading names; every other one empty
        std::string last;
    } cases[] = {
        {"an empty file", "", {}, ""},
        {"each kind of line end", "C-1\r\nC#-1\rD-1\nD#-1", {"C-1", "C#-1", "D-1", "D#-1"}, ""},
        {"empty lines in the middle", "C\n\n\nE\n", {"C", "", "", "E"}, ""},
        {"CR CR is two line ends", "C\r\rD", {"C", "", "D"}, ""},
        {"a file longer than the names", long_file, {"n0", "n1"}, "n119"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const NoteNames names = DecodeNoteNames(c.text);
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(names[i], c.first[i]) << i;
        for (std::size_t i = c.first.size(); i + 1 < names.size(); ++i)
            EXPECT_EQ(names[i], c.last.empty() ? "" : "n" + std::to_string(i)) << i;
        EXPECT_EQ(names.back(), c.last);
        EXPECT_EQ(DecodeNoteNames(EncodeNoteNames(names)), names);
    }
}
