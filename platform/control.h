#pragma once
// Controls: the model of every kind of control a window can hold. Each control keeps its own
// state and reads its own design values from its layout row; the view only mirrors it. Setting a
// value or selection in code raises the same change event as the user's change, synchronously,
// and only when the value really changes.
//
// Kinds that share behaviour share a family base holding it once, with one typed callback slot:
// `Button` (bevel button, push button, check box: caption, font, Action), `RangeControl` (slider,
// scroll bar: value in a range, ValueChanged); a `ListBox` and a `Canvas` are families of one.
#include "platform/graphics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class Window;
struct ControlSpec; // one row of a window's layout (window.h)

enum class ControlKind {
    StaticText,
    BevelButton,
    PushButton,
    CheckBox,
    Slider,
    ScrollBar,
    ListBox,
    Canvas,
    ImageWell,
    PopupArrow,
    Separator,
    TextArea,
    NotePlayer,
    Timer,
};

enum class Cursor { Standard, PointingFinger };

// A press on a scroll bar's arrows (a line) or its track beside the thumb (a page).
enum class ScrollStep { LineBack, LineForward, PageBack, PageForward };
// Where a step by a line or a page from `value` goes, before any clamping.
int stepped(int value, ScrollStep s, int line, int page);

// How far a list (in rows) or a text area (in pixels) is scrolled: a position within
// [0, maximum], stepped by a line or a page. The view measures the extent from what it draws and
// hands it over; the position and every move of it are the model's.
class ScrollPosition {
public:
    int value() const { return value_; }
    int line() const { return line_; }
    // What fits: the last position, and the sizes of a line and a page. Keeps the position within.
    void set_extent(int maximum, int line, int page);
    // Clamped to [0, maximum].
    void set(int v);
    void step(ScrollStep s);
    // Scrolls the least that brings position `at` into the page shown.
    void show(int at);
    // The mouse wheel: three lines a notch, as on the Mac; `notches` turned away from the user
    // scroll back, towards the user (negative) forward.
    void wheel(int notches);

private:
    int value_ = 0, maximum_ = 0, line_ = 1, page_ = 1;
};

struct Font {
    std::string name = "System"; // "System" the UI font, "geneva" a sans, "Palatino" a serif
    double size = 0;             // points; 0 means the platform's default size
    bool bold = false, italic = false, underline = false;
};

class Control {
public:
    Control(Window& window, ControlKind kind, std::string name, int index);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Window& window() const { return *window_; }
    ControlKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    int Index() const { return index_; } // -1 outside a control array

    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.width; }
    int Height() const { return bounds_.height; }
    Rect bounds() const { return bounds_; }
    void set_bounds(Rect r);
    void set_left(int v) { set_bounds({v, bounds_.top, bounds_.width, bounds_.height}); }
    void set_top(int v) { set_bounds({bounds_.left, v, bounds_.width, bounds_.height}); }

    bool Visible() const { return visible_; }
    void set_visible(bool v);
    bool Enabled() const { return enabled_; }
    void set_enabled(bool v);
    Cursor MouseCursor() const { return cursor_; }
    void set_mouse_cursor(Cursor c);
    Control* parent() const { return parent_; }
    void set_parent(Control* p) { parent_ = p; }
    // The place in the window's tab order, given by the window as it creates the control; -1 for none.
    int TabIndex() const { return tab_index_; }

    // Shown, and every parent shown too.
    bool shown() const;
    // Takes the mouse: it binds a mouse event or is interactive. Others let it reach beneath.
    bool mouse_opaque() const;
    virtual bool interactive() const { return false; }
    virtual bool takes_focus() const { return false; }
    // A control that is invisible by nature (timer, note player) never draws or hit-tests.
    virtual bool drawn() const { return true; }

    // Mouse events; any control may bind them.
    std::function<void(Control&)> on_mouse_enter;
    std::function<void(Control&)> on_mouse_exit;
    std::function<void(Control&, int x, int y)> on_mouse_move;
    std::function<bool(Control&, int x, int y)> on_mouse_down;
    std::function<void(Control&, int x, int y)> on_mouse_up;
    std::function<void(Control&)> on_open;

    // The control's own press handling (interactive kinds): a click inside it.
    virtual void click() {}
    // A key while it has the focus; true when consumed.
    virtual bool key(const std::string& /*text*/, int /*code*/) { return false; }
    // The mouse wheel over it (Window::wheel): `notches` turned away from the user, negative
    // towards. Only what scrolls takes it.
    virtual void wheel(int /*notches*/) {}

    // Marks the control's rectangle for repainting (its look changed).
    void changed();

    // Takes the design values of its layout row; no event runs. Each kind reads the fields it
    // has after its family's (place, visibility, enabled and cursor here).
    virtual void apply(const ControlSpec& row);
    // Its window was shown, or hidden or closed.
    virtual void window_shown(bool /*shown*/) {}

private:
    friend class Window;
    void set_tab_index(int i) { tab_index_ = i; }

    Window* window_;
    ControlKind kind_;
    std::string name_;
    int index_;
    Rect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    Cursor cursor_ = Cursor::Standard;
    Control* parent_ = nullptr;
    int tab_index_ = -1;
};

class StaticText final : public Control {
public:
    using Control::Control;
    const std::string& Text() const { return text_; }
    void set_text(std::string t);
    Font font;
    Color TextColor;
    int TextAlign = 0; // 0 left, 1 centred, 2 right
    bool Multiline = false;
    void set_text_size(double size);
    void apply(const ControlSpec& row) override;

private:
    std::string text_;
};

// A control the user clicks to act: a caption in a font, and Action.
class Button : public Control {
public:
    using Control::Control;
    bool interactive() const override { return true; }
    const std::string& Caption() const { return caption_; }
    void set_caption(std::string c);
    Font font;
    std::function<void(Button&)> on_action;
    // A click inside it: Action.
    void click() override { raise_action(); }
    void apply(const ControlSpec& row) override;

protected:
    void raise_action();

private:
    std::string caption_;
};

class BevelButton final : public Button {
public:
    using Button::Button;
    Picture* Icon() const { return icon_; }
    void set_icon(Picture* p);
    int IconAlign = 1; // 1 centred, 3 right
    int Bevel = 0;
    void apply(const ControlSpec& row) override;

private:
    Picture* icon_ = nullptr;
};

class PushButton final : public Button {
public:
    using Button::Button;
    bool Default = false;
    void apply(const ControlSpec& row) override;
};

// A button that holds a value: a click turns it over, and Action follows every change of value.
class CheckBox final : public Button {
public:
    using Button::Button;
    bool Value() const { return value_; }
    // Raises Action when the value changes.
    void set_value(bool v);
    void click() override { set_value(!value_); }
    // Design-time value: no event.
    void init_value(bool v) { value_ = v; }
    void apply(const ControlSpec& row) override;

private:
    bool value_ = false;
};

// A slider or a scroll bar: a value held within [Minimum, Maximum].
class RangeControl : public Control {
public:
    using Control::Control;
    bool interactive() const override { return true; }
    int Value() const { return value_; }
    // Clamped to the range first; ValueChanged only when the held value changes.
    void set_value(int v);
    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    void set_range(int minimum, int maximum);
    int LineStep = 1, PageStep = 10;
    std::function<void(RangeControl&)> on_value_changed;
    void apply(const ControlSpec& row) override;

    // ---- the user's input, as the view delivers it
    // A press on an arrow or on the track beside the thumb: one step, one ValueChanged.
    void step(ScrollStep s);
    // A press that takes the thumb, showing `at`; the value waits for the release.
    void grab_thumb(int at);
    // The pointer moves with the thumb held: it shows `at`; only a live-scrolling control takes
    // that value (and raises ValueChanged) at once.
    void drag_thumb(int at);
    // The release: the value the thumb shows, with one ValueChanged if it differs.
    void release_thumb();
    bool thumb_held() const { return thumb_.has_value(); }
    // Where the thumb is drawn: the held thumb's place, or the value.
    int shown_value() const { return thumb_.value_or(value_); }
    virtual bool live_scroll() const { return false; }

private:
    int value_ = 0, min_ = 0, max_ = 100;
    std::optional<int> thumb_;
};

class Slider final : public RangeControl {
public:
    using RangeControl::RangeControl;
    // Whether a dragged thumb changes the value as it moves, or only where it is let go.
    bool LiveScroll = false;
    bool live_scroll() const override { return LiveScroll; }
};

class ScrollBar final : public RangeControl {
public:
    using RangeControl::RangeControl;
    bool takes_focus() const override { return true; }
    bool key(const std::string& text, int code) override;
    // A line a notch, one ValueChanged.
    void wheel(int notches) override;
};

class ListBox final : public Control {
public:
    using Control::Control;
    bool interactive() const override { return true; }
    bool takes_focus() const override { return true; }
    void AddRow(std::string text);
    void RemoveRow(int row);
    void DeleteAllRows();
    int ListCount() const { return int(rows_.size()); }
    // The row's text, or "" for a row that does not exist.
    std::string List(int row) const;
    int ListIndex() const { return index_; }
    // A row that does not exist selects nothing (-1). Change only when the selection changes.
    void set_list_index(int row);
    const std::vector<std::string>& rows() const { return rows_; }
    Font font;
    std::function<void(ListBox&)> on_change;
    std::function<void(ListBox&)> on_double_click;
    std::function<bool(ListBox&, const std::string& key)> on_key_down;
    bool key(const std::string& text, int code) override;
    // The first row shown.
    ScrollPosition& scroll() { return scroll_; }
    const ScrollPosition& scroll() const { return scroll_; }
    // A press on the rows, `shown_row` counted from the first row shown (-1 off the rows): selects
    // the row there, or nothing below the last row; a double click on a row then raises DoubleClick.
    void press_row(int shown_row, bool double_click);
    void wheel(int notches) override { scroll_.wheel(notches); }
    // Called by the view each time it has measured the list's extent afresh: a selection that
    // moved since the last call (by keys or by code) scrolls into view, while the user's own
    // scrolling stays; the first call only takes note of the selection.
    void follow_selection();
    // The initial rows are the row's text, one per line.
    void apply(const ControlSpec& row) override;

private:
    std::vector<std::string> rows_;
    int index_ = -1;
    ScrollPosition scroll_;
    std::optional<int> followed_selection_;
};

class Window;
class Canvas final : public Control {
public:
    using Control::Control;
    Picture* Backdrop() const { return backdrop_; }
    void set_backdrop(Picture* p);
    // Paint(g) with g's origin at the canvas; runs in the window's repaint pass.
    std::function<void(Canvas&, Graphics& g)> on_paint;
    void apply(const ControlSpec& row) override;

private:
    Picture* backdrop_ = nullptr;
};

class ImageWell final : public Control {
public:
    using Control::Control;
    Picture* Image() const { return image_; }
    void set_image(Picture* p);
    void apply(const ControlSpec& row) override;

private:
    Picture* image_ = nullptr;
};

class PopupArrow final : public Control {
public:
    using Control::Control;
    int Facing = 0; // 0 right, 1 left
    void apply(const ControlSpec& row) override;
};

class Separator final : public Control {
public:
    using Control::Control;
};

class TextArea final : public Control {
public:
    using Control::Control;
    bool takes_focus() const override { return true; }
    const std::string& Text() const { return text_; }
    void set_text(std::string t);
    Font font;
    Color TextColor;
    Color BackColor{255, 255, 255};
    bool Border = true;
    // Kept at the same distance from each window edge when the window is resized.
    bool lock_edges = true;
    // The pixels scrolled off the top.
    ScrollPosition& scroll() { return scroll_; }
    const ScrollPosition& scroll() const { return scroll_; }
    void wheel(int notches) override { scroll_.wheel(notches); }
    void apply(const ControlSpec& row) override;

private:
    std::string text_;
    ScrollPosition scroll_;
};

// An invisible control that plays notes on the sound output.
class NotePlayer final : public Control {
public:
    NotePlayer(Window& window, ControlKind kind, std::string name, int index);
    ~NotePlayer() override;
    bool drawn() const override { return false; }
    int Instrument() const { return instrument_; }
    void set_instrument(int program) { instrument_ = program; }
    void PlayNote(int pitch, int velocity);
    int player_id() const { return player_; }
    // Its notes answer the user's hand (a key heard as the pointer reaches it) rather than a
    // timer: while its window shows, the sound output sounds them as soon as it can.
    bool immediate() const { return immediate_; }
    void set_immediate(bool on);
    void apply(const ControlSpec& row) override;
    void window_shown(bool shown) override;

private:
    void tell_output();

    int player_;
    int instrument_ = 1;
    bool immediate_ = false;
    bool told_ = false; // what the sound output was last told
};

// A new control of the row's kind, named and indexed as the row says, before its design values.
std::unique_ptr<Control> make_control(Window& window, const ControlSpec& row);

} // namespace plat
