// The editor's Save and Open buttons: they do the File menu's Save As and Open File, are held back
// while the tour or the light chase counts, and after Open the editor shows and plays what was read.
#include "editor_fixture.h"

#include "core/chime_set_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Kind = plat::ScriptedDialogs::Asked::Kind;

const plat::Color kWhiteSet = plat::RGB(191, 255, 255);

class EditorFiles : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ShowEditor();
    }
    static void SetThreeChimes()
    {
        const int pitches[] = {60, 64, 67}, instruments[] = {12, 12, 9};
        for (int i = 0; i < 3; ++i) {
            Module1.charr(i) = pitches[i];
            Module1.ptch(i) = instruments[i];
        }
        Module1.addchime = 3;
    }
    fs::path ChimeFile(const std::string& name) const { return app_dir / "My Chime Files" / name; }
    void Answer(const fs::path& p) { dialogs.answers.push_back(plat::FolderItem(p)); }
    static Bytes FileBytes(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    fs::path WriteFile(const std::string& name, const Bytes& b) const
    {
        const fs::path p = ChimeFile(name);
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return p;
    }
};

TEST_F(EditorFiles, SaveAndOpenDoNothingWhileTheStepCounterRuns)
{
    for (bool with_set : {false, true}) {
        SCOPED_TRACE(with_set ? "a set" : "no set");
        Module1.addchime = 0;
        if (with_set)
            SetThreeChimes();
        Module1.button = 5;
        Module1.flasher = 3;
        ClickControl("BevelButton3");
        ClickControl("BevelButton4");
        EXPECT_TRUE(dialogs.asked.empty());
        EXPECT_EQ(Module1.button, 5);
        EXPECT_EQ(Module1.addchime, with_set ? 3 : 0);
        if (with_set) {
            EXPECT_EQ(Module1.charr(0), 60); // not turned into its saved form
        }
    }
}

TEST_F(EditorFiles, SaveWithNoChimesSaysSoAndAsksForNoFile)
{
    ClickControl("BevelButton3");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].kind, Kind::Message);
    EXPECT_EQ(dialogs.asked[0].text, kNoChimesMessage);
}

TEST_F(EditorFiles, SaveWritesTheRecordAndNamesTheSetAfterTheWholeFileName)
{
    SetThreeChimes();
    Answer(ChimeFile("mine.alf"));
    ClickControl("BevelButton3");

    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].kind, Kind::Save);
    EXPECT_EQ(dialogs.asked[0].options.title, "Save your Chimes file");
    EXPECT_EQ(dialogs.asked[0].options.suggested_name, "untitled.alf");
    const Bytes saved = FileBytes(ChimeFile("mine.alf"));
    ASSERT_EQ(saved.size(), 110u);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 5), (Bytes{99, 3, 60, 64, 67}));
    EXPECT_EQ(Bytes(saved.begin() + 38, saved.begin() + 41), (Bytes{12, 12, 9}));
    EXPECT_EQ(userwin->chimename().Text(), "mine.alf");
    EXPECT_EQ(Applet1->chimename().Text(), "mine.alf");
    EXPECT_EQ(Module1.chimenamestore, "mine.alf");
    EXPECT_EQ(Module1.charr(0), 60 * 256); // the saved set is held as the file gives it back

    Answer(ChimeFile("again.alf"));
    ClickControl("BevelButton3");
    const Bytes again = FileBytes(ChimeFile("again.alf"));
    EXPECT_EQ(again[0], 98);
    EXPECT_EQ(Bytes(again.begin() + 1, again.end()), Bytes(saved.begin() + 1, saved.end()));
}

TEST_F(EditorFiles, OpenLoadsTheSetAndTheEditorShowsAndPlaysIt)
{
    Bytes record(110, 0);
    record[0] = 99;
    record[1] = 3;
    record[2] = 60, record[3] = 64, record[4] = 67;
    record[38] = 12, record[39] = 12, record[40] = 9;
    Answer(WriteFile("bells.alf", record));
    Module1.autochimeflag = 1;
    Module1.Pause = 1;
    EngineTimer().set_mode(0);

    ClickControl("BevelButton4");

    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].options.title, "Select a Chimes file");
    EXPECT_EQ(Module1.addchime, 3);
    EXPECT_EQ(userwin->ListBox2().rows(),
              (std::vector<std::string>{"n60  long bells", "n64  long bells", "  celeste"}));
    for (int n : {60, 64, 67})
        EXPECT_EQ(KeyLook(n), kWhiteSet) << n;
    EXPECT_EQ(userwin->chimename().Text(), "bells");
    EXPECT_EQ(Applet1->chimename().Text(), "bells");
    EXPECT_EQ(Module1.chimenamestore, "bells.alf");
    EXPECT_EQ(Module1.button, 12);
    EXPECT_EQ(Module1.autochimeflag, 0);
    EXPECT_EQ(Applet1->BevelButton14().Icon(), BevelButtonIcon2());
    EXPECT_EQ(Module1.Pause, 0);
    EXPECT_EQ(EngineTimer().Mode(), 2);
}

TEST_F(EditorFiles, AFileOfThirtySixChimesOpensWithAllOfThemAndSavesThirtyFive)
{
    Bytes record(110, 0);
    record[0] = 99;
    record[1] = 36;
    for (int i = 0; i < 36; ++i) {
        record[std::size_t(2 + i)] = uint8_t(41 + i); // the last, note 76, is a white key
        record[std::size_t(38 + i)] = 12;
    }
    Answer(WriteFile("full.alf", record));
    Module1.NoteNameArray(76) = "n76";
    ClickControl("BevelButton4");

    ASSERT_EQ(Module1.addchime, 36);
    ASSERT_EQ(userwin->ListBox2().ListCount(), 36);
    EXPECT_EQ(userwin->ListBox2().rows()[35], "n76  long bells");
    EXPECT_EQ(KeyLook(76), kWhiteSet);

    // The editor adds no chime to a full set; a save keeps 35 of it, as it would of any longer set.
    ClickKey(96);
    EXPECT_EQ(Module1.addchime, 36);
    Answer(ChimeFile("kept.alf"));
    ClickControl("BevelButton3");
    EXPECT_EQ(FileBytes(ChimeFile("kept.alf"))[1], 35);
    EXPECT_EQ(Module1.addchime, 35);
}

TEST_F(EditorFiles, OpenCancelledMakesThePlayingSetTheUsersOwnAndRestartsIt)
{
    SetThreeChimes();
    Module1.button = 5;
    Module1.chimenamestore = "warm winds";
    EngineTimer().set_mode(0);
    ClickControl("BevelButton4");
    EXPECT_EQ(Module1.addchime, 3);
    EXPECT_EQ(Module1.button, 12);
    EXPECT_EQ(Module1.chimenamestore, "warm winds");
    EXPECT_EQ(userwin->ListBox2().ListCount(), 3);
    EXPECT_EQ(Applet1->BevelButton14().Icon(), BevelButtonIcon2());
    EXPECT_EQ(EngineTimer().Mode(), 2);
}

TEST_F(EditorFiles, OpenOfThePreferencesFileOrAnUnreadableFileKeepsTheSetAndItsName)
{
    Bytes prefs(110, 0);
    prefs[0] = 99;
    prefs[1] = 1;
    const fs::path files[] = {WriteFile("Aerolune_Preferences.alp", prefs), WriteFile("broken.alf", Bytes{99, 3})};
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        Applet1->ZenGarden();
        SetThreeChimes();
        Module1.chimenamestore = "mine";
        userwin->chimename().set_text("mine");
        const std::string presets_label = Applet1->chimename().Text();
        const plat::Picture* zen_icon = Applet1->BevelButton4().Icon();
        const plat::Picture* own_icon = Applet1->BevelButton14().Icon();
        Answer(f);
        ClickControl("BevelButton4");
        EXPECT_EQ(Module1.addchime, 3);
        EXPECT_EQ(Module1.charr(2), 67);
        EXPECT_EQ(Module1.chimenamestore, "mine");
        EXPECT_EQ(userwin->chimename().Text(), "mine");
        // Nor does the presets window change, nor what a quit would save as its button.
        EXPECT_EQ(Module1.button, 4);
        EXPECT_EQ(Applet1->chimename().Text(), presets_label);
        EXPECT_EQ(Applet1->BevelButton4().Icon(), zen_icon);
        EXPECT_EQ(Applet1->BevelButton14().Icon(), own_icon);
    }
    EXPECT_EQ(dialogs.messages().size(), 1u); // only the unreadable file is reported
}

} // namespace
