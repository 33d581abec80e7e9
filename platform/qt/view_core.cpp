#include "platform/qt/view_core.h"

#include "platform/application.h"
#include "platform/event_loop.h"
#include "platform/qt/file_dialogs.h"
#include "platform/qt/keys.h"
#include "platform/qt/names.h"
#include "platform/qt/pictures.h"
#include "platform/qt/window_widget.h"
#include "platform/system.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace plat::qt {

namespace {

ViewCore* live_core = nullptr;

// A small drawn icon for the tray and the windows: three chimes hanging from a bar.
QIcon chime_icon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(90, 70, 40), 2));
    p.drawLine(4, 5, 28, 5);
    const int xs[] = {8, 16, 24};
    const int ls[] = {20, 25, 17};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.drawLine(xs[i], 5, xs[i], 8);
        QLinearGradient g(xs[i] - 3, 0, xs[i] + 3, 0);
        g.setColorAt(0, QColor(150, 160, 175));
        g.setColorAt(0.5, QColor(245, 248, 252));
        g.setColorAt(1, QColor(120, 130, 145));
        p.setPen(QPen(QColor(80, 90, 105), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(xs[i] - 3, 8, 6, ls[i]), 2, 2);
    }
    return QIcon(pm);
}

// The program's own icon from the desktop's icon theme, where the install put it; the small drawn
// one when the program runs uninstalled.
QIcon program_icon() { return QIcon::fromTheme(QStringLiteral("aerolune"), chime_icon()); }

// Signals reach the GUI thread through a socket pair: a handler may only write a byte. The end it
// writes to never blocks: one byte waiting is as good as many.
int signal_fds[2] = {-1, -1};
// Set by the handler too, for what waits on the GUI thread and cannot read the socket meanwhile.
std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void on_signal(int)
{
    signalled.store(true);
    const int saved = errno;
    const char b = 1;
    [[maybe_unused]] auto n = ::write(signal_fds[1], &b, 1);
    errno = saved;
}

} // namespace

bool termination_signalled() { return signalled.load(); }

ViewCore* ViewCore::current() { return live_core; }

ViewCore::ViewCore(ViewPort& port) : port_(port)
{
    live_core = this;
    install_picture_probe();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (QGuiApplication::windowIcon().isNull())
        QGuiApplication::setWindowIcon(program_icon());
    // Docks and task bars find the launcher (its name and icon) of our windows by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("aerolune"));

    clock_.start();
    base_ = loop().now();
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    loop().on_schedule_changed = [this] { rearm(); };
    loop().after_event = [this] {
        sync();
        rearm();
    };
    app().view = &port_;

    dialogs_ = std::make_unique<QtDialogs>([this] { return dialog_parent(); }, [this] { sync(); });
    set_dialog_port(dialogs_.get());

    update_screen();
    auto watch = [this](QScreen* s) {
        if (!s)
            return;
        connect(s, &QScreen::geometryChanged, this, [this] { update_screen(); });
        connect(s, &QScreen::availableGeometryChanged, this, [this] { update_screen(); });
    };
    watch(QGuiApplication::primaryScreen());
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this, watch](QScreen* s) {
        watch(s);
        update_screen();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) { application_state(s); });
    qApp->installEventFilter(this);

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(program_icon(), this);
        tray_->setToolTip(QStringLiteral("Aerolune"));
        tray_menu_ = new QMenu();
        tray_->setContextMenu(tray_menu_);
        connect(tray_, &QSystemTrayIcon::activated, this, [](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
                app().deliver_reopen();
        });
    }
    rearm();
}

ViewCore::~ViewCore()
{
    qApp->removeEventFilter(this);
    loop().on_schedule_changed = nullptr;
    loop().after_event = nullptr;
    if (auto* a = app_if_any(); a && a->view == &port_)
        a->view = nullptr;
    set_dialog_port(nullptr);
    for (auto& [w, ww] : widgets_)
        delete ww.data();
    delete tray_menu_;
    if (live_core == this)
        live_core = nullptr;
}

// ---------------------------------------------------------------- the clock and the driver

int64_t ViewCore::now() const { return base_ + clock_.elapsed(); }

bool ViewCore::model_free() { return !loop().modal() && !loop().in_event(); }

void ViewCore::rearm()
{
    // While a dialog is open nothing runs; leaving it re-arms through on_schedule_changed.
    if (loop().modal()) {
        timer_->stop();
        armed_for_ = -1;
        return;
    }
    std::optional<int64_t> due = loop().next_due();
    if (!deferred_.empty())
        due = now();
    if (!due) {
        timer_->stop();
        armed_for_ = -1;
        return;
    }
    if (timer_->isActive() && armed_for_ >= 0 && armed_for_ <= *due)
        return;
    const int64_t delay = std::clamp<int64_t>(*due - now(), 0, INT_MAX);
    armed_for_ = now() + delay;
    timer_->start(int(delay));
}

void ViewCore::tick()
{
    armed_for_ = -1;
    // Inside a model event (a nested event loop) nothing else may run; its end re-arms.
    if (!model_free())
        return;
    flush_deferred();
    loop().run_due(now());
    rearm();
}

void ViewCore::flush_deferred()
{
    while (!deferred_.empty() && model_free()) {
        auto fn = std::move(deferred_.front());
        deferred_.pop_front();
        loop().run_due(now());
        fn();
    }
}

void ViewCore::input(std::function<void()> fn)
{
    if (!model_free()) {
        deferred_.push_back(std::move(fn));
        rearm();
        return;
    }
    // The model's clock moves only when something runs; timers armed by this input count from now.
    loop().run_due(now());
    fn();
}

void ViewCore::input_if_free(const std::function<void()>& fn)
{
    if (!model_free())
        return;
    loop().run_due(now());
    fn();
}

// ---------------------------------------------------------------- mirroring the windows

WindowWidget* ViewCore::widget(const Window& w) const
{
    auto it = widgets_.find(&w);
    return it == widgets_.end() ? nullptr : it->second.data();
}

const Interaction* ViewCore::interaction(const Window& w) const
{
    WindowWidget* ww = widget(w);
    return ww && ww->model() == &w ? &ww->content().interaction() : nullptr;
}

void ViewCore::discard(const Window* w)
{
    auto it = widgets_.find(w);
    if (it == widgets_.end())
        return;
    if (WindowWidget* ww = it->second.data()) {
        ww->detach();
        ww->hide();
        // It may be the widget whose close box is being handled right now.
        ww->deleteLater();
    }
    widgets_.erase(it);
}

void ViewCore::window_destroyed(Window& w) { discard(&w); }

void ViewCore::sync()
{
    if (syncing_)
        return;
    syncing_ = true;
    app().view = &port_;

    const std::string signature = menu_signature(app().menu_bar());
    const bool menus_changed = signature != menu_signature_;
    menu_signature_ = signature;

    // Widgets of windows the model no longer has (a test may replace the application).
    std::set<const Window*> live;
    for (const auto& sp : app().windows())
        live.insert(sp.get());
    for (auto it = widgets_.begin(); it != widgets_.end();) {
        auto next = std::next(it);
        if (!live.count(it->first) || !it->second)
            discard(it->first);
        it = next;
    }

    std::vector<QPointer<WindowWidget>> order; // shown windows, back to front
    for (const auto& sp : app().windows()) {
        Window& w = *sp;
        if (w.closed())
            continue;
        WindowWidget* ww = widget(w);
        if (ww && !ww->shows(sp)) {
            discard(&w);
            ww = nullptr;
        }
        if (!ww) {
            // A window gets a widget when it first shows; hidden windows paint through grab_window.
            if (!w.Visible())
                continue;
            ww = new WindowWidget(*this, sp);
            widgets_[&w] = ww;
        }
        ww->update_from_model(menus_changed);
        if (w.Visible())
            order.push_back(ww);
    }

    // Visibility last, so a window shown and hidden within one event never appears. Showing
    // comes before hiding: the focus then moves between our windows without leaving the program.
    bool shown_now = false;
    for (auto& ww : order)
        if (!ww->isVisible()) {
            ww->show_from_model();
            shown_now = true;
        }
    for (auto& [w, ww] : widgets_)
        if (ww && ww->isVisible() && !(ww->model() && ww->model()->Visible()))
            ww->hide();

    // Stacking: raise, back to front, from the first window whose place changed.
    std::size_t same = 0;
    while (same < order.size() && same < last_order_.size() && order[same] == last_order_[same])
        ++same;
    // (Offscreen there is no stacking to keep; that platform only complains about raise().)
    static const bool stacks = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                               QGuiApplication::platformName() != QLatin1String("minimal");
    for (std::size_t i = same; stacks && i < order.size(); ++i)
        order[i]->raise();
    last_order_ = order;

    // Activation follows the model's active window; without the application's focus, a window
    // only comes forward (taking the focus from another program is the window manager's call).
    Window* active = app().active_window();
    WindowWidget* aw = active ? widget(*active) : nullptr;
    if (aw && aw->isVisible() && (aw != last_active_ || shown_now)) {
        if (QGuiApplication::applicationState() == Qt::ApplicationActive || !QGuiApplication::focusWindow()) {
            aw->activateWindow();
            pending_activation_ = aw;
        }
    }
    last_active_ = aw;

    if (tray_) {
        if (menus_changed || tray_menu_->isEmpty())
            fill_menus(*tray_menu_, app().menu_bar(), menu_hooks());
        update_tray(!order.empty());
    }
    syncing_ = false;
}

void ViewCore::window_activated(WindowWidget* ww)
{
    Window* w = ww->model();
    if (!w || w->floating() || !w->Visible())
        return;
    if (pending_activation_) {
        // An activation we asked for, or a late one from before it: the model already decided.
        if (pending_activation_ == ww)
            pending_activation_ = nullptr;
        return;
    }
    if (app().active_window() == w)
        return;
    // The user activated it through the window manager (title bar, task switcher).
    QPointer<WindowWidget> self(ww);
    input([self] {
        if (self && self->model() && self->model()->Visible())
            self->model()->user_activate();
    });
}

QWidget* ViewCore::dialog_parent() const
{
    Window* active = app().active_window();
    WindowWidget* ww = active ? widget(*active) : nullptr;
    return ww && ww->isVisible() ? ww : nullptr;
}

void ViewCore::update_tray(bool any_visible)
{
    // The tray keeps the menus within reach while the program shows no window.
    tray_->setVisible(!any_visible);
}

// ---------------------------------------------------------------- menus and keys

MenuHooks ViewCore::menu_hooks()
{
    MenuHooks h;
    h.before_show = [] {
        if (model_free())
            loop().dispatch([] { app().enable_menu_items(); });
    };
    h.command = [this](const std::string& item) {
        input([item] { app().menu_command(item); });
    };
    return h;
}

bool ViewCore::ours(QObject* o) const
{
    auto* w = qobject_cast<QWidget*>(o);
    return w && dynamic_cast<WindowWidget*>(w->window());
}

bool ViewCore::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        const auto key = shortcut_key(*ke);
        if (!key || !ours(watched))
            break;
        MenuItem* item = item_for_key(app().menu_bar(), *key);
        if (!item)
            break;
        // Claim the key before any Qt shortcut sees it, then dispatch it ourselves: the model
        // runs the enabling pass first, so an item its window enables does run.
        event->accept();
        if (event->type() == QEvent::KeyPress && !ke->isAutoRepeat()) {
            const MacKey mk = mac_key(*ke);
            keyboard().press(mk.code);
            const std::string shortcut = item->shortcut;
            input([shortcut] { app().shortcut(shortcut); });
        }
        return true;
    }
    case QEvent::FileOpen: {
        // macOS hands documents to a running program this way.
        auto* fe = static_cast<QFileOpenEvent*>(event);
        app().deliver_open_documents({FolderItem(local_path(fe->file()))});
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- application state

void ViewCore::application_state(Qt::ApplicationState s)
{
    if (s == Qt::ApplicationActive) {
        input([] {
            if (!app().app_active())
                app().app_activated();
        });
#ifdef Q_OS_MACOS
        // A click on the Dock icon with no window open is the Mac's reopen.
        bool any = false;
        for (const auto& w : app().windows())
            any = any || w->Visible();
        if (!any)
            app().deliver_reopen();
#endif
        return;
    }
    // Keys held while another program has the focus are never released to us.
    keyboard().clear();
    pending_activation_ = nullptr;
    input([] {
        if (app().app_active())
            app().app_deactivated();
    });
}

void ViewCore::frame_seen(const Margins& frame)
{
    if (frame == screen().WindowFrame)
        return;
    screen().WindowFrame = frame;
    input([] { loop().dispatch([] { app().keep_windows_on_screen(); }); });
}

void ViewCore::update_screen()
{
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    Screen& m = screen();
    const QRect g = s->geometry(), a = s->availableGeometry();
    m.Width = g.width();
    m.Height = g.height();
    m.AvailableLeft = a.left();
    m.AvailableTop = a.top();
    m.AvailableWidth = a.width();
    m.AvailableHeight = a.height();
    m.OtherAvailable.clear();
    for (QScreen* other : QGuiApplication::screens()) {
        if (other == s)
            continue;
        const QRect o = other->availableGeometry();
        m.OtherAvailable.push_back({o.left(), o.top(), o.width(), o.height()});
    }
    m.MenuBarHeight = window_menu_bar_height();
}

// ---------------------------------------------------------------- quitting

void ViewCore::exit_loop()
{
    exit_requested_ = true;
    QCoreApplication::exit(0);
}

void ViewCore::install_session_handlers()
{
    if (signal_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_fds) == 0) {
        ::fcntl(signal_fds[1], F_SETFL, ::fcntl(signal_fds[1], F_GETFL) | O_NONBLOCK);
        struct sigaction sa {};
        sa.sa_handler = on_signal;
        sigemptyset(&sa.sa_mask);
        // The handler stays for every signal: a second one (a logout sends its signal to every
        // process of the session, a user presses Ctrl+C twice) must not cut short the quit the
        // first began, with its preferences half written. A quit that hangs is SIGKILL's.
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(sig, &sa, nullptr);
    }
    if (signal_fds[0] >= 0 && !signal_notifier_) {
        // Read in any Qt event loop, a dialog's nested one too: the termination closes the dialog.
        signal_notifier_ = new QSocketNotifier(signal_fds[0], QSocketNotifier::Read, this);
        connect(signal_notifier_, &QSocketNotifier::activated, this, [] {
            char b[64];
            [[maybe_unused]] auto n = ::read(signal_fds[0], b, sizeof b);
            app().deliver_termination();
        });
    }
    connect(qApp, &QGuiApplication::commitDataRequest, this, [](QSessionManager&) { app().deliver_termination(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // Something other than the model ended the loop (the system quit us): run the model's quit
        // sequence now, since no later turn of the loop will.
        if (app().quit_done() || exit_requested_)
            return;
        app().deliver_quit_event();
        while (!app().quit_done() && model_free() && loop().next_due() && *loop().next_due() <= now())
            loop().run_due(now());
    });
}

} // namespace plat::qt
