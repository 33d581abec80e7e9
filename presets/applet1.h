#pragma once
// The presets window: the program's main window and default window. It holds the twelve preset
// buttons, the volume and wind sliders, the Gusty box, the ring-a-gust chime pictures with their
// light chase, the small form, the one note player for chimes, and the play-control routines every
// other window calls to change what plays.
#include "platform/control.h"
#include "platform/timer.h"
#include "platform/window.h"

#include <cstdint>
#include <string>
#include <vector>

// The presets window's size in a form (kLargeForm or kSmallForm), for whoever places a form the
// window does not have yet.
struct FormSize {
    int width, height;
};
FormSize PresetsFormSize(int32_t form);

class Applet1Window final : public plat::Window {
public:
    // ---- control event handlers, in the order the layout binds them
    void Slider1_ValueChanged();
    void Slider2_ValueChanged();
    void BevelButton3_Action();
    void BevelButton4_Action();
    void BevelButton5_Action();
    void BevelButton6_Action();
    void BevelButton7_Action();
    void BevelButton8_Action();
    void BevelButton9_Action();
    void BevelButton10_Action();
    void BevelButton11_Action();
    void BevelButton16_Action();
    void BevelButton13_Action();
    void BevelButton14_Action();
    void BevelButton15_Action();
    void Check1_Action();
    void RingChime_MouseExit();
    void RingChime_MouseEnter();
    bool RingChime_MouseDown(int32_t X, int32_t Y);
    void Timer2_Action();
    void RandomButton_Action();
    void RandomChangePauser_Action();
    void SmllColorChm_Open();
    bool RingSmllChime_MouseDown(int32_t X, int32_t Y);
    void RingSmllChime_MouseExit();
    void RingSmllChime_MouseEnter();
    void SliderV_ValueChanged();
    void SliderW_ValueChanged();
    void CanvasRingSmallChime_MouseExit();
    void CanvasRingSmallChime_MouseEnter();
    bool CanvasRingSmallChime_MouseDown(int32_t X, int32_t Y);

    // ---- window events and menu handlers
    void Event_Moved();
    void Event_Activate();
    void Event_EnableMenuItems();
    void Event_Open();
    void Event_Close();
    bool _AppleAboutAerolune_Action();
    bool _FileOpen_Action();
    bool _FileSave_Action();
    bool _ControlsInfo_Action();
    bool _ControlsMakeYourOwnChimes_Action();

    // ---- preset routines: each silences the old set, lights its button, writes its set and
    // name and schedules a fresh phrase
    void WarmWinds();
    void ZenGarden();
    void BambooGrove();
    void DeepWood();
    void ForestChimes();
    void Crystal();
    void MorningMist();
    void Firefly();
    void Silver();
    void Twilight();
    void ShadowBells();
    void Tribal();
    // The preset routine of a button number (3 to 11, 13, 15, 16); any other number does nothing.
    // For the callers that hold a stored Module1.button.
    void RunPreset(int32_t button);

    // ---- play-control routines
    void TurnOffOldNotes();
    void StartWoutSilence();
    void StartChimePlay();
    // The "PAUSED" notices of both windows: shown while play is paused (the small form's only in
    // the small form), hidden when play goes on.
    void ShowPauseNotices();
    // The window's place becomes the remembered place of the form it shows.
    void RememberFormPlace();
    void HidePauseNotices();
    void RandomSwitchRoutine();

    // ---- the two forms, each placed at its remembered position kept on the main screen
    void ApplySmallForm();
    // The look of a form (0 large, 1 small): backdrop, colour, size and the small form's own
    // controls. Everything that switches forms goes through it; what else happens is each caller's.
    void SetFormLook(int32_t form);
    // A form's look, then its remembered place, in one move; `clamped` pulls the place onto the
    // main screen first, as the toggle does (the preferences reader clamps as it reads, and the
    // reopen takes the place as it is). The toggle, the reopen and the preferences reader all
    // apply a form so; what else happens is each one's own.
    void PutFormAtItsPlace(int32_t form, bool clamped);
    void ApplyLargeForm();

    // ---- controls
    plat::NotePlayer& Notes1() const { return get<plat::NotePlayer>("Notes1"); }
    plat::Slider& Slider1() const { return get<plat::Slider>("Slider1"); }
    plat::Slider& Slider2() const { return get<plat::Slider>("Slider2"); }
    plat::StaticText& StaticText4() const { return get<plat::StaticText>("StaticText4"); }
    plat::StaticText& StaticText5() const { return get<plat::StaticText>("StaticText5"); }
    plat::StaticText& StaticText2() const { return get<plat::StaticText>("StaticText2"); }
    plat::StaticText& StaticText6() const { return get<plat::StaticText>("StaticText6"); }
    plat::BevelButton& BevelButton3() const { return get<plat::BevelButton>("BevelButton3"); }
    plat::BevelButton& BevelButton4() const { return get<plat::BevelButton>("BevelButton4"); }
    plat::BevelButton& BevelButton5() const { return get<plat::BevelButton>("BevelButton5"); }
    plat::BevelButton& BevelButton6() const { return get<plat::BevelButton>("BevelButton6"); }
    plat::BevelButton& BevelButton7() const { return get<plat::BevelButton>("BevelButton7"); }
    plat::BevelButton& BevelButton8() const { return get<plat::BevelButton>("BevelButton8"); }
    plat::BevelButton& BevelButton9() const { return get<plat::BevelButton>("BevelButton9"); }
    plat::BevelButton& BevelButton10() const { return get<plat::BevelButton>("BevelButton10"); }
    plat::BevelButton& BevelButton11() const { return get<plat::BevelButton>("BevelButton11"); }
    plat::BevelButton& BevelButton16() const { return get<plat::BevelButton>("BevelButton16"); }
    plat::BevelButton& BevelButton13() const { return get<plat::BevelButton>("BevelButton13"); }
    plat::BevelButton& BevelButton14() const { return get<plat::BevelButton>("BevelButton14"); }
    plat::StaticText& PauseText() const { return get<plat::StaticText>("PauseText"); }
    plat::BevelButton& BevelButton15() const { return get<plat::BevelButton>("BevelButton15"); }
    plat::CheckBox& Check1() const { return get<plat::CheckBox>("Check1"); }
    plat::Canvas& RingChime() const { return get<plat::Canvas>("RingChime"); }
    plat::Timer& Timer2() const { return get<plat::Timer>("Timer2"); }
    plat::StaticText& chimename() const { return get<plat::StaticText>("chimename"); }
    plat::Canvas& ColorChime() const { return get<plat::Canvas>("ColorChime"); }
    plat::BevelButton& RandomButton() const { return get<plat::BevelButton>("RandomButton"); }
    plat::Timer& RandomChangePauser() const { return get<plat::Timer>("RandomChangePauser"); }
    plat::Canvas& SmllColorChm() const { return get<plat::Canvas>("SmllColorChm"); }
    plat::Canvas& RingSmllChime() const { return get<plat::Canvas>("RingSmllChime"); }
    plat::Slider& SliderV() const { return get<plat::Slider>("SliderV"); }
    plat::Slider& SliderW() const { return get<plat::Slider>("SliderW"); }
    plat::StaticText& StaticTextV() const { return get<plat::StaticText>("StaticTextV"); }
    plat::StaticText& StaticTextW() const { return get<plat::StaticText>("StaticTextW"); }
    plat::StaticText& StaticTextName() const { return get<plat::StaticText>("StaticTextName"); }
    plat::Canvas& CanvasRingSmallChime() const { return get<plat::Canvas>("CanvasRingSmallChime"); }
    plat::StaticText& PauseText2() const { return get<plat::StaticText>("PauseText2"); }
    // The preset button of a button number (3 to 11, 13, 15, 16), or nullptr for any other number.
    plat::BevelButton* PresetButton(int32_t button) const;
    // The buttons whose pictures mark what plays: the twelve presets' and the make-your-own-chimes
    // button (14), in the order of their numbers.
    std::vector<plat::BevelButton*> SetButtons() const;
    // Whether the wind in force is the value / 100 of a wind slider, this window's or the editor's:
    // the user's wind, not one a rung gust (1.0) or the tour (0.99) holds.
    bool WindIsASlidersValue() const;
    // The wind in force as the wind sliders are given it: the value a slider set it from, or the
    // step above a wind of its own; during a rung gust the presets window's wind slider.
    int32_t WindSliderSetting() const;

protected:
    void Layout() override;
    void bind_events() override;

private:
    void LoadPresetSet(int32_t button);
    void PlayPreset(int32_t button);
    bool RingAGust();

};

extern plat::WindowAccessor<Applet1Window> Applet1;

class PresetsWindowLink;
// The presets window as the random play settings window reaches it (presets/random_win.h).
PresetsWindowLink& Applet1Link();

// The start-up window's IconSet, which it hands on to here: gives the button of the current preset
// (Module1.button; none yet counts as 3, an own set 12 lights none) its lit picture and redraws the
// presets window. Readers of a chime-set file that stay below the start-up window call it here.
void IconSet();

// The presets window and the editor each have a wind slider and a Gusty box that mirror each
// other; both windows' handlers come here with their control's new state.
// A wind slider moved to `value`: a rising wind starts a fresh phrase, drawn from the old wind.
void WindSliderMoved(int32_t value);
// A Gusty box turned `on`: the other window's box follows (its handler then finds it already
// holds that value), and the engine's flag with it.
void GustyBoxTurned(bool on, plat::CheckBox& other_box);
