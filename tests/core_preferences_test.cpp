// The preferences file: what a quit writes, what a start restores, and how a damaged file is met.
#include "program_fixture.h"
#include "preferences_words.h"
#include "memory_bound.h"

#include "app/startup_window.h"
#include "core/preferences.h"
#include "editor/userwin.h"
#include "presets/applet1.h"
#include "presets/random_win.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& p)
{
    // Reads the whole file in binary, so files compare as bytes.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    // trunc makes the new contents replace every earlier byte, even when they are shorter.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

class PreferencesTest : public ProgramTest {
protected:
    void Quit()
    {
        // The quit's work finishes only on run_pending, after which quit_done must hold.
        plat::app().menu_command("FileQuit");
        plat::loop().run_pending();
        ASSERT_TRUE(plat::app().quit_done());
    }
};

TEST_F(PreferencesTest, FirstRunCreatesAnEmptyFileAndStillStarts)
{
    // On a first run the file is created empty, FirstRun is 1, and the start-up window shows with
    // Timer4 in mode 1.
    StartProgram();
    EXPECT_TRUE(std::filesystem::exists(prefs_file()));
    EXPECT_EQ(std::filesystem::file_size(prefs_file()), 0u);
    EXPECT_EQ(Module1.FirstRun, 1);
    EXPECT_TRUE(StartUpWindow->Visible());
    EXPECT_EQ(StartUpWindow->Timer4().Mode(), 1);
}

TEST_F(PreferencesTest, AStoredFileIsRestoredAndWrittenBackWordForWord)
{
    // Words gives the file's bytes for a list of integer words; the decoding lambda further down
    // reads each word as four bytes, most significant first.
    WriteAll(prefs_file(), Words(OwnSetFile()));
    StartProgram();
    EXPECT_EQ(Module1.addchime, 2);
    EXPECT_EQ(Module1.charr(0), 60 * 256 + 128); // 60 and a half semitones
    EXPECT_EQ(Module1.charr(1), 64 * 256);       // a plain note comes back in fixed-point form
    EXPECT_EQ(Module1.ptch(1), 99);
    EXPECT_EQ(Module1.chimenamestore, "ab");
    EXPECT_EQ(Module1.button, 12);
    EXPECT_EQ(Module1.Gusty, 1);
    EXPECT_EQ(Module1.RandomPeriod, 40);
    EXPECT_EQ(Module1.RandomPeriod2, 40);
    EXPECT_EQ(Module1.WindowTopL, 100);
    EXPECT_EQ(Applet1->Top(), 100);
    EXPECT_EQ(Applet1->Left(), 200);
    EXPECT_EQ(Applet1->Slider1().Value(), 90);
    EXPECT_EQ(Applet1->Slider2().Value(), 55);
    EXPECT_EQ(Module1.vol, 90);
    EXPECT_FLOAT_EQ(Module1.wspd, 0.55f);

    // A quit with nothing changed must write back exactly the bytes that were read.
    Quit();
    EXPECT_EQ(ReadAll(prefs_file()), Words(OwnSetFile()));
}

TEST_F(PreferencesTest, AStoredPresetComesBackAsItsOwnDefinition)
{
    auto words = OwnSetFile();
    words[10] = 3; // button: warm winds, whatever chimes were stored
    WriteAll(prefs_file(), Words(words));
    // A preset button replaces the stored chimes and name with its own: 12 chimes named "warm
    // winds".
    StartProgram();
    EXPECT_EQ(Module1.button, 3);
    EXPECT_EQ(Module1.addchime, 12);
    EXPECT_EQ(Module1.chimenamestore, "warm winds");
}

TEST_F(PreferencesTest, AFractionalPitchSurvivesManyRuns)
{
    // 48*256 + 1 is 0.39 hundredths over the semitone, which rounds to 0, so it comes back as
    // 48*256. 60*256 + 5 is 1.95 hundredths, which rounds to 2 and gives 5.12, so 5 comes back
    // again.
    for (int32_t pitch : {60 * 256 + 100, 60 * 256 + 5, 72 * 256 + 200, 48 * 256 + 1}) {
        SCOPED_TRACE(pitch);
        // TearDown then SetUp gives each pitch a fresh fixture and preferences file.
        TearDown();
        SetUp();
        WriteAll(prefs_file(), Words(OwnSetFile()));
        StartProgram();
        // Slot 0 is set after the start so that the quit saves this pitch in place of the stored
        // one.
        Module1.charr(0) = pitch;
        Quit();
        int32_t first = -1;
        // Each run starts from the file the previous quit wrote, and the value the first run
        // opened with must hold through all five.
        for (int run = 0; run < 5; ++run) {
            auto saved = ReadAll(prefs_file());
            TearDown();
            SetUp();
            WriteAll(prefs_file(), saved);
            StartProgram();
            if (run == 0)
                first = Module1.charr(0);
            EXPECT_EQ(Module1.charr(0), first) << "run " << run;
            Quit();
        }
        // Hundredths cannot hold every 256th: the first save may move a pitch by one 256th.
        EXPECT_NEAR(first, pitch, 1);
    }
}

TEST_F(PreferencesTest, AFileTooShortForItsCountsIsAFirstRunAndLowValuesFallBack)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool first_run;
        int volume, wind;
    };
    auto words = OwnSetFile();
    auto older = words;
    // Counted from the end, the last seven words are wind, volume, small left, large left, small
    // top, large top and window form.
    older.resize(words.size() - 7); // ends before the positions, volume and wind
    auto cut = Words(words);
    // Three bytes do not make one whole four-byte word.
    cut.resize(3);
    // Volumes below 30 and winds below 42 fall back to 75 and 76; 30 and 42 themselves are kept.
    const Case cases[] = {
        {"an empty file, as a first run that was killed leaves it", {}, true, 75, 76},
        {"a file cut inside its count", cut, true, 75, 76},
        {"a file that ends before its name length", Words({2, 60, 64, 50, 0, 12, 99}), true, 75, 76},
        {"a file of an older length", Words(older), false, 75, 76},
        {"volume and wind below their fall-backs", Words(OwnSetFile({.volume = 10, .wind = 20})), false, 75, 76},
        {"volume and wind at their lowest", Words(OwnSetFile({.volume = 30, .wind = 42})), false, 30, 42},
        {"volume and wind as stored", Words(OwnSetFile()), false, 90, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        WriteAll(prefs_file(), c.bytes);
        StartProgram();
        // A first run starts with no chimes, while a usable file brings back its stored two.
        EXPECT_EQ(Module1.FirstRun, c.first_run ? 1 : 0);
        EXPECT_EQ(Module1.addchime, c.first_run ? 0 : 2);
        EXPECT_EQ(Applet1->Slider1().Value(), c.volume);
        EXPECT_EQ(Applet1->Slider2().Value(), c.wind);
        if (!c.first_run) { // a first run leaves the small form's sliders as they were made
            EXPECT_EQ(Applet1->SliderV().Value(), c.volume);
            EXPECT_EQ(Applet1->SliderW().Value(), c.wind);
        }
        EXPECT_EQ(Module1.vol, c.volume);
        // wspd is the wind slider value over 100, so 76 gives 0.76.
        EXPECT_FLOAT_EQ(Module1.wspd, c.wind / 100.0f);
        EXPECT_TRUE(StartUpWindow->Visible());
        // A short file counts as a first run, not as damage, so nothing is set aside.
        EXPECT_FALSE(std::filesystem::exists(prefs_file().string() + ".damaged"));
    }
}

TEST_F(PreferencesTest, ADamagedFileIsSetAsideAndTheProgramStartsFresh)
{
    struct Case {
        const char* what;
        std::vector<int32_t> words;
    };
    // A count above the arrays or below 0, or a name length below 0 or past the file's end, each
    // make the file damaged.
    std::vector<Case> cases = {
        {"count above the arrays", {40, 1, 2, 3}},
        {"negative count", {-5, 0, 0}},
        {"name longer than the file", {0, 1000000000, 65}},
        {"negative name length", {0, -3}},
    };
    // Names longer than any file name, every character there (a million took seconds to quit with).
    for (int32_t length : {256, 1000000}) {
        std::vector<int32_t> words{0, length};
        // Every character of the name is its own word, filled with 'x', and 24 more words follow
        // so the file does not end inside the name.
        words.resize(std::size_t(2 + length + 24), 'x');
        cases.push_back({length == 256 ? "a name of 256 characters" : "a name of a million characters", words});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        WriteAll(prefs_file(), Words(c.words));
        StartProgram();
        EXPECT_EQ(Module1.FirstRun, 1);
        EXPECT_EQ(Module1.addchime, 0);
        EXPECT_TRUE(StartUpWindow->Visible());
        // The damaged file is moved aside, byte for byte, under its own name plus ".damaged".
        auto aside = prefs_file();
        aside += ".damaged";
        EXPECT_EQ(ReadAll(aside), Words(c.words));
    }
}

// Each damaged file is the user's to look at: one set aside at an earlier start is never replaced
// by the next.
TEST_F(PreferencesTest, ADamagedFileSetAsideEarlierIsKeptBesideTheNextOne)
{
    const auto aside = [&](const std::string& suffix) {
        auto p = prefs_file();
        p += suffix;
        return p;
    };
    // Two earlier damaged files already hold the first two names, so the new one must take
    // ".damaged-3".
    WriteAll(aside(".damaged"), Words({40, 1, 2, 3}));
    WriteAll(aside(".damaged-2"), Words({-5, 0, 0}));
    const std::vector<uint8_t> third = Words({0, 1000000000, 65});
    WriteAll(prefs_file(), third);

    StartProgram();

    EXPECT_EQ(Module1.FirstRun, 1);
    EXPECT_EQ(ReadAll(aside(".damaged")), Words({40, 1, 2, 3}));
    EXPECT_EQ(ReadAll(aside(".damaged-2")), Words({-5, 0, 0}));
    EXPECT_EQ(ReadAll(aside(".damaged-3")), third);
    EXPECT_EQ(std::filesystem::file_size(prefs_file()), 0u) << "a fresh, empty file in its place";
}

TEST_F(PreferencesTest, AHugeFileIsSetAsideWithoutBeingReadWhole)
{
    // 256 MB of nothing (sparse: it costs no disk), where the program may map only 64 MB more.
    WriteAll(prefs_file(), Words(OwnSetFile()));
    std::filesystem::resize_file(prefs_file(), std::uintmax_t(256) << 20);
    const BoundedRun run = RunWithinMemory(std::size_t(64) << 20, [&] {
        StartProgram();
        auto aside = prefs_file();
        aside += ".damaged";
        return Module1.FirstRun == 1 && Module1.addchime == 0 && std::filesystem::exists(aside);
    });
    EXPECT_NE(run, BoundedRun::OutOfMemory) << "the reader read on past the largest file there can be";
    EXPECT_EQ(run, BoundedRun::Passed);
}

// Saves cut short leave temporary files behind. A start clears those of the folders the program keeps
// files in, whose writer is gone, and never a user's file, however it is named.
TEST_F(PreferencesTest, AStartClearsWhatSavesCutShortLeftAndNothingElse)
{
    // A child that exits at once and is reaped leaves a process id that is no longer running.
    // getppid names the test's parent, which is still running.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
    const std::filesystem::path chimes = app_dir / "My Chime Files";
    struct Case {
        std::filesystem::path file;
        bool cleared;
    };
    const Case cases[] = {
        {chimes / (".Set.alf.aerolune-part-" + dead + "-1"), true},
        {chimes / (".untitled.aerolune-part-" + dead + "-4"), true},
        {chimes / (".Set.alf.aerolune-part-" + alive + "-0"), false}, // another copy may be saving it now
        {chimes / "Gamelan.part-2024-12", false},                      // a user's set
        {chimes / ("Set.alf.part-" + dead + "-0"), false},
        {chimes / "Set.alf", false},
        {chimes / ".hidden", false},
        {prefs_dir / (".Aerolune_Preferences.alp.aerolune-part-" + dead + "-0"), true},
        {prefs_dir / ("Aerolune_Preferences.alp.part-" + dead + "-0"), false},
        {prefs_dir / ("other-program.conf.part-" + dead + "-0"), false}, // a folder shared with others
    };
    for (const Case& c : cases)
        WriteAll(c.file, {1});

    StartProgram();

    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(c.file), !c.cleared) << c.file;
    EXPECT_EQ(CountMyChimeFiles(), 3) << "Set.alf and the user's two sets; hidden names are not listed";
}

// A settings file kept elsewhere and linked to: read through the link, written through it, and the
// link stays; a damaged one is set aside where it lies.
TEST_F(PreferencesTest, ALinkedPreferencesFileStaysLinkedAndIsTheFileWritten)
{
    const std::filesystem::path dotfiles = root / "dotfiles";
    std::filesystem::create_directories(dotfiles);
    WriteAll(dotfiles / "aerolune.alp", Words(OwnSetFile()));
    // The link is relative to the preferences folder, so it reaches root/dotfiles only in the
    // layout the next line asserts.
    std::filesystem::create_symlink("../dotfiles/aerolune.alp", prefs_file());
    ASSERT_EQ(prefs_file().parent_path().parent_path(), root) << "the relative link is written for this layout";

    StartProgram();
    EXPECT_EQ(Module1.chimenamestore, "ab");
    Module1.chimenamestore = "kept";
    // The quit writes through the link: the target must hold the new name, and the link must still
    // be a link.
    Quit();

    EXPECT_TRUE(std::filesystem::is_symlink(prefs_file()));
    const PreferencesRead read = DecodePreferences(ReadAll(dotfiles / "aerolune.alp"));
    ASSERT_EQ(read.state, PreferencesState::Usable);
    EXPECT_EQ(read.value.name, "kept");

    TearDown();
    SetUp();
    // The fresh fixture needs the folder and the link made again.
    const std::filesystem::path dotfiles2 = root / "dotfiles";
    std::filesystem::create_directories(dotfiles2);
    WriteAll(dotfiles2 / "aerolune.alp", Words({40, 1, 2, 3}));
    std::filesystem::create_symlink("../dotfiles/aerolune.alp", prefs_file());
    StartProgram();
    EXPECT_EQ(Module1.FirstRun, 1);
    EXPECT_TRUE(std::filesystem::is_symlink(prefs_file()));
    // The damaged target is set aside in its own folder, next to the file the link points to. The
    // link is kept, and the quit then writes a usable file through it.
    EXPECT_EQ(ReadAll(dotfiles2 / "aerolune.alp.damaged"), Words({40, 1, 2, 3}));
    Quit();
    EXPECT_TRUE(std::filesystem::is_symlink(prefs_file()));
    EXPECT_EQ(DecodePreferences(ReadAll(dotfiles2 / "aerolune.alp")).state, PreferencesState::Usable);
}

TEST_F(PreferencesTest, OutOfRangeValuesAreMendedBeforeTheyAreWritten)
{
    StartProgram();
    plat::app().deliver_reopen();
    plat::loop().run_pending();
    // Out-of-range values are written as replacements: form 5 becomes 0, volume 10 becomes 75, and
    // wind 0.2 becomes 76.
    Module1.WindowSizeFlag = 5;
    Module1.vol = 10;
    Module1.wspd = 0.2f;
    Quit();
    auto bytes = ReadAll(prefs_file());
    auto word = [&](std::size_t i) {
        // Each word is four bytes, most significant first.
        return int32_t(uint32_t(bytes[4 * i]) << 24 | uint32_t(bytes[4 * i + 1]) << 16 |
                       uint32_t(bytes[4 * i + 2]) << 8 | uint32_t(bytes[4 * i + 3]));
    };
    // Words are counted from the end, since the name's length shifts everything before them.
    const std::size_t words = bytes.size() / 4;
    EXPECT_EQ(word(words - 7), 0);  // window form
    EXPECT_EQ(word(words - 2), 75); // volume
    EXPECT_EQ(word(words - 1), 76); // wind
}

TEST_F(PreferencesTest, TheWindIsWrittenInTheSlidersOwnUnits)
{
    // Slider values from 42 to 110 must be written unchanged as the last word.
    for (int slider : {42, 43, 55, 73, 99, 110}) {
        SCOPED_TRACE(slider);
        TearDown();
        SetUp();
        StartProgram();
        Applet1->Slider2().set_value(slider);
        Quit();
        auto bytes = ReadAll(prefs_file());
        const std::size_t n = bytes.size();
        // The last four bytes are the wind word, most significant first.
        const int32_t wind = int32_t(bytes[n - 4]) << 24 | bytes[n - 3] << 16 | bytes[n - 2] << 8 | bytes[n - 1];
        EXPECT_EQ(wind, slider);
    }
}

TEST_F(PreferencesTest, AGustsWindIsNotSavedAsTheUsersWind)
{
    StartProgram();
    Applet1->Slider2().set_value(60);
    Module1.flasher = 2; // a rung gust holds the wind at 1.0 until its light chase ends
    Module1.wspd = 1.0f;
    Quit();
    auto bytes = ReadAll(prefs_file());
    // The last byte is the wind word's low byte, which must be the slider's 60 rather than the
    // gust's 1.0.
    EXPECT_EQ(bytes.back(), 60);
}

TEST_F(PreferencesTest, TheToursWindIsNotSavedAsTheUsersWind)
{
    struct Case {
        const char* what;
        bool close_mid_tour;
    };
    for (auto [what, close_mid_tour] : {Case{"quit on the last page before Finish", false},
                                        Case{"quit after the editor was closed mid-tour", true}}) {
        SCOPED_TRACE(what);
        TearDown();
        SetUp();
        StartProgram();
        plat::loop().advance(4100); // the hand-over
        Applet1->Slider2().set_value(60);
        plat::Control& editor_button = Applet1->BevelButton14();
        // A press and release over BevelButton14 opens the editor window.
        Applet1->pointer_press(editor_button.Left() + 5, editor_button.Top() + 5);
        Applet1->pointer_release(editor_button.Left() + 5, editor_button.Top() + 5);
        plat::loop().run_pending();
        ASSERT_TRUE(userwin->Visible());
        // The tour's pages, a click on its button each, up to page 4 or to the last (8).
        const int32_t stop_at = close_mid_tour ? 4 : 0;
        bool started = false;
        // flasher is 0 both before the tour and after its last page, so the loop also needs
        // started before it can stop on 0. Twenty clicks bound the loop.
        for (int clicks = 0; clicks < 20 && !(started && Module1.flasher == stop_at); ++clicks) {
            plat::Control& tour = userwin->tut1();
            userwin->pointer_press(tour.Left() + 5, tour.Top() + 5);
            userwin->pointer_release(tour.Left() + 5, tour.Top() + 5);
            plat::loop().run_pending();
            started = started || Module1.flasher > 0;
        }
        ASSERT_TRUE(started);
        // During the tour the wind is held at 0.99, yet the saved wind must still be the slider's
        // 60.
        ASSERT_FLOAT_EQ(Module1.wspd, 0.99f);
        if (close_mid_tour) {
            userwin->Close();
            plat::loop().run_pending();
        } else {
            ASSERT_EQ(Module1.flasher, 0);
        }
        Quit();
        EXPECT_EQ(ReadAll(prefs_file()).back(), 60);
    }
}

TEST_F(PreferencesTest, SettingsThatCannotBeKeptAreReportedInOneLine)
{
    StartProgram();
    // The preferences folder can no longer hold a file: something else took its place.
    std::filesystem::remove_all(prefs_dir);
    // A plain file under the folder's name makes writing the preferences file fail.
    WriteAll(prefs_dir, {1});
    ::testing::internal::CaptureStderr();
    Quit();
    // The failure must be reported on stderr as a single line naming the preferences file.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("settings were not kept"), std::string::npos) << said;
    EXPECT_NE(said.find(prefs_file().string()), std::string::npos) << said;
}

TEST_F(PreferencesTest, StartUpRunAgainAfterTheLaunchStillSavesLaterChanges)
{
    StartProgram();
    plat::loop().advance(4100); // the hand-over
    Module1.addchime = 0;       // as after the editor's Clear
    plat::app().menu_command("FileOpen"); // cancelled on an empty set: start-up runs again
    plat::loop().run_pending();
    plat::loop().advance(4100);
    // After start-up runs again, the launch guard stays clear, so the quit still writes the file.
    EXPECT_EQ(Module1.LaunchGuard, 0);
    Applet1->Slider1().set_value(111);
    Quit();
    auto bytes = ReadAll(prefs_file());
    ASSERT_GE(bytes.size(), 8u);
    // Byte size-5 is the low byte of the second-last word, the volume.
    EXPECT_EQ(bytes[bytes.size() - 5], 111); // volume
}

TEST_F(PreferencesTest, StoredPositionsAreKeptOnTheScreen)
{
    // With AvailableTop at 22, a stored top of 0 comes back as 44. A large left of 5000 is pulled
    // in to the screen width minus the form's 682 and a margin of 6, and a small left of -50 moves
    // to AvailableLeft.
    plat::screen().AvailableTop = 22;
    auto words = OwnSetFile();
    const std::size_t top_l = words.size() - 6, left_l = words.size() - 4, left_s = words.size() - 3;
    words[top_l] = 0;
    words[left_l] = 5000;
    words[left_s] = -50;
    WriteAll(prefs_file(), Words(words));
    StartProgram();
    EXPECT_EQ(Module1.WindowTopL, 44);
    EXPECT_EQ(Module1.WindowLeftL, plat::screen().Width - 682 - 6);
    EXPECT_EQ(Module1.WindowLeftS, plat::screen().AvailableLeft);
}

// Each form's place is kept on the screen with that form's own size, whatever form the window has
// while the file is read, and with the bottom and right borders of the window manager's frame once
// that is known: a form whose whole frame was on the screen comes back where it was.
TEST_F(PreferencesTest, EachFormsStoredPlaceIsKeptOnTheScreenWithItsOwnSize)
{
    const int large_w = 682, large_h = 419, small_w = 210, small_h = 66;
    const plat::Margins none{}, titled{1, 22, 1, 1};
    struct Case {
        const char* what;
        int32_t form;
        plat::Margins frame;
        int32_t top, left;
        int32_t want_top, want_left;
    };
    // The cases take the screen as 1280 by 1024. A form moves once top + height + border reaches
    // 1024: the flush small form, 958 + 66 = 1024, goes to 952. With the titled frame's 1-pixel
    // border, 956 + 66 + 1 stays, while 957 + 66 + 1 moves to 951. Lefts follow the same rule with
    // widths.
    const Case cases[] = {
        {"the small form in the bottom-right corner", kSmallForm, none, 900, 1060, 900, 1060},
        {"the small form beyond the right edge", kSmallForm, none, 500, 1200, 500, 1280 - small_w - 6},
        {"the small form beyond the bottom edge", kSmallForm, none, 1000, 100, 1024 - small_h - 6, 100},
        {"the small form flush with the corner", kSmallForm, none, 1024 - small_h, 1280 - small_w,
         1024 - small_h - 6, 1280 - small_w - 6},
        {"the small form above and left of the screen", kSmallForm, none, 0, -50, 44, 0},
        {"the large form in the same corner", kLargeForm, none, 900, 1060, 1024 - large_h - 6,
         1280 - large_w - 6},
        {"the large form on the screen", kLargeForm, none, 300, 500, 300, 500},
        {"the small form's frame just on the screen", kSmallForm, titled, 1024 - small_h - 2,
         1280 - small_w - 2, 1024 - small_h - 2, 1280 - small_w - 2},
        {"the small form's frame a pixel over the corner", kSmallForm, titled, 1024 - small_h - 1,
         1280 - small_w - 1, 1024 - small_h - 1 - 6, 1280 - small_w - 1 - 6},
        {"the large form's frame a pixel over the corner", kLargeForm, titled, 1024 - large_h - 1,
         1280 - large_w - 1, 1024 - large_h - 1 - 6, 1280 - large_w - 1 - 6},
        {"a left border at the left edge", kSmallForm, titled, 500, 0, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        plat::screen().AvailableTop = 22;
        plat::screen().MenuBarHeight = 19; // above the window: no part of the bottom or right rules
        plat::screen().WindowFrame = c.frame;
        const bool small = c.form == kSmallForm;
        auto words = OwnSetFile();
        // The window form is 7 words from the end; top is 6 from the end for the large form or 5
        // for the small, and left 4 or 3.
        const std::size_t form = words.size() - 7, top = words.size() - (small ? 5 : 6),
                          left = words.size() - (small ? 3 : 4);
        words[form] = c.form;
        words[top] = c.top;
        words[left] = c.left;
        WriteAll(prefs_file(), Words(words));
        StartProgram();
        // The restored place is checked both in Module1 and on the window itself.
        EXPECT_EQ(small ? Module1.WindowTopS : Module1.WindowTopL, c.want_top);
        EXPECT_EQ(small ? Module1.WindowLeftS : Module1.WindowLeftL, c.want_left);
        EXPECT_EQ(Applet1->Top(), c.want_top);
        EXPECT_EQ(Applet1->Left(), c.want_left);
    }
}

// A small form in a corner of the screen stays there from one run to the next.
TEST_F(PreferencesTest, TheSmallFormsPlaceInACornerIsWrittenBackAsStored)
{
    auto words = OwnSetFile();
    words[words.size() - 7] = kSmallForm;
    words[words.size() - 5] = 900;  // top
    words[words.size() - 3] = 1060; // left
    WriteAll(prefs_file(), Words(words));
    // The first run writes the file the second starts from, so a place moved while reading would
    // show up in the second run.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        StartProgram();
        plat::loop().advance(4100); // the hand-over shows the presets window
        ASSERT_TRUE(Applet1->Visible());
        EXPECT_EQ(Applet1->Top(), 900);
        EXPECT_EQ(Applet1->Left(), 1060);
        Quit();
        const auto saved = ReadAll(prefs_file());
        const PreferencesRead read = DecodePreferences(saved);
        ASSERT_EQ(read.state, PreferencesState::Usable);
        EXPECT_EQ(read.value.window_form, kSmallForm);
        EXPECT_EQ(read.value.top_small, 900);
        EXPECT_EQ(read.value.left_small, 1060);
        TearDown();
        SetUp();
        // The next run starts from the file this run wrote.
        WriteAll(prefs_file(), saved);
    }
}

TEST_F(PreferencesTest, ARunThatStartsAndQuitsNormallySavesTheSettings)
{
    StartProgram(); // the launch event clears the launch guard
    EXPECT_EQ(Module1.LaunchGuard, 0);
    Applet1->Slider1().set_value(100);
    Quit();
    auto bytes = ReadAll(prefs_file());
    ASSERT_GE(bytes.size(), 8u);
    // Byte size-5 is the volume word's low byte.
    EXPECT_EQ(bytes[bytes.size() - 5], 100); // volume
}

TEST_F(PreferencesTest, WithoutAnAppleEventQuittingWritesNothing)
{
    // _Startup and an app start with no launch event leave LaunchGuard at 1, and the quit then
    // leaves the file at 0 bytes.
    _Startup();
    plat::app().start();
    plat::loop().run_pending();
    EXPECT_EQ(Module1.LaunchGuard, 1);
    Quit();
    EXPECT_EQ(std::filesystem::file_size(prefs_file()), 0u);
}

TEST_F(PreferencesTest, ALongRandomPeriodComesBackAsStored)
{
    auto words = OwnSetFile();
    words[26] = 600; // five times a slider value of 120
    WriteAll(prefs_file(), Words(words));
    StartProgram();
    // Both random periods must take the stored 600.
    EXPECT_EQ(Module1.RandomPeriod, 600);
    EXPECT_EQ(Module1.RandomPeriod2, 600);
}

TEST_F(PreferencesTest, ASetNameBeyondAsciiComesBackAsItWasSaved)
{
    StartProgram();
    // Button 12 keeps the set's own name from the file, while a preset button brings in its own
    // name at start.
    Module1.button = 12;
    Module1.chimenamestore = "Glöckchen ☼ 風鈴";
    Quit();
    auto saved = ReadAll(prefs_file());
    TearDown();
    SetUp();
    WriteAll(prefs_file(), saved);
    StartProgram();
    // The name's UTF-8 bytes must come back unchanged.
    EXPECT_EQ(Module1.chimenamestore, "Glöckchen ☼ 風鈴");
}
