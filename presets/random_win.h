#pragma once
// The random play settings window "Random Play Settings": random play on or off, which presets and
// whether the files of "My Chime Files" take part, and how long a set plays before it changes.
#include "platform/control.h"
#include "platform/files.h"
#include "platform/window.h"

#include <cstdint>
#include <optional>
#include <vector>

class RandomPlaySettingsWindow final : public plat::Window {
public:
    void RndmCheck_Action(int32_t index);
    void RndmCheck_Open(int32_t index);
    void RandomOnOff_Action();
    void RandomPeriodSlider_ValueChanged();
    void Event_EnableMenuItems();
    void Event_Activate();

    plat::CheckBox& RandomOnOff() const { return get<plat::CheckBox>("RandomOnOff"); }
    plat::CheckBox& RndmCheck(int32_t index) const { return get<plat::CheckBox>("RndmCheck", index); }
    plat::Slider& RandomPeriodSlider() const { return get<plat::Slider>("RandomPeriodSlider"); }

protected:
    void Layout() override;
    void bind_events() override;
};

extern plat::WindowAccessor<RandomPlaySettingsWindow> RandomWin;

// What the settings window does to the presets window, which sits above it (it shows this window
// and sets its boxes). The application links them at start; until then nothing is done.
class PresetsWindowLink {
public:
    virtual ~PresetsWindowLink() = default;
    // The Random Play button's picture: lit while random play is on.
    virtual void LightRandomButton(bool /*lit*/) {}
    // The pause before a random switch ends without a switch.
    virtual void CancelRandomPause() {}
    virtual void Refresh() {}
};
void SetPresetsWindowLink(PresetsWindowLink* link); // nullptr: the link that does nothing

// The items of "My Chime Files" beside the application that random play counts and draws from:
// every item whose name does not begin with ".", files and folders alike, in the platform's one
// listing order (by name ignoring case, then by code point), so that a drawn position always
// names the same item. Nothing when there is no such folder.
std::optional<std::vector<plat::FolderItem>> MyChimeFiles();
// How many items MyChimeFiles holds; 0 without the folder.
int32_t CountMyChimeFiles();
