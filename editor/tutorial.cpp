// The editor's guided tour: eight pages, each hiding the working controls and showing only the ones
// its text explains, and the hover help beside the tour's button. A click on tut1 only arms the
// one-shot timer timertut; the timer's Action draws the page, or after "Finish" restores the window.
// The page being shown lives in Module1.flasher, counted down from 8, so that everything that must
// hold still during the tour (key clicks, Save, Open, the Presets Window command) sees it running.
#include "core/chime_types.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "core/system_words.h"
#include "core/wind.h"
#include "editor/userwin.h"
#include "playback/chime_engine.h"
#include "presets/applet1.h"

#include <array>
#include <string>
#include <vector>

namespace {

const char kHelpRemindText[] = "For more information, click the 'Setweaver Help' button.";
const char kRestCaption[] = "Setweaver Help";
const char kNextCaption[] = "Next";
const char kFinishCaption[] = "Finish";
constexpr double kRestCaptionSize = 10;
constexpr double kTourCaptionSize = 12;
constexpr double kPageTextSize = 14;
// A steady, moderate wind for the tour, whatever the wind slider says.
constexpr float kTourWind = 0.99f;
constexpr int kPages = kTourFirstPage;

// The controls a page hides and the restore shows again, always in this order.
const char* const kWorkingControls[] = {
    "Check1", "ListBox1", "ListBox2", "ListBox3", "Slider1", "Slider2", "Canvas3", "Canvas4",
    "BackToPresets", "Clear", "BevelButton2", "BevelButton3", "BevelButton4", "chimename",
    "StaticText3", "StaticText4", "StaticText5", "StaticText8", "StaticText9",
};

// The set the modes page plays: C major from middle C to the D above, and the C an octave below, on
// long bells, as a Setweaver set of all ten degrees so that a mode or transpose click remakes it.
constexpr std::array<int32_t, 10> kDemonstrationPitches = {60, 62, 64, 65, 67, 69, 71, 72, 74, 48};

using PageWork = void (*)(userwinWindow&);

struct TutorialPage {
    std::string text;
    std::vector<const char*> shows; // working controls shown again, in this order
    bool large_text;                // the page text at its reading size
    PageWork before;                // runs before the controls are shown (or nullptr)
    PageWork after;                 // runs after the page text is set (or nullptr)
};

plat::StaticText& TutorialText(userwinWindow& w) { return w.get<plat::StaticText>("tutorialtext2"); }
plat::Timer& PageTimer(userwinWindow& w) { return w.get<plat::Timer>("timertut"); }

void SetCaption(plat::PushButton& b, const char* caption, double size)
{
    b.set_caption(caption);
    b.font.size = size;
    b.changed();
}

void ShowWorkingControls(userwinWindow& w, bool visible)
{
    for (const char* name : kWorkingControls)
        w.get<plat::Control>(name).set_visible(visible);
    w.ListBox2().set_enabled(true);
}

void PaintSet(userwinWindow& w)
{
    w.ChimeSetWhiteKeys();
    w.ChimeSetBlackKeys();
}

// Page 3, before its text: the old set's notes end and the demonstration set takes its place.
void LoadDemonstrationSet(userwinWindow& w)
{
    Module1.autochimeflag = 1;
    Applet1->TurnOffOldNotes();
    for (int i = 0; i < int(kDemonstrationPitches.size()); ++i) {
        Module1.ptch(i) = chime_program::long_bells;
        Module1.autochime(i + 1) = 1;
        Module1.charr(i) = kDemonstrationPitches[i];
    }
    Module1.addchime = int32_t(kDemonstrationPitches.size());
    Module1.instrument = chime_program::long_bells;
    Module1.transpose = 60;
    Module1.modetype = 1;
    Module1.button = kOwnSetButton;
    Applet1->BevelButton14().set_icon(BevelButtonIcon2());
    Module1.chimenamestore = "untitled";
    w.chimename().set_text(Module1.chimenamestore);
}

void PlayDemonstrationSet(userwinWindow& w)
{
    PaintSet(w);
    Engine.Resume();
}

// Page 5: the chime list, now on view, shows the set as it stands.
void ShowChimeList(userwinWindow& w)
{
    w.RebuildChimeList();
    w.ClearKeyboard();
    PaintSet(w);
}

// Page 6 only talks about Clear; the list is there to see but not to use.
void HoldChimeList(userwinWindow& w) { w.ListBox2().set_enabled(false); }

void ShowFinish(userwinWindow& w) { SetCaption(w.tut1(), kFinishCaption, kTourCaptionSize); }

const std::string kShortcutKey = WordsFor(kThisSystem).shortcut_key_short;

const TutorialPage kTutorialPages[kPages] = {
    {"1)  First, select the chime sound you want in the 'Chime Types' box.  You can test the sound of a Chime Type "
     "by running the mouse over the keyboard keys.",
     {"ListBox1"}, true, nullptr, nullptr},
    {"2)  Next, click anywhere in the 'Setweaver' box to get a complete chime set.  Each section of the box gives "
     "you a different selection of scale tones.  Experiment!  Basically, the higher up in the 'Setweaver' box you "
     "click, the more scale tones you get.",
     {"Canvas3", "ListBox1"}, true, nullptr, nullptr},
    {"3)  Now you can change the mode using the 'Mode' box.  Each mode is a different musical scale, and has a "
     "different mood.  Experiment with different modes to see how they change the sound.  At any time, you can go "
     "back and change the 'Chime Types.'  And, you can click in the Setweaver at any time for a fresh set of chimes.",
     {"ListBox3"}, true, LoadDemonstrationSet, PlayDemonstrationSet},
    {"4)  By clicking in the 'Transpose' bar, you can make all the chimes move higher or lower in pitch.",
     {"Canvas4"}, false, nullptr, nullptr},
    {"5)  The 'Chimes' box shows all the chimes in the chime set.  You can delete individual chimes in the chime "
     "set.  Select a chime in the 'Chimes' box and press 'delete.'",
     {"ListBox2"}, false, nullptr, ShowChimeList},
    {"6)  Clicking the'Clear Chimes' buttons clears the entire chime set.", {"ListBox2", "Clear"}, false, nullptr,
     HoldChimeList},
    {"7)  You can save your chime set by clicking the 'Save' button, or pressing " + kShortcutKey +
         " 'S.'  Chime sets can be loaded by clicking the 'Open' button or pressing " + kShortcutKey + " 'O.'",
     {"BevelButton3", "BevelButton4"}, false, nullptr, nullptr},
    {"8)  You can also use the keyboard to create or edit chime sets.  Choose the chime sound in the 'Chime Types' "
     "box.  Run the mouse over the keys to hear the pitches.  Click on the keys to select a chime tone.  It will "
     "appear in the 'Chimes' box.",
     {"Clear", "ListBox1", "ListBox2"}, false, ShowFinish, nullptr},
};

// The page drawn for a step count: 8 gives page 1, 1 gives page 8. The light chase of the presets
// window counts in the same value and may reach beyond the tour's range; no page is drawn for that.
const TutorialPage* PageFor(int32_t counter)
{
    const int page = kPages + 1 - counter;
    return page >= 1 && page <= kPages ? &kTutorialPages[page - 1] : nullptr;
}

void DrawPage(userwinWindow& w, const TutorialPage& page)
{
    if (page.before)
        page.before(w);
    for (const char* name : page.shows)
        w.get<plat::Control>(name).set_visible(true);
    plat::StaticText& text = TutorialText(w);
    if (page.large_text)
        text.set_text_size(kPageTextSize);
    text.set_text(page.text);
    if (page.after)
        page.after(w);
}

} // namespace

// ---- the hover help

void userwinWindow::helpremind_MouseEnter() { helpremind().set_text(kHelpRemindText); }
void userwinWindow::helpremind_MouseExit() { helpremind().set_text(""); }

// ---- the tour

void userwinWindow::tut1_Open()
{
    tut1().font.size = kRestCaptionSize;
    tut1().changed();
}

void userwinWindow::tut1_Action()
{
    TutorialText(*this).set_visible(true);
    plat::Timer& timer = PageTimer(*this);
    if (Module1.flasher > 0) {
        timer.set_period(0);
        timer.set_mode(1);
    } else if (Module1.flasher == 0 && tut1().Caption() == kFinishCaption) {
        timer.set_period(0);
        timer.set_mode(1);
        TakeWindFrom(Slider2());
    } else {
        // The tour starts on an empty, silent keyboard; the set in use is dropped.
        timer.set_mode(1);
        Module1.flasher = kPages;
        helpremind().set_visible(false);
        Module1.addchime = 0;
        Engine.Stop();
        ClearKeyboard();
        Module1.autochimeflag = 0;
        Module1.wspd = kTourWind;
    }
}

void userwinWindow::timertut_Action()
{
    if (Module1.flasher != 0) {
        if (Module1.flasher > 0)
            SetCaption(tut1(), kNextCaption, kTourCaptionSize);
        ShowWorkingControls(*this, false);
        get<plat::Control>("WizardHelp").set_visible(true);
        PageTimer(*this).set_mode(0);
        if (const TutorialPage* page = PageFor(Module1.flasher))
            DrawPage(*this, *page);
        Module1.flasher = Module1.flasher - 1;
        return;
    }

    // After "Finish": the window as it was, with whatever set the last pages left playing.
    plat::StaticText& text = TutorialText(*this);
    text.set_text("");
    text.set_visible(false);
    helpremind().set_visible(true);
    ShowWorkingControls(*this, true);
    get<plat::Control>("WizardHelp").set_visible(false);
    Engine.Resume();
    PageTimer(*this).set_period(0);
    PageTimer(*this).set_mode(0);
    SetCaption(tut1(), kRestCaption, kRestCaptionSize);
}
