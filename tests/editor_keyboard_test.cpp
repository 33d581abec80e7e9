// The editor keyboard in use: the keys' own plain looks, audition under the pointer with the guard
// strips, adding a chime with a click, and the chime list's Delete and Clear.
#include "editor_fixture.h"

#include "platform/system.h"

namespace {

using EditorKeyboard = EditorTest;

const plat::Color kWhite = plat::RGB(255, 255, 255);
const plat::Color kWhiteEdge = plat::RGB(50, 50, 50);
const plat::Color kBlackFace = plat::RGB(20, 20, 20);
const plat::Color kBlackRim = plat::RGB(125, 125, 125);
const plat::Color kWhiteSet = plat::RGB(191, 255, 255);
const plat::Color kWhitePressed = plat::RGB(140, 255, 200);
const plat::Color kBlackSet = plat::RGB(0, 0, 255);

std::optional<plat::Color> Pixel(int x, int y) { return userwin->surface().pixel(x, y); }

TEST_F(EditorKeyboard, KeysPaintThemselvesInThePlainLook)
{
    ShowEditor();
    // White key 0 (36..48 x 80..142): a white face with a dark edge on its right and bottom; the
    // next key's face covers the shared column.
    EXPECT_EQ(Pixel(40, 120), kWhite);
    EXPECT_EQ(Pixel(47, 130), kWhiteEdge);
    EXPECT_EQ(Pixel(48, 130), kWhite);
    EXPECT_EQ(Pixel(40, 141), kWhiteEdge);
    // Black key 1 (42..51 x 80..117): near-black face, grey rim on the right and bottom.
    EXPECT_EQ(Pixel(45, 100), kBlackFace);
    EXPECT_EQ(Pixel(50, 100), kBlackRim);
    EXPECT_EQ(Pixel(45, 117), kBlackRim);
    // The lower row looks the same.
    EXPECT_EQ(Pixel(40, 200), kWhite);
    EXPECT_EQ(Pixel(45, 190), kBlackFace);
}

TEST_F(EditorKeyboard, TheHighestWhiteKeysPaintPutsTheSetsColoursBack)
{
    Module1.addchime = 2;
    Module1.charr(0) = 60;
    Module1.charr(1) = 61 * 256; // a fixed-point pitch with no fraction: black key 61
    ShowEditor();
    EXPECT_EQ(Pixel(40, 200), kWhiteSet);
    EXPECT_EQ(Pixel(45, 190), kBlackSet);
    EXPECT_EQ(Pixel(52, 220), kWhite); // key 62, not in the set
}

TEST_F(EditorKeyboard, MovingOverWhiteKeysSoundsEachAndEndsTheOneLeft)
{
    ShowEditor();
    auto [x64, y64] = OnKey(64);
    auto [x65, y65] = OnKey(65);
    Move(x64, y64);
    EXPECT_EQ(Auditioned(), (std::vector<Note>{{64, 80}, {0, 0}}));
    Move(x65, y65);
    EXPECT_EQ(Auditioned(), (std::vector<Note>{{65, 80}, {0, 0}, {64, 0}}));
    EXPECT_EQ(userwin->NotePlayer1().Instrument(), 12); // the first chime type, long bells
}

TEST_F(EditorKeyboard, AWhiteKeyReachedFromABlackKeySoundsOnceWhenTheBlackKeyIsLeft)
{
    ShowEditor();
    // Black key 3 lies over white keys 2 and 4 at y 80..117.
    Move(58, 100);
    Move(59, 101); // moved over: the pointer counts as on a black key
    EXPECT_EQ(Auditioned(), (std::vector<Note>{{3, 80}}));
    Move(66, 100);
    EXPECT_EQ(Auditioned(), (std::vector<Note>{{0, 0}, {3, 0}, {4, 80}})); // the black key ends once
    EXPECT_EQ(Module1.wkeystoreold, 4);
}

TEST_F(EditorKeyboard, GuardStripsHoldBackAWhiteKeyUntilThePointerLeavesThem)
{
    ShowEditor();
    // Down from above the upper row, over the strip onto white key 4: it sounds once.
    Move(66, 60);
    Move(66, 76);
    EXPECT_EQ(Module1.wkey, 1);
    Move(66, 79); // along the strip, over no key: nothing
    EXPECT_TRUE(Auditioned().empty());
    Move(66, 90);
    EXPECT_EQ(Auditioned(), (std::vector<Note>{{0, 0}, {0, 0}, {4, 80}}));
    EXPECT_EQ(Module1.wkey, 0);

    // Up off the key over the strip and away: the key ends, nothing else sounds.
    Move(66, 81);
    Move(66, 60);
    EXPECT_EQ(Auditioned(), (std::vector<Note>{{4, 0}, {4, 0}}));

    // Up off a black key of the lower row through the strip between the rows: no note is left.
    auto [bx, by] = OnKey(63);
    Move(bx, by);
    Move(bx, by + 1);
    Move(bx, 167);
    Move(bx, 150);
    std::map<int, int> last;
    for (const auto& n : Auditioned())
        last[n.pitch] = n.velocity;
    for (const auto& [pitch, velocity] : last)
        EXPECT_EQ(velocity, 0) << "note " << pitch << " left sounding";
}

TEST_F(EditorKeyboard, AClickOnAKeyAddsItsNoteAsAChimeOfTheChosenType)
{
    ShowEditor();
    ClickKey(60);
    EXPECT_EQ(Module1.addchime, 1);
    EXPECT_EQ(Module1.charr(0), 60);
    EXPECT_EQ(Module1.ptch(0), 12);
    EXPECT_EQ(userwin->ListBox2().List(0), "n60  long bells");
    EXPECT_EQ(Module1.chimenamestore, "untitled");
    EXPECT_EQ(userwin->chimename().Text(), "untitled");
    EXPECT_EQ(Module1.button, 12);
    EXPECT_EQ(EngineTimer().Mode(), 2);
    EXPECT_EQ(Pixel(40, 200), kWhiteSet);

    userwin->ListBox1().set_list_index(7); // bamboo
    ClickKey(61);
    ClickKey(61);
    EXPECT_EQ(Module1.addchime, 3);
    EXPECT_EQ(Module1.charr(1), 61);
    EXPECT_EQ(Module1.ptch(1), 14);
    EXPECT_EQ(Module1.charr(2), 61);
    EXPECT_EQ(userwin->ListBox2().rows(),
              (std::vector<std::string>{"n60  long bells", "n61  bamboo", "n61  bamboo"}));
    EXPECT_EQ(Pixel(45, 190), kBlackSet);
}

TEST_F(EditorKeyboard, APressShowsThePressedLookAndItsReleaseCountsTheChimeWhereverItIs)
{
    ShowEditor();
    auto [x, y] = OnKey(62);
    Move(x, y);
    Press(x, y);
    EXPECT_EQ(Pixel(55, 215), kWhitePressed);
    EXPECT_EQ(Module1.charr(0), 62);
    EXPECT_EQ(Module1.addchime, 0);
    auto [x2, y2] = OnKey(65);
    Move(x2, y2);
    Release(x2, y2);
    EXPECT_EQ(Module1.addchime, 1);
    EXPECT_EQ(Module1.charr(0), 62);
}

TEST_F(EditorKeyboard, ClicksThatCannotAddLeaveTheSetAlone)
{
    struct Case {
        const char* what;
        int flasher;
        int chimes;
        int x, y;
    };
    const Case cases[] = {
        {"while the tutorial or light chase runs", 3, 2, 40, 200},
        {"with the set full", 0, 35, 40, 200},
        {"on the strip over the upper row", 0, 2, 40, 81},
        {"on the strip over the lower row", 0, 2, 40, 167},
    };
    ShowEditor();
    for (const auto& c : cases) {
        Module1.flasher = c.flasher;
        Module1.addchime = c.chimes;
        Module1.charr(c.chimes) = 7;
        Module1.chimenamestore = "mine";
        userwin->ListBox2().DeleteAllRows();
        ClickAt(c.x, c.y);
        EXPECT_EQ(Module1.addchime, c.chimes) << c.what;
        EXPECT_EQ(Module1.charr(c.chimes), 7) << c.what;
        EXPECT_EQ(userwin->ListBox2().ListCount(), 0) << c.what;
        EXPECT_EQ(Module1.chimenamestore, "mine") << c.what;
    }
}

TEST_F(EditorKeyboard, DeleteInTheChimeListRemovesTheSelectedChime)
{
    ShowEditor();
    for (int note : {60, 62, 64})
        ClickKey(note);
    plat::ListBox& list = userwin->ListBox2();
    ClickAt(list.Left() + 10, list.Top() + 100); // the list takes the keyboard focus
    list.set_list_index(1);

    TypeKey("x", 7);
    EXPECT_EQ(Module1.addchime, 3);

    TypeKey("\b", 51);
    EXPECT_EQ(Module1.addchime, 2);
    EXPECT_EQ(Module1.charr(0), 60);
    EXPECT_EQ(Module1.charr(1), 64);
    EXPECT_EQ(list.rows(), (std::vector<std::string>{"n60  long bells", "n64  long bells"}));
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(Pixel(52, 220), kWhite); // key 62 back to plain
    EXPECT_EQ(Pixel(64, 220), kWhiteSet);
    EXPECT_EQ(EngineTimer().Mode(), 2);

    TypeKey("\b", 51);
    TypeKey("\b", 51);
    EXPECT_EQ(Module1.addchime, 0);
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(EngineTimer().Mode(), 0);
}

TEST_F(EditorKeyboard, ClearChimesEmptiesTheSetAndTheKeyboard)
{
    ShowEditor();
    ClickKey(60);
    ClickKey(61);
    userwin->ListBox3().set_list_index(4);
    plat::Control& clear = *userwin->find("Clear");
    ClickAt(clear.Left() + 5, clear.Top() + 5);
    EXPECT_EQ(Module1.addchime, 0);
    EXPECT_EQ(Module1.charr(0), 0);
    EXPECT_EQ(userwin->ListBox2().ListCount(), 0);
    EXPECT_EQ(userwin->chimename().Text(), "");
    EXPECT_EQ(Module1.chimenamestore, "");
    EXPECT_EQ(userwin->ListBox3().ListIndex(), 0);
    EXPECT_EQ(Module1.modetype, 1);
    EXPECT_EQ(EngineTimer().Mode(), 0);
    EXPECT_EQ(Pixel(40, 200), kWhite);
    EXPECT_EQ(Pixel(45, 190), kBlackFace);
}

TEST_F(EditorKeyboard, ReturnToPresetsHidesTheEditorAndShowsThePresetsWindow)
{
    Module1.WindowFlag = 1;
    Module1.wspd = 0.8f;
    ShowEditor();
    plat::Control& back = *userwin->find("BackToPresets");
    ClickAt(back.Left() + 5, back.Top() + 5);
    EXPECT_FALSE(userwin->Visible());
    EXPECT_TRUE(Applet1->Visible());
    EXPECT_EQ(Module1.WindowFlag, 0);
    EXPECT_EQ(Applet1->Slider2().Value(), 80);
    EXPECT_EQ(EngineTimer().Mode(), 0); // nothing to play
}

} // namespace
