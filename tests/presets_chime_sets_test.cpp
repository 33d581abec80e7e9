// The twelve preset chime sets: what each preset routine and each preset button leave in the
// shared chime set, on the buttons and in the set name, and what the old set hears first.
#include "presets_fixture.h"

#include <string>

namespace {

// One row per preset: its button's name, the number stored in Module1.button, the routine that
// loads it, its caption, and the pitch and instrument of each chime; both lists are as long as the
// preset's chime count.
struct Preset {
    const char* button;
    int number;
    void (Applet1Window::*routine)();
    const char* caption;
    std::vector<int> pitches;
    std::vector<int> instruments;
};

// Numbers 3 to 11, 13, 15 and 16; 12 and 14 belong to no preset, and UseOwnSet stores 12 for its
// own set.
const std::vector<Preset> kPresets = {
    {"BevelButton3", 3, &Applet1Window::WarmWinds, "warm winds", {40, 52, 56, 59, 63, 64, 66, 68, 71, 75, 76, 78},
     {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12}},
    {"BevelButton4", 4, &Applet1Window::ZenGarden, "zen garden", {73, 85, 87, 88, 92, 93, 97, 99},
     {113, 113, 113, 113, 113, 113, 113, 113}},
    {"BevelButton5", 5, &Applet1Window::BambooGrove, "bamboo grove", {58, 60, 57, 49, 63, 64, 52, 55},
     {14, 14, 14, 14, 14, 14, 14, 14}},
    {"BevelButton6", 6, &Applet1Window::DeepWood, "deep wood", {11, 35, 37, 47, 49, 50}, {11, 13, 13, 13, 13, 13}},
    {"BevelButton7", 7, &Applet1Window::ForestChimes, "forest chimes",
     {61, 66, 73, 75, 78, 80, 82, 85, 87, 90, 92, 94}, {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15}},
    {"BevelButton8", 8, &Applet1Window::Crystal, "crystal", {82, 84, 86, 89, 91, 94, 96, 98},
     {99, 99, 99, 99, 99, 99, 99, 99}},
    {"BevelButton9", 9, &Applet1Window::MorningMist, "morning mist", {85, 89, 90, 92, 93, 97}, {9, 9, 9, 9, 9, 9}},
    {"BevelButton10", 10, &Applet1Window::Firefly, "firefly", {91, 93, 95, 97, 98, 102, 103, 105},
     {12, 12, 12, 12, 12, 12, 12, 12}},
    {"BevelButton11", 11, &Applet1Window::Silver, "silver", {59, 64, 66, 88, 90, 92, 83, 95, 107, 71},
     {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
    {"BevelButton13", 13, &Applet1Window::Twilight, "twilight", {74, 76, 78, 81, 83, 73}, {12, 12, 12, 12, 12, 12}},
    {"BevelButton15", 15, &Applet1Window::ShadowBells, "shadow bells", {50, 53, 55, 57, 59, 60, 62, 64, 65, 50},
     {12, 12, 12, 12, 12, 12, 12, 12, 12, 13}},
    {"BevelButton16", 16, &Applet1Window::Tribal, "tribal", {43, 43, 31, 55, 56, 57, 92, 93, 36},
     {99, 113, 113, 14, 14, 14, 10, 10, 13}},
};

class PresetsChimeSets : public PresetsTest {
protected:
    // An own set of twelve chimes, pitches 20 to 31 on instrument 50 and 51 by turns, named "mine".
    void UseOwnSet()
    {
        for (int i = 0; i < 12; ++i) {
            Module1.charr(i) = 20 + i;
            // i % 2 alternates the instruments: slot 0 gets 50, slot 1 gets 51, slot 2 gets 50
            // again.
            Module1.ptch(i) = 50 + i % 2;
        }
        Module1.addchime = 12;
        Module1.button = 12;
        Module1.chimenamestore = "mine";
        Applet1->chimename().set_text("mine");
        Applet1->BevelButton14().set_icon(BevelButtonIcon2());
        // Clears the sound record so later checks see only notes played after the set is in place.
        sound.notes.clear();
    }
    static std::vector<Heard> OwnSetSilenced()
    {
        // For each of the twelve slots in order: its instrument, its pitch and 0.
        std::vector<Heard> off;
        for (int i = 0; i < 12; ++i)
            off.push_back({50 + i % 2, 20 + i, 0});
        return off;
    }
};

TEST_F(PresetsChimeSets, EachPresetRoutineSilencesTheOldSetThenWritesItsSetButtonAndName)
{
    for (const Preset& p : kPresets) {
        SCOPED_TRACE(p.caption);
        UseOwnSet();
        ((*Applet1).*p.routine)();

        EXPECT_EQ(NotesSince(), OwnSetSilenced()) << "the old set's notes end first, each on its instrument";
        EXPECT_EQ(Module1.button, p.number);
        // ASSERT ends the test on a wrong count, because the loop below indexes p.pitches by that
        // count.
        ASSERT_EQ(Module1.addchime, static_cast<int>(p.pitches.size()));
        for (int i = 0; i < 12; ++i) {
            if (i < Module1.addchime) {
                EXPECT_EQ(Module1.charr(i), p.pitches[i]) << "chime " << i;
                EXPECT_EQ(Module1.ptch(i), p.instruments[i]) << "chime " << i;
            } else {
                // Slots beyond the count keep what the earlier set left there.
                EXPECT_EQ(Module1.charr(i), 20 + i) << "slot " << i;
                EXPECT_EQ(Module1.ptch(i), 50 + i % 2) << "slot " << i;
            }
        }
        EXPECT_EQ(Module1.chimenamestore, p.caption);
        // The name field is emptied while chimenamestore keeps the caption.
        EXPECT_EQ(Applet1->chimename().Text(), "");
        EXPECT_EQ(LitPresetButtons(), std::vector<int>{p.number});
        // UseOwnSet's icon on BevelButton14 goes back to the up icon.
        EXPECT_EQ(Applet1->BevelButton14().Icon(), BevelButtonIconUp());
        // A fresh phrase of the new set 100 ms ahead.
        EXPECT_EQ(EngineTimer().Mode(), 2);
        EXPECT_EQ(EngineTimer().Period(), 100);
        EXPECT_EQ(Applet1->get<plat::BevelButton>(p.button).Caption(), p.caption);
    }
}

TEST_F(PresetsChimeSets, EachPresetButtonLoadsItsOwnPresetAndResumesPausedPlay)
{
    Applet1->ApplyLargeForm();
    for (const Preset& p : kPresets) {
        SCOPED_TRACE(p.caption);
        UseOwnSet();
        Module1.Pause = 1;
        Module1.autochimeflag = 1;
        EngineTimer().set_mode(0);
        Applet1->PauseText().set_visible(true);
        // Slider1 at 40 differs from the stored volume 75, so the check below shows the click
        // brings both sliders back in line with the volume.
        Applet1->Slider1().set_value(40); // the volume slider out of line with the volume
        Module1.vol = 75;

        // Paused, with the auto flag set, the timer stopped and the pause text shown; the click
        // must clear all of these.
        Click(Applet1->get<plat::BevelButton>(p.button));

        EXPECT_EQ(Module1.button, p.number);
        EXPECT_EQ(Module1.addchime, static_cast<int>(p.pitches.size()));
        EXPECT_EQ(Module1.chimenamestore, p.caption);
        EXPECT_EQ(LitPresetButtons(), std::vector<int>{p.number});
        EXPECT_EQ(Module1.autochimeflag, 0);
        EXPECT_EQ(Module1.Pause, 0);
        EXPECT_FALSE(Applet1->PauseText().Visible());
        EXPECT_EQ(EngineTimer().Mode(), 2);
        EXPECT_EQ(Applet1->Slider1().Value(), 75);
        EXPECT_EQ(Applet1->SliderV().Value(), 75);
    }
}

TEST_F(PresetsChimeSets, APresetLoadedDuringStartUpStartsNothing)
{
    // With StartRunning set, the preset still writes its set, button and name, but starts no
    // timer, leaves the pause state and its text, and draws no random values.
    Module1.StartRunning = 1;
    Module1.Pause = 1;
    Applet1->PauseText().set_visible(true);
    Applet1->ShadowBells();

    EXPECT_EQ(Module1.button, 15);
    EXPECT_EQ(Module1.addchime, 10);
    EXPECT_EQ(Module1.chimenamestore, "shadow bells");
    EXPECT_EQ(LitPresetButtons(), std::vector<int>{15});
    EXPECT_EQ(EngineTimer().Mode(), 0);
    EXPECT_EQ(Module1.Pause, 1);
    EXPECT_TRUE(Applet1->PauseText().Visible());
    EXPECT_EQ(random.draws(), 0);
}

TEST_F(PresetsChimeSets, ClickingThePlayingPresetSilencesItsOwnNotesAndStartsAFreshPhrase)
{
    Applet1->ApplyLargeForm();
    Click(Applet1->BevelButton9()); // morning mist
    // Lets morning mist play for 3000 ms before the record is cleared.
    Advance(3000);
    sound.notes.clear();
    // Three zeros are queued, and the draw count is taken so only the second click's draws are
    // counted.
    random.push({0, 0, 0});
    const int draws = random.draws();

    Click(Applet1->BevelButton9());

    // Morning mist's six chimes, all on instrument 9, turned off in set order.
    const std::vector<Heard> off = {{9, 85, 0}, {9, 89, 0}, {9, 90, 0}, {9, 92, 0}, {9, 93, 0}, {9, 97, 0}};
    EXPECT_EQ(NotesSince(), off);
    EXPECT_EQ(random.draws() - draws, 3) << "a fresh phrase takes three draws";
    // With the three queued zeros, the engine's ntset comes out as 4.
    EXPECT_EQ(Engine.state().ntset, 4);
    EXPECT_EQ(LitPresetButtons(), std::vector<int>{9});
    EXPECT_EQ(EngineTimer().Period(), 100);
}

TEST_F(PresetsChimeSets, TribalAfterWarmWindsKeepsWarmWindsLastThreeChimesBeyondItsCount)
{
    Applet1->WarmWinds();
    Applet1->Tribal();
    // Warm winds filled twelve slots and tribal fills nine, so slots 9 to 11 keep warm winds' 75,
    // 76 and 78 on instrument 12.
    EXPECT_EQ(Module1.addchime, 9);
    EXPECT_EQ((std::vector<int>{Module1.charr(9), Module1.charr(10), Module1.charr(11)}), (std::vector<int>{75, 76, 78}));
    EXPECT_EQ((std::vector<int>{Module1.ptch(9), Module1.ptch(10), Module1.ptch(11)}), (std::vector<int>{12, 12, 12}));
}

TEST_F(PresetsChimeSets, RunPresetTakesAStoredButtonNumberAndIgnoresOthers)
{
    for (const Preset& p : kPresets) {
        Applet1->RunPreset(p.number);
        EXPECT_EQ(Module1.chimenamestore, p.caption);
    }
    // Tribal, 16, ran last above; each number that belongs to no preset leaves button 16 and its
    // name in place and has no preset button.
    for (int other : {0, 1, 2, 12, 14, 17, -3}) {
        SCOPED_TRACE(other);
        Applet1->RunPreset(other);
        EXPECT_EQ(Module1.button, 16);
        EXPECT_EQ(Module1.chimenamestore, "tribal");
        EXPECT_EQ(Applet1->PresetButton(other), nullptr);
    }
}

} // namespace
