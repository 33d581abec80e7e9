/*
 * Keeps the program's single Application, made on first use, along with its windows in
 * back-to-front order, the active window and the menu bar. Menu commands, shortcuts, activation
 * changes and the launch, open and quit events all run their work through the loop's dispatch or
 * post. Handlers are looked up on the active window first and on the application second. Quitting
 * takes two steps: Quit marks the request and posts run_quit, which on_cancel_close may call off;
 * otherwise it closes every window front to back and ends the view's loop. Floating windows never
 * become the active window.
 */
#include "platform/application.h"

#include "platform/dialogs.h"

#include <algorithm>

namespace plat {

namespace {
// A function-local static: app() fills it lazily, while app_if_any only reads it and never creates
// one.
std::unique_ptr<Application>& instance()
{
    static std::unique_ptr<Application> a;
    return a;
}
} // namespace

Application& app()
{
    if (!instance())
        instance() = std::make_unique<Application>();
    return *instance();
}
Application* app_if_any() { return instance().get(); }
// Replacing the instance destroys the previous Application. set_app(nullptr) leaves none, and a
// later app() then makes a fresh one.
void set_app(std::unique_ptr<Application> a) { instance() = std::move(a); }

Application::Application() = default;
Application::~Application() = default;

// The version text comes from the build's AEROLUNE_VERSION definition; without that definition it
// is 0.
std::string Application::ShortVersion()
{
#ifdef AEROLUNE_VERSION
    return AEROLUNE_VERSION;
#else
    return "0";
#endif
}

// started_ makes any second start do nothing, so on_open is dispatched at most once per
// Application.
void Application::start()
{
    if (started_)
        return;
    started_ = true;
    loop().dispatch([this] {
        if (on_open)
            on_open();
    });
}

// Every item without auto_enable is switched off first, and then the active window's handler and
// the application's may enable what applies. Bumping revision tells whoever draws the menu bar
// that item states may have changed.
void Application::enable_menu_items()
{
    for (auto& m : menu_bar_.menus)
        for (auto& i : m.items)
            if (!i.auto_enable)
                i.enabled = false;
    if (active_ && active_->on_enable_menu_items)
        active_->on_enable_menu_items();
    if (on_enable_menu_items)
        on_enable_menu_items();
    ++menu_bar_.revision;
}

// Enabling is refreshed before the item is looked at, so a command for an item that is now off is
// dropped. Each handler returns whether it acted: the visible active window's handler goes first,
// the application's second, and a Quit item that nobody handled still quits.
void Application::menu_command(const std::string& item_name)
{
    loop().dispatch([&] {
        enable_menu_items();
        MenuItem* item = menu_bar_.item(item_name);
        if (!item || !item->enabled)
            return;
        bool handled = false;
        if (active_ && active_->Visible()) {
            auto it = active_->menu_handlers.find(item_name);
            if (it != active_->menu_handlers.end() && it->second)
                handled = it->second();
        }
        if (!handled) {
            auto it = menu_handlers.find(item_name);
            if (it != menu_handlers.end() && it->second)
                handled = it->second();
        }
        if (!handled && item->kind == MenuItem::Kind::Quit)
            Quit();
    });
}

// Returns true as soon as some item carries the shortcut, even when menu_command then finds that
// item disabled and does nothing.
bool Application::shortcut(const std::string& key)
{
    MenuItem* item = menu_bar_.item_for_shortcut(key);
    if (!item)
        return false;
    menu_command(item->name);
    return true;
}

// A second Quit before run_quit has finished or been called off is ignored. The quit work itself
// is posted, so it runs after the current event.
void Application::Quit()
{
    if (quit_requested_)
        return;
    quit_requested_ = true;
    if (view)
        view->quit_begun();
    loop().post([this] { run_quit(); });
}

void Application::run_quit()
{
    // When on_cancel_close returns true the program keeps running and the request flag is cleared,
    // so a later Quit can try again.
    bool cancel = on_cancel_close ? on_cancel_close() : false;
    if (cancel) {
        quit_requested_ = false;
        if (view)
            view->quit_called_off();
        // A window whose own Close asked for this quit goes on closing.
        auto open = windows_;
        // The loops work on copies because Close can take a window out of windows_ while they run.
        for (auto& w : open)
            if (w->close_raised_)
                w->Close();
        return;
    }
    // Every window's Close, front to back, then the application's.
    auto open = windows_;
    // Reverse order starts at the front, since bring_to_front keeps the frontmost windows at the
    // vector's end.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        (*it)->Close();
    if (on_close)
        on_close();
    quit_done_ = true;
    if (view)
        view->exit_loop();
}

void Application::adopt(std::shared_ptr<Window> w) { windows_.push_back(std::move(w)); }

void Application::keep_windows_on_screen()
{
    for (const auto& w : windows_)
        if (w->Visible())
            w->keep_on_screen();
}

// The vector's end is the front. A floating window goes to the very end, and any other window goes
// just before the first floating one. Example: with [A, B, F] and F floating, bringing A forward
// gives [B, A, F].
void Application::bring_to_front(Window& w)
{
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](auto& p) { return p.get() == &w; });
    if (it == windows_.end())
        return;
    auto keep = *it;
    windows_.erase(it);
    // Floating windows stay above the others.
    if (w.floating()) {
        windows_.push_back(keep);
    } else {
        auto pos = std::find_if(windows_.begin(), windows_.end(), [](auto& p) { return p->floating(); });
        windows_.insert(pos, keep);
    }
}

void Application::activate(Window& w)
{
    if (w.floating()) {
        // A floating window never becomes the active window; it hears its own Activate.
        w.floating_active_ = true;
        if (w.on_activate)
            w.on_activate();
        return;
    }
    if (active_ == &w)
        return;
    Window* old = active_;
    active_ = &w;
    if (old && old->on_deactivate)
        old->on_deactivate();
    // active_ is checked again because the old window's Deactivate handler may itself have
    // activated another window.
    if (active_ == &w && w.on_activate)
        w.on_activate();
}

void Application::window_hidden(Window& w)
{
    if (w.floating()) {
        if (w.floating_active_) {
            w.floating_active_ = false;
            if (w.on_deactivate)
                w.on_deactivate();
        }
        return;
    }
    if (active_ != &w)
        return;
    active_ = nullptr;
    if (w.on_deactivate)
        w.on_deactivate();
    // The next visible window, front first, becomes active.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        Window* next = it->get();
        // Closed windows are skipped as well as hidden and floating ones, so activation never
        // lands on a window that is going away.
        if (next != &w && next->Visible() && !next->floating() && !next->closed()) {
            activate(*next);
            break;
        }
    }
}

void Application::window_closed(Window& w)
{
    if (active_ == &w)
        active_ = nullptr;
    if (view)
        view->window_destroyed(w);
    // Destroyed once the current event has returned: its own handlers may still be running.
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](auto& p) { return p.get() == &w; });
    if (it == windows_.end())
        return;
    auto keep = *it;
    windows_.erase(it);
    // The posted empty task holds the last shared_ptr copy, so the window is freed only when the
    // loop runs that task.
    loop().post([keep] {});
    // The next visible window becomes active.
    for (auto rit = windows_.rbegin(); rit != windows_.rend(); ++rit) {
        Window* next = rit->get();
        if (next->Visible() && !next->floating()) {
            activate(*next);
            break;
        }
    }
}

// Only the window's Deactivate is sent; active_ is kept, so reactivate can send Activate to the
// same window once the dialog is gone.
void Application::dialog_opened()
{
    if (active_ && active_->on_deactivate)
        active_->on_deactivate();
}

void Application::reactivate()
{
    if (active_ && active_->on_activate)
        active_->on_activate();
}

void Application::app_activated()
{
    loop().dispatch([this] {
        app_active_ = true;
        if (on_activate)
            on_activate();
        if (active_ && active_->on_activate)
            active_->on_activate();
    });
}

void Application::app_deactivated()
{
    loop().dispatch([this] {
        app_active_ = false;
        if (active_ && active_->on_deactivate)
            active_->on_deactivate();
        if (on_deactivate)
            on_deactivate();
    });
}

void Application::apple_event(const std::string& id, const std::vector<FolderItem>& files)
{
    loop().post([this, id, files] {
        // quit, oapp, odoc and rapp get the class aevt, any other id gets misc. The id is passed
        // to the handler as its first and third arguments, and a handler returning true replaces
        // the default handling.
        const std::string cls = id == "quit" || id == "oapp" || id == "odoc" || id == "rapp" ? "aevt" : "misc";
        bool handled = on_handle_apple_event ? on_handle_apple_event(id, cls, id) : false;
        if (handled)
            return;
        if (id == "odoc" && on_open_document)
            for (const auto& f : files)
                on_open_document(f);
        if (id == "quit")
            Quit();
    });
}

// A launch with no files is delivered as an oapp, a launch with files as an odoc.
void Application::deliver_launch(const std::vector<FolderItem>& files)
{
    apple_event(files.empty() ? "oapp" : "odoc", files);
}
void Application::deliver_reopen() { apple_event("rapp", {}); }
void Application::deliver_open_documents(const std::vector<FolderItem>& files) { apple_event("odoc", files); }
void Application::deliver_quit_event() { apple_event("quit", {}); }

void Application::deliver_termination()
{
    // terminating_ makes repeated termination requests do nothing, and the quit event is skipped
    // when a quit is already requested, so the quit sequence is never queued twice.
    if (terminating_)
        return;
    terminating_ = true;
    if (view)
        view->quit_begun();
    // The quit is queued before the dialog is told to close, and runs once the dialog's handler has
    // returned: never inside the dialog, with that handler still to go on afterwards.
    if (!quit_requested_)
        deliver_quit_event();
    cancel_open_dialog();
}

} // namespace plat
