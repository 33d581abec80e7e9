// The chime-set record: what the one writer puts in a file, byte for byte, and what the one reader
// makes of any file, however short, long or foreign.
#include <cctype>
#include "core/chime_set_file.h"
#include "core/module1.h"
#include "core/pitch.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A 110-byte record: marker, count, then the given leading pitches, instruments and hundredths;
// every other byte 0.
Bytes Record(int marker, int count, std::initializer_list<int> pitches, std::initializer_list<int> instruments,
             std::initializer_list<int> hundredths = {})
{
    // The offsets give the new layout: byte 0 is the marker and byte 1 the count, followed by
    // three runs of 36 slots each. Pitches sit at 2 to 37, instruments at 38 to 73 and hundredths
    // at 74 to 109, so a record is 110 bytes long.
    Bytes b(110, 0);
    // The uint8_t casts keep only the low byte, so 255 is the largest value these helpers write as
    // given.
    b[0] = uint8_t(marker);
    b[1] = uint8_t(count);
    int i = 0;
    for (int p : pitches)
        b[2 + i++] = uint8_t(p);
    i = 0;
    for (int q : instruments)
        b[38 + i++] = uint8_t(q);
    i = 0;
    for (int h : hundredths)
        b[74 + i++] = uint8_t(h);
    return b;
}

// A 29-byte record of the old layout: count, 14 pitches, 14 instruments.
Bytes LegacyRecord(int count, std::initializer_list<int> pitches, std::initializer_list<int> instruments)
{
    // The old layout has no marker and no hundredths: the count is at byte 0, 14 pitches at 1 to
    // 14 and 14 instruments at 15 to 28, 29 bytes in all.
    Bytes b(29, 0);
    b[0] = uint8_t(count);
    int i = 0;
    for (int p : pitches)
        b[1 + i++] = uint8_t(p);
    i = 0;
    for (int q : instruments)
        b[15 + i++] = uint8_t(q);
    return b;
}

// Fills the slots from 0 in the order given and sets addchime to how many there were. Slots past
// them keep whatever was there before, and several tests rely on that to check what happens to
// leftovers.
void SetChimes(std::initializer_list<std::pair<int, int>> chimes)
{
    int i = 0;
    for (auto [p, q] : chimes) {
        Module1.charr(i) = p;
        Module1.ptch(i) = q;
        ++i;
    }
    Module1.addchime = i;
}

// Copies the record into the same vector type Record builds, so the two compare with one
// EXPECT_EQ.
Bytes AsBytes(const ChimeSetRecord& r) { return Bytes(r.begin(), r.end()); }

// Gathers the first n pitch slots so that a whole run can be checked against one vector.
std::vector<int32_t> Pitches(int n)
{
    std::vector<int32_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(Module1.charr(i));
    return v;
}

class ChimeSetRecordTest : public ProgramTest {
protected:
    // Reads every byte in binary mode, so the written file can be compared with the record byte
    // for byte.
    Bytes FileBytes(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    plat::FolderItem WriteFixture(const std::string& name, const Bytes& bytes)
    {
        // Fixtures go in the program's chime folder under app_dir, and a name used again is
        // overwritten.
        auto p = app_dir / "My Chime Files" / name;
        // An ofstream opened without app or in truncates the file, so a shorter fixture under a
        // reused name keeps none of the earlier one's bytes.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return plat::FolderItem(p);
    }
};

// ---- writing

TEST_F(ChimeSetRecordTest, PlainSetIsWrittenWithMarker99AndLeftoverSlotsThenComesBackInFixedPointForm)
{
    // All three counted pitches are plain note numbers, so the record is written with marker 99
    // and every hundredth 0.
    SetChimes({{60, 12}, {64, 12}, {67, 9}});
    // Slots beyond the count keep what an earlier, larger set left there.
    Module1.charr(3) = 72;
    Module1.ptch(3) = 15;

    ChimeSetSave saved = BuildChimeSetRecord();
    Bytes expected = Record(99, 3, {60, 64, 67, 72}, {12, 12, 9, 15});
    EXPECT_EQ(AsBytes(saved.record), expected);

    // Storing the save turns each counted plain note into semitone times 256, so 64 becomes 16384.
    // Slot 3 lies past the count and keeps its plain 72.
    StoreSavedChimeSet(saved);
    EXPECT_EQ(Pitches(4), (std::vector<int32_t>{15360, 16384, 17152, 72}));
    EXPECT_EQ(Module1.ptch(2), 9);

    // The same set saved again is a fractional record with every hundredth 0.
    expected[0] = 98;
    // The counted pitches are now 15360 and above, but the builder still writes their semitone
    // bytes 60, 64 and 67 with hundredths 0; only the marker byte differs from the first save.
    EXPECT_EQ(AsBytes(BuildChimeSetRecord().record), expected);
}

TEST_F(ChimeSetRecordTest, FractionalPitchIsSplitIntoSemitoneAndHundredthsAndKeptInMemory)
{
    // 15488 is 60*256 + 128, and 128/256 of a semitone is 50 hundredths. Slot 1 is therefore
    // written as semitone 60 with hundredth 50, which makes the record fractional (marker 98).
    SetChimes({{64, 9}, {15488, 12}});
    ChimeSetSave saved = BuildChimeSetRecord();
    EXPECT_EQ(AsBytes(saved.record), Record(98, 2, {64, 60}, {9, 12}, {0, 50}));
    StoreSavedChimeSet(saved);
    // The store turns the plain 64 in slot 0 into 16384; the fractional 15488 is left as it was.
    EXPECT_EQ(Pitches(2), (std::vector<int32_t>{16384, 15488}));
}

TEST_F(ChimeSetRecordTest, NoteZeroStaysZeroAndDoesNotMakeTheRecordFractional)
{
    // Both pitches are plain notes, so the marker stays 99. Once stored, note 0 stays 0 while 60
    // becomes 15360.
    SetChimes({{0, 12}, {60, 12}});
    ChimeSetSave saved = BuildChimeSetRecord();
    EXPECT_EQ(saved.record[0], 99);
    StoreSavedChimeSet(saved);
    EXPECT_EQ(Pitches(2), (std::vector<int32_t>{0, 15360}));
}

TEST_F(ChimeSetRecordTest, ThirtySixChimesAreSavedAsThirtyFiveWithAllSlotsWritten)
{
    // A set of 36 can only come from a file. The builder writes a count of 35 but still writes all
    // 36 slots: pitch 75 at byte 37 and instrument 36 at byte 73.
    for (int i = 0; i < 36; ++i) {
        Module1.charr(i) = 40 + i;
        Module1.ptch(i) = 1 + i;
    }
    Module1.addchime = 36;
    ChimeSetSave saved = BuildChimeSetRecord();
    EXPECT_EQ(saved.record[1], 35);
    EXPECT_EQ(saved.record[2 + 35], 75);
    EXPECT_EQ(saved.record[38 + 35], 36);
    StoreSavedChimeSet(saved);
    // Only storing the save lowers addchime to the 35 the record holds.
    EXPECT_EQ(Module1.addchime, 35);
}

TEST_F(ChimeSetRecordTest, LeftoverFixedPointPitchBeyondTheCountIsWrittenAsItsLowByte)
{
    SetChimes({{60, 12}});
    Module1.charr(1) = 15488; // 0x3C80, from an earlier set
    ChimeSetSave saved = BuildChimeSetRecord();
    EXPECT_EQ(saved.record[0], 99);
    // Byte 3 is pitch slot 1. Because that slot lies past the count, only the low byte 0x80 of
    // 0x3C80 goes in, with no hundredth at byte 75 and no effect on the marker.
    EXPECT_EQ(saved.record[3], 0x80);
    EXPECT_EQ(saved.record[75], 0);
}

TEST_F(ChimeSetRecordTest, BuildingTheRecordChangesNothingUntilTheSaveIsStored)
{
    // A store would change both the plain 60 and the count of 36, so checking them after only a
    // build shows that the builder leaves Module1 as it was.
    SetChimes({{60, 12}, {15488, 12}});
    Module1.addchime = 36;
    BuildChimeSetRecord();
    EXPECT_EQ(Module1.addchime, 36);
    EXPECT_EQ(Pitches(2), (std::vector<int32_t>{60, 15488}));
}

TEST_F(ChimeSetRecordTest, WrittenFileIsExactlyTheRecordAndAFileThatCannotBeWrittenIsReported)
{
    SetChimes({{60, 12}, {15488, 9}});
    ChimeSetSave saved = BuildChimeSetRecord();
    auto target = app_dir / "My Chime Files" / "two.alf";
    // ASSERT stops the test here if the write fails, rather than going on to compare a file that
    // is not there.
    ASSERT_TRUE(WriteChimeSetFile(plat::FolderItem(target), saved.record));
    EXPECT_EQ(FileBytes(target), AsBytes(saved.record));

    // Writing into a folder that does not exist returns false and creates nothing at that path.
    auto nowhere = app_dir / "No Such Folder" / "two.alf";
    EXPECT_FALSE(WriteChimeSetFile(plat::FolderItem(nowhere), saved.record));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// ---- reading

struct ReadCase {
    const char* what;
    Bytes bytes;
    bool read;
    // The count expected after a successful read; it is not checked when read is false.
    int32_t addchime;
    std::vector<int32_t> pitches;     // leading slots
    std::vector<int32_t> instruments; // leading slots
};

// Cases print as their description.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }


// Combines the file-writing fixture with one ReadCase per instance.
class ChimeSetReadTest : public ChimeSetRecordTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ChimeSetReadTest, FileGivesTheSetItsLayoutHolds)
{
    const ReadCase& c = GetParam();
    // Every slot starts out as a leftover of an earlier set.
    for (int i = 0; i < 36; ++i) {
        // The value 100 is not in any case's expected slots, so a slot still holding 100 shows the
        // reader left it alone. The plain record case expects slot 3 to be 0, which means a
        // new-layout read overwrites slots past the count with the file's bytes.
        Module1.charr(i) = 100;
        Module1.ptch(i) = 100;
    }
    Module1.addchime = 5;

    bool read = LoadChimeSetFile(WriteFixture("case.alf", c.bytes));
    ASSERT_EQ(read, c.read) << c.what;
    // A failed read must leave the count and the slots exactly as they were set above.
    if (!read) {
        EXPECT_EQ(Module1.addchime, 5) << c.what;
        EXPECT_EQ(Module1.charr(0), 100) << c.what;
        return;
    }
    EXPECT_EQ(Module1.addchime, c.addchime) << c.what;
    EXPECT_EQ(Pitches(int(c.pitches.size())), c.pitches) << c.what;
    for (std::size_t i = 0; i < c.instruments.size(); ++i)
        EXPECT_EQ(Module1.ptch(int(i)), c.instruments[i]) << c.what << " slot " << i;
}

// Pads the record with 0xAB bytes, which a reader that stops at the record's end never looks at.
Bytes WithTail(Bytes b, std::size_t extra)
{
    b.resize(b.size() + extra, 0xAB);
    return b;
}

// Shortening drops the end of the record; the cases use this to cut a record one byte below the
// length its marker needs.
Bytes Truncated(Bytes b, std::size_t length)
{
    b.resize(length);
    return b;
}

// The first byte is neither 99 nor 98, so the file is read in the old layout. Its count 255 is cut
// to 14, the pitch byte 0xD8, which lies above the notes, reads as 1, and the next bytes read as
// 0x41.
Bytes Jpeg()
{
    Bytes b(400, 0x41);
    b[0] = 0xFF;
    b[1] = 0xD8;
    return b;
}

// A plain record needs 74 bytes, since its hundredths are never read, and a fractional one needs
// all 110; one byte fewer fails. Counts are cut to 36, or to 14 in the old layout. A fractional
// pitch reads as semitone*256 plus round(h*256/100), so 60 with 1 hundredth becomes 15360 + 3 =
// 15363.
INSTANTIATE_TEST_SUITE_P(
    ChimeSetRecord, ChimeSetReadTest,
    ::testing::Values(
        ReadCase{"plain record", Record(99, 3, {60, 64, 67}, {12, 12, 9}), true, 3, {60, 64, 67, 0}, {12, 12, 9, 0}},
        ReadCase{"plain record without its unread hundredths", Truncated(Record(99, 2, {60, 64}, {12, 9}), 74), true,
                 2, {60, 64, 0}, {12, 9, 0}},
        ReadCase{"plain record one byte short", Truncated(Record(99, 2, {60, 64}, {12, 9}), 73), false, 0, {}, {}},
        ReadCase{"fractional record with hundredths 0", Record(98, 2, {60, 64}, {12, 9}, {0, 0}), true, 2, {60, 64},
                 {12, 9}},
        ReadCase{"fractional record with hundredths", Record(98, 4, {60, 60, 60, 60}, {12, 12, 12, 12}, {50, 1, 99, 33}),
                 true, 4, {15488, 15363, 15613, 15444}, {12, 12, 12, 12}},
        ReadCase{"fractional record one byte short", Truncated(Record(98, 1, {60}, {12}, {50}), 109), false, 0, {}, {}},
        ReadCase{"record with trailing bytes", WithTail(Record(99, 1, {72}, {13}), 50), true, 1, {72}, {13}},
        ReadCase{"count of a full set of 36", Record(99, 36, {60}, {12}), true, 36, {60}, {12}},
        ReadCase{"count beyond the slots", Record(99, 40, {60}, {12}), true, 36, {60}, {12}},
        ReadCase{"largest count byte", Record(98, 255, {60}, {12}), true, 36, {60}, {12}},
        ReadCase{"legacy record", LegacyRecord(12, {50, 52, 200}, {9, 10, 11}), true, 12, {50, 52, 1, 0}, {9, 10, 11, 0}},
        ReadCase{"legacy record with a count beyond its 14 slots", LegacyRecord(20, {50}, {9}), true, 14, {50}, {9}},
        ReadCase{"legacy record one byte short", Truncated(LegacyRecord(1, {50}, {9}), 28), false, 0, {}, {}},
        ReadCase{"empty file", Bytes{}, false, 0, {}, {}},
        ReadCase{"picture file read as the old layout", Jpeg(), true, 14, {1, 0x41}, {0x41}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) {
        // gtest accepts only letters, digits and underscores in test names, so every other
        // character of the description becomes '_'.
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// The memory the process has mapped, in bytes.
std::size_t MappedBytes()
{
    // /proc/self/status gives VmSize in kB. The number after the 7-character "VmSize:" prefix is
    // scaled by 1024, and stoul skips the spaces in front of it. Without such a line the result is
    // 0.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoul(line.substr(7)) * 1024;
    return 0;
}

TEST_F(ChimeSetRecordTest, AFileFarLongerThanARecordIsReadNoFurtherThanTheRecord)
{
    // A record followed by 256 MB of nothing (sparse: it costs no disk), read in a child process
    // that may map only 64 MB more than it has: reading the whole file would run out of memory.
    const auto f = WriteFixture("huge.alf", Record(99, 3, {60, 64, 67}, {12, 12, 9}));
    // resize_file extends the file with zero bytes, so the record at its start is unchanged.
    std::filesystem::resize_file(f.path(), std::uintmax_t(256) << 20);
    // The memory limit is set in a child process so that the test process itself never runs under
    // the lower limit.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        // RLIMIT_AS counts the whole address space, so the allowance is what the child has mapped
        // now plus 64 MB, far below the 256 MB file.
        limit.rlim_cur = MappedBytes() + (std::size_t(64) << 20);
        ::setrlimit(RLIMIT_AS, &limit);
        // catch (...) turns any throw, such as a failed allocation, into exit code 2. _exit ends
        // the child without running the test framework's exit handlers in the copied process.
        try {
            const auto set = ReadChimeSetFile(f);
            ::_exit(set && set->addchime == 3 && set->charr[2] == 67 ? 0 : 1);
        } catch (...) {
            ::_exit(2); // out of memory: the reader went on past the record
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal fails here, and its signal number is reported.
    ASSERT_TRUE(WIFEXITED(status)) << "the reader died of signal " << WTERMSIG(status);
    EXPECT_NE(WEXITSTATUS(status), 2) << "the reader ran out of memory";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "no set read";
}

TEST_F(ChimeSetRecordTest, LegacyRecordLeavesSlotsBeyondItsFourteenAsTheyWere)
{
    // Pitch slot 14 and instrument slot 35 both lie past the old layout's 14 slots, so a legacy
    // read must keep them.
    Module1.charr(14) = 77;
    Module1.ptch(35) = 8;
    ASSERT_TRUE(LoadChimeSetFile(WriteFixture("old.alf", LegacyRecord(12, {50}, {9}))));
    EXPECT_EQ(Module1.charr(14), 77);
    EXPECT_EQ(Module1.ptch(35), 8);
}

TEST_F(ChimeSetRecordTest, FilesThatCannotBeReadGiveNoSet)
{
    // A missing file, a folder and an empty FolderItem each give no set.
    EXPECT_FALSE(ReadChimeSetFile(plat::FolderItem(app_dir / "My Chime Files" / "missing.alf")));
    EXPECT_FALSE(ReadChimeSetFile(plat::FolderItem(app_dir / "My Chime Files")));
    EXPECT_FALSE(ReadChimeSetFile(plat::FolderItem()));
}

// ---- round trips

TEST_F(ChimeSetRecordTest, EveryHundredthWrittenIsReadBackAsTheSameHundredth)
{
    // Each hundredth h reads as 60*256 + round(h*256/100), and the build must turn that back into
    // byte 60 and the same h. For example, 33 reads as 84, and 84*100/256 = 32.8 rounds back to
    // 33.
    for (int h = 0; h <= 99; ++h) {
        ASSERT_TRUE(LoadChimeSetFile(WriteFixture("h.alf", Record(98, 1, {60}, {12}, {h}))));
        ChimeSetSave saved = BuildChimeSetRecord();
        EXPECT_EQ(saved.record[2], 60) << h;
        EXPECT_EQ(saved.record[74], h) << h;
    }
}

TEST_F(ChimeSetRecordTest, FractionalPitchSurvivesRepeatedSaveAndOpenUnchanged)
{
    // 60.33, 60.5 and 100/256 lie on (or round back to) a hundredth; 1/256 is finer than one and
    // settles on the whole semitone at the first save.
    SetChimes({{15444, 12}, {15488, 9}, {15460, 12}, {15361, 12}, {64, 13}});
    // The first store settles 15361: 1/256 is 0.39 hundredths, which rounds to 0, so the slot
    // becomes 15360. The plain 64 becomes 16384.
    StoreSavedChimeSet(BuildChimeSetRecord());
    EXPECT_EQ(Pitches(5), (std::vector<int32_t>{15444, 15488, 15460, 15360, 16384}));

    const auto file = plat::FolderItem(app_dir / "My Chime Files" / "tuned.alf");
    // Each round builds, writes, stores and opens again. After an open, whole semitones with
    // hundredth 0 come back as plain 60 and 64, while the fractional pitches stay unchanged.
    for (int round = 0; round < 5; ++round) {
        ChimeSetSave saved = BuildChimeSetRecord();
        ASSERT_TRUE(WriteChimeSetFile(file, saved.record));
        StoreSavedChimeSet(saved);
        ASSERT_TRUE(LoadChimeSetFile(file));
        EXPECT_EQ(Pitches(5), (std::vector<int32_t>{15444, 15488, 15460, 60, 64})) << round;
    }
}

// Whatever a file holds, the set it opens to is one Save As writes back as it is: opening the
// saved file gives the same set again, every slot included. (A full set of 36 is the one exception:
// a save keeps 35 of it; see below.)
TEST_F(ChimeSetRecordTest, AnyRecordOpensToASetThatSaveAsKeeps)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t addchime;
        std::vector<int32_t> pitches; // leading slots, as the first open gives them
    };
    // Hundredth bytes above 99 are taken as 99, so 238 gives 255*256 + 253. Plain bytes above 127
    // move into fixed-point form, so 200 becomes 51200, and a fraction over note 0 falls back to
    // 0. 67 with 33 hundredths gives 17152 + 84 = 17236.
    const Case cases[] = {
        {"hundredths above 99 hold at 99", Record(98, 2, {255, 60}, {12, 12}, {238, 150}), 2,
         {255 * 256 + 253, 60 * 256 + 253}},
        {"a whole pitch above the notes in a plain record", Record(99, 2, {200, 128}, {12, 12}), 2, {200 * 256, 128 * 256}},
        {"a whole pitch above the notes in a fractional record", Record(98, 2, {200, 60}, {12, 12}, {0, 50}), 2,
         {200 * 256, 15488}},
        {"a fraction above a whole pitch above the notes", Record(98, 1, {200}, {12}, {50}), 1, {200 * 256 + 128}},
        {"a sliver above note 0", Record(98, 1, {0}, {12}, {10}), 1, {0}},
        {"slots beyond the count as stored", Record(98, 1, {60, 60, 200}, {12, 12, 12}, {0, 50, 50}), 1, {60, 60, 200}},
        {"the most chimes a save keeps", Record(99, 35, {60, 62}, {12, 12}), 35, {60, 62}},
        {"a legacy pitch byte above the notes", LegacyRecord(2, {200, 60}, {9, 9}), 2, {1, 60}},
        {"ordinary tuned set", Record(98, 3, {60, 64, 67}, {12, 12, 9}, {50, 0, 33}), 3, {15488, 64, 17236}},
    };
    const auto saved_file = plat::FolderItem(app_dir / "My Chime Files" / "saved.alf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing every slot keeps an earlier case's values out; this matters for the legacy
        // case, whose read leaves slots 14 and up untouched.
        for (int i = 0; i < 36; ++i)
            Module1.charr(i) = Module1.ptch(i) = 0;
        ASSERT_TRUE(LoadChimeSetFile(WriteFixture("case.alf", c.bytes)));
        EXPECT_EQ(Module1.addchime, c.addchime);
        EXPECT_EQ(Pitches(int(c.pitches.size())), c.pitches);
        // The count and all 36 pitches and instruments from the first open are kept to compare
        // after the save and the second open.
        const int32_t opened_count = Module1.addchime;
        const std::vector<int32_t> opened = Pitches(36);
        std::vector<int32_t> instruments;
        for (int i = 0; i < 36; ++i)
            instruments.push_back(Module1.ptch(i));

        const ChimeSetSave saved = BuildChimeSetRecord();
        ASSERT_TRUE(WriteChimeSetFile(saved_file, saved.record));
        StoreSavedChimeSet(saved);
        ASSERT_TRUE(LoadChimeSetFile(saved_file));

        EXPECT_EQ(Module1.addchime, opened_count);
        EXPECT_EQ(Pitches(36), opened);
        for (int i = 0; i < 36; ++i)
            EXPECT_EQ(Module1.ptch(i), instruments[i]) << "slot " << i;
    }
}

// A full set of 36, which only a file brings (the editor adds at most 35), opens whole; saving it
// keeps 35, and the saved file opens to those 35 as they were.
TEST_F(ChimeSetRecordTest, AFullSetOfThirtySixOpensWholeAndASaveKeepsItsFirstThirtyFive)
{
    // Fills all 36 slots: pitches 40 to 75, instrument 12 throughout, and hundredth 50 only in
    // slot 35.
    Bytes full(110, 0);
    full[0] = 98;
    full[1] = 36;
    for (int i = 0; i < 36; ++i) {
        full[std::size_t(2 + i)] = uint8_t(40 + i);
        full[std::size_t(38 + i)] = 12;
        full[std::size_t(74 + i)] = i == 35 ? 50 : 0;
    }
    ASSERT_TRUE(LoadChimeSetFile(WriteFixture("full.alf", full)));
    ASSERT_EQ(Module1.addchime, 36);
    EXPECT_EQ(Module1.charr(34), 74);
    EXPECT_EQ(Module1.charr(35), 75 * 256 + 128) << "the 36th chime is a chime of the set, fraction and all";
    // Only the first 35 are compared, since the saved record's count is 35.
    const std::vector<int32_t> opened = Pitches(35);

    const ChimeSetSave saved = BuildChimeSetRecord();
    EXPECT_EQ(saved.record[1], 35);
    const auto file = plat::FolderItem(app_dir / "My Chime Files" / "saved.alf");
    ASSERT_TRUE(WriteChimeSetFile(file, saved.record));
    StoreSavedChimeSet(saved);
    ASSERT_TRUE(LoadChimeSetFile(file));
    EXPECT_EQ(Module1.addchime, 35);
    EXPECT_EQ(Pitches(35), opened);
}

TEST(ChimeSetPitch, ConversionsBetweenFixedPointAndHundredths)
{
    struct Case {
        int32_t pitch;
        int32_t hundredths;
    };
    // Pitches below 128, such as 60 and 127, are plain notes with no fraction. Otherwise the low 8
    // bits become rounded hundredths: 100/256 gives 39 and 2/256 gives 1, while 255/256 (99.6) is
    // held at 99.
    for (Case c : {Case{60, 0}, Case{127, 0}, Case{15360, 0}, Case{15488, 50}, Case{15460, 39}, Case{15361, 0},
                   Case{15362, 1}, Case{15615, 99}, Case{128, 50}})
        EXPECT_EQ(PitchHundredths(c.pitch), c.hundredths) << c.pitch;

    // The reverse is semitone*256 + round(h*256/100): 33 hundredths is 84.48, so the result is
    // 15360 + 84 = 15444.
    EXPECT_EQ(PitchFromHundredths(60, 0), 15360);
    EXPECT_EQ(PitchFromHundredths(60, 50), 15488);
    EXPECT_EQ(PitchFromHundredths(60, 33), 15444);
    EXPECT_EQ(PitchFromHundredths(0, 0), 0);
    // 0 with 50 hundredths gives 128, the first value above the plain notes, so its fraction is
    // kept.
    EXPECT_EQ(PitchFromHundredths(0, 50), 128);
    // Note 0 and a sliver would land among the plain notes: it stays note 0.
    EXPECT_EQ(PitchFromHundredths(0, 20), 0);
}

} // namespace
