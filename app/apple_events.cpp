// Bringing the program back: after the Close command play goes on with no window showing, and the
// next event from the system (a reopen, a second start, a document) shows the window in use again.
#include "app/app.h"
#include "app/startup_window.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "editor/userwin.h"
#include "presets/applet1.h"

namespace {

// The presets window again, in its form and at that form's remembered place, playing.
void ShowPresetsWindowAgain()
{
    if (Module1.WindowSizeFlag == kLargeForm) {
        Applet1->SmllColorChm().set_backdrop(smllChimeRed());
        Applet1->PutFormAtItsPlace(kLargeForm, false);
        Applet1->Show();
        Applet1->StartChimePlay();
        StartUpWindow->IconSet();
        Applet1->Refresh(true);
        if (Module1.RandomOn == 1)
            Applet1->RandomButton().set_icon(BevelButtonIcon());
    }
    if (Module1.WindowSizeFlag == kSmallForm) {
        Applet1->SmllColorChm().set_backdrop(smllChimeRed());
        Applet1->PutFormAtItsPlace(kSmallForm, false);
        Applet1->SliderV().set_value(Applet1->Slider1().Value());
        Applet1->SliderW().set_value(Applet1->Slider2().Value());
        Applet1->Show();
        Applet1->StartChimePlay();
        StartUpWindow->IconSet();
    }
}

} // namespace

// Every event is treated alike and none is claimed, so a document still reaches Event_OpenDocument.
// The first one after a start-up is the launch itself: it only lifts the launch guard.
bool App::Event_HandleAppleEvent(const std::string&, const std::string&, const std::string&)
{
    const bool window_showing = userwin->Visible() || Applet1->Visible();
    if (!window_showing && Module1.LaunchGuard != 1) {
        if (Module1.WindowFlag == 0)
            ShowPresetsWindowAgain();
        if (Module1.WindowFlag == 1)
            userwin->Show();
        Module1.Pause = 0;
        Applet1->HidePauseNotices();
    }
    Module1.LaunchGuard = 0;
    return false;
}
