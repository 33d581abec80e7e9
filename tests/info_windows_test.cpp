// The four information windows: what they show and how they go away.
#include "core/info_windows.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "core/system_words.h"
#include "editor/userwin.h"
#include "platform/qt/pictures.h"
#include "platform/qt/qt_view.h"
#include "presets/applet1.h"
#include "program_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Tests that need the running program call `Start()` first; the others fetch windows directly, and
// fetching a window creates it.
class InfoWindowsTest : public ProgramTest {
protected:
    // Start-up through the hand-over: the presets window shows, the about window has its version.
    void Start()
    {
        StartProgram();
        plat::loop().advance(4100);
    }
};

TEST_F(InfoWindowsTest, WindowsOpenWithTheirTitlesSizesAndVisibility)
{
    struct Case {
        std::function<plat::Window&()> window;
        const char* title;
        int width, height;
        bool visible_when_created;
    };
    // The lambdas fetch each window only inside the loop, so it is read as it stands right after
    // it is created.
    const Case cases[] = {
        {[]() -> plat::Window& { return ControlsWindow.get(); }, "Aerolune Info", 465, 353, true},
        {[]() -> plat::Window& { return AboutAerolune.get(); }, "About Aerolune", 562, 369, false},
        {[]() -> plat::Window& { return infowindow.get(); }, "Setweaver info", 796, 494, false},
        {[]() -> plat::Window& { return Wood.get(); }, "", 271, 100, false},
    };
    for (const Case& c : cases) {
        plat::Window& w = c.window();
        EXPECT_EQ(w.Title(), c.title);
        EXPECT_EQ(w.Width(), c.width) << c.title;
        EXPECT_EQ(w.Height(), c.height) << c.title;
        // Only the help window is visible on creation; the other three wait for `Show()`.
        EXPECT_EQ(w.Visible(), c.visible_when_created) << c.title;
    }
}

TEST_F(InfoWindowsTest, HelpTextHasItsHeadingsInOrderAndEndsOnSetweaver)
{
    const std::string text = ControlsWindow->textfield1().Text();
    // Calling `rfind` with position 0 acts as a starts-with test, so the help text must open with
    // this line.
    EXPECT_EQ(text.rfind("\nWELCOME TO AEROLUNE!\n", 0), 0u);
    std::size_t at = 0;
    const SystemWords& words = WordsFor(kThisSystem);
    // The requirement bullets come from `WordsFor(kThisSystem)`, so this order check follows the
    // system the build targets.
    const std::string bullet1 = std::string("\t\xE2\x80\xA2 ") + words.requirements[0] + "\n";
    const std::string bullet2 = std::string("\t\xE2\x80\xA2 ") + words.requirements[1] + "\n";
    for (const char* part : {"SYSTEM REQUIREMENTS\n", bullet1.c_str(), bullet2.c_str(), "OPERATION\n", "SLIDERS\n",
                             "All settings are automatically saved when you quit Aerolune, and will be reloaded "
                             "when you run it again.",
                             "MAKE YOUR OWN CHIMES\n",
                             "You can select up to 35 chimes for your own chime set, and then save your chime set "
                             "to disk.",
                             "\"clear chimes\"", "\"modes\"", "\"transpose\""}) {
        // Each part is searched from the previous match, so the parts must appear in the listed
        // order.
        const std::size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part;
        at = found;
    }
    // Nothing follows the Setweaver paragraph.
    EXPECT_EQ(text.find("\n\n", at), std::string::npos);
}

TEST_F(InfoWindowsTest, SetweaverTextAndHintReadAsWritten)
{
    const std::string setweaver = infowindow->textfield1().Text();
    EXPECT_EQ(setweaver.rfind("With 'Setweaver' you can make complete sets of harmonious chimes with one click.", 0), 0u);
    // There is one more paragraph than there are blank-line separators, so two "\n\n" found give
    // the expected 3.
    int paragraphs = 1;
    for (std::size_t at = setweaver.find("\n\n"); at != std::string::npos; at = setweaver.find("\n\n", at + 2))
        ++paragraphs;
    EXPECT_EQ(paragraphs, 3);
    EXPECT_EQ(Wood->StaticText1().Text(),
              "\"'Bamboo' and 'Wood' sound more like bamboo and wood in the mid to lower octave settings.\"");
}

TEST_F(InfoWindowsTest, SetweaverScrollBarPicksTheModeDiagramAndEachActivationStartsOnTheFirst)
{
    Start();
    infowindow->Show();
    // Showing the window starts on the first diagram, with ScaleTones in the second well.
    EXPECT_EQ(infowindow->ImageWell1().Image(), Modes1());
    EXPECT_EQ(infowindow->ImageWell2().Image(), ScaleTones());

    const plat::Picture* diagrams[] = {Modes1(), Modes2(), Modes3()};
    // The values move the bar forward and back and repeat one, and each value picks its entry of
    // `diagrams`.
    for (int v : {1, 2, 0, 2}) {
        infowindow->ScrollBar1().set_value(v);
        EXPECT_EQ(infowindow->ImageWell1().Image(), diagrams[v]) << v;
    }
    // The sequence ends on 2, so the image is no longer Modes1. This guard is what makes the reset
    // check below mean something.
    ASSERT_NE(infowindow->ImageWell1().Image(), Modes1());

    // Another window to the front, then back to the info window.
    Applet1->user_activate();
    // Bringing another window to the front and then reactivating this one resets both the diagram
    // and the scroll bar.
    infowindow->user_activate();
    EXPECT_EQ(infowindow->ImageWell1().Image(), Modes1());
    EXPECT_EQ(infowindow->ScrollBar1().Value(), 0);
}

TEST_F(InfoWindowsTest, SetweaverOkHidesTheWindowAndItComesBackOnTheFirstDiagram)
{
    Start();
    infowindow->Show();
    infowindow->ScrollBar1().set_value(2);
    // OK hides the window without closing it, so the same instance is shown again.
    infowindow->PushButton1().click();
    EXPECT_FALSE(infowindow->Visible());
    EXPECT_FALSE(infowindow->closed());

    infowindow->Show();
    // A scroll bar value of 2 set before the hide does not survive; showing the window again
    // starts at 0.
    EXPECT_EQ(infowindow->ImageWell1().Image(), Modes1());
    EXPECT_EQ(infowindow->ScrollBar1().Value(), 0);
}

TEST_F(InfoWindowsTest, ClickOnTheAboutPictureHidesItAndAboutShowsItAgainWithTheSameVersion)
{
    Start();
    plat::app().menu_command("AppleAboutAerolune");
    ASSERT_TRUE(AboutAerolune->Visible());
    const std::string version = AboutAerolune->StaticText3().Text();
    // The version line shown must equal `VersionLine()` for this build.
    EXPECT_EQ(version, VersionLine());

    // On the version line itself, then on the picture.
    for (auto [x, y] : {std::pair{30, 10}, std::pair{300, 200}}) {
        AboutAerolune->pointer_press(x, y);
        AboutAerolune->pointer_release(x, y);
        // Either click hides the window, and the menu command brings it back with unchanged text.
        EXPECT_FALSE(AboutAerolune->Visible()) << x;
        plat::app().menu_command("AppleAboutAerolune");
        EXPECT_TRUE(AboutAerolune->Visible()) << x;
        EXPECT_EQ(AboutAerolune->StaticText3().Text(), version);
    }
}

TEST_F(InfoWindowsTest, AboutWindowBuiltAfreshAfterItsCloseBoxStillShowsTheVersionLine)
{
    Start();
    plat::app().menu_command("AppleAboutAerolune");
    const std::string version = AboutAerolune->StaticText3().Text();
    ASSERT_FALSE(version.empty());
    // Closing through the close box destroys the instance, which the `existing()` check confirms.
    AboutAerolune->user_close();
    ASSERT_EQ(AboutAerolune.existing(), nullptr);

    // The menu command builds a fresh window, and it must still carry the version line that the
    // first instance had.
    plat::app().menu_command("AppleAboutAerolune");
    ASSERT_TRUE(AboutAerolune->Visible());
    EXPECT_EQ(AboutAerolune->StaticText3().Text(), version);
}

// What this build's windows say where a text names the system: the shortcut key of the pause
// notices, the system on the version line, and the help text's requirements and shortcut keys.
TEST_F(InfoWindowsTest, TextsNameTheSystemTheProgramRunsOn)
{
    Start();
    const bool mac = kThisSystem == HostSystem::MacOS;
    const std::string v = plat::Application::ShortVersion();
    const std::string pause = mac ? "PAUSED - press Command \".\" to Resume" : "PAUSED - press Ctrl \".\" to Resume";
    struct Case {
        const char* where;
        std::string shown;
        std::string want;
    };
    const std::string help = ControlsWindow->textfield1().Text();
    const auto section = [&](const char* from, const char* to) {
        // The section runs from `from` up to, but not including, the first `to` after it, and is
        // empty when either is missing. The second section therefore stops just before the
        // sentence's period.
        const std::size_t a = help.find(from), b = help.find(to, a);
        return a == std::string::npos || b == std::string::npos ? std::string() : help.substr(a, b - a);
    };
    const Case cases[] = {
        {"the presets window's pause notice", Applet1->get<plat::StaticText>("PauseText").Text(), pause},
        {"the editor's pause notice", userwin->get<plat::StaticText>("PauseText").Text(), pause},
        {"the About window's version line", AboutAerolune->StaticText3().Text(),
         "version " + v + (mac ? " Macintosh OS X" : " Linux")},
        {"the help text's requirements", section("SYSTEM REQUIREMENTS", "OPERATION"),
         mac ? "SYSTEM REQUIREMENTS\n\t\xE2\x80\xA2 PowerMac\n\t\xE2\x80\xA2 OSX\n\n"
             : "SYSTEM REQUIREMENTS\n\t\xE2\x80\xA2 Linux\n\t\xE2\x80\xA2 FluidSynth with a General MIDI sound font\n\n"},
        {"the help text's save and open keys", section("Save your set with", ".\n"),
         mac ? "Save your set with Com. \"S\" and load a saved set with Com. \"O\""
             : "Save your set with Ctrl \"S\" and load a saved set with Ctrl \"O\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, c.want) << c.where;
}

// A Mac build keeps the Mac words exactly.
TEST_F(InfoWindowsTest, MacWordsStayAsTheyWere)
{
    // Each Mac text is requested with `HostSystem::MacOS` explicitly, so these checks run the same
    // on any build.
    EXPECT_EQ(PauseNoticeText(HostSystem::MacOS), "PAUSED - press Command \".\" to Resume");
    EXPECT_EQ(VersionLine(HostSystem::MacOS), "version " + plat::Application::ShortVersion() + " Macintosh OS X");
    const std::string help = AeroluneHelpText(HostSystem::MacOS);
    EXPECT_NE(help.find("SYSTEM REQUIREMENTS\n\t\xE2\x80\xA2 PowerMac\n\t\xE2\x80\xA2 OSX\n"), std::string::npos);
    EXPECT_NE(help.find("with Com. \"S\" and load a saved set with Com. \"O\"."), std::string::npos);
    // The texts for every other system must contain none of the Mac words.
    for (HostSystem other : {HostSystem::Linux}) {
        const std::string text = PauseNoticeText(other) + VersionLine(other) + AeroluneHelpText(other);
        for (const char* mac_word : {"Command", "Com.", "Macintosh", "OS X", "PowerMac", "OSX"})
            EXPECT_EQ(text.find(mac_word), std::string::npos) << mac_word;
    }
}

TEST_F(InfoWindowsTest, HintGoesAtAlmostAnyTouch)
{
    Start();
    struct Case {
        const char* touch;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"mouse entering", [] { Wood->pointer_move(5, 5); }},
        {"mouse moving over the text", [] { Wood->pointer_move(100, 50); }},
        {"click", [] { Wood->pointer_press(100, 50); }},
        {"key", [] { Wood->key_press("a", 0); }},
        {"deactivation", [] { plat::loop().dispatch([] { Wood->on_deactivate(); }); }},
    };
    for (const Case& c : cases) {
        // The hint is shown again for each case; otherwise the hide left by the previous case
        // would make the next check pass without doing anything.
        Wood->Show();
        ASSERT_TRUE(Wood->Visible());
        // The pointer first leaves, so the "mouse entering" case really begins outside the window.
        Wood->pointer_leave();
        c.act();
        EXPECT_FALSE(Wood->Visible()) << c.touch;
        // Every touch only hides the hint; the window is never closed.
        EXPECT_FALSE(Wood->closed()) << c.touch;
    }
}

TEST_F(InfoWindowsTest, HelpTextAreaGrowsAndShrinksWithTheInfoWindow)
{
    plat::qt::ensure_app();
    auto view = std::make_unique<plat::qt::QtView>();
    // The window is created inside the loop's dispatch, and `sync()` then gives it its widgets.
    plat::loop().dispatch([] { ControlsWindow.get(); }); // shows itself when created
    view->sync();
    QWidget* content = view->content_widget(*ControlsWindow);
    ASSERT_NE(content, nullptr);
    QWidget* top = view->window_widget(*ControlsWindow);
    // The frame is the difference between the top-level widget and its content. Adding it back
    // when resizing gives the content exactly each size in the list.
    const QSize frame = top->size() - content->size();

    for (QSize size : {QSize(600, 500), QSize(300, 200)}) {
        top->resize(size + frame);
        // Pending Qt events are processed before `sync()`, so the new size has reached the content
        // widget before `bounds()` is read.
        QCoreApplication::processEvents();
        view->sync();
        const plat::TextArea& text = ControlsWindow->textfield1();
        // Its edges keep their distances to the window's: 9 left, 5 top, 1 right, 9 bottom.
        EXPECT_EQ(text.bounds(), (plat::Rect{9, 5, size.width() - 8, size.height() - 14})) << size.width();
    }
    view.reset();
    // The view is destroyed and its deferred deletions are flushed, so no widgets of this test are
    // left for later tests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(InfoWindowsTest, Screenshots)
{
    plat::qt::ensure_app();
    plat::qt::install_picture_probe();
    Start();
    infowindow->Show();
    // With the value 1 set, the info window's shot shows the second diagram, Modes2.
    infowindow->ScrollBar1().set_value(1);
    // The output folder is made first, so saving each shot does not depend on the folder already
    // existing.
    QDir().mkpath(QStringLiteral(AEROLUNE_TEST_OUTPUT));
    struct Shot {
        const plat::Window& window;
        const char* file;
    };
    const Shot shots[] = {
        {ControlsWindow.get(), "/info_windows_ControlsWindow.png"},
        {AboutAerolune.get(), "/info_windows_AboutAerolune.png"},
        {infowindow.get(), "/info_windows_infowindow.png"},
        {Wood.get(), "/info_windows_Wood.png"},
    };
    for (const Shot& s : shots) {
        const QString path = QStringLiteral(AEROLUNE_TEST_OUTPUT) + QString::fromUtf8(s.file);
        ASSERT_TRUE(plat::qt::save_screenshot(s.window, path)) << s.file;
        // The saved image must match the window's own Width and Height, which rules out a frame or
        // a scaled capture.
        EXPECT_EQ(QImage(path).size(), QSize(s.window.Width(), s.window.Height())) << s.file;
    }
}

} // namespace
