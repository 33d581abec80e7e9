#pragma once
// Windows: built from layout data (window properties, then one row per control in creation order),
// shown and hidden, moved, drawn on, and fed the user's input. The model does its own hit-testing,
// press capture and enter/exit dispatch; the view only reports raw pointer and key events.
#include "platform/control.h"
#include "platform/failure.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "platform/timer.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {

enum class Frame { Document = 0, MovableModal = 1, Floating = 3, ShadowedBox = 5, Textured = 6 };
enum class Placement { Default = 0, OverParent = 1, MainScreen = 2, ParentScreen = 3 };
// How far down and right of the window below a window of the platform's default placement opens:
// a title bar's height and a little more.
inline constexpr int kCascadeStep = 32;
// Which controls have a place in a window's tab order: those that take the focus or a click, or
// every control the window draws (never a timer or a note player).
enum class TabOrder { InputControls, DrawnControls };

struct WindowSpec {
    std::string title;
    Frame frame = Frame::Document;
    Placement placement = Placement::Default;
    int left = 0, top = 0; // where the window is until it first shows (then its placement puts it)
    int width = 300, height = 200;
    int min_width = 0, min_height = 0, max_width = 32000, max_height = 32000;
    bool resizable = false;
    bool close_button = true, minimize_button = true, maximize_button = false;
    bool has_back_color = false;
    Color back_color{255, 255, 255};
    Picture* (*backdrop)() = nullptr;
    bool visible = false;
    bool menu_bar_visible = true;
    TabOrder tab_order = TabOrder::InputControls;
};

// One control of a layout: its kind, name, place and design-time values.
struct ControlSpec {
    ControlKind kind;
    std::string name{};
    int index = -1;
    int left = 0, top = 0, width = 0, height = 0;
    std::string text{}; // caption, text or the list's initial rows joined by '\n'
    Font font{};
    Color text_color{0, 0, 0};
    int text_align = 0;
    bool multiline = false;
    bool visible = true;
    bool enabled = true;
    int value = 0, minimum = 0, maximum = 100;
    int line_step = 1, page_step = 10;
    Picture* (*picture)() = nullptr; // backdrop, icon or image
    int icon_align = 1;
    int facing = 0;
    int mode = 0, period = 0; // timers
    bool immediate = false;   // note players: see NotePlayer::set_immediate
    Cursor cursor = Cursor::Standard;
    std::string parent{};     // name of the containing control
    bool default_button = false;
    bool border = true;
    Color back_color{255, 255, 255};
    int bevel = 0;
};

class Application;
class Window;
// Hands a new window to the application, which owns every live window.
void adopt_window(std::shared_ptr<Window> w);

class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Layout, controls, the window's bindings, the controls' Open events, the window's Open.
    void build();

    // ---- properties
    const std::string& Title() const { return title_; }
    void set_title(std::string t);
    Frame frame() const { return frame_; }
    Placement placement() const { return placement_; }
    bool floating() const { return frame_ == Frame::Floating; }
    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.width; }
    int Height() const { return bounds_.height; }
    Rect bounds() const { return bounds_; }
    // Code moves and sizes act at once and raise no Moved. A shown window is kept wholly on the
    // screen, menu bar included, so its menus can always be reached; Top and Left stay the content
    // area's.
    void set_left(int v);
    void set_top(int v);
    void set_position(int left, int top);
    void set_size(int width, int height);
    const WindowSpec& spec() const { return spec_; }
    bool HasBackColor() const { return has_back_color_; }
    Color BackColor() const { return back_color_; }
    void set_back_color(Color c);
    void set_has_back_color(bool v);
    Picture* Backdrop() const { return backdrop_; }
    void set_backdrop(Picture* p);
    bool MenuBarVisible() const { return menu_bar_visible_; }
    // A menu bar shows above the content area.
    // Floating windows are small palettes over the front window: they carry no menu bar.
    bool shows_menu_bar() const { return menu_bar_visible_ && frame_ != Frame::ShadowedBox && !floating(); }
    // The whole window on the screen: the content area, the menu bar it carries and the frame, title
    // bar and borders, a window manager puts around it.
    Rect frame_bounds() const;
    // How far that whole window reaches beyond the content area on each side, the menu bar counted in
    // the top; none from the window manager while its frame is not known.
    Margins frame_margins() const;
    // Every frame but the borderless box gets a title bar and borders from the window manager.
    bool framed() const { return frame_ != Frame::ShadowedBox; }

    bool Visible() const { return visible_; }
    void set_visible(bool v) { v ? Show() : Hide(); }
    // Visible, in front, fully repainted, then activated.
    void Show();
    void Hide();
    // An immediate full repaint; without `erase` the canvases paint over what code drew.
    void Refresh(bool erase = true);
    // Closes the window: Close event, then it is destroyed; its accessor builds it afresh.
    void Close();
    bool closed() const { return closed_; }

    // ---- the drawing surface
    Graphics& graphics();
    Surface& surface() { return surface_; }
    const Surface& surface() const { return surface_; }

    // ---- controls
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    // By name (and index in a control array); nothing when there is none. Never fails.
    Control* find(const std::string& name, int index = -1) const;
    // Every control of that name in creation order: one, or each element of a control array.
    std::vector<Control*> named(const std::string& name) const;
    template <class T>
    T* find_as(const std::string& name, int index = -1) const { return dynamic_cast<T*>(find(name, index)); }
    // A control that must exist: a missing one is a NilObject failure.
    template <class T>
    T& get(const std::string& name, int index = -1) const
    {
        auto* c = find_as<T>(name, index);
        if (!c)
            throw NilObjectException(name + (index >= 0 ? "(" + std::to_string(index) + ")" : ""));
        return *c;
    }

    // ---- events (the program binds them from its table in bind_events())
    std::function<void()> on_open, on_close, on_activate, on_deactivate, on_enable_menu_items, on_moved;
    std::function<void()> on_mouse_enter, on_mouse_exit;
    std::function<bool(int x, int y)> on_mouse_down;
    std::function<void(int x, int y)> on_mouse_move;
    std::function<bool(const std::string& key)> on_key_down;
    // Menu handlers by item name.
    std::map<std::string, std::function<bool()>> menu_handlers;

    // ---- input from the view or a test (window coordinates); each is one model event
    void pointer_move(int x, int y);
    void pointer_press(int x, int y);
    void pointer_release(int x, int y);
    void pointer_leave();
    void key_press(const std::string& text, int code);
    void user_moved(int left, int top);   // by the user or the window manager: raises Moved
    void user_close();                    // the close box
    void user_activate();                 // a click on a background window
    // The mouse wheel at (x, y), `notches` turned away from the user (negative: towards): the
    // enabled control scroll_hit() finds there takes it (a scroll bar, a list, a text area).
    void wheel(int x, int y, int notches);
    // The topmost control that takes the mouse at (x, y): shown, drawn, and binding a mouse event
    // or interactive; nothing over the window's own background.
    Control* hit(int x, int y) const;
    // What hit() finds, or a text area over it: a text area takes none of the program's mouse
    // events, but the wheel scrolls it and its scroll bar takes presses. The view asks here too
    // where a bar lies under the pointer.
    Control* scroll_hit(int x, int y) const;
    Control* hovered() const { return hovered_; }
    // The interactive control a press in progress began on, and whether the pointer is over it
    // still: a button shows itself down only then, and acts on a release only then.
    const Control* pressed() const { return pressed_; }
    bool pressed_inside() const { return pressed_inside_; }
    Control* focused() const { return focus_; }
    Control* captured() const { return captured_; }
    // What the pointer is over, with the pointer cursor it shows.
    Cursor cursor() const { return hovered_ ? hovered_->MouseCursor() : Cursor::Standard; }

    // ---- for the view
    uint64_t revision() const { return revision_; }
    void touch() { ++revision_; }
    void mark_dirty(const Rect& r);

protected:
    // The program's window class lays itself out here: window properties, then controls.
    virtual void Layout() = 0;
    // Binds the program's handlers, its controls', its own and its menu items' from one table
    // (event_bindings.h), once every control has its design values, so building runs no handler.
    virtual void bind_events() {}

    void apply(const WindowSpec& spec);
    Control& create_control(const ControlSpec& row);
    template <std::size_t N>
    void create_controls(const ControlSpec (&rows)[N])
    {
        for (const auto& r : rows)
            create_control(r);
    }
    void create_controls(const std::vector<ControlSpec>& rows)
    {
        for (const auto& r : rows)
            create_control(r);
    }

private:
    friend class Application;
    friend class Timer; // joins timers_ as it is created
    void set_hover(Control* c);
    void repaint(const Rect& area, bool erase = true);
    void run_repaints();
    // A user's click on this window, for activation.
    void take_click();
    void keep_on_screen();
    // The control's place in the tab order, by the window's one rule.
    void give_tab_place(Control& c);
    // Where a window shown for the first time goes, by its placement.
    void place_at_first_show();
    // Each control learns that the window was shown, or hidden or closed.
    void tell_controls_shown();

    WindowSpec spec_;
    std::string title_;
    Frame frame_ = Frame::Document;
    Placement placement_ = Placement::Default;
    Rect bounds_{0, 0, 300, 200};
    bool has_back_color_ = false;
    Color back_color_{255, 255, 255};
    Picture* backdrop_ = nullptr;
    bool menu_bar_visible_ = true;
    bool visible_ = false;
    bool closed_ = false;
    bool floating_active_ = false; // a floating window that heard Activate and no Deactivate since
    bool close_raised_ = false; // its Close event has run; it may still await the quit it asked for
    bool placed_ = false;         // shown once: placement no longer applies
    bool placed_by_code_ = false; // Top/Left set in code before the first show
    bool pointer_inside_ = false;
    Control* hovered_ = nullptr;
    Control* captured_ = nullptr;
    Control* pressed_ = nullptr; // an interactive control under a press
    bool pressed_inside_ = false; // the pointer is over pressed_ still
    Control* focus_ = nullptr;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<Timer*> timers_; // in creation order, each also among controls_
    std::multimap<std::string, Control*> by_name_;
    Surface surface_;
    std::unique_ptr<Graphics> graphics_;
    std::vector<Rect> dirty_; // each invalidated area as it was given, repainted on its own
    bool repaint_posted_ = false;
    uint64_t revision_ = 0;
    std::map<const Control*, int> next_tab_place_; // within each parent; nullptr: the window's own
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One instance per window class: created with its controls on first reference and afresh on the
// first reference after it was closed. Written as the program reads it: Applet1->StartWoutSilence().
template <class W>
class WindowAccessor {
public:
    W* operator->() { return &get(); }
    W& operator*() { return get(); }
    W& get()
    {
        auto live = instance_.lock();
        if (!live || live->closed()) {
            auto w = std::make_shared<W>();
            instance_ = w;
            adopt_window(w);
            w->build();
            return *w;
        }
        return *live;
    }
    // The live instance without creating one.
    W* existing() const
    {
        auto live = instance_.lock();
        return live && !live->closed() ? live.get() : nullptr;
    }

private:
    std::weak_ptr<W> instance_;
};

} // namespace plat
