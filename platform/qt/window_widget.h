#pragma once
// One model window on screen: a top-level widget holding an optional menu bar above the content
// area, so that content coordinates are exactly the model's. The content widget paints the model
// and reports raw pointer and key input; the model does hit-testing, capture and enter/exit.
#include "platform/qt/paint.h"

#include <QWidget>

#include <deque>
#include <memory>

class QMenuBar;

namespace plat::qt {

class ViewCore;
class WindowWidget;

class ContentWidget final : public QWidget {
public:
    ContentWidget(WindowWidget& owner, ViewCore& core);
    Interaction& interaction() { return ix_; }
    const Interaction& interaction() const { return ix_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void refresh_hovered_bar(QPoint at);
    void press(QPoint at, bool double_click);
    void press_control(Control& target, QPoint local, bool double_click);
    void press_view_bar(Control& c, const Bar& bar, QPoint local);
    // A list's or text area's scroll position, its extent measured afresh.
    ScrollPosition& scroll_of(Control& c);
    void release(QPoint at);
    void drag(QPoint at);
    Window* model() const;

    WindowWidget& owner_;
    ViewCore& core_;
    Interaction ix_;
    const Control* hovered_bar_ = nullptr;
};

// The height of the menu bar a window carries above its content area (0 on a Mac).
int window_menu_bar_height();

class WindowWidget final : public QWidget {
public:
    WindowWidget(ViewCore& core, std::shared_ptr<Window> w);

    // The model window, or nothing once it is gone.
    Window* model() const { return window_.expired() ? nullptr : raw_; }
    bool shows(const std::shared_ptr<Window>& w) const { return !window_.expired() && window_.lock() == w; }
    void detach() { window_.reset(); raw_ = nullptr; }
    ContentWidget& content() const { return *content_; }

    // Mirrors the model's state (not visibility, which the view applies last).
    void update_from_model(bool menus_changed);
    // Shows the window as the model has it, placed by its placement on the first show.
    void show_from_model();
    bool shown_once() const { return shown_once_; }

protected:
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    void learn_frame();

private:
    void apply_geometry();
    void layout_children();
    // Hands the model what its lists and text areas can scroll; the lists then follow a selection
    // that moved.
    void measure_scrolls();
    int menu_height() const;
    QPoint content_origin() const;

    ViewCore& core_;
    std::weak_ptr<Window> window_;
    Window* raw_;
    ContentWidget* content_;
    QMenuBar* menu_bar_ = nullptr;
    uint64_t revision_ = ~uint64_t(0);
    bool shown_once_ = false;
    QString title_;
    QPoint applied_pos_{INT_MIN, INT_MIN};
    QSize applied_size_;
    // Positions we put the window at whose move events have not come back yet.
    std::deque<QPoint> pending_moves_;
};

} // namespace plat::qt
