// What the editor shows after events that change controls far apart from each other, such as the
// set's name above the keyboard and the chime list below it: the keys of the set keep their set
// colour and a held key its pressed look, since a repaint covers only the controls that changed.
// And a chime-set file's display name stays in the large labels once its dialog has closed.
#include "editor_fixture.h"

#include "app/app.h"
#include "editor/editor_keyboard.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const plat::Color kWhite = plat::RGB(255, 255, 255);
const plat::Color kBlackFace = plat::RGB(20, 20, 20);
const plat::Color kWhiteSet = plat::RGB(191, 255, 255);
const plat::Color kBlackSet = plat::RGB(0, 0, 255);
const plat::Color kWhitePressed = plat::RGB(140, 255, 200);

std::string Describe(const std::optional<plat::Color>& c)
{
    if (!c)
        return "nothing drawn";
    std::ostringstream os;
    os << "(" << int(c->r) << ", " << int(c->g) << ", " << int(c->b) << ")";
    return os.str();
}

// The editor with the application's menus, so that Ctrl+S and Ctrl+O reach their commands.
class EditorKeyLooks : public EditorTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        _Startup();
        BuildWindows();
    }

    // A hand-made set with white and black keys, named, shown in the editor.
    static void ShowNamedSet()
    {
        const int pitches[] = {40, 61, 64, 71, 76, 66 * 256 + 128};
        Module1.addchime = 0;
        for (int p : pitches) {
            Module1.charr(Module1.addchime) = p;
            Module1.ptch(Module1.addchime) = 12;
            Module1.addchime = Module1.addchime + 1;
        }
        Module1.autochimeflag = 0;
        Module1.button = 12;
        Module1.chimenamestore = "mine";
        ShowEditor();
    }

    fs::path WriteChimeSet(const std::string& name, const std::vector<int>& pitches) const
    {
        std::vector<char> record(110, 0);
        record[0] = 99;
        record[1] = char(pitches.size());
        for (std::size_t i = 0; i < pitches.size(); ++i) {
            record[2 + i] = char(pitches[i]);
            record[38 + i] = 12;
        }
        const fs::path p = app_dir / "My Chime Files" / name;
        std::ofstream(p, std::ios::binary).write(record.data(), std::streamsize(record.size()));
        return p;
    }
    void Answer(const fs::path& p) { dialogs.answers.push_back(plat::FolderItem(p)); }

    static void ClickInPresetsWindow(const std::string& name)
    {
        const plat::Control& c = *Applet1->find(name);
        const int x = c.Left() + c.Width() / 2, y = c.Top() + c.Height() / 2;
        Deliver([&] { Applet1->pointer_press(x, y); });
        Deliver([&] { Applet1->pointer_release(x, y); });
    }

    // Every key whose look is not the one the set gives it: the set colour on the keys of the
    // current set, plain on the others. `held` is a white key under a press: it shows the pressed
    // look, and the press painted the black keys beside it plain.
    static std::vector<std::string> WrongKeys(int held = -1)
    {
        std::vector<bool> in_set(120, false);
        for (int c = 0; c < Module1.addchime; ++c) {
            const int32_t p = Module1.charr(c);
            const int key = p > 127 ? int(std::ceil(p / 256.0)) : p;
            if (key >= 0 && key < 120)
                in_set[key] = true;
        }
        std::vector<std::string> wrong;
        for (int note = 0; note < 120; ++note) {
            const bool black = IsBlackKey(note);
            plat::Color want = in_set[note] ? (black ? kBlackSet : kWhiteSet) : (black ? kBlackFace : kWhite);
            if (note == held)
                want = kWhitePressed;
            else if (held >= 0 && black && (note == held - 1 || note == held + 1))
                want = kBlackFace;
            const auto shown = KeyLook(note);
            if (shown != want)
                wrong.push_back(std::to_string(note) + " shows " + Describe(shown));
        }
        return wrong;
    }
};

TEST_F(EditorKeyLooks, EveryKeyKeepsTheLookTheSetGivesItAfterEventsThatChangeFarApartControls)
{
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a confirmed save from the Save button",
         [&] {
             Answer(app_dir / "My Chime Files" / "saved.alf");
             ClickControl("BevelButton3");
         }},
        {"a confirmed save from Ctrl+S",
         [&] {
             Answer(app_dir / "My Chime Files" / "saved.alf");
             Deliver([] { plat::app().shortcut("S"); });
         }},
        {"a click in the Setweaver box",
         [] {
             const plat::Control& box = userwin->Canvas3();
             ClickAt(box.Left() + 90, box.Top());
         }},
        {"a click on the transpose bar", [] { ClickControl("Canvas4"); }},
        {"a file opened with the Open button",
         [&] {
             Answer(WriteChimeSet("other.alf", {41, 63, 66, 70, 77, 110}));
             ClickControl("BevelButton4");
         }},
        {"a file opened with Ctrl+O",
         [&] {
             Answer(WriteChimeSet("other.alf", {41, 63, 66, 70, 77, 110}));
             Deliver([] { plat::app().shortcut("O"); });
         }},
        {"the editor shown again under a new name",
         [] {
             Deliver([] { userwin->BackToPresets_Action(); });
             Module1.chimenamestore = "renamed";
             ClickInPresetsWindow("BevelButton14");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowNamedSet();
        ASSERT_EQ(WrongKeys(), std::vector<std::string>{});
        c.act();
        EXPECT_TRUE(userwin->Visible());
        EXPECT_EQ(WrongKeys(), std::vector<std::string>{});
    }
}

TEST_F(EditorKeyLooks, APressAfterAPresetHoldsThePressedLookWhileTheSetKeepsItsColours)
{
    ClickInPresetsWindow("BevelButton3"); // warm winds
    ClickInPresetsWindow("BevelButton14");
    ASSERT_TRUE(userwin->Visible());
    ASSERT_EQ(WrongKeys(), std::vector<std::string>{});

    auto [x, y] = OnKey(62);
    Move(x, y);
    Press(x, y);
    EXPECT_EQ(userwin->chimename().Text(), "untitled");
    EXPECT_EQ(WrongKeys(62), std::vector<std::string>{});
    Release(x, y);
    EXPECT_EQ(Module1.addchime, 13);
    EXPECT_EQ(WrongKeys(), std::vector<std::string>{});
}

TEST_F(EditorKeyLooks, ClearChimesLeavesTheWholeKeyboardOneLook)
{
    ShowNamedSet();
    ClickControl("Clear");
    EXPECT_EQ(WrongKeys(), std::vector<std::string>{});
    // Where the strip lies over the upper row's top edge, Clear's painting shows on every key alike.
    for (int note = 0; note < 60; ++note) {
        if (IsBlackKey(note))
            continue;
        const plat::Control& key = *userwin->Canvas1(note);
        EXPECT_EQ(userwin->surface().pixel(key.Left() + 4, 81), kWhite) << note;
    }
}

TEST_F(EditorKeyLooks, AnOpenedFileShowsItsDisplayNameInTheLargeLabelsAndItsWholeNameInTheSmallForm)
{
    struct Case {
        const char* file;
        const char* display;
    };
    const Case cases[] = {{"a.alf", "a"}, {"b.ALF", "b"}, {"c.txt", "c.txt"}, {".alf", ""}};
    const std::pair<const char*, std::function<void()>> routes[] = {
        {"the Open button", [] { ClickControl("BevelButton4"); }},
        {"Ctrl+O", [] { Deliver([] { plat::app().shortcut("O"); }); }},
    };
    Module1.WindowSizeFlag = 1; // the presets window in its small form
    for (const auto& [route, open] : routes)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(route) + ", " + c.file);
            ShowNamedSet();
            Answer(WriteChimeSet(c.file, {60, 64, 67}));
            open();
            EXPECT_EQ(Module1.addchime, 3);
            EXPECT_EQ(userwin->chimename().Text(), c.display);
            EXPECT_EQ(Applet1->chimename().Text(), c.display);
            EXPECT_EQ(Applet1->StaticTextName().Text(), c.file);
            EXPECT_TRUE(Applet1->StaticTextName().Visible());
            EXPECT_EQ(Module1.chimenamestore, c.file);
        }
}

} // namespace
