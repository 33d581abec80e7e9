#include "platform/window.h"

#include "platform/application.h"
#include "platform/event_loop.h"
#include "platform/failure.h"
#include "platform/system.h"

#include <algorithm>

namespace plat {

Window::Window() = default;
Window::~Window() = default;

void adopt_window(std::shared_ptr<Window> w) { app().adopt(std::move(w)); }

void Window::apply(const WindowSpec& s)
{
    spec_ = s;
    title_ = s.title;
    frame_ = s.frame;
    placement_ = s.placement;
    bounds_ = {s.left, s.top, s.width, s.height};
    has_back_color_ = s.has_back_color;
    back_color_ = s.back_color;
    backdrop_ = s.backdrop ? s.backdrop() : nullptr;
    menu_bar_visible_ = s.menu_bar_visible;
    surface_.resize(s.width, s.height);
    touch();
}

void Window::build()
{
    Layout();
    bind_events();
    for (auto& c : controls_)
        if (c->on_open)
            c->on_open(*c);
    for (Timer* t : timers_)
        t->start_from_design();
    if (on_open)
        on_open();
    if (spec_.visible)
        Show();
}

Control& Window::create_control(const ControlSpec& row)
{
    Control& ctl = *controls_.emplace_back(make_control(*this, row));
    by_name_.emplace(row.name, &ctl);

    // Design-time values first; no handler is bound yet, so none runs.
    ctl.apply(row);
    if (!row.parent.empty())
        ctl.set_parent(find(row.parent));
    give_tab_place(ctl);
    return ctl;
}

void Window::give_tab_place(Control& c)
{
    // The controls that take part are numbered in creation order from 0; one inside a control that
    // has a place counts within that control, so it takes no place from the window's own order.
    const bool takes_part =
        spec_.tab_order == TabOrder::DrawnControls ? c.drawn() : c.takes_focus() || c.interactive();
    if (!takes_part)
        return;
    const Control* within = c.parent() && c.parent()->TabIndex() >= 0 ? c.parent() : nullptr;
    c.set_tab_index(next_tab_place_[within]++);
}

Control* Window::find(const std::string& name, int index) const
{
    auto [lo, hi] = by_name_.equal_range(name);
    for (auto it = lo; it != hi; ++it)
        if (it->second->Index() == index)
            return it->second;
    return nullptr;
}

std::vector<Control*> Window::named(const std::string& name) const
{
    std::vector<Control*> found;
    auto [lo, hi] = by_name_.equal_range(name);
    for (auto it = lo; it != hi; ++it)
        found.push_back(it->second);
    return found;
}

void Window::set_title(std::string t)
{
    title_ = std::move(t);
    touch();
}

void Window::set_left(int v) { set_position(v, bounds_.top); }
void Window::set_top(int v) { set_position(bounds_.left, v); }

void Window::set_position(int left, int top)
{
    bounds_.left = left;
    bounds_.top = top;
    if (!placed_)
        placed_by_code_ = true;
    if (visible_)
        keep_on_screen();
    touch();
}

Margins Window::frame_margins() const
{
    Margins m = framed() ? screen().WindowFrame : Margins{};
    if (shows_menu_bar())
        m.top += screen().MenuBarHeight;
    return m;
}

Rect Window::frame_bounds() const
{
    const Margins m = frame_margins();
    return {bounds_.left - m.left, bounds_.top - m.top, bounds_.width + m.left + m.right,
            bounds_.height + m.top + m.bottom};
}

void Window::keep_on_screen()
{
    const Rect frame = frame_bounds();
    const Rect placed = on_screen(frame, screen());
    if (placed == frame)
        return;
    bounds_.left += placed.left - frame.left;
    bounds_.top += placed.top - frame.top;
    touch();
}

namespace {

// The topmost shown window other than w that is not floating: the one w is shown over.
const Window* window_below(const Window& w)
{
    const auto& ws = app().windows();
    for (auto it = ws.rbegin(); it != ws.rend(); ++it)
        if (it->get() != &w && (*it)->Visible() && !(*it)->floating())
            return it->get();
    return nullptr;
}

} // namespace

void Window::place_at_first_show()
{
    if (placed_by_code_)
        return;
    // The whole frame is centred, menu bar included.
    const Rect frame = frame_bounds();
    const auto centre_in = [&](const Rect& area) {
        bounds_.left = area.left + (area.width - frame.width) / 2 + (bounds_.left - frame.left);
        bounds_.top = area.top + (area.height - frame.height) / 2 + (bounds_.top - frame.top);
    };
    const Window* below = window_below(*this);
    switch (placement_) {
    case Placement::Default:
        // What a window manager gives a new window of its own accord: a step down and to the right
        // of the window it opens over, so that window's title stays in sight (kept on the screen
        // when it shows), or the middle of the main screen when it opens over none.
        if (below) {
            const Rect over = below->frame_bounds();
            bounds_.left = over.left + kCascadeStep + (bounds_.left - frame.left);
            bounds_.top = over.top + kCascadeStep + (bounds_.top - frame.top);
        } else {
            centre_in(screen().available());
        }
        break;
    case Placement::MainScreen: centre_in(screen().available()); break;
    case Placement::OverParent: centre_in(below ? below->bounds() : screen().available()); break;
    case Placement::ParentScreen: centre_in(below ? screen_area_holding(below->bounds(), screen()) : screen().available()); break;
    }
    touch();
}

void Window::set_size(int width, int height)
{
    bounds_.width = width;
    bounds_.height = height;
    surface_.resize(width, height);
    mark_dirty({0, 0, width, height});
    touch();
}

void Window::set_back_color(Color c)
{
    back_color_ = c;
    mark_dirty({0, 0, bounds_.width, bounds_.height});
}

void Window::set_has_back_color(bool v)
{
    has_back_color_ = v;
    mark_dirty({0, 0, bounds_.width, bounds_.height});
}

void Window::set_backdrop(Picture* p)
{
    backdrop_ = p;
    mark_dirty({0, 0, bounds_.width, bounds_.height});
}

void Window::Show()
{
    if (closed_)
        return;
    const bool was_visible = visible_;
    visible_ = true;
    if (!was_visible)
        tell_controls_shown();
    if (!placed_) {
        placed_ = true;
        place_at_first_show();
    }
    keep_on_screen();
    app().bring_to_front(*this);
    Refresh(true);
    app().activate(*this);
}

void Window::Hide()
{
    if (!visible_)
        return;
    visible_ = false;
    tell_controls_shown();
    if (pointer_inside_) {
        pointer_inside_ = false;
        hovered_ = nullptr;
        captured_ = nullptr;
    }
    touch();
    app().window_hidden(*this);
}

void Window::Refresh(bool erase)
{
    repaint({0, 0, bounds_.width, bounds_.height}, erase);
    touch();
}

void Window::Close()
{
    if (closed_)
        return;
    if (!close_raised_) {
        close_raised_ = true;
        bool quit_before = app().quitting();
        if (on_close)
            on_close();
        if (closed_)
            return;
        // Its own Close asked to quit: it stays in place until the quit sequence, whose CancelClose
        // may still read it, closes it without raising Close a second time.
        if (!quit_before && app().quitting() && !app().quit_done())
            return;
    }
    closed_ = true;
    const bool was_visible = visible_;
    visible_ = false;
    if (was_visible)
        tell_controls_shown();
    app().window_closed(*this);
}

void Window::tell_controls_shown()
{
    for (const auto& control : controls_)
        control->window_shown(visible_);
}

Graphics& Window::graphics()
{
    if (!graphics_)
        graphics_ = std::make_unique<Graphics>(surface_, 0, 0, Rect{0, 0, 1 << 20, 1 << 20}, [this] { touch(); });
    return *graphics_;
}

void Window::mark_dirty(const Rect& r)
{
    if (r.empty())
        return;
    touch();
    // Each area stays on its own: two controls far apart that change in one event repaint their
    // own rectangles, not everything between them, so what code drew on the keys in between stays.
    for (const Rect& d : dirty_)
        if (d.intersected(r) == r)
            return;
    // An area this one covers would only be repainted twice.
    std::erase_if(dirty_, [&](const Rect& d) { return r.intersected(d) == d; });
    dirty_.push_back(r);
    if (!repaint_posted_) {
        repaint_posted_ = true;
        // A look change repaints that area once the current event has returned, as a platform
        // invalidation does; code drawing in the same event is not lost to it.
        std::weak_ptr<bool> alive = alive_;
        loop().post([this, alive] {
            if (alive.expired())
                return;
            run_repaints();
        });
    }
}

void Window::run_repaints()
{
    repaint_posted_ = false;
    const std::vector<Rect> areas = std::move(dirty_);
    dirty_.clear();
    for (const Rect& area : areas)
        repaint(area);
}

void Window::repaint(const Rect& area, bool erase)
{
    // The background and backdrop, then every shown control meeting the area, in creation order,
    // each within the area: erased, what code drew on the surface there is gone, a canvas's Paint
    // draws it again, and every later control lies over what the ones before it drew. Not erased,
    // the canvases paint over what is there.
    if (erase)
        surface_.clear(area);
    for (auto& c : controls_) {
        if (!c->drawn() || !c->shown() || !c->bounds().intersects(area))
            continue;
        Rect clip = c->bounds().intersected(area);
        if (erase)
            surface_.clear(clip);
        auto* canvas = dynamic_cast<Canvas*>(c.get());
        if (canvas && canvas->on_paint) {
            Graphics g(surface_, c->Left(), c->Top(), clip);
            canvas->on_paint(*canvas, g);
        }
    }
    touch();
}

namespace {

// The topmost control at (x, y) that `takes` the pointer.
template <class Takes>
Control* topmost(const std::vector<std::unique_ptr<Control>>& controls, int x, int y, Takes takes)
{
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        if ((*it)->bounds().contains(x, y) && takes(**it))
            return it->get();
    return nullptr;
}

} // namespace

Control* Window::hit(int x, int y) const
{
    return topmost(controls_, x, y, [](const Control& c) { return c.mouse_opaque(); });
}

Control* Window::scroll_hit(int x, int y) const
{
    return topmost(controls_, x, y, [](const Control& c) {
        return c.mouse_opaque() || (c.kind() == ControlKind::TextArea && c.drawn() && c.shown());
    });
}

void Window::set_hover(Control* c)
{
    if (c == hovered_)
        return;
    Control* old = hovered_;
    hovered_ = c;
    touch();
    // The new control hears of the pointer before the old one hears it has gone. A hidden or
    // disabled control takes no input, so it hears neither.
    auto hears = [](Control* x) { return x && x->shown() && x->Enabled(); };
    if (hears(c) && c->on_mouse_enter)
        c->on_mouse_enter(*c);
    if (hears(old) && old->on_mouse_exit)
        old->on_mouse_exit(*old);
}

void Window::pointer_move(int x, int y)
{
    loop().dispatch([&] {
        if (!pointer_inside_) {
            pointer_inside_ = true;
            if (on_mouse_enter)
                on_mouse_enter();
        }
        if (Control* p = pressed_) {
            const bool inside = p->bounds().contains(x, y);
            if (inside != pressed_inside_) {
                pressed_inside_ = inside;
                p->changed();
            }
            return;
        }
        if (captured_)
            return;
        Control* c = hit(x, y);
        set_hover(c);
        if (c) {
            if (c->Enabled() && c->on_mouse_move)
                c->on_mouse_move(*c, x - c->Left(), y - c->Top());
        } else if (on_mouse_move) {
            on_mouse_move(x, y);
        }
    });
}

void Window::pointer_press(int x, int y)
{
    loop().dispatch([&] {
        take_click();
        Control* c = hit(x, y);
        set_hover(c);
        if (!c) {
            if (on_mouse_down)
                on_mouse_down(x, y);
            return;
        }
        if (!c->Enabled())
            return;
        if (c->takes_focus())
            focus_ = c;
        if (c->interactive()) {
            pressed_ = c;
            pressed_inside_ = true;
            return;
        }
        if (c->on_mouse_down && c->on_mouse_down(*c, x - c->Left(), y - c->Top()))
            captured_ = c;
    });
}

void Window::pointer_release(int x, int y)
{
    loop().dispatch([&] {
        if (Control* c = captured_) {
            captured_ = nullptr;
            if (c->on_mouse_up)
                c->on_mouse_up(*c, x - c->Left(), y - c->Top());
        } else if (Control* p = pressed_) {
            pressed_ = nullptr;
            pressed_inside_ = false;
            // A held thumb gives its value on the release, wherever the pointer is.
            if (auto* r = dynamic_cast<RangeControl*>(p))
                r->release_thumb();
            // A button acts on a release inside it.
            if (p->bounds().contains(x, y) && p->Enabled() && p->shown())
                p->click();
        }
        set_hover(hit(x, y));
    });
}

void Window::pointer_leave()
{
    loop().dispatch([&] {
        if (captured_ || pressed_)
            return;
        set_hover(nullptr);
        if (pointer_inside_) {
            pointer_inside_ = false;
            if (on_mouse_exit)
                on_mouse_exit();
        }
    });
}

void Window::key_press(const std::string& text, int code)
{
    keyboard().press(code);
    loop().dispatch([&] {
        if (focus_ && focus_->shown() && focus_->Enabled() && focus_->key(text, code))
            return;
        if (on_key_down)
            on_key_down(text);
    });
}

void Window::user_moved(int left, int top)
{
    if (left == bounds_.left && top == bounds_.top)
        return;
    bounds_.left = left;
    bounds_.top = top;
    loop().post([alive = std::weak_ptr<bool>(alive_), this] {
        if (!alive.expired() && on_moved)
            on_moved();
    });
}

void Window::wheel(int x, int y, int notches)
{
    loop().dispatch([&] {
        Control* c = scroll_hit(x, y);
        if (c && c->Enabled())
            c->wheel(notches);
    });
}

void Window::user_close()
{
    loop().dispatch([&] { Close(); });
}

void Window::user_activate()
{
    loop().dispatch([&] {
        app().bring_to_front(*this);
        take_click();
    });
}

void Window::take_click()
{
    // A floating window hears its own Activate on every click and never takes the activation.
    if (floating()) {
        app().activate(*this);
        return;
    }
    // A click on any other window is a floating window's Deactivate, once.
    auto windows = app().windows();
    for (auto& w : windows) {
        if (w.get() != this && w->floating_active_) {
            w->floating_active_ = false;
            if (w->on_deactivate)
                w->on_deactivate();
        }
    }
    if (app().active_window() != this)
        app().activate(*this);
}

} // namespace plat
