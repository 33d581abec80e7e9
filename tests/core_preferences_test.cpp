// The preferences file: what a quit writes, what a start restores, and how a damaged file is met.
#include "program_fixture.h"

#include "editor/userwin.h"
#include "playback/startup_window.h"
#include "presets/applet1.h"
#include "presets/random_win.h"

#include <fstream>
#include <vector>

namespace {

std::vector<uint8_t> Words(const std::vector<int32_t>& words)
{
    std::vector<uint8_t> bytes;
    for (int32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t((uint32_t(w) >> shift) & 0xff));
    return bytes;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file as a quit writes it: own set of two chimes, one fractional, named "ab".
std::vector<int32_t> OwnSetFile(int32_t volume = 90, int32_t wind = 55)
{
    return {2,  60, 64,                                       // count, whole pitches
            50, 0,                                            // hundredths
            12, 99,                                           // instruments
            2,  'a', 'b',                                     // name
            12,                                               // button: own set
            1,                                                // gusty
            0,                                                // random on
            1,  0,  1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,          // random presets
            40,                                               // random period
            0,                                                // large form
            100, 120, 200, 220,                               // tops L, S, lefts L, S
            volume, wind};
}

} // namespace

class PreferencesTest : public ProgramTest {
protected:
    void Quit()
    {
        plat::app().menu_command("FileQuit");
        plat::loop().run_pending();
        ASSERT_TRUE(plat::app().quit_done());
    }
};

TEST_F(PreferencesTest, FirstRunCreatesAnEmptyFileAndStillStarts)
{
    StartProgram();
    EXPECT_TRUE(std::filesystem::exists(prefs_file()));
    EXPECT_EQ(std::filesystem::file_size(prefs_file()), 0u);
    EXPECT_EQ(Module1.FirstRun, 1);
    EXPECT_TRUE(StartUpWindow->Visible());
    EXPECT_EQ(StartUpWindow->Timer4().Mode(), 1);
}

TEST_F(PreferencesTest, AStoredFileIsRestoredAndWrittenBackWordForWord)
{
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

    Quit();
    EXPECT_EQ(ReadAll(prefs_file()), Words(OwnSetFile()));
}

TEST_F(PreferencesTest, AStoredPresetComesBackAsItsOwnDefinition)
{
    auto words = OwnSetFile();
    words[10] = 3; // button: warm winds, whatever chimes were stored
    WriteAll(prefs_file(), Words(words));
    StartProgram();
    EXPECT_EQ(Module1.button, 3);
    EXPECT_EQ(Module1.addchime, 12);
    EXPECT_EQ(Module1.chimenamestore, "warm winds");
}

TEST_F(PreferencesTest, AFractionalPitchSurvivesManyRuns)
{
    for (int32_t pitch : {60 * 256 + 100, 60 * 256 + 5, 72 * 256 + 200, 48 * 256 + 1}) {
        SCOPED_TRACE(pitch);
        TearDown();
        SetUp();
        WriteAll(prefs_file(), Words(OwnSetFile()));
        StartProgram();
        Module1.charr(0) = pitch;
        Quit();
        int32_t first = -1;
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

TEST_F(PreferencesTest, AFileOfAnOlderLengthReadsZerosAndFallsBack)
{
    auto words = OwnSetFile();
    words.resize(words.size() - 7); // ends before the positions, volume and wind
    WriteAll(prefs_file(), Words(words));
    StartProgram();
    EXPECT_EQ(Module1.addchime, 2);
    // Sliders hold what they are given within their range, so a missing volume and wind come
    // back as the sliders' lowest settings.
    EXPECT_EQ(Applet1->Slider1().Value(), 30);
    EXPECT_EQ(Applet1->Slider2().Value(), 42);
    EXPECT_TRUE(StartUpWindow->Visible());
}

TEST_F(PreferencesTest, ADamagedFileIsSetAsideAndTheProgramStartsFresh)
{
    struct Case {
        const char* what;
        std::vector<int32_t> words;
    };
    std::vector<Case> cases = {
        {"count above the arrays", {40, 1, 2, 3}},
        {"negative count", {-5, 0, 0}},
        {"name longer than the file", {0, 1000000000, 65}},
        {"negative name length", {0, -3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        WriteAll(prefs_file(), Words(c.words));
        StartProgram();
        EXPECT_EQ(Module1.FirstRun, 1);
        EXPECT_EQ(Module1.addchime, 0);
        EXPECT_TRUE(StartUpWindow->Visible());
        auto aside = prefs_file();
        aside += ".damaged";
        EXPECT_EQ(ReadAll(aside), Words(c.words));
    }
}

TEST_F(PreferencesTest, OutOfRangeValuesAreMendedBeforeTheyAreWritten)
{
    StartProgram();
    plat::app().deliver_reopen();
    plat::loop().run_pending();
    Module1.WindowSizeFlag = 5;
    Module1.vol = 10;
    Module1.wspd = 0.2f;
    Quit();
    auto bytes = ReadAll(prefs_file());
    auto word = [&](std::size_t i) {
        return int32_t(uint32_t(bytes[4 * i]) << 24 | uint32_t(bytes[4 * i + 1]) << 16 |
                       uint32_t(bytes[4 * i + 2]) << 8 | uint32_t(bytes[4 * i + 3]));
    };
    const std::size_t words = bytes.size() / 4;
    EXPECT_EQ(word(words - 7), 0);  // window form
    EXPECT_EQ(word(words - 2), 75); // volume
    EXPECT_EQ(word(words - 1), 76); // wind
}

TEST_F(PreferencesTest, TheWindIsWrittenInTheSlidersOwnUnits)
{
    for (int slider : {42, 43, 55, 73, 99, 110}) {
        SCOPED_TRACE(slider);
        TearDown();
        SetUp();
        StartProgram();
        Applet1->Slider2().set_value(slider);
        Quit();
        auto bytes = ReadAll(prefs_file());
        const std::size_t n = bytes.size();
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
    EXPECT_EQ(bytes.back(), 60);
}

TEST_F(PreferencesTest, StoredPositionsAreKeptOnTheScreen)
{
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

TEST_F(PreferencesTest, ARunThatStartsAndQuitsNormallySavesTheSettings)
{
    StartProgram(); // the launch event clears the launch guard
    EXPECT_EQ(Module1.LaunchGuard, 0);
    Applet1->Slider1().set_value(100);
    Quit();
    auto bytes = ReadAll(prefs_file());
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[bytes.size() - 5], 100); // volume
}

TEST_F(PreferencesTest, WithoutAnAppleEventQuittingWritesNothing)
{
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
    EXPECT_EQ(Module1.RandomPeriod, 600);
    EXPECT_EQ(Module1.RandomPeriod2, 600);
}

TEST_F(PreferencesTest, ASetNameBeyondAsciiComesBackAsItWasSaved)
{
    StartProgram();
    Module1.button = 12;
    Module1.chimenamestore = "Glöckchen ☼ 風鈴";
    Quit();
    auto saved = ReadAll(prefs_file());
    TearDown();
    SetUp();
    WriteAll(prefs_file(), saved);
    StartProgram();
    EXPECT_EQ(Module1.chimenamestore, "Glöckchen ☼ 風鈴");
}
