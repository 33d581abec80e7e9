// Files as the program reads and writes them: big-endian words, reads past the end that give 0,
// whole-file replacement, items that give no stream, lines with any ending, and folder listings
// in a fixed order.
#include "platform_fixture.h"

#include "platform/files.h"
#include "platform/utf8.h"

#include <fstream>
#include <iterator>
#include <csignal>
#include <sys/resource.h>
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

// Each test gets its own temporary folder named after this process's id, which is emptied in SetUp
// and removed in TearDown.
class PlatformFiles : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        dir = fs::temp_directory_path() / ("aerolune-platform-files-" + std::to_string(::getpid()));
        // remove_all comes first so that anything an earlier run left under the same name cannot
        // change the counts the tests check.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // The application folder is reset to empty so that a path test's setting does not carry
        // into later tests.
        plat::folders::set_application({});
        std::error_code ec;
        // The error_code overload keeps TearDown from throwing when the folder is already gone or
        // cannot be removed.
        fs::remove_all(dir, ec);
        PlatformTest::TearDown();
    }

    // The file is truncated and rewritten with exactly these bytes. The ofstream closes when the
    // function returns, so the bytes are on disk before the caller opens the item.
    FolderItem file_with(const std::string& name, const Bytes& bytes)
    {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return FolderItem(dir / name);
    }
    // The pid of a process that has ended and been reaped: its temporary files are a killed writer's.
    static pid_t gone_pid()
    {
        // The child exits at once, and waitpid reaps it. The returned pid therefore names a
        // process that has ended, which the clearing tests use as a writer that is gone.
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(0);
        EXPECT_GT(pid, 0);
        ::waitpid(pid, nullptr, 0);
        return pid;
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
    // Words go out most significant byte first: 0x01020304 becomes 1 2 3 4, and -2 becomes ff ff
    // ff fe in two's complement. Reading back gives the signed values again.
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
    // Each case writes its bytes afresh and reads them in order. For example, 01 02 03 read as a
    // word gives 0x01020300, with the missing low byte taken as 0, and the following word reads 0.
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

TEST_F(PlatformFiles, TheRestOfAStreamIsEveryByteFromItsPositionUpToWhatItHolds)
{
    // The 5 passed to Open bounds what the stream holds, so the sixth byte of the file is never
    // seen: after one byte is read, the rest is 2 to 5.
    auto in = BinaryStream::Open(file_with("Rest.alf", {1, 2, 3, 4, 5, 6}), 5);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->ReadByte(), 1);
    EXPECT_EQ(in->ReadRest(), (std::vector<uint8_t>{2, 3, 4, 5})) << "no further than the bytes it was opened with";
    EXPECT_TRUE(in->ReadRest().empty());
    EXPECT_EQ(in->ReadByte(), 0) << "past the end as before";
}

TEST_F(PlatformFiles, WriteByteKeepsTheLowEightBits)
{
    auto out = BinaryStream::Create(FolderItem(dir / "Bytes.alf"), chime_set);
    // Only the low eight bits are kept: 0x1ff and -1 both give ff, 256 gives 00, and 65 is kept as
    // is.
    for (int v : {0x1ff, -1, 256, 65})
        out->WriteByte(v);
    ASSERT_TRUE(out->Close());
    EXPECT_EQ(contents("Bytes.alf"), (Bytes{0xff, 0xff, 0x00, 65}));
}

TEST_F(PlatformFiles, ACreatedFileReplacesTheOldOneOnlyWhenClosed)
{
    // An old two-byte file is present first, so Create has to replace an existing file rather than
    // make a new one.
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
    // A count of 1 means only Set.alf is left, so the temporary data written before the stream was
    // dropped went with it.
    EXPECT_EQ(FolderItem(dir).Count(), 1) << "no half-written file is left beside it";
}

TEST_F(PlatformFiles, AWholeFileWriteClearsTheStaleTemporaryFilesOfItsFolderAndNothingElse)
{
    // A writer killed between creating its temporary file and renaming it leaves the file behind;
    // the next write into the same folder clears those whose writer is gone.
    const std::string dead = std::to_string(gone_pid()), ours = std::to_string(::getpid()),
                      alive = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool cleared;
    };
    // The names that are cleared are hidden, carry the marker followed by a pid and a number, and
    // name a writer that is gone or this process while idle. Each kept name fails one of these
    // tests, or sits in a subfolder.
    const std::vector<Case> cases = {
        {".Set.alf.aerolune-part-" + dead + "-0", true},
        {".Other.alf.aerolune-part-" + dead + "-17", true},
        {".Set.alf.aerolune-part-" + ours + "-999", true}, // ours, but not being written now
        {".Set.alf.aerolune-part-" + alive + "-0", false}, // another writer still running
        {"Set.alf.part-" + dead + "-0", false},             // a user's name, whatever it looks like
        {"Set.alf.partial", false},
        {"Sub/.Set.alf.aerolune-part-" + dead + "-0", false},
    };
    // Sub holds a matching name one level down, which shows that clearing covers only the folder
    // being written into.
    fs::create_directory(dir / "Sub");
    for (const Case& c : cases)
        file_with(c.name, {1});

    // Creating and closing a stream in the folder triggers the clearing. The written file itself
    // is checked first, so clearing does not touch the new Set.alf.
    auto out = BinaryStream::Create(FolderItem(dir / "Set.alf"), chime_set);
    out->WriteByte(7);
    ASSERT_TRUE(out->Close());

    EXPECT_EQ(contents("Set.alf"), (Bytes{7}));
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir / c.name), !c.cleared) << c.name;
}

// Settings kept in another folder (a "dotfiles" folder) are linked to from where the program looks:
// a write goes to the file the link leads to, and the link stays a link.
TEST_F(PlatformFiles, AWriteThroughASymbolicLinkWritesTheFileItLeadsToAndKeepsTheLink)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // link name in dir -> what it holds
        std::string written;                                       // the file that gets the bytes
        bool existed;
    };
    // Each case rebuilds the folder from scratch. A relative link is resolved from the link's own
    // folder, a chain is followed to its end, and a target not yet there is created.
    const Case cases[] = {
        {"an absolute link", {{"Prefs.alp", (dir / "dotfiles" / "prefs").string()}}, "dotfiles/prefs", true},
        {"a relative link, from the link's own folder", {{"Prefs.alp", "dotfiles/prefs"}}, "dotfiles/prefs", true},
        {"a chain of links", {{"Prefs.alp", "hop"}, {"hop", "dotfiles/prefs"}}, "dotfiles/prefs", true},
        {"a link to a file not there yet", {{"Prefs.alp", "dotfiles/new"}}, "dotfiles/new", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir / "dotfiles");
        if (c.existed)
            file_with("dotfiles/prefs", {9, 9});
        for (const auto& [link, to] : c.links)
            fs::create_symlink(to, dir / link);

        auto out = BinaryStream::Create(FolderItem(dir / "Prefs.alp"), chime_set);
        ASSERT_NE(out, nullptr);
        out->WriteLong(7);
        ASSERT_TRUE(out->Close());

        EXPECT_TRUE(fs::is_symlink(dir / "Prefs.alp"));
        // read_symlink compares the text stored in each link, so a relative link must stay
        // relative after the write, not just resolve to the same file.
        for (const auto& [link, to] : c.links)
            EXPECT_EQ(fs::read_symlink(dir / link), to);
        EXPECT_EQ(contents(c.written), (Bytes{0, 0, 0, 7}));
        // Every case leaves the dotfiles folder holding exactly one file, so any temporary made on
        // the way to the target has been removed.
        EXPECT_EQ(FolderItem(dir / "dotfiles").Count(), 1) << "no temporary file is left beside it";
        // The top folder holds only dotfiles and the links themselves.
        EXPECT_EQ(FolderItem(dir).Count(), 1 + int(c.links.size()));
    }
}

TEST_F(PlatformFiles, AReplacedFileKeepsItsPermissionsAndANewOneTakesTheUmask)
{
    struct Case {
        const char* what;
        bool existed;
        mode_t mode; // of the file before the write
        mode_t expected;
    };
    // The umask is fixed at 022 so that the new-file case has a known mode, 0644. The old mask is
    // restored after the loop.
    const ::mode_t umask_before = ::umask(022);
    const Case cases[] = {
        {"a private file", true, 0600, 0600},
        {"a file others may write", true, 0664, 0664},
        {"a new file", false, 0, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // fs::remove returns false rather than throwing when the file is absent, as it is before
        // the first case.
        fs::remove(dir / "Prefs.alp");
        if (c.existed) {
            file_with("Prefs.alp", {1});
            ::chmod((dir / "Prefs.alp").c_str(), c.mode);
        }
        ASSERT_TRUE(plat::write_file_atomically(dir / "Prefs.alp", {2, 3}));
        struct stat st {};
        ASSERT_EQ(::stat((dir / "Prefs.alp").c_str(), &st), 0);
        // Masking with 07777 keeps the permission bits plus setuid, setgid and sticky, and drops
        // the file-type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(contents("Prefs.alp"), (Bytes{2, 3}));
    }
    ::umask(umask_before);
}

TEST_F(PlatformFiles, ALoopOfLinksIsNotWrittenAndStaysAsItWas)
{
    // a leads to b and b leads back to a, so following the links never reaches a file.
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    auto out = BinaryStream::Create(FolderItem(dir / "a"), chime_set);
    ASSERT_NE(out, nullptr);
    out->WriteLong(7);
    // Close reports the failure. Both links still hold their old text, and the count of 2 shows
    // that no temporary file was left beside them.
    EXPECT_FALSE(out->Close());
    EXPECT_EQ(fs::read_symlink(dir / "a"), "b");
    EXPECT_EQ(fs::read_symlink(dir / "b"), "a");
    EXPECT_EQ(FolderItem(dir).Count(), 2);
}

// A save killed mid-write (here by the file-size limit, which kills with SIGXFSZ) leaves its
// temporary file: hidden, so that nothing that lists the folder, random play among them, takes it.
TEST_F(PlatformFiles, ASaveKilledMidWriteLeavesOnlyAHiddenFileThatIsClearedOnceItsWriterIsGone)
{
    file_with("Set.alf", {9, 9});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit is 10 bytes per file and the write is 100 bytes. SIGXFSZ is set back to its
        // default action, which ends the process, in case the test runner ignores that signal.
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 10;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        // _exit is reached only if the write survived, and the WIFSIGNALED check below fails that
        // case.
        plat::write_file_atomically(dir / "Set.alf", Bytes(100, 7));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was to be killed mid-write";

    EXPECT_EQ(contents("Set.alf"), (Bytes{9, 9})) << "the file it was writing is as it was";
    std::vector<std::string> left;
    // Everything except Set.alf is gathered, so a temporary under any name is counted.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "Set.alf")
            left.push_back(e.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].front(), '.') << left[0];
    // The child's pid appears in the name, which is what clear_interrupted_writes checks against
    // running processes.
    EXPECT_NE(left[0].find(std::to_string(child)), std::string::npos) << "named after its writer: " << left[0];

    // The child has been reaped by waitpid above, so its pid names a gone writer, and only Set.alf
    // remains afterwards.
    plat::clear_interrupted_writes(dir);
    EXPECT_EQ(FolderItem(dir).Count(), 1);
    EXPECT_TRUE(fs::exists(dir / "Set.alf"));
}

// Only names this program gives are ever taken for temporary files: a user's file named like
// "Gamelan.part-2024-12" is a chime set, whatever process 2024 is.
TEST_F(PlatformFiles, ClearingInterruptedWritesTakesOnlyOursWhoseWriterIsGone)
{
    const std::string dead = std::to_string(gone_pid()), ours = std::to_string(::getpid()),
                      alive = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool cleared;
    };
    // Only the full hidden form is cleared: a leading dot, a base name, the marker, decimal pid, a
    // dash and a decimal number. Names lacking the dot, the base name, the pid digits or the
    // number, or having trailing text, stay.
    const std::vector<Case> cases = {
        {".Set.alf.aerolune-part-" + dead + "-0", true},
        {".Other.alf.aerolune-part-" + dead + "-12", true},
        {".Set.alf.aerolune-part-" + ours + "-3", true},  // ours, and we write nothing now
        {".Set.alf.aerolune-part-" + alive + "-0", false}, // another copy may be writing it now
        {"Gamelan.part-" + dead + "-12", false},           // a user's file
        {"Set.alf.part-" + dead + "-0", false},
        {"Kept.txt.part-" + dead + "-0", false},
        {"Set.alf.aerolune-part-" + dead + "-0", false},   // not hidden: not a name we give
        {".aerolune-part-" + dead + "-0", false},
        {".Set.alf.aerolune-part-" + dead, false},
        {".Set.alf.aerolune-part-x-0", false},
        {".Set.alf.aerolune-part-" + dead + "-0x", false},
        {".Set.alf.aerolune-part--0", false},
        {".Set.alf", false},
        {"Set.alf", false},
    };
    for (const Case& c : cases)
        file_with(c.name, {1});
    // A folder with a name that would otherwise match shows that only regular files are removed.
    fs::create_directory(dir / (".Folder.alf.aerolune-part-" + dead + "-0"));

    plat::clear_interrupted_writes(dir);

    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir / c.name), !c.cleared) << c.name;
    EXPECT_TRUE(fs::is_directory(dir / (".Folder.alf.aerolune-part-" + dead + "-0"))) << "only files are cleared";
}

TEST_F(PlatformFiles, AMissingFileAFolderOrAFifoGivesNoStreamWithoutBlocking)
{
    fs::create_directory(dir / "Folder.alf");
    // A FIFO opened for reading waits for a writer, so the test would hang if Open opened it
    // without first checking what kind of item it is.
    ASSERT_EQ(::mkfifo((dir / "Pipe.alf").c_str(), 0600), 0);
    for (const char* name : {"Missing.alf", "Folder.alf", "Pipe.alf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(BinaryStream::Open(FolderItem(dir / name)), nullptr);
        EXPECT_EQ(TextInputStream::Open(FolderItem(dir / name)), nullptr);
    }
    // A default FolderItem, which has no path, also gives no stream.
    EXPECT_EQ(BinaryStream::Open(FolderItem()), nullptr);
}

TEST_F(PlatformFiles, TextLinesEndInLfCrOrCrlfAndReadAsEmptyPastTheEnd)
{
    // The text has an LF, a CRLF counted as one ending, a bare CR, and a blank line between two
    // LFs. The last line, E, has no ending at all. The last two of the eight reads fall past the
    // end and give empty strings.
    auto in = TextInputStream::Open(text_file("NoteNames.txt", "C\nC#\r\nD\rD#\n\nE"));
    ASSERT_NE(in, nullptr);
    std::vector<std::string> lines;
    for (int i = 0; i < 8; ++i)
        lines.push_back(in->ReadLine());
    EXPECT_EQ(lines, (std::vector<std::string>{"C", "C#", "D", "D#", "", "E", "", ""}));
}

TEST_F(PlatformFiles, AFolderListsEveryItemByNameIgnoringCaseWithTiesByCodePoint)
{
    // Five files plus Dir make six items, hidden ones included. The leading dot sorts first, and B
    // and b tie when case is ignored, so code point order puts B first.
    for (const char* name : {"b.alf", "C.alf", "B.alf", "a.alf", ".hidden"})
        text_file(name, "x");
    fs::create_directory(dir / "Dir");
    FolderItem folder(dir);
    ASSERT_EQ(folder.Count(), 6);
    std::vector<std::string> names;
    for (int i = 1; i <= folder.Count(); ++i)
        names.push_back(folder.Item(i).Name());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a.alf", "B.alf", "b.alf", "C.alf", "Dir"}));
    // Items are numbered from 1 to Count, so 0, a negative number and Count plus one all give an
    // item that is not valid.
    for (int outside : {0, -1, 7})
        EXPECT_FALSE(folder.Item(outside).valid()) << "item " << outside;
    EXPECT_TRUE(folder.Item(6).Directory());
    // A folder that does not exist counts 0 items rather than failing.
    EXPECT_EQ(FolderItem(dir / "Missing").Count(), 0);
}

TEST_F(PlatformFiles, APathIsFoundFromTheApplicationFolderUnlessAbsoluteAndAnEmptyPathIsNoItem)
{
    // The application folder sits inside dir. Relative paths resolve under it, applications() is
    // its parent folder, and resources() is its Resources subfolder.
    plat::folders::set_application(dir / "Aerolune 4.2");
    EXPECT_FALSE(plat::folders::get("").valid());
    EXPECT_EQ(plat::folders::get("NoteNames.txt").path(), dir / "Aerolune 4.2" / "NoteNames.txt");
    EXPECT_EQ(plat::folders::get("My Chime Files/Set.alf").path(), dir / "Aerolune 4.2" / "My Chime Files" / "Set.alf");
    // An absolute path is taken as it is, without the application folder in front.
    EXPECT_EQ(plat::folders::get((dir / "Set.alf").string()).path(), dir / "Set.alf");
    EXPECT_EQ(plat::folders::applications().path(), dir);
    EXPECT_EQ(plat::folders::resources().path(), dir / "Aerolune 4.2" / "Resources");
}

// Texts stored one character code at a time: what a code point file gives back for our UTF-8
// strings, and for bytes written by something that knew no UTF-8.
TEST(Utf8, ATextBecomesItsCodePointsAndStrayBytesReadAsLatin1)
{
    struct Case {
        const char* what;
        std::string text;
        std::u32string code_points;
        bool written_back; // the code points written out give the same bytes
    };
    // Valid UTF-8 comes back as the same bytes. Each byte that starts no valid sequence becomes
    // the code point of equal value, and such a code point is written back as a two-byte sequence,
    // so those cases are marked false.
    const Case cases[] = {
        {"ASCII", "Bells 3", U"Bells 3", true},
        {"two bytes", "Zw\xC3\xB6lf", U"Zw\u00F6lf", true},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC", true},
        {"four bytes", "\xF0\x9F\x94\x94", U"\U0001F514", true},
        {"a Latin-1 byte", "caf\xE9", U"caf\u00E9", false},
        {"a stray continuation byte", "a\x80" "b", U"a\u0080b", false},
        {"a sequence cut short by the end", "x\xE2\x82", U"x\u00E2\u0082", false},
        {"a sequence cut short by a plain byte", "\xC3" "A", U"\u00C3A", false},
        {"a byte that leads nothing", "\xFF", U"\u00FF", false},
        {"empty", "", U"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plat::utf8_code_points(c.text), c.code_points);
        std::string written;
        for (char32_t cp : c.code_points)
            plat::append_utf8(written, cp);
        // Reading back the written string gives the same code points in every case, including the
        // ones whose bytes differ from the input.
        EXPECT_EQ(plat::utf8_code_points(written), c.code_points);
        if (c.written_back) {
            EXPECT_EQ(written, c.text);
        }
    }
}

TEST(Utf8, ACodeThatIsNoCharacterIsWrittenAsTheReplacementCharacter)
{
    // The first two values bound the surrogate range. The next is one past the largest code point,
    // and the last is the largest 32-bit value.
    for (char32_t code : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(0xFFFFFFFF)}) {
        std::string written = "a";
        plat::append_utf8(written, code);
        EXPECT_EQ(written, "a\xEF\xBF\xBD") << std::hex << uint32_t(code);
    }
    std::string edges;
    // The values sit at each boundary between encoding lengths, up to the largest code point, and
    // are compared as one joined string.
    for (char32_t code : {char32_t(0x7F), char32_t(0x80), char32_t(0x7FF), char32_t(0x800), char32_t(0xFFFF),
                          char32_t(0x10000), char32_t(0x10FFFF)})
        plat::append_utf8(edges, code);
    EXPECT_EQ(edges, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
}

} // namespace
} // namespace platform_test
