// The transpose bar: a hand-made set moved as a block to where the click's height puts it, with its
// fractions of a semitone carried along, and a Setweaver set built again on a new root.
#include "editor_fixture.h"

#include <vector>

namespace {

const plat::Color kWhiteSet = plat::RGB(191, 255, 255);
const plat::Color kWhite = plat::RGB(255, 255, 255);
// kBlackSet is how KeyLook reports a black key that holds a chime of the set.
const plat::Color kBlackSet = plat::RGB(0, 0, 255);

class EditorTranspose : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ShowEditor();
    }
    // A click at height y (0 the top row, 115 the bottom row) of the bar.
    static void ClickBar(int y)
    {
        const plat::Control& bar = userwin->Canvas4();
        // Every click lands 10 from the bar's left edge; only the height matters.
        ClickAt(bar.Left() + 10, bar.Top() + y);
    }
    static void HandMadeSet(const std::vector<int>& pitches)
    {
        Module1.autochimeflag = 0;
        Module1.addchime = int(pitches.size());
        for (int i = 0; i < Module1.addchime; ++i) {
            Module1.charr(i) = pitches[i];
            // Instrument 9 on every chime lets the tests see that a move leaves instruments alone.
            Module1.ptch(i) = 9;
        }
    }
    static std::vector<int> SetPitches()
    {
        std::vector<int> set;
        for (int i = 0; i < Module1.addchime; ++i)
            set.push_back(Module1.charr(i));
        return set;
    }
};

TEST_F(EditorTranspose, AHandMadeSetMovesAsABlockToWhereTheClickPutsIt)
{
    struct Case {
        const char* what;
        std::vector<int> before;
        int y;
        std::vector<int> after;
    };
    // The whole set shifts by one amount: y 58 moves 60, 64, 67 down by 4; y 115 puts the lowest
    // chime on 0; y 0 puts the highest on 120. A pitch in the form note * 256 + fraction keeps its
    // fraction, so 60 * 256 + 128 with 64 moves up 56 to 116 * 256 + 128 and 120.
    const Case cases[] = {
        {"middle of the bar", {60, 64, 67}, 58, {56, 60, 63}},
        {"bottom row: lowest chime on note 0", {60, 64, 67}, 115, {0, 4, 7}},
        {"top row: highest chime on note 120", {60, 64, 67}, 0, {113, 117, 120}},
        {"order of the set kept", {67, 60, 64}, 115, {7, 0, 4}},
        {"half a semitone carried up", {60 * 256 + 128, 64}, 0, {116 * 256 + 128, 120}},
        {"half a semitone carried down", {60 * 256 + 128, 64}, 115, {128, 4}},
        {"a whole note in fixed-point form comes back plain", {60 * 256, 72}, 20, {89, 101}},
        {"a set spanning 120 semitones stays put", {0, 120}, 0, {0, 120}},
        // Note 0 cannot carry a fraction below half a semitone: it would read as another note.
        {"a small fraction on note 0 is dropped", {60 * 256 + 10, 64}, 115, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandMadeSet(c.before);
        ClickBar(c.y);
        EXPECT_EQ(SetPitches(), c.after);
        EXPECT_EQ(Module1.ptch(0), 9);
        EXPECT_EQ(Module1.autochimeflag, 0);
    }
}

TEST_F(EditorTranspose, AMovedSetIsRenamedListedAndPaintedAfresh)
{
    HandMadeSet({60, 64, 67});
    Module1.chimenamestore = "Evening";
    userwin->ListBox2().AddRow("stale");
    EngineTimer().set_mode(0);
    ClickBar(58); // to 56, 60, 63

    EXPECT_EQ(Module1.chimenamestore, "untitled");
    EXPECT_EQ(userwin->chimename().Text(), "untitled");
    // keyplay and keyplayprev take the lowest pitch of the moved set.
    EXPECT_EQ(Module1.keyplay, 56);
    EXPECT_EQ(Module1.keyplayprev, 56);
    ASSERT_EQ(userwin->ListBox2().ListCount(), 3);
    EXPECT_EQ(userwin->ListBox2().List(1), "n60  celeste");
    EXPECT_EQ(KeyLook(60), kWhiteSet);
    EXPECT_EQ(KeyLook(63), kBlackSet);
    EXPECT_EQ(KeyLook(64), kWhite);
    EXPECT_EQ(KeyLook(67), kWhite);
    EXPECT_EQ(EngineTimer().Mode(), 0); // a move leaves play as it was
}

TEST_F(EditorTranspose, EveryClickMarksTheSetAsTheUsersOwnEvenWhenEmpty)
{
    // Even an empty set turns button to 12 and sets both icons, and y 30 still sets transpose to
    // 81. The name and the list are left as they were.
    Module1.addchime = 0;
    Module1.button = 7;
    Module1.chimenamestore = "";
    Applet1->BevelButton14().set_icon(nullptr);
    userwin->ListBox2().AddRow("kept");
    ClickBar(30);
    EXPECT_EQ(Module1.button, 12);
    EXPECT_EQ(Applet1->BevelButton14().Icon(), BevelButtonIcon2());
    EXPECT_EQ(Applet1->BevelButton7().Icon(), BevelButtonIconUp());
    EXPECT_EQ(Module1.chimenamestore, "");
    EXPECT_EQ(userwin->ListBox2().ListCount(), 1);
    EXPECT_EQ(Module1.transpose, 81);
}

TEST_F(EditorTranspose, ASetweaverSetIsBuiltAgainOnTheRootTheClickGives)
{
    struct Case {
        int y, root;
    };
    // The root falls as y grows, from 105 on the top row to 15 on the bottom row.
    const Case cases[] = {{0, 105}, {1, 104}, {58, 59}, {114, 16}, {115, 15}};
    const plat::Control& box = userwin->Canvas3();
    ClickAt(box.Left() + 60, box.Top() + 170); // degrees 1 and 3
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y);
        Module1.addchime = 1; // a chime deleted since: the rebuild brings it back
        // Setting timer mode 0 before each click shows that the rebuild restarts play.
        EngineTimer().set_mode(0);
        ClickBar(c.y);
        EXPECT_EQ(Module1.transpose, c.root);
        EXPECT_EQ(SetPitches(), (std::vector<int>{c.root, c.root + 4}));
        EXPECT_EQ(Module1.autochimeflag, 1);
        EXPECT_EQ(EngineTimer().Mode(), 2);
    }
    // After the last case the set is 15 and 19, so key 19 is painted as part of the set and key 60
    // no longer is.
    EXPECT_EQ(KeyLook(19), kWhiteSet);
    EXPECT_EQ(KeyLook(60), kWhite);
}

TEST_F(EditorTranspose, TheBarShowsThePointingFingerWhileThePointerIsOverIt)
{
    const plat::Control& bar = userwin->Canvas4();
    Move(bar.Left() + 5, bar.Top() + 50);
    EXPECT_EQ(bar.MouseCursor(), plat::Cursor::PointingFinger);
    // At 40 from the bar's left edge the cursor is back to Standard.
    Move(bar.Left() + 40, bar.Top() + 50);
    EXPECT_EQ(bar.MouseCursor(), plat::Cursor::Standard);
}

} // namespace
