/*
 * Thin Qt front of the platform model: free functions set up the Qt platform and the QApplication,
 * and turn argv into launch files. QtView hands every ViewPort call to its ViewCore. run orders
 * the start-up: signal handlers, timers already due, App Open, the one launch event, then Qt's
 * loop. grab_window paints a window offscreen through the same paint_window the view uses.
 */
#include "platform/qt/qt_view.h"

#include "platform/event_loop.h"
#include "platform/qt/paint.h"
#include "platform/qt/view_core.h"
#include "platform/qt/window_widget.h"

#include <QApplication>
#include <QPainter>

#include <cstdlib>

namespace plat::qt {

void prefer_x11()
{
    // Wayland does not let a program place its windows; XWayland does.
    if (std::getenv("QT_QPA_PLATFORM"))
        return;
    // Only when nothing chose a platform and both a Wayland and an X display exist; with Wayland
    // alone, Qt's own choice stands.
    if (std::getenv("WAYLAND_DISPLAY") && std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

QApplication& ensure_app()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    // With no display at all (a test run), offscreen keeps QApplication from failing to connect.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static because QApplication keeps using argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "aerolune";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

std::vector<std::filesystem::path> command_line_files(int argc, char** argv)
{
    // From argv itself: QCoreApplication::arguments() holds the names as text, and a name that is
    // no UTF-8 would not come back from it as the file's.
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        // Options and empty arguments are skipped: "-x" is not a file.
        if (!argv[i] || argv[i][0] == '-' || argv[i][0] == '\0')
            continue;
        std::error_code ec;
        const std::filesystem::path p = std::filesystem::absolute(argv[i], ec);
        // When absolute() fails, the name as given is kept rather than dropped.
        files.push_back((ec ? std::filesystem::path(argv[i]) : p).lexically_normal());
    }
    return files;
}

std::vector<FolderItem> folder_items(const std::vector<std::filesystem::path>& paths)
{
    return std::vector<FolderItem>(paths.begin(), paths.end());
}

QtView::QtView() : core_(std::make_unique<ViewCore>(*this)) {}

QtView::~QtView() = default;

int QtView::run(const std::vector<FolderItem>& launch_files)
{
    core_->install_session_handlers();
    loop().run_due(core_->now());
    app().start();
    // The launch event comes once, after App Open has returned.
    app().deliver_launch(launch_files);
    // exit_loop calls QCoreApplication::exit, which only ends a running loop, so a quit during
    // start-up must be caught here.
    if (core_->exit_requested())
        return 0;
    return QApplication::exec();
}

void QtView::sync() { core_->sync(); }

QWidget* QtView::content_widget(const Window& w) const
{
    WindowWidget* ww = core_->widget(w);
    return ww ? &ww->content() : nullptr;
}

QWidget* QtView::window_widget(const Window& w) const { return core_->widget(w); }

void QtView::exit_loop() { core_->exit_loop(); }

void QtView::quit_begun() { stop_taking_hand_overs(); }

void QtView::quit_called_off() { take_hand_overs_again(); }

void QtView::window_destroyed(Window& w) { core_->window_destroyed(w); }

QImage grab_window(const Window& w)
{
    // At least 1×1, so a zero-sized window still gives a usable image; without a core there is no
    // interaction to paint.
    QImage img(std::max(1, w.Width()), std::max(1, w.Height()), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const ViewCore* core = ViewCore::current();
    paint_window(p, w, core ? core->interaction(w) : nullptr);
    return img;
}

bool save_screenshot(const Window& w, const QString& path) { return grab_window(w).save(path); }

} // namespace plat::qt
