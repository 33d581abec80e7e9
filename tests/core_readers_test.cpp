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

Bytes WithByte(Bytes b)
{
    b.push_back(0);
    return b;
}

Bytes MostChimes()
{
    std::vector<int32_t> words(1 + 3 * kPreferencesMostChimes + 1, 0);
    words[0] = kPreferencesMostChimes;
    return Words(words);
}

// The own set's file with a name of `length` characters, "a" to "z" over and over.
std::vector<int32_t> NamedFile(int32_t length)
{
    auto words = OwnSetFile();
    words.erase(words.begin() + 7, words.begin() + 10);
    std::vector<int32_t> name{length};
    for (int32_t i = 0; i < length; ++i)
        name.push_back('a' + i % 26);
    words.insert(words.begin() + 7, name.begin(), name.end());
    return words;
}

// The largest file the writer writes: 36 chimes and the longest name.
std::vector<int32_t> LargestFile()
{
    auto words = NamedFile(kPreferencesLongestName);
    words[0] = kPreferencesMostChimes;
    words.erase(words.begin() + 1, words.begin() + 7);
    words.insert(words.begin() + 1, std::size_t(3 * kPreferencesMostChimes), 60);
    return words;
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
        {"the longest name a file name has", Words(NamedFile(255)), PreferencesState::Usable},
        {"a name longer than any file name", Words(NamedFile(256)), PreferencesState::Damaged},
        {"a name of a million characters, all there", Words(NamedFile(1000000)), PreferencesState::Damaged},
        {"the largest file the writer writes", Words(LargestFile()), PreferencesState::Usable},
        {"one byte more than that", WithByte(Words(LargestFile())), PreferencesState::Damaged},
        {"junk", Bytes(1 << 20, 0), PreferencesState::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodePreferences(c.bytes).state, c.state);
    }
}

TEST(PreferencesDecode, TheLargestFileIsAsLargeAsTheWriterWrites)
{
    EXPECT_EQ(Words(LargestFile()).size(), kPreferencesLargestFile);
    const PreferencesRead read = DecodePreferences(Words(LargestFile()));
    ASSERT_EQ(read.state, PreferencesState::Usable);
    EXPECT_EQ(EncodePreferences(read.value), Words(LargestFile()));
}

// The writer never writes a file its reader calls damaged: a name longer than any file name's (none
// the program makes, but the state may hold any text) is kept to its first 255 characters.
TEST(PreferencesDecode, ANameLongerThanAFileNameIsWrittenAsItsFirst255Characters)
{
    Preferences p = DecodePreferences(Words(OwnSetFile())).value;
    std::string name;
    for (int i = 0; i < 300; ++i)
        name += "\xc3\xa9"; // two bytes of UTF-8, one character
    p.name = name;
    const PreferencesRead read = DecodePreferences(EncodePreferences(p));
    ASSERT_EQ(read.state, PreferencesState::Usable);
    EXPECT_EQ(read.value.name, name.substr(0, 2 * 255));

    // A 255-byte Latin-1 file name, each byte a character, is within the bound; read back, its
    // UTF-8 is longer than 255 bytes, and it still reads.
    p.name = std::string(255, '\xe9');
    const PreferencesRead latin = DecodePreferences(EncodePreferences(p));
    ASSERT_EQ(latin.state, PreferencesState::Usable);
    EXPECT_EQ(latin.value.name, name.substr(0, 2 * 255));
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
        {"the most chimes a save keeps", record(99, 35, {60}, {})},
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

// A full set of 36, or a count beyond the slots held to 36, is saved as 35 chimes; from then on the
// set reads back as itself.
TEST(ChimeSetDecode, AFullSetIsSavedAsItsFirstThirtyFiveAndThenReadsBackAsItself)
{
    for (int count : {36, 40, 255}) {
        SCOPED_TRACE(count);
        Bytes bytes(110, 0);
        bytes[0] = 98;
        bytes[1] = uint8_t(count);
        for (int i = 0; i < 36; ++i) {
            bytes[std::size_t(2 + i)] = uint8_t(40 + i);
            bytes[std::size_t(38 + i)] = 12;
            bytes[std::size_t(74 + i)] = uint8_t(i % 3 * 25);
        }
        const auto first = DecodeChimeSetRecord(bytes);
        ASSERT_TRUE(first);
        ASSERT_EQ(first->addchime, 36);
        const ChimeSetSave saved = EncodeChimeSet(*first);
        const auto second = DecodeChimeSetRecord(saved.record.data(), saved.record.size());
        ASSERT_TRUE(second);
        EXPECT_EQ(second->addchime, 35);
        for (int i = 0; i < 35; ++i) {
            EXPECT_EQ(second->charr[i], first->charr[i]) << i;
            EXPECT_EQ(second->ptch[i], first->ptch[i]) << i;
        }
        const ChimeSetSave again = EncodeChimeSet(*second);
        const auto third = DecodeChimeSetRecord(again.record.data(), again.record.size());
        ASSERT_TRUE(third);
        EXPECT_EQ(static_cast<const ChimeSet&>(*third), static_cast<const ChimeSet&>(*second));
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
        {"a line longer than a name", std::string(300, 'x') + "\nD", {std::string(255, 'x'), "D"}, ""},
        {"a cut that would split a character", std::string(254, 'x') + "\xc3\xa9yz\nD", {std::string(254, 'x'), "D"},
         ""},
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
