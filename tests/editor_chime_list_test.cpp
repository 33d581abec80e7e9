// The editor's chime list: the text of its rows, deleting the selected chime with the Delete key and
// emptying the set with "Clear Chimes".
#include "editor_fixture.h"

#include "core/chime_set_file.h"

#include <optional>
#include <vector>

namespace {

const plat::Color kWhite = plat::RGB(255, 255, 255);
const plat::Color kWhiteSet = plat::RGB(191, 255, 255);

constexpr int kDeleteKey = 51;
constexpr int kForwardDeleteKey = 117;

class EditorChimeList : public EditorTest {
protected:
    // The set, every other slot empty, shown in a freshly activated editor.
    void ShowSet(const std::vector<std::pair<int, int>>& chimes)
    {
        for (int i = 0; i < 36; ++i) {
            Module1.charr(i) = 0;
            Module1.ptch(i) = 0;
        }
        for (std::size_t i = 0; i < chimes.size(); ++i) {
            Module1.charr(int(i)) = chimes[i].first;
            Module1.ptch(int(i)) = chimes[i].second;
        }
        Module1.addchime = int32_t(chimes.size());
        ShowEditor();
    }
    void ShowNotes(const std::vector<int>& notes)
    {
        std::vector<std::pair<int, int>> chimes;
        for (int n : notes)
            chimes.push_back({n, 12});
        ShowSet(chimes);
    }

    // Focuses the chime list, selects a row and types a key into it.
    void TypeInList(int row, const std::string& text, int code)
    {
        plat::ListBox& list = userwin->ListBox2();
        ClickAt(list.Left() + 10, list.Top() + 180);
        list.set_list_index(row);
        TypeKey(text, code);
    }

    static std::vector<int32_t> Pitches()
    {
        std::vector<int32_t> v;
        for (int i = 0; i < Module1.addchime; ++i)
            v.push_back(Module1.charr(i));
        return v;
    }
};

TEST_F(EditorChimeList, RowsShowTheNoteNameAFractionMarkAndTheChimeType)
{
    struct Case {
        int pitch, instrument;
        const char* row;
    };
    const Case cases[] = {
        {60, 12, "n60  long bells"},
        {60 * 256 + 128, 99, "n61t  crystal"}, // a fraction above 60 shows on the key at or above it
        {61 * 256, 99, "n61  crystal"},        // a whole note in fixed-point form has no mark
        {124, 12, "  long bells"},             // no key above 119, so no name
        {125, 99, "  crystal"},                // nothing of the row before carries over
        {60, 1, "n60"},                        // an instrument that is no chime type
    };
    std::vector<std::pair<int, int>> chimes;
    std::vector<std::string> rows;
    for (const Case& c : cases) {
        chimes.push_back({c.pitch, c.instrument});
        rows.push_back(c.row);
    }
    ShowSet(chimes);
    EXPECT_EQ(userwin->ListBox2().rows(), rows);
    EXPECT_EQ(userwin->ListBox2().ListIndex(), -1);
}

TEST_F(EditorChimeList, DeleteRemovesTheSelectedChimeAndSelectsItsNeighbour)
{
    struct Case {
        const char* what;
        std::vector<int> set;
        int row;
        std::vector<int32_t> left;
        int selected;
        int deleted_key;
    };
    const Case cases[] = {
        {"last of five", {60, 62, 64, 65, 67}, 4, {60, 62, 64, 65}, 3, 67},
        {"first of three", {60, 62, 64}, 0, {62, 64}, 0, 60},
        {"the only chime", {64}, 0, {}, -1, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowNotes(c.set);
        Module1.chimenamestore = "warm winds";
        Module1.autochimeflag = 1;
        EngineTimer().set_mode(2);

        TypeInList(c.row, "\b", kDeleteKey);

        EXPECT_EQ(Pitches(), c.left);
        EXPECT_EQ(int(userwin->ListBox2().ListCount()), int(c.left.size()));
        EXPECT_EQ(userwin->ListBox2().ListIndex(), c.selected);
        EXPECT_EQ(KeyLook(c.deleted_key), kWhite);
        for (int n : c.left)
            EXPECT_EQ(KeyLook(n), kWhiteSet) << n;
        EXPECT_EQ(EngineTimer().Mode(), c.left.empty() ? 0 : 2);
        EXPECT_EQ(Module1.chimenamestore, "warm winds");
        EXPECT_EQ(Module1.autochimeflag, 1);
        userwin->Close();
    }
}

TEST_F(EditorChimeList, OnlyTheBackwardDeleteKeyDeletesAndOnlyASelectedRow)
{
    ShowNotes({60, 62, 64});
    TypeInList(1, "\x7f", kForwardDeleteKey);
    TypeInList(1, "x", 7);
    TypeInList(-1, "\b", kDeleteKey);
    EXPECT_EQ(Pitches(), (std::vector<int32_t>{60, 62, 64}));
    EXPECT_EQ(userwin->ListBox2().ListCount(), 3);
}

TEST_F(EditorChimeList, DeletingFromAFullSetOfThirtySixEmptiesTheLastSlot)
{
    std::vector<int> notes;
    for (int i = 0; i < 36; ++i)
        notes.push_back(40 + i);
    ShowNotes(notes);
    TypeInList(0, "\b", kDeleteKey);
    ASSERT_EQ(Module1.addchime, 35);
    EXPECT_EQ(Module1.charr(0), 41);
    EXPECT_EQ(Module1.charr(34), 75);
    EXPECT_EQ(Module1.charr(35), 0);
    EXPECT_EQ(userwin->ListBox2().ListCount(), 35);
}

TEST_F(EditorChimeList, ASaveThatLeavesOutAFullSetsLastChimeTakesItsRowAndKeyAway)
{
    std::vector<int> notes;
    for (int i = 0; i < 36; ++i)
        notes.push_back(41 + i); // the last, 76, a white key
    ShowNotes(notes);
    ASSERT_EQ(KeyLook(76), kWhiteSet);
    dialogs.answers.push_back(plat::FolderItem(app_dir / "My Chime Files" / "full.alf"));
    userwin->BevelButton3_Action();
    ASSERT_EQ(Module1.addchime, 35);
    EXPECT_EQ(userwin->ListBox2().ListCount(), 35) << "no row without a chime behind it";
    EXPECT_EQ(KeyLook(76), kWhite);
    EXPECT_EQ(KeyLook(74), kWhiteSet);

    // The list and the set go on together.
    TypeInList(34, "\b", kDeleteKey);
    EXPECT_EQ(Module1.addchime, 34);
    EXPECT_EQ(Module1.charr(33) / 256, 74); // saved chimes are held in fixed-point form
    EXPECT_EQ(userwin->ListBox2().ListCount(), 34);
    EXPECT_EQ(userwin->ListBox2().ListIndex(), 33);
    EXPECT_EQ(KeyLook(74), kWhiteSet);
}

TEST_F(EditorChimeList, ClearEmptiesEverySlotAndResetsTheChoicesButNotThePreset)
{
    ShowNotes({60, 62, 64});
    Module1.charr(20) = 99; // a leftover beyond the set
    Module1.ptch(20) = 9;
    Module1.button = 7;
    Module1.autochimeflag = 1;
    Module1.transpose = 72;
    userwin->ListBox1().set_list_index(3);
    userwin->ListBox3().set_list_index(4);
    sound.notes.clear();

    plat::Control& clear = *userwin->find("Clear");
    ClickAt(clear.Left() + 5, clear.Top() + 5);

    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(Module1.charr(i), 0) << i;
        EXPECT_EQ(Module1.ptch(i), 0) << i;
    }
    EXPECT_EQ(Module1.addchime, 0);
    EXPECT_EQ(Module1.autochimeflag, 0);
    EXPECT_EQ(Module1.transpose, 60);
    EXPECT_EQ(Module1.modetype, 1);
    EXPECT_EQ(Module1.chimetype, 0);
    EXPECT_EQ(userwin->ListBox1().ListIndex(), 0);
    EXPECT_EQ(Module1.instrument, 12);
    EXPECT_EQ(userwin->ListBox3().ListIndex(), 0);
    EXPECT_EQ(userwin->ListBox2().ListIndex(), -1);
    EXPECT_EQ(Module1.button, 7);
    for (const auto& n : sound.notes)
        EXPECT_NE(n.velocity, 0) << "Clear sends no note-off: the count was already 0";

    TypeInList(0, "\b", kDeleteKey);
    EXPECT_EQ(Module1.addchime, 0);
    EXPECT_EQ(KeyLook(60), kWhite);
}

} // namespace
