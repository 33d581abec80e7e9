#pragma once
// The application object: its events, the menu bar and the commands that reach it, the windows it
// owns, their stacking and activation, the quit sequence and the Apple-event stand-ins.
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// What the view does for the application; nothing in tests.
class ViewPort {
public:
    virtual ~ViewPort() = default;
    // The quit sequence has run: end the process's event loop.
    virtual void exit_loop() {}
    // A quit was asked for (or the system began to end the program), and its sequence is to come;
    // it was called off (CancelClose said so).
    virtual void quit_begun() {}
    virtual void quit_called_off() {}
    // A window is gone.
    virtual void window_destroyed(Window&) {}
};

class Application {
public:
    Application();
    virtual ~Application();

    // ---- events (bound by the program)
    std::function<void()> on_open, on_close, on_activate, on_deactivate, on_enable_menu_items;
    std::function<bool()> on_cancel_close;
    std::function<void(const FolderItem&)> on_open_document;
    std::function<bool(const std::string& event, const std::string& cls, const std::string& id)> on_handle_apple_event;
    std::map<std::string, std::function<bool()>> menu_handlers;

    MenuBar& menu_bar() { return menu_bar_; }
    // The item of that name; nothing when the bar has none.
    MenuItem* menu_item(const std::string& name) { return menu_bar_.item(name); }

    // The short version string, from the build.
    static std::string ShortVersion();

    // Raises Open (once). The program's glue calls it when the loop starts.
    void start();
    bool started() const { return started_; }

    // ---- menus
    // The pass before a menu opens or a shortcut runs.
    void enable_menu_items();
    // A chosen item: the enabling pass, then the front window's handler, then the application's.
    void menu_command(const std::string& item_name);
    // A Command (Ctrl) key: the enabling pass first, then the item if it is enabled. True when a
    // menu item took the key.
    bool shortcut(const std::string& key);

    // ---- quit
    // Takes effect once the current event has returned; later requests do nothing.
    void Quit();
    bool quitting() const { return quit_requested_; }
    bool quit_done() const { return quit_done_; }

    // ---- windows
    const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; } // back to front
    void adopt(std::shared_ptr<Window> w);
    // The active non-floating window, or nothing.
    Window* front_window() const { return active_; }
    Window* active_window() const { return active_; }
    void bring_to_front(Window& w);
    // The screen's metrics changed (the window manager's title bar became known): every shown
    // window is kept wholly on the screen again, as when it showed.
    void keep_windows_on_screen();
    void activate(Window& w);
    void window_hidden(Window& w);
    void window_closed(Window& w);
    // A modal dialog opens: the active window gets Deactivate, and stays the active window.
    void dialog_opened();
    // The active window gets Activate again (as a modal dialog closes).
    void reactivate();
    // Application focus from the view.
    void app_activated();
    void app_deactivated();
    bool app_active() const { return app_active_; }

    // ---- Apple-event stand-ins, each a queued event
    void deliver_launch(const std::vector<FolderItem>& files); // "oapp", or "odoc" with files
    void deliver_reopen();                                      // "rapp"
    void deliver_open_documents(const std::vector<FolderItem>& files);
    void deliver_quit_event();                                  // the system's quit

    // The system ends the program (SIGTERM, SIGINT, SIGHUP, the session ending): a dialog now open
    // ends as the user's cancel would, the handler that opened it goes on as after a cancel, and
    // then the quit event runs. From here on every dialog is cancelled before it shows, so nothing
    // can hold the quit up. A further request does nothing more.
    void deliver_termination();
    bool terminating() const { return terminating_; }

    ViewPort* view = nullptr;

private:
    void run_quit();
    void apple_event(const std::string& id, const std::vector<FolderItem>& files);

    MenuBar menu_bar_;
    std::vector<std::shared_ptr<Window>> windows_;
    Window* active_ = nullptr;
    bool started_ = false;
    bool quit_requested_ = false;
    bool quit_done_ = false;
    bool terminating_ = false;
    bool app_active_ = true;
};

// The one application object.
Application& app();
// Installs the program's application object (replacing any earlier one, for tests).
void set_app(std::unique_ptr<Application> a);
Application* app_if_any();

} // namespace plat
