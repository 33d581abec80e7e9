/*
 * Gives the presets window its link into the editor window, userwin. The accessors hand out the
 * editor's controls. TakeOver loads the volume, the wind and the Setweaver lists into the editor
 * before it is shown. FollowSwitchedPreset redraws the keyboard, name and chime list of a visible
 * editor. UserwinLink hands every caller the same Link.
 */
#include "editor/presets_link.h"

#include "core/module1.h"
#include "editor/userwin.h"
#include "playback/chime_engine.h"
#include "presets/applet1.h"

namespace {

class Link final : public EditorLink {
public:
    plat::CheckBox* GustyBox() override { return &userwin->Check1(); }
    plat::StaticText* PauseNotice() override { return &userwin->PauseText(); }
    const plat::Slider* ExistingWindSlider() override
    {
        // Uses existing() rather than ->, and gives null when no editor has been made yet.
        const auto* editor = userwin.existing();
        return editor ? &editor->Slider2() : nullptr;
    }

    void TakeOver() override
    {
        // Set while the editor is still hidden, so its lists rebuild no Setweaver set.
        userwin->Slider1().set_value(Module1.vol);
        userwin->Slider2().set_value(Applet1->WindSliderSetting());
        userwin->ClearKeyboard();
        // Without a Setweaver set, both lists go to their first rows, with root 60 and mode 1.
        // With one, ListBox3's row is the mode - 1 and ListBox1's row is the chime type.
        if (Module1.autochimeflag != 1) {
            userwin->ListBox3().set_list_index(0);
            userwin->ListBox1().set_list_index(0);
            Module1.transpose = 60;
            Module1.modetype = 1;
        }
        if (Module1.autochimeflag == 1) {
            userwin->ListBox3().set_list_index(Module1.modetype - 1);
            userwin->ListBox1().set_list_index(Module1.chimetype);
        }
    }

    void Show() override { userwin->Show(); }

    void FollowSwitchedPreset() override
    {
        // A hidden editor catches up when it is next shown.
        auto* editor = userwin.existing();
        if (!editor || !editor->Visible())
            return;
        // Key following starts again from the set's first chime.
        Module1.keyplayprev = Module1.charr(0);
        Module1.wkey = 0;
        // An empty stored name leaves the name field's text as it was.
        if (!Module1.chimenamestore.empty())
            editor->chimename().set_text(Module1.chimenamestore);
        editor->ClearKeyboard();
        editor->ChimeSetWhiteKeys();
        editor->ChimeSetBlackKeys();
        editor->RebuildChimeList();
    }

    void NameLoadedChimeSet(const std::string& name) override { ::NameLoadedChimeSet(name); }
    void ShowLoadedChimeSet(LoadedSetShow how) override { ::ShowLoadedChimeSet(how); }
};

} // namespace

EditorLink& UserwinLink()
{
    // A function-local static, made on the first call and shared by every later call.
    static Link link;
    return link;
}
