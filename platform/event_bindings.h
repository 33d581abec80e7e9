#pragma once
// A window's event bindings as data: one row per (control, event, handler). Each event kind has its
// own row maker, which takes only a handler of that event's shape, so a handler paired with the
// wrong event does not compile. One binder reads the table once every control of the window
// exists; a row that names no control, or an event its control does not have, fails the window's
// build, so a wrong row shows at start-up instead of leaving a handler that never runs.
//
//     const plat::EventBinding<W> kBindings[] = {
//         plat::value_changed("Slider1", &W::Slider1_ValueChanged), // void()
//         plat::press("Canvas1", &W::Canvas1_MouseDown),            // a control array: bool(index, X, Y)
//     };
//     void W::bind_events() { plat::bind_events(*this, kBindings); }
#include "platform/control.h"
#include "platform/failure.h"
#include "platform/graphics.h"
#include "platform/timer.h"
#include "platform/window.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

// A binding table that does not fit its window.
class BadBinding final : public Failure {
public:
    explicit BadBinding(const std::string& what) : Failure("bad event binding: " + what) {}
};

// One row, made by the maker of its event kind below.
template <class W>
struct EventBinding {
    const char* control;
    const char* event;
    // Puts the handler into the control's slot for the event; false when the control has none.
    std::function<bool(W&, Control&)> attach;
};

namespace event_bindings_detail {

template <class Shape>
struct with_index;
template <class R, class... A>
struct with_index<R(A...)> {
    using type = R(int32_t index, A...);
};

// A handler of the event's own shape, or of that shape with a control array's index first.
template <class H, class Shape>
concept Fits = std::same_as<H, Shape> || std::same_as<H, typename with_index<Shape>::type>;

template <class W, class R, class... A>
auto plain(W& w, R (W::*h)(A...))
{
    return [&w, h](Control&, A... a) -> R { return (w.*h)(a...); };
}

// The index is the sender's, read when the event fires.
template <class W, class R, class... A>
auto indexed(W& w, R (W::*h)(int32_t, A...))
{
    return [&w, h](Control& sender, A... a) -> R { return (w.*h)(sender.Index(), a...); };
}

// Sets f into the slot when the control belongs to the family that has it.
template <class Family, class Slot, class F>
bool set(Control& c, Slot Family::*slot, const F& f)
{
    auto* member = dynamic_cast<Family*>(&c);
    if (!member)
        return false;
    member->*slot = f;
    return true;
}

template <class Family, class Slot>
auto slot(Slot Family::*s)
{
    return [s](Control& c, const auto& f) { return set(c, s, f); };
}

// The mouse reaches only controls that are drawn: a timer or a note player has no mouse events.
template <class Slot>
auto mouse(Slot Control::*s)
{
    return [s](Control& c, const auto& f) { return c.drawn() && set(c, s, f); };
}

template <class Shape, class W, class H, class Place>
EventBinding<W> row(const char* control, const char* event, H W::*h, Place place)
{
    return {control, event, [h, place](W& w, Control& c) {
                if constexpr (std::same_as<H, Shape>)
                    return place(c, plain(w, h));
                else
                    return place(c, indexed(w, h));
            }};
}

} // namespace event_bindings_detail

// ---- the row makers: one per event kind
// Each takes the handler of its event's shape, or that shape with the index first (int32_t index)
// for a handler a control array shares.

// A button's click, a check box's change of value, a timer's firing.
template <class W, class H>
    requires event_bindings_detail::Fits<H, void()>
EventBinding<W> action(const char* control, H W::*h)
{
    using namespace event_bindings_detail;
    return row<void()>(control, "Action", h, [](Control& c, const auto& f) {
        return set(c, &Button::on_action, f) || set(c, &Timer::on_action, f);
    });
}

// A slider's or scroll bar's value changed.
template <class W, class H>
    requires event_bindings_detail::Fits<H, void()>
EventBinding<W> value_changed(const char* control, H W::*h)
{
    using namespace event_bindings_detail;
    return row<void()>(control, "ValueChanged", h, slot(&RangeControl::on_value_changed));
}

// A list's selection changed.
template <class W, class H>
    requires event_bindings_detail::Fits<H, void()>
EventBinding<W> change(const char* control, H W::*h)
{
    using namespace event_bindings_detail;
    return row<void()>(control, "Change", h, slot(&ListBox::on_change));
}

template <class W, class H>
    requires event_bindings_detail::Fits<H, void()>
EventBinding<W> double_click(const char* control, H W::*h)
{
    using namespace event_bindings_detail;
    return row<void()>(control, "DoubleClick", h, slot(&ListBox::on_double_click));
}

// A key while a list has the focus: bool(Key), true when the handler consumed it.
template <class W, class H>
    requires event_bindings_detail::Fits<H, bool(const std::string&)>
EventBinding<W> key_down(const char* control, H W::*h)
{
    using namespace event_bindings_detail;
    return row<bool(const std::string&)>(control, "KeyDown", h, slot(&ListBox::on_key_down));
}

// A canvas painting itself: void(g), g's origin at the canvas.
template <class W, class H>
    requires event_bindings_detail::Fits<H, void(Graphics&)>
EventBinding<W> paint(const char* control, H W::*h)
{
    using namespace event_bindings_detail;
    return row<void(Graphics&)>(control, "Paint", h, slot(&Canvas::on_paint));
}

// Any control, once the window is built.
template <class W, class H>
    requires event_bindings_detail::Fits<H, void()>
EventBinding<W> open(const char* control, H W::*h)
{
    using namespace event_bindings_detail;
    return row<void()>(control, "Open", h, slot(&Control::on_open));
}

template <class W, class H>
    requires event_bindings_detail::Fits<H, void()>
EventBinding<W> mouse_enter(const char* control, H W::*h)
{
    using namespace event_bindings_detail;
    return row<void()>(control, "MouseEnter", h, mouse(&Control::on_mouse_enter));
}

template <class W, class H>
    requires event_bindings_detail::Fits<H, void()>
EventBinding<W> mouse_exit(const char* control, H W::*h)
{
    using namespace event_bindings_detail;
    return row<void()>(control, "MouseExit", h, mouse(&Control::on_mouse_exit));
}

// MouseDown: bool(X, Y), true to take the mouse until the release (MouseMove and MouseUp follow).
template <class W, class H>
    requires event_bindings_detail::Fits<H, bool(int32_t, int32_t)>
EventBinding<W> press(const char* control, H W::*h)
{
    using namespace event_bindings_detail;
    return row<bool(int32_t, int32_t)>(control, "MouseDown", h, mouse(&Control::on_mouse_down));
}

template <class W, class H>
    requires event_bindings_detail::Fits<H, void(int32_t, int32_t)>
EventBinding<W> mouse_move(const char* control, H W::*h)
{
    using namespace event_bindings_detail;
    return row<void(int32_t, int32_t)>(control, "MouseMove", h, mouse(&Control::on_mouse_move));
}

template <class W, class H>
    requires event_bindings_detail::Fits<H, void(int32_t, int32_t)>
EventBinding<W> mouse_up(const char* control, H W::*h)
{
    using namespace event_bindings_detail;
    return row<void(int32_t, int32_t)>(control, "MouseUp", h, mouse(&Control::on_mouse_up));
}

// ---- the binder
// Binds every row to each control of its name (every element of a control array), in table order.
// Fails with every row that did not fit once the rest are bound.
template <class W, class Table>
void bind_events(W& w, const Table& table)
{
    std::string bad;
    auto report = [&bad](const std::string& what) { bad += (bad.empty() ? "" : "; ") + what; };
    for (const EventBinding<W>& b : table) {
        const std::vector<Control*> named = w.named(b.control);
        if (named.empty())
            report(std::string(b.control) + " names no control");
        for (Control* c : named) {
            if (!b.attach(w, *c)) {
                report(std::string(b.control) + " has no " + b.event + " event");
                break;
            }
        }
    }
    if (!bad.empty())
        throw BadBinding((w.Title().empty() ? "" : "in \"" + w.Title() + "\": ") + bad);
}

} // namespace plat
