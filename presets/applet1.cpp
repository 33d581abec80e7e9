// The presets window's buttons, sliders and play switches, its window events and menu commands.
#include "presets/applet1.h"
#include "presets/editor_link.h"

#include "core/module1.h"
#include "core/pictures.h"
#include "core/wind.h"
#include "platform/application.h"
#include "platform/numeric.h"
#include "playback/chime_engine.h"
#include "presets/preset_sets.h"
#include "presets/random_win.h"

#include <algorithm>
#include <string>

plat::WindowAccessor<Applet1Window> Applet1;

plat::BevelButton* Applet1Window::PresetButton(int32_t button) const
{
    if (!PresetSetOf(button))
        return nullptr;
    return find_as<plat::BevelButton>("BevelButton" + std::to_string(button));
}

std::vector<plat::BevelButton*> Applet1Window::SetButtons() const
{
    std::vector<int32_t> numbers{14}; // make your own chimes
    for (const PresetSet& set : PresetSets())
        numbers.push_back(set.button);
    std::ranges::sort(numbers);
    std::vector<plat::BevelButton*> buttons;
    for (int32_t n : numbers)
        buttons.push_back(&get<plat::BevelButton>("BevelButton" + std::to_string(n)));
    return buttons;
}

// ---- preset buttons: load the preset, then resume play with the sliders in line

void Applet1Window::BevelButton3_Action() { PlayPreset(3); }
void Applet1Window::BevelButton4_Action() { PlayPreset(4); }
void Applet1Window::BevelButton5_Action() { PlayPreset(5); }
void Applet1Window::BevelButton6_Action() { PlayPreset(6); }
void Applet1Window::BevelButton7_Action() { PlayPreset(7); }
void Applet1Window::BevelButton8_Action() { PlayPreset(8); }
void Applet1Window::BevelButton9_Action() { PlayPreset(9); }
void Applet1Window::BevelButton10_Action() { PlayPreset(10); }
void Applet1Window::BevelButton11_Action() { PlayPreset(11); }
void Applet1Window::BevelButton13_Action() { PlayPreset(13); }
void Applet1Window::BevelButton15_Action() { PlayPreset(15); }
void Applet1Window::BevelButton16_Action() { PlayPreset(16); }

void Applet1Window::PlayPreset(int32_t button)
{
    RunPreset(button);
    StartChimePlay();
    Module1.autochimeflag = 0;
}

// ---- volume, wind and gusts

void Applet1Window::Slider1_ValueChanged()
{
    Module1.vol = Slider1().Value();
    Engine.CutRunsShort();
    StartWoutSilence();
}

void WindSliderMoved(int32_t value)
{
    Engine.CutPhraseAndRhythmShort();
    // Only a rising wind starts a fresh phrase, and it draws its base interval from the old wind.
    if (double(Module1.wspd) < value / 100.0) {
        Engine.CutSlowRunShort();
        Applet1->StartWoutSilence();
    }
    Module1.wspd = SliderWind(value);
}

void GustyBoxTurned(bool on, plat::CheckBox& other_box)
{
    other_box.set_value(on);
    Module1.Gusty = on ? 1 : 0;
}

void Applet1Window::Slider2_ValueChanged() { WindSliderMoved(Slider2().Value()); }

void Applet1Window::Check1_Action()
{
    GustyBoxTurned(Check1().Value(), plat::deref(Editor().GustyBox(), "userwin.Check1"));
}

// ---- the editor and the random play settings

bool Applet1Window::WindIsASlidersValue() const
{
    auto holds = [](const plat::Slider& s) { return Module1.wspd == SliderWind(s.Value()); };
    if (holds(Slider2()))
        return true;
    const plat::Slider* editor_wind = Editor().ExistingWindSlider();
    return editor_wind && holds(*editor_wind);
}

int32_t Applet1Window::WindSliderSetting() const
{
    // A rung gust holds the wind at 1.0 only until its light chase ends and restores the wind from
    // Slider2, which holds the user's wind meanwhile; a slider given the gust's 100 would keep it.
    if (Timer2().Mode() != 0)
        return Slider2().Value();
    // A wind a slider set goes back to that slider value (the ceiling would raise 0.73, held as
    // 0.7300000190734863, to 74 at every copy). Any other wind, the tour's 0.99, takes the step
    // above it.
    if (WindIsASlidersValue())
        return WindSliderValue();
    return plat::to_int32(plat::Ceil(double(Module1.wspd) * 100.0));
}

void Applet1Window::BevelButton14_Action()
{
    Hide();
    Editor().TakeOver();
    // A chase cut short ends its gust: the wind goes back to the slider, as the chase's end does.
    if (Timer2().Mode() != 0)
        TakeWindFrom(Slider2());
    Timer2().set_mode(0);
    Module1.flasher = 0;
    Editor().Show();
    Module1.WindowFlag = 1;
}

void Applet1Window::RandomButton_Action()
{
    RandomWin->Show();
    if (Module1.RandomOn == 1)
        RandomWin->RandomOnOff().set_value(true);
    if (Module1.RandomOn == 0)
        RandomWin->RandomOnOff().set_value(false);
    // Only ever checks: a box whose entry is not 1 keeps its state.
    for (int32_t i = 0; i <= 12; ++i)
        if (Module1.RndmPresets(i) == 1)
            RandomWin->RndmCheck(i).set_value(true);
}

void Applet1Window::RandomChangePauser_Action()
{
    // The Pause command stops the engine but may leave this timer running; a switch would restart
    // play behind the "PAUSED" notice. The switch waits for the next lull after a resume.
    if (Module1.Pause == 1) {
        RandomChangePauser().set_mode(0);
        // The lull that began this pause restarted the count; the switch stays due for the first
        // lull after the resume instead of waiting a whole period again.
        Engine.KeepRandomSwitchDue();
        return;
    }
    Engine.CutPhraseAndRhythmShort();
    RandomSwitchRoutine();
    RandomChangePauser().set_mode(0);
    Engine.Resume();
}

// ---- window events

void Applet1Window::RememberFormPlace()
{
    // Only a form there is: a flag of any other value remembers nothing.
    if (Module1.WindowSizeFlag == kLargeForm) {
        Module1.WindowTopL = Top();
        Module1.WindowLeftL = Left();
    }
    if (Module1.WindowSizeFlag == kSmallForm) {
        Module1.WindowTopS = Top();
        Module1.WindowLeftS = Left();
    }
}

void Applet1Window::Event_Moved() { RememberFormPlace(); }

void Applet1Window::Event_Activate()
{
    // The label names only own and loaded sets; an edited set is just "untitled".
    if (Module1.chimenamestore != "untitled" && Module1.button == kOwnSetButton)
        chimename().set_text(Module1.chimenamestore);
    else
        chimename().set_text("");
}

void Applet1Window::Event_EnableMenuItems()
{
    if (auto* item = plat::app().menu_item("ControlsMakeYourOwnChimes"))
        item->set_enabled(true);
}

void Applet1Window::Event_Open() { Engine.RestVelocity(); }

// Closing the main window quits, without the Quit command's silencing; a quit already under way
// ignores the request.
void Applet1Window::Event_Close() { plat::app().Quit(); }

// ---- menu commands: all but Make Your Own Chimes pass on to the application

bool Applet1Window::_AppleAboutAerolune_Action() { return false; }
bool Applet1Window::_FileOpen_Action() { return false; }
bool Applet1Window::_FileSave_Action() { return false; }
bool Applet1Window::_ControlsInfo_Action() { return false; }

bool Applet1Window::_ControlsMakeYourOwnChimes_Action()
{
    // Unlike the button, the command lets a light chase run on behind the editor and leaves
    // Module1.WindowFlag as it is. Its gust runs on too: giving the editor's wind slider the
    // user's wind must not end the gust early, whatever that slider held before.
    Hide();
    const float wind = Module1.wspd;
    Editor().TakeOver();
    if (Timer2().Mode() != 0)
        Module1.wspd = wind;
    Editor().Show();
    return false;
}

namespace {

class Link final : public PresetsWindowLink {
public:
    void LightRandomButton(bool lit) override
    {
        Applet1->RandomButton().set_icon(lit ? BevelButtonIcon() : BevelButtonIconUp());
    }
    void CancelRandomPause() override { Applet1->RandomChangePauser().set_mode(0); }
    void Refresh() override { Applet1->Refresh(true); }
};

} // namespace

PresetsWindowLink& Applet1Link()
{
    static Link link;
    return link;
}
