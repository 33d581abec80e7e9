// What the user reads of a chime set: the rows of the editor's chime list and the names a file gives.
#include "core/chime_set_file.h"
#include "core/module1.h"

#include <gtest/gtest.h>

namespace {

class ChimeSetListRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetModule1();
        const int patches[] = {12, 9, 113, 99, 15, 11, 10, 14, 13};
        const char* names[] = {"long bells", "celeste",       "tinkle bells", "crystal", "tubular bells",
                               "music box",  "bright chimes", "bamboo",       "wood"};
        for (int j = 1; j <= 9; ++j) {
            Module1.patches(j) = patches[j - 1];
            Module1.chimenames(j) = names[j - 1];
        }
        Module1.NoteNameArray(0) = "C-1";
        Module1.NoteNameArray(60) = "C4";
        Module1.NoteNameArray(61) = "C#4";
        Module1.NoteNameArray(119) = "B8";
    }
    void TearDown() override { ResetModule1(); }
};

TEST_F(ChimeSetListRowTest, RowShowsNoteNameFractionMarkAndChimeType)
{
    struct Case {
        int32_t pitch;
        int32_t instrument;
        const char* row;
    };
    const Case cases[] = {
        {60, 12, "C4  long bells"},
        {0, 9, "C-1  celeste"},
        {119, 13, "B8  wood"},
        {15488, 12, "C#4t  long bells"}, // half a semitone above 60 shows on the key above
        {15360, 12, "C4  long bells"},   // 60 in fixed-point form, as after a save
        {120, 14, "  bamboo"},           // above the keyboard: no note name
        {127, 113, "  tinkle bells"},
        {30592, 99, "t  crystal"}, // 119.5 shows on key 120, which the keyboard lacks
        {60, 77, "C4"},                  // an instrument of no chime type
        {125, 1, ""},
    };
    for (const Case& c : cases) {
        Module1.charr(4) = c.pitch;
        Module1.ptch(4) = c.instrument;
        EXPECT_EQ(ChimeListRow(4), c.row) << c.pitch << "/" << c.instrument;
    }
}

TEST(ChimeSetNames, DisplayNameDropsAFinalAlfOnly)
{
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"untitled.alf", "untitled"}, {"Evening.ALF", "Evening"}, {".alf", ""},
        {"mixed.Alf", "mixed"},       {"notes.alfx", "notes.alfx"}, {"alf", "alf"},
        {"my.set.alf", "my.set"},     {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChimeSetDisplayName(c.name), c.shown) << c.name;
}

TEST(ChimeSetNames, PreferencesFileNamesAreRecognisedInAnyCase)
{
    for (const char* name : {"Aerolune_Preferences.alp", "Aerolune_Preferences", "aerolune_preferences.ALP"})
        EXPECT_TRUE(IsPreferencesFileName(name)) << name;
    for (const char* name : {"Aerolune_Preferences.alf", "My Aerolune_Preferences", "untitled.alf", ""})
        EXPECT_FALSE(IsPreferencesFileName(name)) << name;
}

} // namespace
