#pragma once
// A window's event bindings as data: one row per (control, event, handler), read by one binder that
// a window's bind_control calls once a control's design values are in place.
#include "platform/control.h"
#include "platform/graphics.h"
#include "platform/timer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

enum class ControlEvent {
    Action,
    ValueChanged,
    MouseEnter,
    MouseExit,
    MouseDown,
    Open,
    Change,
    DoubleClick,
    KeyDown,
    MouseMove,
    MouseUp,
    Paint,
};

template <class W>
struct EventBinding {
    const char* control;
    ControlEvent event;
    void (W::*handler)() = nullptr;
    bool (W::*press)(int32_t X, int32_t Y) = nullptr; // MouseDown
    void (W::*indexed)(int32_t index) = nullptr;       // a handler shared by a control array
    // Handlers shared by a control array that take the event's own arguments too; the index is the
    // sender's, read when the event fires.
    bool (W::*indexed_press)(int32_t index, int32_t X, int32_t Y) = nullptr;   // MouseDown
    void (W::*indexed_pointer)(int32_t index, int32_t X, int32_t Y) = nullptr; // MouseMove, MouseUp
    void (W::*indexed_paint)(int32_t index, plat::Graphics& g) = nullptr;      // Paint
    bool (W::*key)(const std::string& Key) = nullptr;                          // KeyDown
};

namespace event_bindings_detail {

template <class W>
std::function<void()> call(W& w, const EventBinding<W>& b, plat::Control& c)
{
    if (b.indexed) {
        int32_t index = c.Index();
        return [&w, h = b.indexed, index] { (w.*h)(index); };
    }
    return [&w, h = b.handler] { (w.*h)(); };
}

} // namespace event_bindings_detail

// Binds every row of the table that names this control.
template <class W, std::size_t N>
void bind_events(W& w, plat::Control& c, const EventBinding<W> (&table)[N])
{
    using event_bindings_detail::call;
    for (const auto& b : table) {
        if (c.name() != b.control)
            continue;
        switch (b.event) {
        case ControlEvent::Action:
            if (auto* bb = dynamic_cast<plat::BevelButton*>(&c))
                bb->on_action = [f = call(w, b, c)](plat::BevelButton&) { f(); };
            else if (auto* cb = dynamic_cast<plat::CheckBox*>(&c))
                cb->on_action = [f = call(w, b, c)](plat::CheckBox&) { f(); };
            else if (auto* pb = dynamic_cast<plat::PushButton*>(&c))
                pb->on_action = [f = call(w, b, c)](plat::PushButton&) { f(); };
            else if (auto* t = dynamic_cast<plat::Timer*>(&c))
                t->on_action = [f = call(w, b, c)](plat::Timer&) { f(); };
            break;
        case ControlEvent::ValueChanged:
            if (auto* r = dynamic_cast<plat::RangeControl*>(&c))
                r->on_value_changed = [f = call(w, b, c)](plat::RangeControl&) { f(); };
            break;
        case ControlEvent::MouseEnter:
            c.on_mouse_enter = [f = call(w, b, c)](plat::Control&) { f(); };
            break;
        case ControlEvent::MouseExit:
            c.on_mouse_exit = [f = call(w, b, c)](plat::Control&) { f(); };
            break;
        case ControlEvent::MouseDown:
            if (b.indexed_press)
                c.on_mouse_down = [&w, h = b.indexed_press](plat::Control& s, int x, int y) {
                    return (w.*h)(s.Index(), x, y);
                };
            else
                c.on_mouse_down = [&w, h = b.press](plat::Control&, int x, int y) { return (w.*h)(x, y); };
            break;
        case ControlEvent::MouseMove:
            c.on_mouse_move = [&w, h = b.indexed_pointer](plat::Control& s, int x, int y) { (w.*h)(s.Index(), x, y); };
            break;
        case ControlEvent::MouseUp:
            c.on_mouse_up = [&w, h = b.indexed_pointer](plat::Control& s, int x, int y) { (w.*h)(s.Index(), x, y); };
            break;
        case ControlEvent::Paint:
            if (auto* cv = dynamic_cast<plat::Canvas*>(&c))
                cv->on_paint = [&w, h = b.indexed_paint](plat::Canvas& s, plat::Graphics& g) { (w.*h)(s.Index(), g); };
            break;
        case ControlEvent::Change:
            if (auto* l = dynamic_cast<plat::ListBox*>(&c))
                l->on_change = [f = call(w, b, c)](plat::ListBox&) { f(); };
            break;
        case ControlEvent::DoubleClick:
            if (auto* l = dynamic_cast<plat::ListBox*>(&c))
                l->on_double_click = [f = call(w, b, c)](plat::ListBox&) { f(); };
            break;
        case ControlEvent::KeyDown:
            if (auto* l = dynamic_cast<plat::ListBox*>(&c))
                l->on_key_down = [&w, h = b.key](plat::ListBox&, const std::string& k) { return (w.*h)(k); };
            break;
        case ControlEvent::Open:
            c.on_open = [f = call(w, b, c)](plat::Control&) { f(); };
            break;
        }
    }
}

} // namespace plat
