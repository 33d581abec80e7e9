#pragma once
// The Qt 6 Widgets view of the platform model. The model stays the one source of truth: the view
// drives its event loop with the real clock, mirrors its windows after every model event, paints
// them from the model's state and reports raw input back. main() uses it like this:
//
//     plat::qt::prefer_x11();
//     QApplication qa(argc, argv);   // takes Qt's own options out of argv
//     const auto files = plat::qt::command_line_files(argc, argv);
//     const auto handed = plat::qt::forward_to_running_instance(files);
//     switch (handed.result) {
//     case HandedOver: return 0;     // the running instance took the files or a reopen
//     case NoAnswer: ... say so, return 1;
//     case Unguarded: ... say handed.why, and run on
//     case Listening: break;         // this is the instance
//     }
//     plat::qt::QtView view;         // pictures, dialogs and screen metrics are real from here
//     ... the program's start-up glue: file types, App, menu bar, handlers, default window ...
//     return view.run(plat::qt::folder_items(files));
#include "platform/application.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QWidget;

namespace plat::qt {

class ViewCore;

// Before the QApplication exists: under Wayland with an X server at hand, run on X11, where
// windows can be placed where the program puts them.
void prefer_x11();

// A QApplication for tests and tools (offscreen when no display is set); the existing one if any.
QApplication& ensure_app();

// The files named on the command line once QApplication has taken its own options out of argv,
// as absolute paths. Their names are the bytes the system gave, whatever they are.
std::vector<std::filesystem::path> command_line_files(int argc, char** argv);
std::vector<FolderItem> folder_items(const std::vector<std::filesystem::path>& paths);

enum class HandOverResult {
    Listening,  // no instance runs: this process is the instance, and takes later starts' files
    HandedOver, // the running instance took the files, or a reopen: this process should exit
    NoAnswer,   // an instance runs but did not take them within 2 s (stopped, or hung)
    Unguarded,  // no socket can be trusted: this process runs on its own, handing nothing to anyone
};
struct HandOver {
    HandOverResult result;
    std::string why; // Unguarded: why, for the user
};

// The single-instance server of the user's session and display (a socket in $XDG_RUNTIME_DIR, or
// in a folder of the user's own in the temporary folder, named after the user and the display).
// When another instance is running, hands it these files (or a reopen when there are none) and
// waits for it to take them; when one is quitting, waits for it to end. Otherwise this process
// becomes the instance that listens. socket_for_tests puts the socket at a path of the test's,
// whatever its folder.
HandOver forward_to_running_instance(const std::vector<std::filesystem::path>& files,
                                     const std::filesystem::path& socket_for_tests = {});
// The quit has begun: this process takes no more hand-overs, and its socket goes; it is still the
// instance until it ends, so a start meanwhile waits for its end. The quit called off: it takes
// them again. The view calls these as the model's quit begins and is called off.
void stop_taking_hand_overs();
void take_hand_overs_again();
// What the end of this process does to its instance at that socket: the listener and the
// instance's lock go (tests end the instances they start).
void end_instance(const std::filesystem::path& socket);

// A termination signal (SIGTERM, SIGINT, SIGHUP) has come: the quit it starts runs on the event
// loop, so what waits on the GUI thread meanwhile asks this, so as not to hold the quit up.
bool termination_signalled();

class QtView final : public ViewPort {
public:
    // Needs the QApplication. Installs the picture decoder, the dialog port, the screen metrics
    // and the driver of the model's event loop.
    QtView();
    ~QtView() override;
    QtView(const QtView&) = delete;
    QtView& operator=(const QtView&) = delete;

    // Starts the application (App Open), delivers the launch event once, runs the Qt event loop
    // until the model's quit sequence has run, and gives the exit code. Quits on SIGTERM, SIGINT,
    // SIGHUP and session end through the model's quit event.
    int run(const std::vector<FolderItem>& launch_files);

    // Mirrors the model now; it also runs after every model event.
    void sync();

    // The widget showing a window's content area, or nothing while the window was never shown.
    QWidget* content_widget(const Window& w) const;
    // The top-level widget of a window (content area plus any menu bar), or nothing.
    QWidget* window_widget(const Window& w) const;

    // ---- ViewPort
    void exit_loop() override;
    void quit_begun() override;
    void quit_called_off() override;
    void window_destroyed(Window& w) override;

private:
    std::unique_ptr<ViewCore> core_;
};

// A window's content area as the view shows it (without menu bar or frame), rendered offscreen.
// Works for hidden windows too.
QImage grab_window(const Window& w);
bool save_screenshot(const Window& w, const QString& path);

} // namespace plat::qt
