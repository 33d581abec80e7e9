#include "platform/qt/window_widget.h"

#include "platform/application.h"
#include "platform/event_loop.h"
#include "platform/qt/keys.h"
#include "platform/qt/menus.h"
#include "platform/qt/view_core.h"
#include "platform/system.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace plat::qt {

namespace {

Qt::WindowFlags flags_for(const Window& w)
{
    const WindowSpec& s = w.spec();
    Qt::WindowFlags f;
    switch (w.frame()) {
    case Frame::MovableModal: f = Qt::Dialog; break;
    case Frame::Floating: f = Qt::Tool | Qt::WindowStaysOnTopHint; break;
    case Frame::ShadowedBox: return Qt::Window | Qt::FramelessWindowHint;
    case Frame::Document:
    case Frame::Textured: f = Qt::Window; break;
    }
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (s.close_button)
        f |= Qt::WindowCloseButtonHint;
    if (s.minimize_button && w.frame() != Frame::Floating)
        f |= Qt::WindowMinimizeButtonHint;
    if (s.maximize_button && s.resizable)
        f |= Qt::WindowMaximizeButtonHint;
    return f;
}

} // namespace

// ---------------------------------------------------------------- WindowWidget

WindowWidget::WindowWidget(ViewCore& core, std::shared_ptr<Window> w)
    : QWidget(nullptr, flags_for(*w)), core_(core), window_(w), raw_(w.get())
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A floating window never takes the activation from the front window.
    if (w->floating())
        setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (w->frame() == Frame::MovableModal)
        setWindowModality(Qt::ApplicationModal);
    content_ = new ContentWidget(*this, core);
    setFocusProxy(content_);
}

int WindowWidget::menu_height() const
{
    if (!menu_bar_ || menu_bar_->isNativeMenuBar())
        return 0;
    return menu_bar_->sizeHint().height();
}

int window_menu_bar_height()
{
#ifdef Q_OS_MACOS
    return 0; // the screen's menu bar, outside every window
#else
    // The bar's height is the style's and the font's, whatever menus it holds.
    QMenuBar probe;
    probe.setNativeMenuBar(false);
    probe.addMenu(QStringLiteral("File"));
    return probe.sizeHint().height();
#endif
}

QPoint WindowWidget::content_origin() const { return geometry().topLeft() + QPoint(0, menu_height()); }

void WindowWidget::layout_children()
{
    const int mbh = menu_height();
    if (menu_bar_)
        menu_bar_->setGeometry(0, 0, width(), mbh);
    content_->setGeometry(0, mbh, width(), std::max(0, height() - mbh));
}

void WindowWidget::update_from_model(bool menus_changed)
{
    Window* w = model();
    if (!w)
        return;
    const bool changed = w->revision() != revision_;
    const bool want_bar = w->shows_menu_bar();
    if (!changed && !(menus_changed && menu_bar_) && want_bar == (menu_bar_ != nullptr))
        return;
    revision_ = w->revision();

    if (want_bar && !menu_bar_) {
        menu_bar_ = new QMenuBar(this);
#ifndef Q_OS_MACOS
        // Linux has no global menu bar: each window carries the bar above its content area.
        menu_bar_->setNativeMenuBar(false);
#endif
        fill_menus(*menu_bar_, app().menu_bar(), core_.menu_hooks());
        menu_bar_->show();
    } else if (!want_bar && menu_bar_) {
        delete menu_bar_;
        menu_bar_ = nullptr;
    } else if (menu_bar_ && menus_changed) {
        fill_menus(*menu_bar_, app().menu_bar(), core_.menu_hooks());
    }

    // Qt names a window without a title after the application; a blank keeps it without one.
    const QString title = w->Title().empty() ? QStringLiteral(" ") : QString::fromStdString(w->Title());
    if (title != title_) {
        title_ = title;
        setWindowTitle(title);
    }
    // The model placed the window when it first showed; the view puts it there.
    apply_geometry();
    content_->setCursor(w->cursor() == Cursor::PointingFinger ? Qt::PointingHandCursor : Qt::ArrowCursor);
    measure_scrolls();
    content_->update();
}

void WindowWidget::apply_geometry()
{
    Window& w = *model();
    const int mbh = menu_height();
    const QSize size(w.Width(), w.Height() + mbh);
    if (!w.spec().resizable) {
        if (minimumSize() != size || maximumSize() != size)
            setFixedSize(size);
    } else {
        setMinimumSize(w.spec().min_width, w.spec().min_height + mbh);
        setMaximumSize(std::max(w.spec().max_width, w.spec().min_width), std::max(w.spec().max_height, w.spec().min_height) + mbh);
    }
    const QPoint pos(w.Left(), w.Top());
    if (pos != applied_pos_ || size != applied_size_) {
        applied_pos_ = pos;
        applied_size_ = size;
        pending_moves_.push_back(pos);
        if (pending_moves_.size() > 8)
            pending_moves_.pop_front();
        // geometry() is the area inside the frame: its top is the menu bar's, then the content.
        setGeometry(QRect(pos - QPoint(0, mbh), size));
    }
    layout_children();
}

void WindowWidget::measure_scrolls()
{
    for (const auto& c : model()->controls()) {
        measure_scroll(*c);
        if (c->kind() == ControlKind::ListBox)
            static_cast<ListBox&>(*c).follow_selection();
    }
}

void WindowWidget::show_from_model()
{
    shown_once_ = true;
    show();
    content_->setFocus(Qt::OtherFocusReason);
}

void WindowWidget::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    Window* w = model();
    if (!w || !isVisible())
        return;
    const QPoint at = content_origin();
    auto it = std::find(pending_moves_.begin(), pending_moves_.end(), at);
    if (it != pending_moves_.end()) {
        // Where we put it ourselves: not a move by the user.
        pending_moves_.erase(pending_moves_.begin(), it + 1);
        return;
    }
    if (at == QPoint(w->Left(), w->Top()))
        return;
    applied_pos_ = at;
    QPointer<WindowWidget> self(this);
    core_.input([self, at] {
        if (self && self->model())
            self->model()->user_moved(at.x(), at.y());
    });
}

void WindowWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layout_children();
    Window* w = model();
    if (!w || !isVisible() || !w->spec().resizable)
        return;
    const QSize content = content_->size();
    if (content == QSize(w->Width(), w->Height()))
        return;
    applied_size_ = size();
    QPointer<WindowWidget> self(this);
    core_.input([self, content] {
        Window* w = self ? self->model() : nullptr;
        if (!w)
            return;
        loop().dispatch([&] {
            const int dw = content.width() - w->Width(), dh = content.height() - w->Height();
            w->set_size(content.width(), content.height());
            // A text area locked to the window's edges grows with it.
            for (const auto& c : w->controls())
                if (auto* t = dynamic_cast<TextArea*>(c.get()); t && t->lock_edges)
                    t->set_bounds({t->Left(), t->Top(), t->Width() + dw, t->Height() + dh});
        });
    });
}

void WindowWidget::closeEvent(QCloseEvent* e)
{
    // The model decides: its Close runs and the window goes when the model destroys it.
    e->ignore();
    QPointer<WindowWidget> self(this);
    core_.input([self] {
        if (self && self->model())
            self->model()->user_close();
    });
}

bool WindowWidget::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        core_.window_activated(this);
    const bool result = QWidget::event(e);
    // A window manager frames a window once it is shown: the first move or expose after that tells
    // what its frame adds around the window, which the model keeps on the screen with the rest.
    if (e->type() == QEvent::Move || e->type() == QEvent::Expose || e->type() == QEvent::Show)
        learn_frame();
    return result;
}

void WindowWidget::learn_frame()
{
    const Window* w = model();
    // A tool window's title bar is often smaller than a document window's; only those of a full
    // window are taken.
    if (!w || !isVisible() || !w->framed() || w->floating())
        return;
    const QRect inside = geometry(), outside = frameGeometry();
    const Margins frame{inside.left() - outside.left(), inside.top() - outside.top(),
                        outside.right() - inside.right(), outside.bottom() - inside.bottom()};
    if (frame != Margins{})
        core_.frame_seen(frame);
}

// ---------------------------------------------------------------- ContentWidget

ContentWidget::ContentWidget(WindowWidget& owner, ViewCore& core) : QWidget(&owner), owner_(owner), core_(core)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

Window* ContentWidget::model() const { return owner_.model(); }

void ContentWidget::paintEvent(QPaintEvent*)
{
    Window* w = model();
    if (!w)
        return;
    QPainter p(this);
    paint_window(p, *w, &ix_);
}

void ContentWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (!model())
        return;
    const QPoint at(int(std::floor(e->position().x())), int(std::floor(e->position().y())));
    ix_.pointer = at;
    drag(at);
    refresh_hovered_bar(at);
    core_.input_if_free([&] {
        if (Window* w = model())
            w->pointer_move(at.x(), at.y());
    });
}

void ContentWidget::refresh_hovered_bar(QPoint at)
{
    // Bars light the part under the pointer; the model only knows which control is hovered.
    const Control* c = model()->scroll_hit(at.x(), at.y());
    const bool has_bar = c && (c->kind() == ControlKind::Slider || c->kind() == ControlKind::ScrollBar ||
                               c->kind() == ControlKind::ListBox || c->kind() == ControlKind::TextArea);
    if (!has_bar)
        c = nullptr;
    if (c)
        update(QRect(c->Left(), c->Top(), c->Width(), c->Height()));
    if (hovered_bar_ && hovered_bar_ != c)
        update(QRect(hovered_bar_->Left(), hovered_bar_->Top(), hovered_bar_->Width(), hovered_bar_->Height()));
    hovered_bar_ = c;
}

bool ContentWidget::focusNextPrevChild(bool)
{
    // Tab is a key for the program, not a move between Qt widgets.
    return false;
}

void ContentWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    press(QPoint(int(std::floor(e->position().x())), int(std::floor(e->position().y()))), false);
}

void ContentWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    press(QPoint(int(std::floor(e->position().x())), int(std::floor(e->position().y()))), true);
}

void ContentWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    release(QPoint(int(std::floor(e->position().x())), int(std::floor(e->position().y()))));
}

void ContentWidget::press(QPoint at, bool double_click)
{
    core_.pointer_pressed();
    if (!model() || !ViewCore::model_free())
        return;
    ix_.pressed_part = 0;
    ix_.drag_value.reset();
    ix_.scrolling = nullptr;
    ix_.pointer = at;

    core_.input([&] {
        Window* w = model();
        if (!w)
            return;
        // A text area's scroll bar is drawn by the view, which finds the part pressed; the model
        // routes no mouse event to text areas.
        Control* top = w->scroll_hit(at.x(), at.y());
        if (top && top->kind() == ControlKind::TextArea && top->Enabled()) {
            auto& t = static_cast<TextArea&>(*top);
            const QPoint local = at - QPoint(t.Left(), t.Top());
            const TextLayout lay = text_layout(t);
            if (lay.scroll_bar.contains(local)) {
                press_view_bar(t, text_bar(t, lay, &ix_), local);
                return;
            }
        }
        loop().dispatch([&] {
            // A click in a background window brings it to the front first.
            if (!w->floating() && app().active_window() != w)
                w->user_activate();
            Control* target = w->hit(at.x(), at.y());
            w->pointer_press(at.x(), at.y());
            if (!target || !target->Enabled() || !target->shown() || !target->interactive())
                return;
            press_control(*target, at - QPoint(target->Left(), target->Top()), double_click);
        });
    });
    update();
}

void ContentWidget::press_control(Control& target, QPoint local, bool double_click)
{
    // The view finds what lies under the press in what it draws; the control decides what that does.
    switch (target.kind()) {
    case ControlKind::ListBox: {
        auto& l = static_cast<ListBox&>(target);
        measure_scroll(l);
        const ListLayout lay = list_layout(l);
        if (lay.scroll_bar && lay.scroll_bar->contains(local)) {
            press_view_bar(l, list_bar(l, lay, &ix_), local);
            return;
        }
        l.press_row(lay.rows.contains(local) ? (local.y() - lay.rows.top()) / lay.row_height : -1, double_click);
        return;
    }
    case ControlKind::Slider:
    case ControlKind::ScrollBar: {
        auto& r = static_cast<RangeControl&>(target);
        const Bar bar = range_bar(r, nullptr);
        const int part = bar.part_at(local);
        ix_.pressed_part = part;
        if (!bar.scroll_bar) {
            // A click on the track takes the thumb there; the value comes on release.
            ix_.pressed_part = QStyle::SC_SliderHandle;
            ix_.grab_offset = bar.grab_offset(part == QStyle::SC_SliderHandle ? local : QPoint(-1, -1));
            r.grab_thumb(part == QStyle::SC_SliderHandle ? r.Value() : bar.value_at(local, ix_.grab_offset));
            return;
        }
        if (part == QStyle::SC_ScrollBarSlider) {
            ix_.grab_offset = bar.grab_offset(local);
            r.grab_thumb(r.Value());
        } else if (const auto step = step_of(part)) {
            r.step(*step);
        }
        return;
    }
    default:
        // Buttons and check boxes act on a release inside them; the model does that.
        return;
    }
}

void ContentWidget::press_view_bar(Control& c, const Bar& bar, QPoint local)
{
    const int part = bar.part_at(local);
    ix_.scrolling = &c;
    ix_.pressed_part = part;
    if (part == QStyle::SC_ScrollBarSlider) {
        ix_.grab_offset = bar.grab_offset(local);
        ix_.drag_value = bar.opt.sliderValue;
    } else if (const auto step = step_of(part)) {
        scroll_of(c).step(*step);
        update();
    }
}

ScrollPosition& ContentWidget::scroll_of(Control& c)
{
    // Only lists and text areas carry a scroll bar of their own.
    measure_scroll(c);
    if (c.kind() == ControlKind::ListBox)
        return static_cast<ListBox&>(c).scroll();
    return static_cast<TextArea&>(c).scroll();
}

void ContentWidget::drag(QPoint at)
{
    if (ix_.scrolling && ix_.drag_value) {
        Control& c = const_cast<Control&>(*ix_.scrolling);
        const QPoint local = at - QPoint(c.Left(), c.Top());
        if (c.kind() == ControlKind::ListBox) {
            auto& l = static_cast<ListBox&>(c);
            ix_.drag_value = list_bar(l, list_layout(l), &ix_).value_at(local, ix_.grab_offset);
        } else {
            auto& t = static_cast<TextArea&>(c);
            const TextLayout lay = text_layout(t);
            ix_.drag_value = text_bar(t, lay, &ix_).value_at(local, ix_.grab_offset);
        }
        update();
        return;
    }
    // Whether the pointer is over a pressed button still is the model's (Window::pointer_move).
    const Control* c = model()->pressed();
    if (!c)
        return;
    const QPoint local = at - QPoint(c->Left(), c->Top());
    if (auto* r = dynamic_cast<RangeControl*>(const_cast<Control*>(c)); r && r->thumb_held()) {
        // The thumb follows the pointer; the value waits for the release.
        r->drag_thumb(range_bar(*r, &ix_).value_at(local, ix_.grab_offset));
        update();
    }
}

void ContentWidget::release(QPoint at)
{
    if (!model())
        return;
    if (ix_.scrolling) {
        if (ix_.drag_value)
            scroll_of(const_cast<Control&>(*ix_.scrolling)).set(*ix_.drag_value);
        ix_.scrolling = nullptr;
        ix_.drag_value.reset();
        ix_.pressed_part = 0;
        update();
        return;
    }
    Window* pressed_in = model();
    ix_.pressed_part = 0;
    ix_.drag_value.reset();
    if (!pressed_in)
        return;
    core_.input([this, pressed_in, at] {
        Window* w = model();
        if (w != pressed_in)
            return; // closed meanwhile: its controls are gone
        // A held thumb gives its value in the model's release handling.
        w->pointer_release(at.x(), at.y());
    });
    update();
}

void ContentWidget::wheelEvent(QWheelEvent* e)
{
    Window* w = model();
    if (!w || !ViewCore::model_free())
        return;
    // Qt counts a notch as 120 eighths of a degree; the model takes whole notches and decides.
    const int notches = e->angleDelta().y() / 120;
    if (notches == 0)
        return;
    const QPoint at(int(std::floor(e->position().x())), int(std::floor(e->position().y())));
    // What a list or a text area under the pointer can scroll is measured from the view's layout.
    if (Control* c = w->scroll_hit(at.x(), at.y()))
        measure_scroll(*c);
    core_.input([self = QPointer<ContentWidget>(this), at, notches] {
        if (Window* w = self ? self->model() : nullptr)
            w->wheel(at.x(), at.y(), notches);
    });
    update();
    e->accept();
}

void ContentWidget::leaveEvent(QEvent*)
{
    ix_.pointer = QPoint(-1, -1);
    hovered_bar_ = nullptr;
    // A window being taken down hears its last Leave after the model has let it go.
    if (!model())
        return;
    core_.input_if_free([&] {
        if (Window* w = model())
            w->pointer_leave();
    });
    update();
}

void ContentWidget::keyPressEvent(QKeyEvent* e)
{
    if (!model())
        return;
    const MacKey k = mac_key(*e);
    if (k.modifier) {
        keyboard().press(k.code);
        return;
    }
    core_.input([self = QPointer<ContentWidget>(this), k] {
        Window* w = self ? self->model() : nullptr;
        if (!w)
            return;
        // Keys typed over a floating window belong to the front window, as on the Mac.
        Window* target = w->floating() && app().front_window() ? app().front_window() : w;
        target->key_press(k.text, k.code);
    });
}

void ContentWidget::keyReleaseEvent(QKeyEvent* e)
{
    // An auto-repeated key is still down.
    if (e->isAutoRepeat())
        return;
    keyboard().release(mac_key(*e).code);
}

} // namespace plat::qt
