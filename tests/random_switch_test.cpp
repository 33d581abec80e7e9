// Random switching at the end of a random-switch pause, draw for draw: the next period, the tries,
// the chosen preset through the random-play order, the chime-set files of "My Chime Files", and
// what the presets window and the editor show afterwards.
#include "presets_fixture.h"

#include "app/app.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// A 110-byte chime-set record: marker, count, pitches, instruments, hundredths.
std::vector<uint8_t> Record(int marker, std::vector<int> pitches, std::vector<int> instruments,
                            std::vector<int> hundredths = {})
{
    std::vector<uint8_t> r(110, 0);
    r[0] = uint8_t(marker);
    r[1] = uint8_t(pitches.size());
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        r[2 + i] = uint8_t(pitches[i]);
        r[38 + i] = uint8_t(instruments[i]);
    }
    for (std::size_t i = 0; i < hundredths.size(); ++i)
        r[74 + i] = uint8_t(hundredths[i]);
    return r;
}

// The older 29-byte record: count, 14 pitches, 14 instruments.
std::vector<uint8_t> LegacyRecord(std::vector<int> pitches, std::vector<int> instruments)
{
    std::vector<uint8_t> r(29, 0);
    r[0] = uint8_t(pitches.size());
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        r[1 + i] = uint8_t(pitches[i]);
        r[15 + i] = uint8_t(instruments[i]);
    }
    return r;
}

void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<double> Repeat(double r, int times) { return std::vector<double>(std::size_t(times), r); }

class RandomSwitch : public PresetsTest {
protected:
    void SetUp() override
    {
        PresetsTest::SetUp();
        TheApp().RunNoteNameArray();
        Applet1->ApplyLargeForm();
        PlayWarmWinds();
        Module1.RandomOn = 1;
        Module1.RandomPeriod = 50;
    }

    // Warm winds playing from its button, as the name labels and the editor show it.
    void PlayWarmWinds()
    {
        Applet1->BevelButton3_Action();
        Applet1->StaticTextName().set_text(Module1.chimenamestore);
        userwin->chimename().set_text(Module1.chimenamestore);
        userwin->RebuildChimeList();
        EngineTimer().set_mode(0);
        sound.notes.clear();
    }

    static void Choose(std::initializer_list<int> entries)
    {
        for (int i = 0; i <= 12; ++i)
            Module1.RndmPresets(i) = 0;
        for (int e : entries)
            Module1.RndmPresets(e) = 1;
    }

    std::filesystem::path chimes() const { return app_dir / "My Chime Files"; }

    // The engine stops at a lull and arms the pause; when the pause ends the switch takes these
    // draws. Returns the number of draws taken by the end of the pause.
    int SwitchWith(const std::vector<double>& draws)
    {
        for (double d : draws)
            random.push(d);
        const int before = random.draws();
        EngineTimer().set_mode(0);
        EngineTimer().set_period(60000);
        Applet1->RandomChangePauser().set_mode(1);
        Applet1->RandomChangePauser().set_period(3000);
        Advance(3000);
        return random.draws() - before;
    }

    // Pitches whose notes were ended (velocity 0) since the notes were last cleared.
    std::vector<int> Ended() const
    {
        std::vector<int> out;
        for (const Heard& h : NotesSince())
            if (h.velocity == 0)
                out.push_back(h.pitch);
        return out;
    }

    static std::vector<int32_t> Pitches()
    {
        std::vector<int32_t> out;
        for (int i = 0; i < Module1.addchime; ++i)
            out.push_back(Module1.charr(i));
        return out;
    }

    // Warm winds still plays, named and lit as before, its notes untouched.
    void ExpectWarmWindsPlaysOn()
    {
        EXPECT_EQ(Module1.button, 3);
        EXPECT_EQ(Module1.addchime, 12);
        EXPECT_EQ(Module1.chimenamestore, "warm winds");
        EXPECT_EQ(Applet1->StaticTextName().Text(), "warm winds");
        EXPECT_EQ(Applet1->chimename().Text(), "");
        EXPECT_EQ(userwin->chimename().Text(), "warm winds");
        EXPECT_EQ(LitPresetButtons(), std::vector<int>{3});
        EXPECT_EQ(Applet1->BevelButton14().Icon(), BevelButtonIconUp());
        EXPECT_EQ(userwin->ListBox2().ListCount(), 12);
        EXPECT_TRUE(Ended().empty());
        EXPECT_EQ(EngineTimer().Mode(), 2) << "the engine runs again after every switch";
    }
};

TEST_F(RandomSwitch, NothingChosenDrawsNothingAndKeepsTheThreshold)
{
    Choose({});
    Module1.RandomPeriod2 = 77;
    EXPECT_EQ(SwitchWith({}), 0);
    EXPECT_EQ(Module1.RandomPeriod2, 77);
    ExpectWarmWindsPlaysOn();
}

TEST_F(RandomSwitch, TheNextPeriodIsDrawnFirstBetweenOneAndOnePointTwoPeriods)
{
    struct Case {
        int period;
        double r;
        int next;
    };
    // Only warm winds is chosen and it plays: every try fails, yet the period is renewed.
    Choose({0});
    for (auto [period, r, next] : {Case{50, 0.0, 50}, Case{50, 0.5, 55}, Case{50, 0.9999, 59}, Case{10, 0.5, 11},
                                   Case{1275, 0.5, 1402}}) {
        SCOPED_TRACE(period * 10 + r);
        Module1.RandomPeriod = period;
        std::vector<double> draws{r};
        auto tries = Repeat(0.0, 251);
        draws.insert(draws.end(), tries.begin(), tries.end());
        SwitchWith(draws);
        EXPECT_EQ(Module1.RandomPeriod2, next);
    }
}

TEST_F(RandomSwitch, TheTriesSkipThePlayingAndUnchosenPresetsAndStopAfter251)
{
    struct Case {
        const char* name;
        std::vector<int> chosen;
        std::vector<double> tries;
        int button;
        int draws; // the period, the tries and, for a preset taken, its fresh phrase's three
    };
    const double crystal = 2.5 / 12, tribal = 5.5 / 12, playing = 0.0;
    auto last_try = Repeat(playing, 250);
    last_try.push_back(crystal);
    const Case cases[] = {
        {"the playing preset, then one not chosen, then a chosen one", {0, 2}, {playing, tribal, crystal}, 8,
         1 + 3 + 3},
        {"a preset taken at the 251st try", {0, 2}, last_try, 8, 1 + 251 + 3},
        {"only the playing preset chosen: 251 tries fail", {0}, Repeat(playing, 251), 3, 1 + 251},
        {"only the files chosen and the folder empty: 251 tries fail", {12}, Repeat(0.99, 251), 3, 1 + 251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayWarmWinds();
        for (int i = 0; i <= 12; ++i)
            Module1.RndmPresets(i) = 0;
        for (int e : c.chosen)
            Module1.RndmPresets(e) = 1;
        std::vector<double> draws{0.0};
        draws.insert(draws.end(), c.tries.begin(), c.tries.end());
        EXPECT_EQ(SwitchWith(draws), c.draws);
        if (c.button == 3) {
            ExpectWarmWindsPlaysOn();
        } else {
            EXPECT_EQ(Module1.button, c.button);
            EXPECT_EQ(LitPresetButtons(), std::vector<int>{c.button});
            EXPECT_EQ(Applet1->StaticTextName().Text(), "crystal");
        }
        EXPECT_EQ(Module1.RndmPrstFlag, 1);
    }
}

TEST_F(RandomSwitch, EachEntryOfTheRandomPlayOrderLoadsItsPresetAndTheVisibleEditorFollows)
{
    struct Case {
        int button;
        const char* name;
        int chimes;
        const char* first_row;
    };
    // Entry k of the settings window's boxes, in order.
    const Case cases[12] = {
        {3, "warm winds", 12, "E2  long bells"},      {4, "zen garden", 8, "C#5  tinkle bells"},
        {8, "crystal", 8, "A#5  crystal"},            {5, "bamboo grove", 8, "A#3  bamboo"},
        {7, "forest chimes", 12, "C#4  tubular bells"}, {16, "tribal", 9, "G2  crystal"},
        {13, "twilight", 6, "D5  long bells"},        {10, "firefly", 8, "G6  long bells"},
        {11, "silver", 10, "B3  bright chimes"},      {6, "deep wood", 6, "B-1  music box"},
        {9, "morning mist", 6, "C#6  celeste"},       {15, "shadow bells", 10, "D3  long bells"},
    };
    userwin->Show();
    for (int k = 0; k < 12; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        Choose({k});
        Module1.button = 12; // an own set plays: any chosen preset may be taken
        Module1.autochimeflag = 1;
        Applet1->StaticTextName().set_text("");
        sound.notes.clear();

        SwitchWith({0.0, (k + 0.5) / 12});

        EXPECT_EQ(Module1.button, c.button);
        EXPECT_EQ(Module1.addchime, c.chimes);
        EXPECT_EQ(Module1.chimenamestore, c.name);
        EXPECT_EQ(Applet1->StaticTextName().Text(), c.name);
        EXPECT_EQ(LitPresetButtons(), std::vector<int>{c.button});
        EXPECT_EQ(Module1.autochimeflag, 0);
        EXPECT_FALSE(Ended().empty()) << "the old set's notes end first";
        EXPECT_EQ(userwin->chimename().Text(), c.name);
        ASSERT_EQ(userwin->ListBox2().ListCount(), c.chimes);
        EXPECT_EQ(userwin->ListBox2().List(0), c.first_row);
        EXPECT_EQ(Module1.keyplayprev, Module1.charr(0));
        EXPECT_EQ(EngineTimer().Mode(), 2);
        EXPECT_EQ(EngineTimer().Period(), 100) << "a fresh phrase 100 ms on";
    }
}

TEST_F(RandomSwitch, APresetTakenWhileTheEditorIsHiddenLeavesTheEditorAsItWas)
{
    Choose({2});
    SwitchWith({0.0, 2.5 / 12});
    EXPECT_EQ(Module1.button, 8);
    EXPECT_EQ(userwin->chimename().Text(), "warm winds");
    EXPECT_EQ(userwin->ListBox2().ListCount(), 12);
    EXPECT_EQ(userwin->ListBox2().List(0), "E2  long bells");
}

class RandomSwitchFiles : public RandomSwitch {
protected:
    void SetUp() override
    {
        RandomSwitch::SetUp();
        // In the listing order: a.alf, B.ALF, legacy, notes.txt, pipe, sub; ".hidden.alf" is
        // never counted.
        WriteFile(chimes() / "a.alf", Record(99, {60, 64, 67}, {12, 12, 9}));
        WriteFile(chimes() / "B.ALF", Record(98, {60, 72}, {99, 99}, {50, 0}));
        WriteFile(chimes() / "legacy", LegacyRecord({200, 62}, {14, 13}));
        WriteFile(chimes() / "notes.txt", {'n', 'o', 't', ' ', 'a', ' ', 's', 'e', 't', '\n'});
        ASSERT_EQ(::mkfifo((chimes() / "pipe").c_str(), 0600), 0);
        std::filesystem::create_directory(chimes() / "sub");
        WriteFile(chimes() / ".hidden.alf", Record(99, {100}, {12}));
        Choose({12});
        userwin->Show();
    }
    static constexpr int kItems = 6;
    // The period, a try that lands on the files (index 17 of 18), then the file's position.
    static std::vector<double> DrawFile(int position) { return {0.0, 0.99, (position - 0.5) / kItems}; }
};

TEST_F(RandomSwitchFiles, AChimeSetFileDrawnLoadsAsAnOwnSetNamedAfterIt)
{
    struct Case {
        int position;
        const char* name;
        std::vector<int32_t> pitches;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {1, "a", {60, 64, 67}, {"C4  long bells", "E4  long bells", "G4  celeste"}},
        // Half a semitone above 60 plays as such and shows on the key above, marked "t".
        {2, "B", {60 * 256 + 128, 72}, {"C#4t  crystal", "C5  crystal"}},
        // A legacy pitch byte above 127 is note 1.
        {3, "legacy", {1, 62}, {"C#-1  bamboo", "D4  wood"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayWarmWinds();
        Module1.autochimeflag = 1;
        Module1.MyChimeFilesCount = 0;

        EXPECT_EQ(SwitchWith(DrawFile(c.position)), 3);

        EXPECT_EQ(Module1.MyChimeFilesCount, kItems);
        EXPECT_EQ(Pitches(), c.pitches);
        EXPECT_EQ(Module1.button, 12);
        EXPECT_EQ(Module1.autochimeflag, 0);
        EXPECT_EQ(Module1.chimenamestore, c.name);
        EXPECT_EQ(Applet1->chimename().Text(), c.name);
        EXPECT_EQ(Applet1->StaticTextName().Text(), c.name);
        EXPECT_EQ(userwin->chimename().Text(), c.name);
        EXPECT_TRUE(LitPresetButtons().empty());
        EXPECT_EQ(Applet1->BevelButton14().Icon(), BevelButtonIcon2());
        EXPECT_EQ(userwin->ListBox2().rows(), c.rows);
        EXPECT_EQ(Ended(), (std::vector<int>{40, 52, 56, 59, 63, 64, 66, 68, 71, 75, 76, 78}))
            << "warm winds' notes end";
        EXPECT_EQ(EngineTimer().Mode(), 2);
        EXPECT_EQ(EngineTimer().Period(), 60000) << "play resumes after the lull's delay, without a fresh phrase";
    }
}

TEST_F(RandomSwitchFiles, AFileWhoseNameIsNoUtf8IsDrawnAndOpenedByItsOwnBytes)
{
    // A Latin-1 name, as an older system or a copied archive leaves it: third of seven now.
    WriteFile(chimes() / "caf\xe9.alf", Record(99, {60, 72}, {12, 13}));
    PlayWarmWinds();
    EXPECT_EQ(SwitchWith({0.0, 0.99, (3 - 0.5) / (kItems + 1)}), 3);
    EXPECT_EQ(Module1.MyChimeFilesCount, kItems + 1);
    EXPECT_EQ(Pitches(), (std::vector<int32_t>{60, 72}));
    EXPECT_EQ(Module1.chimenamestore, "caf\xe9") << "the name as the folder gave it";
}

// What the editor shows on a white key's face: what was last drawn there.
std::optional<plat::Color> WhiteKeyFace(int note)
{
    const plat::Control& key = *userwin->Canvas1(note);
    return userwin->surface().pixel(key.Left() + 4, key.Top() + 50);
}

TEST_F(RandomSwitchFiles, TheEditorsKeysShowADrawnFileOnlyWhileTheEditorShows)
{
    SwitchWith(DrawFile(1)); // a: 60, 64 and 67
    const auto set_face = WhiteKeyFace(60);
    EXPECT_EQ(WhiteKeyFace(64), set_face);
    EXPECT_EQ(WhiteKeyFace(67), set_face);
    EXPECT_NE(WhiteKeyFace(62), set_face) << "a key outside the set";

    // Hidden, the editor takes the new set's list but keeps the keys it showed; it paints them
    // when it is activated again.
    userwin->Hide();
    const auto faces_before = std::vector{WhiteKeyFace(60), WhiteKeyFace(72)};
    SwitchWith(DrawFile(2)); // B: 60.5 (on key 61) and 72
    EXPECT_EQ(userwin->ListBox2().rows(), (std::vector<std::string>{"C#4t  crystal", "C5  crystal"}));
    EXPECT_EQ((std::vector{WhiteKeyFace(60), WhiteKeyFace(72)}), faces_before);
}

TEST_F(RandomSwitchFiles, AnItemThatIsNoChimeSetIsSkippedAndTheSetPlaysOn)
{
    // A text file, a pipe (which would block a reader for good) and a folder.
    for (int position : {4, 5, 6}) {
        SCOPED_TRACE(position);
        PlayWarmWinds();
        EXPECT_EQ(SwitchWith(DrawFile(position)), 3);
        EXPECT_EQ(Module1.MyChimeFilesCount, kItems);
        ExpectWarmWindsPlaysOn();
    }
}

TEST_F(RandomSwitchFiles, OnlyFilesTakePartButPresetDrawsStillTakeTries)
{
    // Tries that land on a preset fail when no preset is chosen; the first on the files loads one.
    EXPECT_EQ(SwitchWith({0.0, 0.1, 0.5, 0.6, 0.99, 0.0}), 6);
    EXPECT_EQ(Module1.chimenamestore, "a");
}

TEST_F(RandomSwitchFiles, FilesChosenInAnEarlierRunAreCountedWithoutTheSettingsWindow)
{
    // As after start-up: the choice restored, the folder not yet counted.
    Module1.MyChimeFilesCount = 0;
    SwitchWith(DrawFile(2));
    EXPECT_EQ(Module1.chimenamestore, "B");
    EXPECT_EQ(Module1.MyChimeFilesCount, kItems);
}

TEST_F(RandomSwitchFiles, AFolderThatIsGoneIsNoLongerDrawnFrom)
{
    Module1.MyChimeFilesCount = kItems; // counted while it was there
    std::filesystem::remove_all(chimes());
    auto draws = Repeat(0.99, 251);
    draws.insert(draws.begin(), 0.0);
    EXPECT_EQ(SwitchWith(draws), 1 + 251);
    EXPECT_EQ(Module1.MyChimeFilesCount, 0);
    ExpectWarmWindsPlaysOn();
}

TEST_F(RandomSwitchFiles, UncheckedFilesAreNotDrawnThoughTheirCountStays)
{
    Module1.MyChimeFilesCount = kItems;
    Choose({2});
    // With the files out, 0.99 is shadow bells' entry 11, which is not chosen; then crystal.
    SwitchWith({0.0, 0.99, 2.5 / 12});
    EXPECT_EQ(Module1.button, 8);
    EXPECT_EQ(Module1.MyChimeFilesCount, kItems);
}

} // namespace
