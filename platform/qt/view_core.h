#pragma once
// The view's machinery behind QtView: the real-time driver of the model's loop, the mirror of the
// model's windows, menus and tray, the key filter for menu shortcuts and the application's focus.
#include "platform/qt/menus.h"
#include "platform/qt/paint.h"
#include "platform/system.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QMenu;
class QSocketNotifier;
class QSystemTrayIcon;
class QTimer;

namespace plat {
class ViewPort;
class Window;
} // namespace plat

namespace plat::qt {

class QtDialogs;
class WindowWidget;

class ViewCore final : public QObject {
public:
    explicit ViewCore(ViewPort& port);
    ~ViewCore() override;

    // The core of the live view, if any (screenshots use its press and scroll state).
    static ViewCore* current();

    void sync();

    // Input from the user to the model. Runs now, after bringing the model's clock up to date,
    // or, while a modal dialog is open or a model event is running, once that is over.
    void input(std::function<void()> fn);
    // Like input(), but dropped rather than delayed (pointer motion).
    void input_if_free(const std::function<void()>& fn);
    static bool model_free();

    // The model clock from the real one.
    int64_t now() const;

    MenuHooks menu_hooks();

    WindowWidget* widget(const Window& w) const;
    const Interaction* interaction(const Window& w) const;
    void window_destroyed(Window& w);
    // Qt says a window of ours became the active one.
    void window_activated(WindowWidget* ww);
    // A window manager framed a window of ours so: the model learns it and keeps its windows
    // wholly on the screen, title bars and borders included.
    void frame_seen(const Margins& frame);
    // A press in one of our windows: any activation we asked for is settled.
    void pointer_pressed() { pending_activation_ = nullptr; }
    QWidget* dialog_parent() const;

    void exit_loop();
    bool exit_requested() const { return exit_requested_; }
    void install_session_handlers();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rearm();
    void tick();
    void flush_deferred();
    void discard(const Window* w);
    void update_screen();
    void update_tray(bool any_visible);
    void application_state(Qt::ApplicationState s);
    bool ours(QObject* o) const;

    ViewPort& port_;
    QTimer* timer_ = nullptr;
    QElapsedTimer clock_;
    int64_t base_ = 0;
    int64_t armed_for_ = -1;
    std::deque<std::function<void()>> deferred_;
    std::map<const Window*, QPointer<WindowWidget>> widgets_;
    std::vector<QPointer<WindowWidget>> last_order_;
    QPointer<WindowWidget> last_active_;
    QPointer<WindowWidget> pending_activation_;
    std::string menu_signature_;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* tray_menu_ = nullptr;
    std::unique_ptr<QtDialogs> dialogs_;
    QSocketNotifier* signal_notifier_ = nullptr;
    bool syncing_ = false;
    bool exit_requested_ = false;
};

} // namespace plat::qt
