// The chime types, the modes and the Setweaver box: the sets a click in the box makes, the rebuilds
// a new chime type or mode brings to a Setweaver set, and what they leave alone.
#include "editor_fixture.h"

#include "core/info_windows.h"

#include <vector>

namespace {

// kWhiteSet is how KeyLook reports a white key that holds a chime of the set; kWhite is a white
// key that holds none.
const plat::Color kWhiteSet = plat::RGB(191, 255, 255);
const plat::Color kWhite = plat::RGB(255, 255, 255);

class EditorSetweaver : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The editor is shown for every test, since a choice made while it is hidden rebuilds
        // nothing.
        ShowEditor();
    }
    // A click at (X, Y) inside the 180 x 180 box.
    static void ClickBox(int X, int Y)
    {
        const plat::Control& box = userwin->Canvas3();
        ClickAt(box.Left() + X, box.Top() + Y);
    }
    // The set is the first addchime entries: charr holds each chime's pitch, and ptch, read below,
    // holds its instrument.
    static std::vector<int> SetPitches()
    {
        std::vector<int> set;
        for (int i = 0; i < Module1.addchime; ++i)
            set.push_back(Module1.charr(i));
        return set;
    }
    static std::vector<int> SetInstruments()
    {
        std::vector<int> set;
        for (int i = 0; i < Module1.addchime; ++i)
            set.push_back(Module1.ptch(i));
        return set;
    }
    static void HandMadeSet(std::vector<int> pitches)
    {
        // An autochimeflag of 0 marks the set as not made by Setweaver. Every chime gets
        // instrument 15 so a test can see whether a rebuild replaced them.
        Module1.autochimeflag = 0;
        Module1.addchime = int(pitches.size());
        for (int i = 0; i < Module1.addchime; ++i) {
            Module1.charr(i) = pitches[i];
            Module1.ptch(i) = 15;
        }
    }
};

TEST_F(EditorSetweaver, TheTablesAndListsAreFilledWhenTheEditorIsCreated)
{
    EXPECT_EQ(Module1.chimenames(1), "long bells");
    EXPECT_EQ(Module1.chimenames(9), "wood");
    EXPECT_EQ(Module1.patches(9), 13);
    EXPECT_EQ(Module1.patches(0), 0);
    EXPECT_EQ(Module1.modenames(8), "Harmonic minor");
    EXPECT_EQ(Module1.mode(13), 3);
    EXPECT_EQ(Module1.mode(15), 0);
    EXPECT_EQ(userwin->ListBox1().ListCount(), 9);
    EXPECT_EQ(userwin->ListBox1().ListIndex(), 0);
    EXPECT_EQ(userwin->ListBox3().ListCount(), 9);
    // ListBox3 starts with no row chosen, while modetype is already 1.
    EXPECT_EQ(userwin->ListBox3().ListIndex(), -1);
    EXPECT_EQ(userwin->ListBox3().List(8), "H.m. mixolydian");
    EXPECT_EQ(Module1.instrument, 12);
    EXPECT_EQ(Module1.chimetype, 0);
    EXPECT_EQ(Module1.transpose, 60);
    EXPECT_EQ(Module1.modetype, 1);
    EXPECT_EQ(userwin->NotePlayer1().Instrument(), 12);
}

TEST_F(EditorSetweaver, WhereTheClickLandsChoosesTheDegrees)
{
    struct Case {
        int X, Y;
        std::vector<int> set;
    };
    // The pitches follow the first mode, whose degrees 1 to 9 lie 0, 2, 4, 5, 7, 9, 11, 12, 14
    // semitones above 60. So (90, 150) takes degrees 1, 3, 4 for 60, 64, 65; (0, 0) takes 1, 2, 3,
    // 5, 6, 9; (90, 0) takes all nine; and (91, 0) adds 48, the octave below.
    const Case cases[] = {
        {90, 150, {60, 64, 65}},
        {0, 0, {60, 62, 64, 67, 69, 74}},
        {90, 0, {60, 62, 64, 65, 67, 69, 71, 72, 74}},
        {91, 0, {60, 62, 64, 65, 67, 69, 71, 72, 74, 48}},
        {100, 10, {60, 62, 64, 65, 67, 69, 71, 72, 74, 48}},
        {60, 170, {60, 64}},
        {10, 170, {60, 64, 67}},
        {179, 179, {60, 64, 67}},
        {10, 5, {60, 62, 64, 67, 69, 71, 74, 48}},  // the small triangle in the top-left corner
        {170, 5, {60, 62, 64, 67, 69, 71, 74, 48}}, // and in the top-right corner
        {45, 30, {60, 62, 64, 67, 69, 71, 74}},     // between the two: no octave below
        {30, 60, {60, 62, 64, 67, 69, 48}},         // below the diagonal from the top-left corner
        {150, 60, {60, 62, 64, 67, 71, 48}},        // below the diagonal from the top-right corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "click at " << c.X << ", " << c.Y);
        ClickBox(c.X, c.Y);
        EXPECT_EQ(SetPitches(), c.set);
        EXPECT_EQ(SetInstruments(), std::vector<int>(c.set.size(), 12));
    }
}

TEST_F(EditorSetweaver, EachModeWalksItsOwnSteps)
{
    struct Case {
        int row;
        std::vector<int> degrees_1_to_9; // semitones above the root
    };
    const Case cases[] = {
        {0, {0, 2, 4, 5, 7, 9, 11, 12, 14}}, {1, {0, 2, 3, 5, 7, 9, 10, 12, 14}},
        {2, {0, 1, 3, 5, 7, 8, 10, 12, 13}}, {3, {0, 2, 4, 6, 7, 9, 11, 12, 14}},
        {4, {0, 2, 4, 5, 7, 9, 10, 12, 14}}, {5, {0, 2, 3, 5, 7, 8, 10, 12, 14}},
        {6, {0, 1, 3, 5, 6, 8, 10, 12, 13}}, {7, {0, 2, 3, 5, 7, 8, 11, 12, 14}},
        {8, {0, 1, 4, 5, 7, 8, 10, 12, 13}},
    };
    // Choosing row r sets modetype to r + 1. The click at (90, 0) takes all nine degrees, so the
    // set spells the whole mode; for example, row 1 gives 60, 62, 63, 65, 67, 69, 70, 72, 74.
    for (const Case& c : cases) {
        SCOPED_TRACE(userwin->ListBox3().List(c.row));
        userwin->ListBox3().set_list_index(c.row);
        EXPECT_EQ(Module1.modetype, c.row + 1);
        ClickBox(90, 0);
        std::vector<int> expected;
        for (int s : c.degrees_1_to_9)
            expected.push_back(60 + s);
        EXPECT_EQ(SetPitches(), expected);
    }
}

TEST_F(EditorSetweaver, WithNoModeChosenTheWalkStartsOnAnEmptyStep)
{
    userwin->ListBox3().set_list_index(2);
    userwin->ListBox3().set_list_index(-1);
    EXPECT_EQ(Module1.modetype, 0);
    // Choosing row 2 and then -1 leaves modetype at 0. Under the first mode, (0, 0) gives 60, 62,
    // 64, 67, 69, 74; with modetype 0 the first chime stays on 60 and each later one sits two
    // semitones lower.
    ClickBox(0, 0);
    EXPECT_EQ(SetPitches(), (std::vector<int>{60, 60, 62, 65, 67, 72}));
}

TEST_F(EditorSetweaver, AClickReplacesTheSetListsItPaintsItAndPlaysIt)
{
    HandMadeSet({30, 31});
    // Button 5, a cleared icon and timer mode 0 let the test see the click replace each of them.
    // Transpose 70 is ignored, because a new Setweaver set starts at 60.
    Module1.button = 5;
    Module1.transpose = 70;
    Applet1->BevelButton14().set_icon(nullptr);
    EngineTimer().set_mode(0);
    sound.notes.clear();

    ClickBox(90, 150);

    EXPECT_EQ(SetPitches(), (std::vector<int>{60, 64, 65})); // a new Setweaver set starts at 60
    EXPECT_EQ(Module1.autochimeflag, 1);
    EXPECT_EQ(Module1.button, 12);
    EXPECT_EQ(Module1.chimenamestore, "untitled");
    EXPECT_EQ(userwin->chimename().Text(), "untitled");
    EXPECT_EQ(Module1.keyplay, 60);
    EXPECT_EQ(Module1.keyplayprev, 60);
    ASSERT_EQ(userwin->ListBox2().ListCount(), 3);
    EXPECT_EQ(userwin->ListBox2().List(0), "n60  long bells");
    EXPECT_EQ(userwin->ListBox2().List(2), "n65  long bells");
    EXPECT_EQ(KeyLook(60), kWhiteSet);
    EXPECT_EQ(KeyLook(64), kWhiteSet);
    EXPECT_EQ(KeyLook(62), kWhite);
    EXPECT_EQ(EngineTimer().Mode(), 2);
    EXPECT_EQ(EngineTimer().Period(), 100);
    EXPECT_EQ(Applet1->BevelButton14().Icon(), BevelButtonIcon2());
    // The old set's notes were ended before it was replaced.
    int ended = 0;
    // An ended note is a velocity 0 on the presets window's Notes1 player.
    for (const auto& n : sound.notes)
        if (n.player == Applet1->Notes1().player_id() && n.velocity == 0 && (n.pitch == 30 || n.pitch == 31))
            ++ended;
    EXPECT_EQ(ended, 2);
}

TEST_F(EditorSetweaver, ASecondClickKeepsTheRootOfTheSetweaverSet)
{
    // Once the set is a Setweaver set, another click builds on Module1.transpose: 72 gives 72 and
    // 76. By contrast, the click above that followed a hand-made set began at 60 despite transpose
    // 70.
    ClickBox(60, 170);
    Module1.transpose = 72; // as the transpose bar leaves it
    ClickBox(60, 170);
    EXPECT_EQ(SetPitches(), (std::vector<int>{72, 76}));
}

TEST_F(EditorSetweaver, ANewChimeTypeRebuildsTheSetweaverSetUnlessPaused)
{
    ClickBox(0, 0);
    Module1.addchime = 2; // a chime deleted since: the rebuild brings the whole set back
    // Row 3 sets instrument 99 and chimetype 3, and every chime of the rebuilt set takes 99.
    userwin->ListBox1().set_list_index(3);
    EXPECT_EQ(Module1.instrument, 99);
    EXPECT_EQ(Module1.chimetype, 3);
    EXPECT_EQ(userwin->NotePlayer1().Instrument(), 99);
    EXPECT_EQ(SetInstruments(), std::vector<int>(6, 99));
    EXPECT_EQ(userwin->ListBox2().List(0), "n60  crystal");

    // While paused, a new type still changes the instrument (to 9 for row 1), but the set keeps 99
    // and play is not restarted.
    Module1.Pause = 1;
    EngineTimer().set_mode(0);
    userwin->ListBox1().set_list_index(1);
    EXPECT_EQ(Module1.instrument, 9);
    EXPECT_EQ(SetInstruments(), std::vector<int>(6, 99));
    EXPECT_EQ(EngineTimer().Mode(), 0);
}

TEST_F(EditorSetweaver, ANewModeRebuildsTheSetweaverSetAndEndsAPause)
{
    ClickBox(0, 0);
    Module1.Pause = 1;
    EngineTimer().set_mode(0);
    // Row 7 walks 0, 2, 3, 5, 7, 8, 11, 12, 14, so degrees 1, 2, 3, 5, 6, 9 become 60, 62, 63, 67,
    // 68, 74. The choice also clears Pause and sets timer mode 2.
    userwin->ListBox3().set_list_index(7);
    EXPECT_EQ(SetPitches(), (std::vector<int>{60, 62, 63, 67, 68, 74}));
    EXPECT_EQ(Module1.Pause, 0);
    EXPECT_EQ(EngineTimer().Mode(), 2);
}

TEST_F(EditorSetweaver, AHandMadeSetKeepsItsChimesWhenTheTypeOrModeChanges)
{
    HandMadeSet({61, 70});
    // The set is hand-made, so neither choice touches its chimes, though instrument and modetype
    // still follow the lists.
    userwin->ListBox1().set_list_index(4);
    userwin->ListBox3().set_list_index(2);
    EXPECT_EQ(SetPitches(), (std::vector<int>{61, 70}));
    EXPECT_EQ(SetInstruments(), (std::vector<int>{15, 15}));
    EXPECT_EQ(Module1.instrument, 15);
    EXPECT_EQ(Module1.modetype, 3);
}

TEST_F(EditorSetweaver, AChoiceWhileTheEditorIsHiddenRebuildsNothing)
{
    ClickBox(0, 0);
    // While the editor is hidden, the choices still set instrument to 113 and modetype to 2, but
    // the set keeps its six chimes on instrument 12.
    userwin->Hide();
    userwin->ListBox1().set_list_index(2);
    userwin->ListBox3().set_list_index(1);
    EXPECT_EQ(SetPitches(), (std::vector<int>{60, 62, 64, 67, 69, 74}));
    EXPECT_EQ(SetInstruments(), std::vector<int>(6, 12));
    EXPECT_EQ(Module1.instrument, 113);
    EXPECT_EQ(Module1.modetype, 2);
}

TEST_F(EditorSetweaver, BambooAndWoodShowTheHintAboutHalfTheTime)
{
    struct Case {
        int row;
        double draw; // -1: no draw is made
        bool shown;
    };
    // For row 7, a queued draw of 0.3 or 0.1 shows Wood. For row 8, a draw of 0.7 leaves it
    // hidden. Row 3 takes no draw at all, and each of the others takes exactly one.
    const Case cases[] = {{7, 0.3, true}, {8, 0.7, false}, {7, 0.1, true}, {3, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(userwin->ListBox1().List(c.row));
        if (c.draw >= 0)
            random.push(c.draw);
        const int draws = random.draws();
        userwin->ListBox1().set_list_index(c.row);
        EXPECT_EQ(random.draws() - draws, c.draw >= 0 ? 1 : 0);
        EXPECT_EQ(Wood->Visible(), c.shown);
    }
}

TEST_F(EditorSetweaver, DoubleClickingATypeOnlySetsTheInstrument)
{
    ClickBox(0, 0);
    userwin->ListBox1().set_list_index(6); // bright chimes
    Module1.chimetype = 2;
    Module1.instrument = 0;
    userwin->NotePlayer1().set_instrument(1);
    Wood->Show();
    sound.notes.clear();

    // A double click sets instrument 10 for row 6 but leaves chimetype at 2, Wood shown and the
    // set untouched.
    userwin->ListBox1().on_double_click(userwin->ListBox1());

    EXPECT_EQ(Module1.instrument, 10);
    EXPECT_EQ(userwin->NotePlayer1().Instrument(), 10);
    EXPECT_EQ(Module1.chimetype, 2);
    EXPECT_TRUE(Wood->Visible());
    EXPECT_TRUE(sound.notes.empty()); // nothing rebuilt, nothing restarted
}

TEST_F(EditorSetweaver, ReCreatingTheEditorKeepsTheModeOfASetweaverSet)
{
    userwin->ListBox3().set_list_index(4);
    ClickBox(0, 0);
    userwin->ListBox1().set_list_index(3);
    Module1.transpose = 80;
    // After the editor is closed and got again, modetype stays 5 from row 4, while chimetype and
    // transpose return to 0 and 60.
    userwin->Close();
    userwin.get();
    EXPECT_EQ(Module1.modetype, 5);
    EXPECT_EQ(Module1.chimetype, 0);
    EXPECT_EQ(Module1.transpose, 60);
}

TEST_F(EditorSetweaver, TheBoxShowsThePointingFingerWhileThePointerIsOverIt)
{
    const plat::Control& box = userwin->Canvas3();
    Move(box.Left() + 50, box.Top() + 50);
    EXPECT_EQ(box.MouseCursor(), plat::Cursor::PointingFinger);
    Move(box.Left() - 20, box.Top() + 50);
    EXPECT_EQ(box.MouseCursor(), plat::Cursor::Standard);
}

} // namespace
