// Random switching: at the end of a random-switch pause the set that plays is replaced by one of the
// presets chosen for random play (never the one playing) or by a chime-set file drawn from
// "My Chime Files" beside the application.
#include "core/chime_set_file.h"
#include "core/module1.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "presets/applet1.h"
#include "presets/editor_link.h"
#include "presets/preset_sets.h"
#include "presets/random_win.h"

#include <exception>
#include <optional>
#include <string>

namespace {

// A switch that finds no preset it may take gives up once its tries exceed this; the test comes
// after each try, so that is 251 draws.
constexpr int32_t kMaxTries = 250;

// The chime-set file at a drawn position (from 1) of "My Chime Files", read whole. Counting the
// folder again keeps Module1.MyChimeFilesCount in step with what is there now. Nothing when the
// position names no item, or an item that is no readable chime-set record (a folder, a pipe, a
// stray text file): such an item is skipped as if it were not there, so the set that plays is
// never left half replaced.
std::optional<ChimeSetRead> ReadDrawnChimeFile(int32_t position, std::string& name)
{
    auto items = MyChimeFiles();
    if (!items)
        return std::nullopt;
    Module1.MyChimeFilesCount = int32_t(items->size());
    if (position < 1 || position > Module1.MyChimeFilesCount)
        return std::nullopt;
    const plat::FolderItem& item = (*items)[position - 1];
    // Only regular files are opened: reading a pipe would block the program for good.
    if (!item.regular_file())
        return std::nullopt;
    auto set = ReadChimeSetFile(item);
    if (set)
        name = ChimeSetDisplayName(item.Name());
    return set;
}

} // namespace

void Applet1Window::RandomSwitchRoutine()
{
    // A failure inside a switch ends it quietly; the pause timer still resumes the engine.
    try {
        Module1.RndmPrstFlag = 0;
        bool any = false;
        for (int32_t i = 0; i <= 12 && !any; ++i)
            any = Module1.RndmPresets(i) == 1;
        if (!any)
            return;
        // The settings window counts the folder only while it is open; a choice restored from the
        // preferences file must draw files too, so the switch counts it whenever files take part.
        if (Module1.RndmPresets(12) == 1)
            Module1.MyChimeFilesCount = CountMyChimeFiles();
        Module1.RandomPeriod2 = plat::to_int32((plat::rnd() / 5 + 1) * Module1.RandomPeriod);

        int32_t tries = 0;
        bool taken = false;
        bool file_drawn = false;
        while (Module1.RndmPrstFlag != 1) {
            ++tries;
            int32_t n = 12;
            if (Module1.RndmPresets(12) == 1 && Module1.MyChimeFilesCount >= 1)
                n = 12 + Module1.MyChimeFilesCount;
            const int32_t k = plat::to_int32(plat::rnd() * n);
            if (k >= 12) {
                file_drawn = true;
                break;
            }
            const PresetSet& p = *PresetSetInRandomOrder(k);
            if (Module1.button != p.button && Module1.RndmPresets(k) == 1) {
                Module1.RndmPrstFlag = 1;
                taken = true;
                RunPreset(p.button);
            }
            // A preset taken in the last try still gets the same follow-up as any other.
            if (!taken && tries > kMaxTries)
                Module1.RndmPrstFlag = 1;
        }

        if (taken) {
            StartChimePlay();
            Module1.autochimeflag = 0;
            StaticTextName().set_text(Module1.chimenamestore);
            // A hidden editor catches up when it is next shown.
            Editor().FollowSwitchedPreset();
            return;
        }
        if (!file_drawn)
            return;

        // Which file is drawn afresh, from the count as it stood before this switch.
        const int32_t position = plat::to_int32(plat::rnd() * Module1.MyChimeFilesCount + 1);
        Module1.RndmPrstFlag = 1;
        std::string name;
        const auto set = ReadDrawnChimeFile(position, name);
        if (!set)
            return;

        TurnOffOldNotes();
        Module1.button = kOwnSetButton;
        Editor().NameLoadedChimeSet(name);
        Module1.chimenamestore = name;
        StaticTextName().set_text(Module1.chimenamestore);
        StoreChimeSet(*set);
        // Shown as every loaded set is, but for the keys of a hidden editor, which catches up when
        // it is next activated, as after a preset.
        Editor().ShowLoadedChimeSet({.keys_only_while_editor_shows = true});
    } catch (const plat::Failure& f) {
        plat::report_failure(f);
    }
}
