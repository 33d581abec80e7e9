// Save As, Open File and documents handed over by the system, as the user meets them: the dialogs,
// the names shown, the set that plays, the files on disk and the one message when something fails.
#include "app/startup_window.h"
#include "core/chime_set_file.h"
#include "core/info_windows.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "core/preferences.h"
#include "editor/userwin.h"
#include "presets/applet1.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Kind = plat::ScriptedDialogs::Asked::Kind;

// Builds a 110-byte chime-set record: the marker at byte 0 and the count at byte 1, then up to 36
// pitches from byte 2, instruments from byte 38 and hundredths from byte 74. Every byte not given
// stays 0. For example, Record(99, 1, {60}, {12}) sets bytes 0, 1, 2 and 38 only. Lists longer
// than their region would write into the next one.
Bytes Record(int marker, int count, std::initializer_list<int> pitches, std::initializer_list<int> instruments,
             std::initializer_list<int> hundredths = {})
{
    Bytes b(110, 0);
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

class ChimeSetCommandsTest : public ProgramTest {
protected:
    // Start-up through the hand-over: the presets window shows and the first-run preset plays.
    void Start()
    {
        StartProgram();
        plat::loop().advance(4100);
        ASSERT_TRUE(Applet1->Visible());
    }

    // The three chimes 60, 64, 67 (long bells, long bells, celeste), every other slot empty.
    void SetThreeChimes()
    {
        // All 36 slots are cleared, so no leftover pitch or instrument from the preset played at
        // start-up is saved alongside the three chimes.
        for (int i = 0; i < 36; ++i) {
            Module1.charr(i) = 0;
            Module1.ptch(i) = 0;
        }
        Module1.charr(0) = 60;
        Module1.charr(1) = 64;
        Module1.charr(2) = 67;
        Module1.ptch(0) = 12;
        Module1.ptch(1) = 12;
        Module1.ptch(2) = 9;
        // addchime is the count of slots in use; Pitches and the save both read only this many.
        Module1.addchime = 3;
    }

    fs::path chimes() const { return app_dir / "My Chime Files"; }

    // Writes the bytes to the user's chime folder unless another folder is given, replacing any
    // file of that name, and returns the item the dialogs and events take.
    plat::FolderItem Fixture(const std::string& name, const Bytes& bytes, fs::path folder = {})
    {
        auto p = (folder.empty() ? chimes() : folder) / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return plat::FolderItem(p);
    }

    static Bytes FileBytes(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        // Reads the whole file; a missing file gives an empty vector.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Queues the file the next Open or Save dialog returns; with nothing queued, the dialog counts
    // as cancelled.
    void Answer(const fs::path& p) { dialogs.answers.push_back(plat::FolderItem(p)); }

    std::vector<int32_t> Pitches() const
    {
        std::vector<int32_t> v;
        // Reads only the first addchime slots, so cleared slots past the count never show.
        for (int i = 0; i < Module1.addchime; ++i)
            v.push_back(Module1.charr(i));
        return v;
    }

    std::vector<std::string> ChimeList() const { return userwin->ListBox2().rows(); }

    // Preset buttons showing the lit picture.
    int LitPresetButtons() const
    {
        int lit = 0;
        // Twelve buttons are checked; BevelButton14, the editor button, is checked on its own in
        // the tests.
        for (int b : {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 16})
            if (Applet1->PresetButton(b)->Icon() == BevelButtonIcon())
                ++lit;
        return lit;
    }

    // Velocity-0 notes sent since the given note index: the notes of a set being ended.
    std::vector<int> EndedPitches(std::size_t since) const
    {
        std::vector<int> v;
        for (std::size_t i = since; i < sound.notes.size(); ++i)
            if (sound.notes[i].velocity == 0)
                v.push_back(sound.notes[i].pitch);
        return v;
    }

    // Struck notes (velocity above 0) after the given index.
    std::vector<int> StruckPitches(std::size_t since) const
    {
        std::vector<int> v;
        for (std::size_t i = since; i < sound.notes.size(); ++i)
            if (sound.notes[i].velocity > 0)
                v.push_back(sound.notes[i].pitch);
        return v;
    }
};

// ---- Save As

TEST_F(ChimeSetCommandsTest, SaveAsWithAnEmptySetShowsTheMessageAndNoDialog)
{
    Start();
    // With a count of 0, Save As stops at the message before any dialog and leaves the set's name
    // unchanged.
    Module1.addchime = 0;
    const std::string name = Module1.chimenamestore;
    plat::app().menu_command("FileSave");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].kind, Kind::Message);
    EXPECT_EQ(dialogs.asked[0].text,
              "There are no chimes selected.  Click on keyboard keys, or use Setweaver to create a chime set.");
    EXPECT_EQ(Module1.chimenamestore, name);
}

TEST_F(ChimeSetCommandsTest, SaveAsWritesTheRecordAndNamesTheSetAfterTheFile)
{
    Start();
    SetThreeChimes();
    Answer(chimes() / "untitled.alf");
    plat::app().menu_command("FileSave");

    ASSERT_EQ(dialogs.asked.size(), 1u);
    const auto& asked = dialogs.asked[0];
    EXPECT_EQ(asked.kind, Kind::Save);
    EXPECT_EQ(asked.options.title, "Save your Chimes file");
    ASSERT_EQ(asked.options.filter.size(), 1u);
    EXPECT_EQ(asked.options.filter[0].name, "aerolune/binary");
    EXPECT_EQ(asked.options.suggested_name, "untitled.alf");
    EXPECT_EQ(asked.options.initial_folder, plat::FolderItem(chimes()));

    // The bytes match the record Record builds: marker 99, count 3, pitches 60, 64, 67 and
    // instruments 12, 12, 9, with all other bytes 0.
    EXPECT_EQ(FileBytes(chimes() / "untitled.alf"), Record(99, 3, {60, 64, 67}, {12, 12, 9}));
    // The name kept in Module1 and shown in both windows includes the .alf extension.
    EXPECT_EQ(Module1.chimenamestore, "untitled.alf");
    EXPECT_EQ(Applet1->chimename().Text(), "untitled.alf");
    EXPECT_EQ(userwin->chimename().Text(), "untitled.alf");
    // After the save the pitches read 60·256 = 15360, 64·256 = 16384 and 67·256 = 17152.
    EXPECT_EQ(Pitches(), (std::vector<int32_t>{15360, 16384, 17152}));
    EXPECT_TRUE(dialogs.messages().empty());

    // The same set saved again is a fractional record with every hundredth 0.
    Answer(chimes() / "again.alf");
    plat::app().menu_command("FileSave");
    // The second file differs from the first only in its marker byte, 98 instead of 99.
    EXPECT_EQ(FileBytes(chimes() / "again.alf"), Record(98, 3, {60, 64, 67}, {12, 12, 9}));
}

TEST_F(ChimeSetCommandsTest, CancelledSaveAsLeavesTheSetAndItsNameAsTheyWere)
{
    Start();
    SetThreeChimes();
    // A fractional pitch and a count of 36 make it plain that a cancelled save rewrites neither
    // the pitches nor the count.
    Module1.charr(1) = 15488;
    Module1.addchime = 36;
    const std::string name = Module1.chimenamestore;
    const std::string label = Applet1->chimename().Text();
    plat::app().menu_command("FileSave"); // no answer: cancelled

    EXPECT_EQ(Module1.addchime, 36);
    EXPECT_EQ(Module1.charr(0), 60);
    EXPECT_EQ(Module1.charr(1), 15488);
    EXPECT_EQ(Module1.chimenamestore, name);
    EXPECT_EQ(Applet1->chimename().Text(), label);
    EXPECT_TRUE(dialogs.messages().empty());
    // No file is written when the dialog is cancelled.
    EXPECT_TRUE(fs::is_empty(chimes()));
}

TEST_F(ChimeSetCommandsTest, SaveAsFailuresChangeNothingAndSaySoOnce)
{
    Start();
    // The preferences file exists from the first start; keep its bytes to see it untouched.
    const Bytes prefs_before = FileBytes(prefs_file());
    // A link with a set's extension that points at the preferences file is refused for what it
    // points to, and the message names the link.
    fs::create_symlink(prefs_file(), root / "prefs-link.alf");
    struct Case {
        fs::path target;
        std::string message;
    };
    // The preferences name with and without its extension, the preferences file itself and the
    // link each give the name message; a folder that does not exist gives the not-saved message.
    const Case cases[] = {
        {chimes() / "Aerolune_Preferences.alp", ChimeSetPreferencesNameMessage("Aerolune_Preferences.alp")},
        {chimes() / "Aerolune_Preferences", ChimeSetPreferencesNameMessage("Aerolune_Preferences")},
        {prefs_file(), ChimeSetPreferencesNameMessage("Aerolune_Preferences.alp")},
        {root / "prefs-link.alf", ChimeSetPreferencesNameMessage("prefs-link.alf")},
        {app_dir / "No Such Folder" / "evening.alf", ChimeSetNotSavedMessage("evening.alf")},
    };
    for (const Case& c : cases) {
        SetThreeChimes();
        Module1.chimenamestore = "zen garden";
        // The label is cleared each pass so a save that wrongly went through would show the file's
        // name here.
        Applet1->chimename().set_text("");
        dialogs.asked.clear();
        Answer(c.target);
        plat::app().menu_command("FileSave");

        // Exactly one message per failure, with the text for that case.
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{c.message}) << c.target;
        EXPECT_EQ(Module1.chimenamestore, "zen garden") << c.target;
        EXPECT_EQ(Applet1->chimename().Text(), "") << c.target;
        // The pitches stay unscaled, unlike after a save that went through.
        EXPECT_EQ(Pitches(), (std::vector<int32_t>{60, 64, 67})) << c.target;
    }
    // No failing case leaves a file in the chime folder, and the preferences bytes stay as they
    // were before.
    EXPECT_TRUE(fs::is_empty(chimes()));
    EXPECT_EQ(FileBytes(prefs_file()), prefs_before);
}

TEST_F(ChimeSetCommandsTest, SaveAsReplacesAnExistingFileWhole)
{
    Start();
    // The old file is 300 bytes, longer than the 110-byte record, so the equality below proves the
    // file is cut to the new length.
    Fixture("evening.alf", Bytes(300, 0x55));
    SetThreeChimes();
    Answer(chimes() / "evening.alf");
    plat::app().menu_command("FileSave");
    EXPECT_EQ(FileBytes(chimes() / "evening.alf"), Record(99, 3, {60, 64, 67}, {12, 12, 9}));
}

// ---- Open File

TEST_F(ChimeSetCommandsTest, OpenFileLoadsTheSetNamesItAndPlaysIt)
{
    Start();
    const std::vector<int32_t> old_set = Pitches();
    Fixture("Evening.alf", Record(99, 3, {60, 64, 67}, {12, 12, 9}));
    Answer(chimes() / "Evening.alf");
    const std::size_t before = sound.notes.size();
    plat::app().menu_command("FileOpen");

    ASSERT_EQ(dialogs.asked.size(), 1u);
    const auto& asked = dialogs.asked[0];
    EXPECT_EQ(asked.kind, Kind::Open);
    EXPECT_EQ(asked.options.title, "Select a Chimes file");
    ASSERT_EQ(asked.options.filter.size(), 1u);
    EXPECT_EQ(asked.options.filter[0].name, "aerolune/binary");
    EXPECT_EQ(asked.options.suggested_name, "");
    EXPECT_EQ(asked.options.initial_folder, plat::FolderItem(chimes()));

    // The old set's notes were ended before it was replaced.
    std::vector<int> ended = EndedPitches(before);
    ASSERT_GE(ended.size(), old_set.size());
    // The first ended notes are the old set's pitches in slot order; later velocity-0 notes may
    // come from the new set.
    EXPECT_EQ(std::vector<int32_t>(ended.begin(), ended.begin() + int(old_set.size())), old_set);

    EXPECT_EQ(Pitches(), (std::vector<int32_t>{60, 64, 67}));
    // Button 12 is also what a cancelled Open File on a playing set leaves, below.
    EXPECT_EQ(Module1.button, 12);
    EXPECT_EQ(Module1.autochimeflag, 0);
    EXPECT_EQ(Module1.chimenamestore, "Evening.alf");
    // The windows show the name without its extension, while chimenamestore keeps it.
    EXPECT_EQ(Applet1->chimename().Text(), "Evening");
    EXPECT_EQ(userwin->chimename().Text(), "Evening");
    // Each row gives the note name and the instrument: 60, 64 and 67 are C4, E4 and G4.
    EXPECT_EQ(ChimeList(), (std::vector<std::string>{"C4  long bells", "E4  long bells", "G4  celeste"}));
    EXPECT_EQ(Module1.keyplayprev, 60);
    EXPECT_EQ(Applet1->BevelButton14().Icon(), BevelButtonIcon2());
    // No preset button stays lit once a file's set is playing, and the editor button shows its
    // second icon.
    EXPECT_EQ(LitPresetButtons(), 0);

    // A fresh phrase of the new set.
    const std::size_t opened = sound.notes.size();
    // After a short advance every struck note must belong to the opened set.
    plat::loop().advance(150);
    std::vector<int> struck = StruckPitches(opened);
    ASSERT_FALSE(struck.empty());
    for (int p : struck)
        EXPECT_TRUE(p == 60 || p == 64 || p == 67) << p;
}

TEST_F(ChimeSetCommandsTest, OpenFileInTheSmallFormShowsTheFullNameThere)
{
    Start();
    Applet1->ApplySmallForm();
    Fixture("Evening.alf", Record(99, 1, {60}, {12}));
    Answer(chimes() / "Evening.alf");
    plat::app().menu_command("FileOpen");
    EXPECT_TRUE(Applet1->StaticTextName().Visible());
    // The small form's label, unlike the window titles, shows the full name with its extension.
    EXPECT_EQ(Applet1->StaticTextName().Text(), "Evening.alf");
}

TEST_F(ChimeSetCommandsTest, OpenFileResumesPausedPlay)
{
    Start();
    plat::app().menu_command("ControlsPause");
    ASSERT_EQ(Module1.Pause, 1);
    Fixture("Evening.alf", Record(99, 1, {60}, {12}));
    Answer(chimes() / "Evening.alf");
    plat::app().menu_command("FileOpen");
    // Opening a file clears the pause, hides its label and sets the chime timer's mode to 2.
    EXPECT_EQ(Module1.Pause, 0);
    EXPECT_FALSE(Applet1->PauseText().Visible());
    EXPECT_EQ(StartUpWindow->TimerChimePlay().Mode(), 2);
}

TEST_F(ChimeSetCommandsTest, OpenFileCancelledOnAPlayingSetMakesItAnOwnSetAndRestartsIt)
{
    Start();
    Applet1->ZenGarden();
    const std::vector<int32_t> set = Pitches();
    const std::size_t before = sound.notes.size();
    plat::app().menu_command("FileOpen"); // cancelled

    // A cancelled dialog still ends each note of the playing set once, in slot order.
    EXPECT_EQ(EndedPitches(before), std::vector<int>(set.begin(), set.end()));
    // The same set restarts, now counted as the user's own: button 12, no lit preset and the
    // editor icon.
    EXPECT_EQ(Pitches(), set);
    EXPECT_EQ(Module1.button, 12);
    EXPECT_EQ(LitPresetButtons(), 0);
    EXPECT_EQ(Applet1->BevelButton14().Icon(), BevelButtonIcon2());
    EXPECT_EQ(ChimeList().size(), set.size());
    EXPECT_EQ(StartUpWindow->TimerChimePlay().Mode(), 2);
    EXPECT_EQ(StartUpWindow->TimerChimePlay().Period(), 100);
}

TEST_F(ChimeSetCommandsTest, OpenFileCancelledOnAnEmptySetStartsOverFromThePreferences)
{
    Start();
    Applet1->ZenGarden();
    // AddPresetChime is called here so the cancelled Open File on an empty set has a stored set to
    // start over from.
    TheApp().AddPresetChime();
    const std::vector<int32_t> zen = Pitches();
    // An empty count makes the cancelled Open File take the start-over path.
    Module1.addchime = 0; // as after the editor's Clear

    plat::app().menu_command("FileOpen"); // cancelled

    EXPECT_EQ(Pitches(), zen);
    // Starting over brings back the zen garden set with button 4 lit and the start-up window
    // showing.
    EXPECT_EQ(Module1.button, 4);
    EXPECT_EQ(Applet1->BevelButton4().Icon(), BevelButtonIcon());
    EXPECT_EQ(Applet1->BevelButton14().Icon(), BevelButtonIcon2());
    EXPECT_EQ(ChimeList().size(), zen.size());
    EXPECT_TRUE(StartUpWindow->Visible());
    EXPECT_EQ(StartUpWindow->TimerPlay().Mode(), 1);
}

TEST_F(ChimeSetCommandsTest, OpenFileRefusesThePreferencesFileByItsNamesAndChangesNothingShown)
{
    Start();
    Fixture("own.alf", Record(99, 2, {60, 64}, {12, 12}));
    struct Case {
        const char* set;
        const char* refused;
    };
    // Two refusals on a preset cover both forms of the name; the third runs on a set the user
    // opened.
    for (auto [set, refused] : {Case{"a preset", "Aerolune_Preferences.alp"}, Case{"a preset", "Aerolune_Preferences"},
                                Case{"an own set", "Aerolune_Preferences.alp"}}) {
        SCOPED_TRACE(std::string(set) + ", " + refused);
        if (std::string(set) == "a preset") {
            Applet1->ZenGarden();
        } else {
            Answer(chimes() / "own.alf");
            plat::app().menu_command("FileOpen");
        }
        // Pending events are run and the list rebuilt so the snapshot below matches what the
        // windows show before the refused open.
        plat::loop().run_pending();
        userwin->RebuildChimeList();
        const int32_t button = Module1.button;
        const int32_t count = Module1.addchime;
        const std::vector<std::string> list = ChimeList();
        const std::string name = Module1.chimenamestore;
        const std::string label = Applet1->chimename().Text();
        std::vector<plat::Picture*> icons;
        for (int b : {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16})
            icons.push_back(Applet1->get<plat::BevelButton>("BevelButton" + std::to_string(b)).Icon());
        // The refused file holds a valid record, so only its name can cause the refusal.
        Fixture(refused, Record(99, 1, {60}, {12}));
        Answer(chimes() / refused);
        const std::size_t before = sound.notes.size();

        plat::app().menu_command("FileOpen");
        // The window becomes active again as the dialog closes; the checks run after that, so any
        // renaming on activation is seen.
        plat::loop().run_pending(); // the window is active again

        // Refusing the preferences file puts the button back, so a quit would not record the set
        // as the user's own.
        EXPECT_EQ(Module1.button, button) << "what a quit would save";
        EXPECT_EQ(Module1.chimenamestore, name);
        EXPECT_EQ(Module1.addchime, count);
        EXPECT_EQ(ChimeList(), list);
        EXPECT_EQ(Applet1->chimename().Text(), label);
        std::vector<plat::Picture*> now;
        for (int b : {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16})
            now.push_back(Applet1->get<plat::BevelButton>("BevelButton" + std::to_string(b)).Icon());
        EXPECT_EQ(now, icons);
        // The playing set's notes end once, a note for each slot in the count, even though nothing
        // new is loaded.
        EXPECT_EQ(EndedPitches(before).size(), std::size_t(count)) << "its notes end once, as for any Open File";
        EXPECT_TRUE(dialogs.messages().empty());
    }
}

TEST_F(ChimeSetCommandsTest, OpenFileOfAnUnreadableFileChangesNoNameOrSetAndSaysSo)
{
    Start();
    Applet1->ZenGarden();
    const std::vector<int32_t> zen = Pitches();
    const std::string editor_label = userwin->chimename().Text();
    const std::string presets_label = Applet1->chimename().Text();
    const int32_t button = Module1.button;
    // Only 60 of the 110 bytes remain: the instrument region is cut short and no hundredths are
    // left.
    Bytes truncated = Record(98, 3, {60, 64, 67}, {12, 12, 9});
    truncated.resize(60);
    Fixture("broken.alf", truncated);
    Answer(chimes() / "broken.alf");
    plat::app().menu_command("FileOpen");

    // One message, naming the file.
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{ChimeSetNotOpenedMessage("broken.alf")});
    EXPECT_EQ(Pitches(), zen);
    EXPECT_EQ(Module1.chimenamestore, "zen garden");
    EXPECT_EQ(userwin->chimename().Text(), editor_label);
    // The command made the set the user's own before its dialog, and the window's activation as
    // the dialog closed named it so; a file that was not opened puts the preset back.
    EXPECT_EQ(Module1.button, button) << "what a quit would save";
    EXPECT_EQ(Applet1->chimename().Text(), presets_label);
}

TEST_F(ChimeSetCommandsTest, FractionalSetSurvivesSaveAsAndOpenFile)
{
    Start();
    SetThreeChimes();
    // The other two slots stay as SetThreeChimes left them, so the saved set mixes fractional and
    // whole pitches.
    Module1.charr(0) = 15444; // 60 and a third
    Module1.charr(1) = 15488; // 60 and a half
    Answer(chimes() / "tuned.alf");
    plat::app().menu_command("FileSave");
    // Three more open-and-save rounds on the same file must give the same pitches, so nothing
    // drifts with each pass.
    for (int round = 0; round < 3; ++round) {
        Answer(chimes() / "tuned.alf");
        plat::app().menu_command("FileOpen");
        EXPECT_EQ(Pitches(), (std::vector<int32_t>{15444, 15488, 67})) << round;
        Answer(chimes() / "tuned.alf");
        plat::app().menu_command("FileSave");
    }
    // Both fractional pitches are listed under the same label, C#4t.
    EXPECT_EQ(ChimeList(), (std::vector<std::string>{"C#4t  long bells", "C#4t  long bells", "G4  celeste"}));
}

// ---- documents handed over by the system

TEST_F(ChimeSetCommandsTest, HandedOverDocumentIsReadWithoutItsExtensionAndKeepsAPause)
{
    Start();
    Applet1->ApplySmallForm();
    const std::string small_label = Applet1->StaticTextName().Text();
    plat::app().menu_command("ControlsPause");
    // Marker 98 with hundredths 50 and 0: the first pitch reads back as 60·256 + 128 = 15488,
    // while the second stays 72.
    Fixture("untitled.alf", Record(98, 2, {60, 72}, {12, 13}, {50, 0}));
    plat::app().deliver_open_documents({plat::FolderItem(chimes() / "untitled.alf")});
    plat::loop().run_pending();

    // opendocFlag is set by a document handed over by the system; the Open File tests above do not
    // check it.
    EXPECT_EQ(Module1.opendocFlag, 1);
    EXPECT_EQ(Pitches(), (std::vector<int32_t>{15488, 72}));
    EXPECT_EQ(Module1.chimenamestore, "untitled");
    EXPECT_EQ(Applet1->chimename().Text(), "untitled");
    EXPECT_EQ(userwin->chimename().Text(), "untitled");
    EXPECT_EQ(Module1.button, 12);
    EXPECT_EQ(ChimeList(), (std::vector<std::string>{"C#4t  long bells", "C5  wood"}));
    EXPECT_EQ(Applet1->BevelButton14().Icon(), BevelButtonIcon2());
    // A handed-over document leaves the small form's label as it was, unlike Open File.
    EXPECT_EQ(Applet1->StaticTextName().Text(), small_label);
    // The pause is kept, and the chime timer stays at mode 0 until play resumes.
    EXPECT_EQ(Module1.Pause, 1);
    EXPECT_EQ(StartUpWindow->TimerChimePlay().Mode(), 0);
}

TEST_F(ChimeSetCommandsTest, HandedOverPreferencesFileOrUnreadableDocumentLeavesThePlayingSetAlone)
{
    Start();
    Applet1->ZenGarden();
    const std::vector<int32_t> zen = Pitches();
    Fixture("Aerolune_Preferences", Record(99, 1, {60}, {12}));
    // An empty file and a name that was never written, missing.alf, both fail to read.
    Fixture("empty.alf", Bytes{});
    struct Case {
        fs::path file;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {chimes() / "Aerolune_Preferences", {}},
        {prefs_file(), {}},
        {chimes() / "empty.alf", {ChimeSetNotOpenedMessage("empty.alf")}},
        {chimes() / "missing.alf", {ChimeSetNotOpenedMessage("missing.alf")}},
    };
    for (const Case& c : cases) {
        dialogs.asked.clear();
        const std::size_t before = sound.notes.size();
        // The handler is called directly, with no event loop, so each case is checked as soon as
        // it returns.
        TheApp().Event_OpenDocument(plat::FolderItem(c.file));
        EXPECT_EQ(dialogs.messages(), c.messages) << c.file;
        EXPECT_EQ(Module1.opendocFlag, 1) << c.file;
        EXPECT_EQ(Pitches(), zen) << c.file;
        EXPECT_EQ(Module1.chimenamestore, "zen garden") << c.file;
        EXPECT_EQ(Module1.button, 4) << c.file;
        // No note is ended, so the playing set goes on without a break.
        EXPECT_TRUE(EndedPitches(before).empty()) << c.file;
    }
}

TEST_F(ChimeSetCommandsTest, DocumentHandedOverAtLaunchPlaysAfterTheHandOver)
{
    Fixture("Evening.alf", Record(99, 3, {60, 64, 67}, {12, 12, 9}));
    // A previous run left its preferences, so start-up keeps the set it is given.
    StartProgram();
    // The first run is carried past the hand-over, given a stored set and quit, so its preferences
    // are on disk for the second launch.
    plat::loop().advance(4100);
    TheApp().AddPresetChime();
    plat::app().Quit();
    plat::loop().run_pending();

    // The loop, the app, Module1 and the engine are reset before start-up runs again, giving a
    // second launch in the same test.
    plat::loop().reset();
    plat::set_app(nullptr);
    ResetModule1();
    Engine.reset();
    _Startup();
    plat::app().start();
    // The document arrives with the launch itself.
    plat::app().deliver_launch({plat::FolderItem(chimes() / "Evening.alf")});
    plat::loop().run_pending();
    // The name is taken at once, before the hand-over that shows the window.
    EXPECT_EQ(Module1.chimenamestore, "Evening");
    plat::loop().advance(4100);
    EXPECT_TRUE(Applet1->Visible());
    EXPECT_EQ(Pitches(), (std::vector<int32_t>{60, 64, 67}));
    // After the hand-over the document's set plays, not the stored preset.
    EXPECT_EQ(LitPresetButtons(), 0);
}

// ---- the system ends the program while a dialog is open

// The dialogs of a session that ends (a logout's SIGTERM) while one is open: the port hears
// cancel(), and a file click landing at that moment would still give a file.
class EndingDialogs final : public plat::DialogPort {
public:
    // picked_ is returned by every open or save dialog even though the program is ended while it
    // is showing.
    explicit EndingDialogs(plat::FolderItem picked) : picked_(std::move(picked)) {}
    std::optional<plat::FolderItem> open_file(const plat::FileDialogOptions&) override { return shows("open"); }
    std::optional<plat::FolderItem> save_file(const plat::FileDialogOptions&) override { return shows("save"); }
    void message(const std::string& text) override
    {
        shown.push_back("message " + text);
        // A message dialog ends the program too, as for the file dialogs.
        plat::app().deliver_termination();
    }
    // Records that the program cancelled the open dialog, so each case can check it came after the
    // dialog.
    void cancel() override { shown.push_back("cancelled by the system"); }
    std::vector<std::string> shown;

private:
    std::optional<plat::FolderItem> shows(const std::string& what)
    {
        shown.push_back(what);
        plat::app().deliver_termination();
        // Handing back a file after termination lets the test show the command still ends as
        // cancelled and saves nothing.
        return picked_;
    }
    plat::FolderItem picked_;
};

TEST_F(ChimeSetCommandsTest, EndingTheProgramInADialogCancelsItTheCommandEndsAsCancelledAndThePreferencesAreWritten)
{
    struct Case {
        const char* command;
        std::function<void()> run;
        std::vector<std::string> shown;
        std::string name;   // the set's name in the preferences written at quit
        int32_t button;
        bool starts_over = false; // from the preferences, sliders and all
    };
    // Each case gives the dialogs expected in order, the set's name and button the preferences
    // must hold, and whether the volume comes from a start-over.
    const Case cases[] = {
        {"a document that cannot be read",
         [&] {
             plat::app().deliver_open_documents({plat::FolderItem(chimes() / "empty.alf")});
             plat::loop().run_pending();
         },
         {"message " + ChimeSetNotOpenedMessage("empty.alf"), "cancelled by the system"},
         "zen garden",
         4},
        {"Save As", [] { plat::app().menu_command("FileSave"); }, {"save", "cancelled by the system"}, "zen garden", 4},
        {"Open File on a playing set",
         [] { plat::app().menu_command("FileOpen"); },
         {"open", "cancelled by the system"},
         "zen garden",
         12},
        {"Open File on an empty set, which starts over",
         [] {
             Module1.addchime = 0;
             plat::app().menu_command("FileOpen");
         },
         {"open", "cancelled by the system"},
         "zen garden",
         4,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // TearDown and SetUp give each case a fresh program, since each one ends the program.
        TearDown();
        SetUp();
        Start();
        Applet1->ZenGarden();
        TheApp().AddPresetChime(); // what an empty set starts over from
        const int32_t stored_volume = Module1.vol;
        // The slider value reaches the preferences only through the quit; a start-over puts back
        // the stored volume.
        Applet1->Slider1().set_value(101); // known only to the preferences the quit writes
        Fixture("empty.alf", Bytes{});
        Fixture("Picked.alf", Record(99, 2, {60, 72}, {12, 13}));
        EndingDialogs port(plat::FolderItem(chimes() / "Picked.alf"));
        plat::set_dialog_port(&port);
        // The picked file is read before the command so the check below can show it was not
        // written over.
        const Bytes picked = FileBytes(chimes() / "Picked.alf");

        c.run();
        plat::loop().run_pending();

        EXPECT_EQ(port.shown, c.shown);
        // quit_done confirms the quit completed.
        EXPECT_TRUE(plat::app().quit_done());
        EXPECT_EQ(FileBytes(chimes() / "Picked.alf"), picked) << "nothing saved over the file the dialog held";
        // The preferences written at quit must decode as usable.
        const PreferencesRead written = DecodePreferences(FileBytes(prefs_file()));
        ASSERT_EQ(written.state, PreferencesState::Usable);
        EXPECT_EQ(written.value.name, c.name);
        EXPECT_EQ(written.value.button, c.button);
        EXPECT_EQ(written.value.volume, c.starts_over ? stored_volume : 101);
    }
}

TEST_F(ChimeSetCommandsTest, AFileNameThatIsNoUtf8OpensAndIsKeptAsWellAsTheTextCanHoldIt)
{
    Start();
    // The name ends with byte 0xE9, which on its own is not valid UTF-8.
    const std::string latin1 = "caf\xe9";
    Fixture(latin1 + ".alf", Record(99, 2, {60, 72}, {12, 13}));
    plat::app().deliver_open_documents({plat::FolderItem(chimes() / (latin1 + ".alf"))});
    plat::loop().run_pending();
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(Pitches(), (std::vector<int32_t>{60, 72}));
    // Module1 keeps the name's bytes as the system gave them.
    EXPECT_EQ(Module1.chimenamestore, latin1) << "the name as the system gave it";

    plat::app().Quit();
    plat::loop().run_pending();
    const PreferencesRead written = DecodePreferences(FileBytes(prefs_file()));
    ASSERT_EQ(written.state, PreferencesState::Usable);
    // The preferences hold C3 A9, the UTF-8 form of Latin-1 character E9, which matches the text
    // the screen shows.
    EXPECT_EQ(written.value.name, "caf\xc3\xa9") << "kept as the text the screen shows";
}

} // namespace
