// Files as the program reads and writes them: big-endian words, reads past the end that give 0,
// whole-file replacement, items that give no stream, lines with any ending, and folder listings
// in a fixed order.
#include "platform_fixture.h"

#include "platform/files.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform_test {
namespace {

namespace fs = std::filesystem;
using plat::BinaryStream;
using plat::FolderItem;
using plat::TextInputStream;
using Bytes = std::vector<uint8_t>;

class PlatformFiles : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        dir = fs::temp_directory_path() / ("aerolune-platform-files-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        plat::folders::set_application({});
        std::error_code ec;
        fs::remove_all(dir, ec);
        PlatformTest::TearDown();
    }

    FolderItem file_with(const std::string& name, const Bytes& bytes)
    {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return FolderItem(dir / name);
    }
    FolderItem text_file(const std::string& name, const std::string& text)
    {
        return file_with(name, Bytes(text.begin(), text.end()));
    }
    Bytes contents(const std::string& name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    const plat::FileType chime_set{"aerolune/binary", ".alf", "CHMf", "ALun"};
};

TEST_F(PlatformFiles, WordsAreWrittenAndReadBigEndian)
{
    auto out = BinaryStream::Create(FolderItem(dir / "Set.alf"), chime_set);
    ASSERT_NE(out, nullptr);
    out->WriteLong(0x01020304);
    out->WriteLong(-2);
    ASSERT_TRUE(out->Close());
    EXPECT_EQ(contents("Set.alf"), (Bytes{1, 2, 3, 4, 0xff, 0xff, 0xff, 0xfe}));

    auto in = BinaryStream::Open(FolderItem(dir / "Set.alf"));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->ReadLong(), 0x01020304);
    EXPECT_EQ(in->ReadLong(), -2);
}

TEST_F(PlatformFiles, ReadsGiveUnsignedBytesAndZeroPastTheEnd)
{
    struct Case {
        const char* behaviour;
        Bytes bytes;
        std::vector<char> reads; // 'b' a byte, 'w' a word
        std::vector<int64_t> values;
    };
    const Case cases[] = {
        {"a byte reads as 0 to 255", {0x00, 0x7f, 0x80, 0xff}, {'b', 'b', 'b', 'b'}, {0, 127, 128, 255}},
        {"bytes past the end read as 0", {0xab}, {'b', 'b', 'b'}, {0xab, 0, 0}},
        {"a word past the end reads as 0", {}, {'w', 'w'}, {0, 0}},
        {"a partial word at the end is padded with 0", {0x01, 0x02, 0x03}, {'w', 'w'}, {0x01020300, 0}},
        {"a byte after a word past the end still reads as 0", {0x00, 0x00, 0x00, 0x05}, {'w', 'w', 'b'}, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto in = BinaryStream::Open(file_with("Read.alf", c.bytes));
        ASSERT_NE(in, nullptr);
        std::vector<int64_t> values;
        for (char r : c.reads)
            values.push_back(r == 'b' ? in->ReadByte() : in->ReadLong());
        EXPECT_EQ(values, c.values);
    }
}

TEST_F(PlatformFiles, WriteByteKeepsTheLowEightBits)
{
    auto out = BinaryStream::Create(FolderItem(dir / "Bytes.alf"), chime_set);
    for (int v : {0x1ff, -1, 256, 65})
        out->WriteByte(v);
    ASSERT_TRUE(out->Close());
    EXPECT_EQ(contents("Bytes.alf"), (Bytes{0xff, 0xff, 0x00, 65}));
}

TEST_F(PlatformFiles, ACreatedFileReplacesTheOldOneOnlyWhenClosed)
{
    file_with("Set.alf", {9, 9});
    auto out = BinaryStream::Create(FolderItem(dir / "Set.alf"), chime_set);
    ASSERT_NE(out, nullptr);
    out->WriteLong(7);
    EXPECT_EQ(contents("Set.alf"), (Bytes{9, 9})) << "nothing is written before Close";
    ASSERT_TRUE(out->Close());
    EXPECT_EQ(contents("Set.alf"), (Bytes{0, 0, 0, 7}));
}

TEST_F(PlatformFiles, AStreamDroppedWithoutCloseLeavesTheOldFileAsItWas)
{
    file_with("Set.alf", {9, 9});
    {
        auto out = BinaryStream::Create(FolderItem(dir / "Set.alf"), chime_set);
        ASSERT_NE(out, nullptr);
        out->WriteLong(7);
    }
    EXPECT_EQ(contents("Set.alf"), (Bytes{9, 9}));
    EXPECT_EQ(FolderItem(dir).Count(), 1) << "no half-written file is left beside it";
}

TEST_F(PlatformFiles, AWholeFileWriteClearsTheStaleTemporaryFilesOfItsOwnTargetOnly)
{
    // A writer killed between creating its temporary file and renaming it leaves the file behind;
    // the next write of the same file clears those whose writer is gone.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), ours = std::to_string(::getpid()),
                      alive = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool cleared;
    };
    const std::vector<Case> cases = {
        {"Set.alf.part-" + dead + "-0", true},
        {"Set.alf.part-" + dead + "-17", true},
        {"Set.alf.part-" + ours + "-999", true}, // ours, but not being written now
        {"Set.alf.part-" + alive + "-0", false}, // another writer still running
        {"Other.alf.part-" + dead + "-0", false},
        {"Set.alf.part-" + dead, false},
        {"Set.alf.part-" + dead + "-0x", false},
        {"Set.alf.part--0", false},
        {"Set.alf.partial", false},
        {"Sub/Set.alf.part-" + dead + "-0", false},
    };
    fs::create_directory(dir / "Sub");
    for (const Case& c : cases)
        file_with(c.name, {1});

    auto out = BinaryStream::Create(FolderItem(dir / "Set.alf"), chime_set);
    out->WriteByte(7);
    ASSERT_TRUE(out->Close());

    EXPECT_EQ(contents("Set.alf"), (Bytes{7}));
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir / c.name), !c.cleared) << c.name;
}

TEST_F(PlatformFiles, AMissingFileAFolderOrAFifoGivesNoStreamWithoutBlocking)
{
    fs::create_directory(dir / "Folder.alf");
    ASSERT_EQ(::mkfifo((dir / "Pipe.alf").c_str(), 0600), 0);
    for (const char* name : {"Missing.alf", "Folder.alf", "Pipe.alf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(BinaryStream::Open(FolderItem(dir / name)), nullptr);
        EXPECT_EQ(TextInputStream::Open(FolderItem(dir / name)), nullptr);
    }
    EXPECT_EQ(BinaryStream::Open(FolderItem()), nullptr);
}

TEST_F(PlatformFiles, TextLinesEndInLfCrOrCrlfAndReadAsEmptyPastTheEnd)
{
    auto in = TextInputStream::Open(text_file("NoteNames.txt", "C\nC#\r\nD\rD#\n\nE"));
    ASSERT_NE(in, nullptr);
    std::vector<std::string> lines;
    for (int i = 0; i < 8; ++i)
        lines.push_back(in->ReadLine());
    EXPECT_EQ(lines, (std::vector<std::string>{"C", "C#", "D", "D#", "", "E", "", ""}));
}

TEST_F(PlatformFiles, AFolderListsEveryItemByNameIgnoringCaseWithTiesByCodePoint)
{
    for (const char* name : {"b.alf", "C.alf", "B.alf", "a.alf", ".hidden"})
        text_file(name, "x");
    fs::create_directory(dir / "Dir");
    FolderItem folder(dir);
    ASSERT_EQ(folder.Count(), 6);
    std::vector<std::string> names;
    for (int i = 1; i <= folder.Count(); ++i)
        names.push_back(folder.Item(i).Name());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a.alf", "B.alf", "b.alf", "C.alf", "Dir"}));
    for (int outside : {0, -1, 7})
        EXPECT_FALSE(folder.Item(outside).valid()) << "item " << outside;
    EXPECT_TRUE(folder.Item(6).Directory());
    EXPECT_EQ(FolderItem(dir / "Missing").Count(), 0);
}

TEST_F(PlatformFiles, APathIsFoundFromTheApplicationFolderUnlessAbsoluteAndAnEmptyPathIsNoItem)
{
    plat::folders::set_application(dir / "Aerolune 4.2");
    EXPECT_FALSE(plat::folders::get("").valid());
    EXPECT_EQ(plat::folders::get("NoteNames.txt").path(), dir / "Aerolune 4.2" / "NoteNames.txt");
    EXPECT_EQ(plat::folders::get("My Chime Files/Set.alf").path(), dir / "Aerolune 4.2" / "My Chime Files" / "Set.alf");
    EXPECT_EQ(plat::folders::get((dir / "Set.alf").string()).path(), dir / "Set.alf");
    EXPECT_EQ(plat::folders::applications().path(), dir);
    EXPECT_EQ(plat::folders::resources().path(), dir / "Aerolune 4.2" / "Resources");
}

} // namespace
} // namespace platform_test
