// Key follow: after each strike the struck chime's key shows the playing look and the key that
// showed it before goes back to the set colour.
#include "editor_fixture.h"

#include <vector>

namespace {

const plat::Color kWhite = plat::RGB(255, 255, 255);
const plat::Color kWhiteSet = plat::RGB(191, 255, 255);
const plat::Color kWhitePlaying = plat::RGB(200, 200, 200);
const plat::Color kBlackFace = plat::RGB(20, 20, 20);
const plat::Color kBlackSet = plat::RGB(0, 0, 255);
const plat::Color kBlackPlaying = plat::RGB(80, 80, 50);

class EditorKeyFollow : public EditorTest {
protected:
    // The set on show in the editor, as a set put in place leaves key follow: on its first chime.
    void ShowSet(const std::vector<int>& pitches)
    {
        Module1.addchime = int(pitches.size());
        for (int i = 0; i < Module1.addchime; ++i) {
            Module1.charr(i) = pitches[i];
            Module1.ptch(i) = 12;
        }
        ShowEditor();
        Module1.keyplayprev = Module1.charr(0);
    }
    // What the engine does at a strike.
    static void Strike(int pitch)
    {
        Module1.keyplay = pitch;
        userwin->KeyboardAutoPlay();
    }
};

TEST_F(EditorKeyFollow, TheStruckKeyPlaysAndThePreviousOneGoesBackToTheSetColour)
{
    ShowSet({60, 62, 61});
    Strike(62);
    EXPECT_EQ(KeyLook(62), kWhitePlaying);
    EXPECT_EQ(KeyLook(60), kWhiteSet);
    EXPECT_EQ(KeyLook(61), kBlackSet); // a black neighbour in the set keeps its colour
    EXPECT_EQ(Module1.keyplayprev, 62);

    Strike(61); // a black key next to the white key that played
    EXPECT_EQ(KeyLook(61), kBlackPlaying);
    EXPECT_EQ(KeyLook(62), kWhiteSet);
    EXPECT_EQ(KeyLook(63), kBlackFace);

    Strike(60);
    EXPECT_EQ(KeyLook(60), kWhitePlaying);
    EXPECT_EQ(KeyLook(61), kBlackSet);
}

TEST_F(EditorKeyFollow, AStrikeOnTheKeyAlreadyPlayingDrawsNothing)
{
    // Also the first strike after a set was put in place, when it falls on the set's first chime.
    ShowSet({60, 64});
    Strike(60);
    EXPECT_EQ(KeyLook(60), kWhiteSet);
    Strike(64);
    Strike(64);
    EXPECT_EQ(KeyLook(64), kWhitePlaying);
    EXPECT_EQ(Module1.keyplayprev, 64);
}

TEST_F(EditorKeyFollow, AFractionalPitchShowsOnTheKeyAboveItsNote)
{
    ShowSet({60, 64 * 256 + 128});
    Strike(64 * 256 + 128);
    EXPECT_EQ(KeyLook(65), kWhitePlaying);
    EXPECT_EQ(KeyLook(64), kWhite);
    EXPECT_EQ(Module1.keyplay, 65);
    EXPECT_EQ(Module1.keyplayprev, 65);
}

TEST_F(EditorKeyFollow, APitchWithoutAKeyShowsNothingButStillEndsThePreviousKey)
{
    ShowSet({60, 64, 126});
    Strike(64);
    Strike(126);
    EXPECT_EQ(KeyLook(64), kWhiteSet);
    EXPECT_EQ(Module1.keyplayprev, 126);
    Strike(60); // 126 has no key to give back
    EXPECT_EQ(KeyLook(60), kWhitePlaying);
    EXPECT_EQ(KeyLook(64), kWhiteSet);
}

TEST_F(EditorKeyFollow, WithTheEditorHiddenNothingChanges)
{
    ShowSet({60, 64});
    userwin->Hide();
    Module1.keyplayprev = 60;
    Strike(64 * 256 + 128);
    EXPECT_EQ(Module1.keyplay, 64 * 256 + 128);
    EXPECT_EQ(Module1.keyplayprev, 60);
    ShowEditor();
    EXPECT_EQ(KeyLook(64), kWhiteSet);
    EXPECT_EQ(KeyLook(65), kWhite);
}

TEST_F(EditorKeyFollow, TheEngineShowsEachChimeItStrikes)
{
    ShowSet({62});
    Module1.keyplayprev = 0;
    Module1.vol = 80;
    Module1.wspd = 0.5f;
    EngineTimer().set_period(100);
    EngineTimer().set_mode(2);
    for (int i = 0; i < 50 && Module1.keyplayprev != 62; ++i)
        plat::loop().advance(100);
    EXPECT_EQ(Module1.keyplayprev, 62);
    EXPECT_EQ(KeyLook(62), kWhitePlaying);
}

} // namespace
