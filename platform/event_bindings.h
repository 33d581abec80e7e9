#pragma once
// A window's event bindings as data: one table per window, one row per (source, event, handler),
// where the source is one of its controls, the window itself or a menu item. Each event kind has
// its own row maker, which takes only a handler of that event's shape, so a handler paired with the
// wrong event does not compile. One binder reads the table once every control of the window
// exists; a row that names no control, an event its control does not have, or an index handler
// on a control outside a control array, fails the window's build, so a wrong row shows at start-up
// instead of leaving a handler that never runs or hears no index.
//
//     const plat::EventBinding<W> kBindings[] = {
//         plat::value_changed("Slider1", &W::Slider1_ValueChanged), // void()
//         plat::press("Canvas1", &W::Canvas1_MouseDown),            // a control array: bool(index, X, Y)
//         plat::open(&W::Event_Open),                               // the window's own Open
//         plat::menu("FileOpen", &W::_FileOpen_Action),             // bool()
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
#include <utility>
#include <vector>

namespace plat {

// A binding table that does not fit its window.
class BadBinding final : public Failure {
public:
    explicit BadBinding(const std::string& what) : Failure("bad event binding: " + what) {}
};

namespace event_bindings_detail {
// What binding a control's row to one control came to.
enum class Fit { Bound, NoSuchEvent, NotInArray };
} // namespace event_bindings_detail

// One row, made by the maker of its event kind below.
template <class W>
struct EventBinding {
    enum class Source { Control, Window, MenuItem };
    Source source;
    const char* name;  // the control's or the menu item's; "" for the window's own events
    const char* event;
    // A control's row: puts the handler into the control's slot for the event, or says why not.
    std::function<event_bindings_detail::Fit(W&, Control&)> attach;
    // A row of the window's own event or of a menu item: puts the handler into the window.
    std::function<void(W&)> attach_to_window;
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
    return {EventBinding<W>::Source::Control, control, event,
            [h, place](W& w, Control& c) {
                if constexpr (std::same_as<H, Shape>) {
                    return place(c, plain(w, h)) ? Fit::Bound : Fit::NoSuchEvent;
                } else {
                    if (!place(c, indexed(w, h)))
                        return Fit::NoSuchEvent;
                    // Outside an array the handler would hear -1 for an index.
                    return c.Index() >= 0 ? Fit::Bound : Fit::NotInArray;
                }
            },
            {}};
}

// A row for one of the window's own events: the handler goes into the window's slot.
template <class Shape, class W, class H>
EventBinding<W> window_row(const char* event, std::function<Shape> Window::*slot, H W::*h)
{
    return {EventBinding<W>::Source::Window, "", event, {},
            [slot, h](W& w) { w.*slot = [&w, h](auto&&... a) { return (w.*h)(std::forward<decltype(a)>(a)...); }; }};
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

// ---- the window's own events: the handler's shape exactly, no index

template <class W, class H>
    requires std::same_as<H, void()>
EventBinding<W> open(H W::*h)
{
    return event_bindings_detail::window_row<void()>("Open", &Window::on_open, h);
}

template <class W, class H>
    requires std::same_as<H, void()>
EventBinding<W> close(H W::*h)
{
    return event_bindings_detail::window_row<void()>("Close", &Window::on_close, h);
}

template <class W, class H>
    requires std::same_as<H, void()>
EventBinding<W> activate(H W::*h)
{
    return event_bindings_detail::window_row<void()>("Activate", &Window::on_activate, h);
}

template <class W, class H>
    requires std::same_as<H, void()>
EventBinding<W> deactivate(H W::*h)
{
    return event_bindings_detail::window_row<void()>("Deactivate", &Window::on_deactivate, h);
}

template <class W, class H>
    requires std::same_as<H, void()>
EventBinding<W> enable_menu_items(H W::*h)
{
    return event_bindings_detail::window_row<void()>("EnableMenuItems", &Window::on_enable_menu_items, h);
}

template <class W, class H>
    requires std::same_as<H, void()>
EventBinding<W> moved(H W::*h)
{
    return event_bindings_detail::window_row<void()>("Moved", &Window::on_moved, h);
}

template <class W, class H>
    requires std::same_as<H, void()>
EventBinding<W> mouse_enter(H W::*h)
{
    return event_bindings_detail::window_row<void()>("MouseEnter", &Window::on_mouse_enter, h);
}

template <class W, class H>
    requires std::same_as<H, void()>
EventBinding<W> mouse_exit(H W::*h)
{
    return event_bindings_detail::window_row<void()>("MouseExit", &Window::on_mouse_exit, h);
}

// A press over no control: bool(X, Y).
template <class W, class H>
    requires std::same_as<H, bool(int32_t, int32_t)>
EventBinding<W> press(H W::*h)
{
    return event_bindings_detail::window_row<bool(int, int)>("MouseDown", &Window::on_mouse_down, h);
}

template <class W, class H>
    requires std::same_as<H, void(int32_t, int32_t)>
EventBinding<W> mouse_move(H W::*h)
{
    return event_bindings_detail::window_row<void(int, int)>("MouseMove", &Window::on_mouse_move, h);
}

// A key no control took: bool(Key).
template <class W, class H>
    requires std::same_as<H, bool(const std::string&)>
EventBinding<W> key_down(H W::*h)
{
    return event_bindings_detail::window_row<bool(const std::string&)>("KeyDown", &Window::on_key_down, h);
}

// ---- menu items: the window's handler for a chosen item, bool(), true when it handled the command
// (otherwise the application's handler runs).
template <class W, class H>
    requires std::same_as<H, bool()>
EventBinding<W> menu(const char* item, H W::*h)
{
    return {EventBinding<W>::Source::MenuItem, item, "Action", {},
            [item, h](W& w) { w.menu_handlers[item] = [&w, h] { return (w.*h)(); }; }};
}

// ---- the binder
// Binds every row in table order: a control's to each control of its name (every element of a
// control array), the window's own and the menu items' to the window. Fails with every row that
// did not fit once the rest are bound.
template <class W, class Table>
void bind_events(W& w, const Table& table)
{
    using event_bindings_detail::Fit;
    std::string bad;
    auto report = [&bad](const std::string& what) { bad += (bad.empty() ? "" : "; ") + what; };
    for (const EventBinding<W>& b : table) {
        if (b.source != EventBinding<W>::Source::Control) {
            b.attach_to_window(w);
            continue;
        }
        const std::vector<Control*> named = w.named(b.name);
        if (named.empty())
            report(std::string(b.name) + " names no control");
        for (Control* c : named) {
            const Fit fit = b.attach(w, *c);
            if (fit == Fit::NoSuchEvent)
                report(std::string(b.name) + " has no " + b.event + " event");
            if (fit == Fit::NotInArray)
                report(std::string(b.name) + " is in no control array, but its " + b.event + " handler takes an index");
            if (fit != Fit::Bound)
                break;
        }
    }
    if (!bad.empty())
        throw BadBinding((w.Title().empty() ? "" : "in \"" + w.Title() + "\": ") + bad);
}

} // namespace plat
