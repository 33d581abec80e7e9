// The play-control routines every window calls to change what plays, and the twelve preset
// routines.
#include "core/module1.h"
#include "core/pictures.h"
#include "core/wind.h"
#include "platform/failure.h"
#include "playback/chime_engine.h"
#include "presets/applet1.h"
#include "presets/editor_link.h"
#include "presets/preset_sets.h"

void Applet1Window::TurnOffOldNotes()
{
    Refresh(true);
    Engine.SilenceSet();
    for (plat::BevelButton* button : SetButtons())
        button->set_icon(BevelButtonIconUp());
}

void Applet1Window::StartWoutSilence()
{
    // During start-up the hand-over starts play; a preset loaded by the preferences reader must not.
    if (Module1.StartRunning == 1)
        return;
    Module1.Pause = 0;
    Engine.RestartWithoutSilence();
    HidePauseNotices();
}

void IconSet()
{
    // No preset chosen yet counts as "warm winds"; an own set (12) lights nothing.
    const int32_t b = Module1.button == 0 ? 3 : Module1.button;
    if (plat::BevelButton* button = Applet1->PresetButton(b))
        button->set_icon(BevelButtonIcon());
    Applet1->Refresh(true);
}

void Applet1Window::ShowPauseNotices()
{
    PauseText().set_visible(true);
    if (Module1.WindowSizeFlag == kSmallForm)
        PauseText2().set_visible(true);
    plat::deref(Editor().PauseNotice(), "userwin.PauseText").set_visible(true);
}

void Applet1Window::HidePauseNotices()
{
    PauseText().set_visible(false);
    PauseText2().set_visible(false);
    plat::deref(Editor().PauseNotice(), "userwin.PauseText").set_visible(false);
}

void Applet1Window::StartChimePlay()
{
    // Through the controls, so the sliders' own handlers run for a value that changes.
    Slider1().set_value(Module1.vol);
    Slider2().set_value(WindSliderSetting());
    SliderV().set_value(Module1.vol);
    SliderW().set_value(WindSliderSetting());
    Module1.Pause = 0;
    Engine.Resume();
    PauseText().set_visible(false);
    PauseText2().set_visible(false);
    if (Module1.button != kOwnSetButton && Module1.opendocFlag != 1)
        chimename().set_text("");
}

// ---- the twelve presets

void Applet1Window::WarmWinds() { LoadPresetSet(3); }
void Applet1Window::ZenGarden() { LoadPresetSet(4); }
void Applet1Window::BambooGrove() { LoadPresetSet(5); }
void Applet1Window::DeepWood() { LoadPresetSet(6); }
void Applet1Window::ForestChimes() { LoadPresetSet(7); }
void Applet1Window::Crystal() { LoadPresetSet(8); }
void Applet1Window::MorningMist() { LoadPresetSet(9); }
void Applet1Window::Firefly() { LoadPresetSet(10); }
void Applet1Window::Silver() { LoadPresetSet(11); }
void Applet1Window::Twilight() { LoadPresetSet(13); }
void Applet1Window::ShadowBells() { LoadPresetSet(15); }
void Applet1Window::Tribal() { LoadPresetSet(16); }

void Applet1Window::RunPreset(int32_t button)
{
    if (PresetSetOf(button))
        LoadPresetSet(button);
}

void Applet1Window::LoadPresetSet(int32_t button)
{
    const PresetSet& set = *PresetSetOf(button);
    plat::BevelButton& b = *PresetButton(button);
    // The old set is still in the arrays: its notes end first.
    TurnOffOldNotes();
    b.set_icon(BevelButtonIcon());
    Module1.button = set.button;
    Module1.addchime = static_cast<int32_t>(set.pitches.size());
    // Slots beyond the count keep what an earlier set left there.
    for (int32_t i = 0; i < Module1.addchime; ++i) {
        Module1.charr(i) = set.pitches[i];
        Module1.ptch(i) = set.instruments[i];
    }
    StartWoutSilence();
    Module1.chimenamestore = b.Caption();
    chimename().set_text("");
}
