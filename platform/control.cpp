/*
 * Builds and updates the control models. make_control picks the class for a layout row's kind, and
 * each kind's apply() runs its family's apply first and then reads its own fields. Every setter
 * stores the value and calls changed(), which touches the window and marks the bounds for
 * repainting only when the control is drawn. Setters return early on an equal value, so change
 * events fire only on a real change. Range controls and scroll positions clamp what they hold, a
 * list box uses -1 for no selection, and a note player holds a sound-output player for as long as
 * it exists.
 */
#include "platform/control.h"

#include "platform/event_loop.h"
#include "platform/failure.h"
#include "platform/sound_output.h"
#include "platform/timer.h"
#include "platform/window.h"

#include <algorithm>

namespace plat {

Control::Control(Window& window, ControlKind kind, std::string name, int index)
    : window_(&window), kind_(kind), name_(std::move(name)), index_(index)
{
}

// A row whose kind matches none of the cases falls out of the switch to the throw.
std::unique_ptr<Control> make_control(Window& window, const ControlSpec& row)
{
    switch (row.kind) {
    case ControlKind::StaticText: return std::make_unique<StaticText>(window, row.kind, row.name, row.index);
    case ControlKind::BevelButton: return std::make_unique<BevelButton>(window, row.kind, row.name, row.index);
    case ControlKind::PushButton: return std::make_unique<PushButton>(window, row.kind, row.name, row.index);
    case ControlKind::CheckBox: return std::make_unique<CheckBox>(window, row.kind, row.name, row.index);
    case ControlKind::Slider: return std::make_unique<Slider>(window, row.kind, row.name, row.index);
    case ControlKind::ScrollBar: return std::make_unique<ScrollBar>(window, row.kind, row.name, row.index);
    case ControlKind::ListBox: return std::make_unique<ListBox>(window, row.kind, row.name, row.index);
    case ControlKind::Canvas: return std::make_unique<Canvas>(window, row.kind, row.name, row.index);
    case ControlKind::ImageWell: return std::make_unique<ImageWell>(window, row.kind, row.name, row.index);
    case ControlKind::PopupArrow: return std::make_unique<PopupArrow>(window, row.kind, row.name, row.index);
    case ControlKind::Separator: return std::make_unique<Separator>(window, row.kind, row.name, row.index);
    case ControlKind::TextArea: return std::make_unique<TextArea>(window, row.kind, row.name, row.index);
    case ControlKind::NotePlayer: return std::make_unique<NotePlayer>(window, row.kind, row.name, row.index);
    case ControlKind::Timer: return std::make_unique<Timer>(window, row.kind, row.name, row.index);
    }
    throw Failure("a layout row of no known control kind: " + row.name);
}

// Goes through the setters, so a differing design value marks the control dirty; none of these
// setters raises a user event.
void Control::apply(const ControlSpec& row)
{
    set_bounds({row.left, row.top, row.width, row.height});
    set_visible(row.visible);
    set_enabled(row.enabled);
    set_mouse_cursor(row.cursor);
}

namespace {
// The row's picture (backdrop, icon or image), loaded now; none when the row names none.
Picture* design_picture(const ControlSpec& row) { return row.picture ? row.picture() : nullptr; }
} // namespace

void Control::changed()
{
    window_->touch();
    if (drawn())
        window_->mark_dirty(bounds_);
}

// Both the old and the new rectangle are repainted so the uncovered area is cleared; a move from
// left 10 to left 40 repaints both places.
void Control::set_bounds(Rect r)
{
    if (r == bounds_)
        return;
    Rect old = bounds_;
    bounds_ = r;
    window_->touch();
    if (drawn()) {
        window_->mark_dirty(old);
        window_->mark_dirty(r);
    }
}

void Control::set_visible(bool v)
{
    if (v == visible_)
        return;
    visible_ = v;
    changed();
}

void Control::set_enabled(bool v)
{
    if (v == enabled_)
        return;
    enabled_ = v;
    changed();
}

void Control::set_mouse_cursor(Cursor c)
{
    cursor_ = c;
    window_->touch();
}

// Walks up the parent chain, so a hidden ancestor hides every control beneath it.
bool Control::shown() const
{
    for (const Control* c = this; c; c = c->parent_)
        if (!c->visible_)
            return false;
    return true;
}

// Undrawn kinds and hidden controls never take the mouse; otherwise interactive kinds take it, and
// so does any control with a mouse handler bound.
bool Control::mouse_opaque() const
{
    if (!drawn() || !shown())
        return false;
    return interactive() || on_mouse_enter || on_mouse_exit || on_mouse_move || on_mouse_down || on_mouse_up;
}

void StaticText::set_text(std::string t)
{
    if (t == text_)
        return;
    text_ = std::move(t);
    changed();
}

void StaticText::set_text_size(double size)
{
    font.size = size;
    changed();
}

void StaticText::apply(const ControlSpec& row)
{
    Control::apply(row);
    set_text(row.text);
    font = row.font;
    TextColor = row.text_color;
    TextAlign = row.text_align;
    Multiline = row.multiline;
}

void Button::set_caption(std::string c)
{
    if (c == caption_)
        return;
    caption_ = std::move(c);
    changed();
}

void Button::raise_action()
{
    if (on_action)
        on_action(*this);
}

void Button::apply(const ControlSpec& row)
{
    Control::apply(row);
    set_caption(row.text);
    font = row.font;
}

void BevelButton::set_icon(Picture* p)
{
    icon_ = p;
    changed();
}

void BevelButton::apply(const ControlSpec& row)
{
    Button::apply(row);
    set_icon(design_picture(row));
    IconAlign = row.icon_align;
    Bevel = row.bevel;
}

void PushButton::apply(const ControlSpec& row)
{
    Button::apply(row);
    Default = row.default_button;
}

// The click path comes here too, so a click raises Action once, and setting the same value raises
// nothing.
void CheckBox::set_value(bool v)
{
    if (v == value_)
        return;
    value_ = v;
    changed();
    raise_action();
}

void CheckBox::apply(const ControlSpec& row)
{
    Button::apply(row);
    init_value(row.value != 0);
}

void RangeControl::apply(const ControlSpec& row)
{
    Control::apply(row);
    // Design values: clamped silently, no ValueChanged.
    min_ = row.minimum;
    // The maximum is never below the minimum: minimum 10 and maximum 5 give the range [10, 10],
    // and the value becomes 10.
    max_ = std::max(row.minimum, row.maximum);
    value_ = std::clamp(row.value, min_, max_);
    LineStep = row.line_step;
    PageStep = row.page_step;
}

// Re-setting the held value clamps it into the new range; ValueChanged runs only if clamping moved
// it.
void RangeControl::set_range(int minimum, int maximum)
{
    min_ = minimum;
    max_ = std::max(minimum, maximum);
    changed();
    set_value(value_);
}

// With a range of [0, 100], set_value(150) holds 100, and raises nothing if 100 was already held.
void RangeControl::set_value(int v)
{
    v = std::clamp(v, min_, max_);
    if (v == value_)
        return;
    value_ = v;
    changed();
    if (on_value_changed)
        on_value_changed(*this);
}

// The result may leave the range; each caller clamps it through its own setter.
int stepped(int value, ScrollStep s, int line, int page)
{
    switch (s) {
    case ScrollStep::LineBack: return value - line;
    case ScrollStep::LineForward: return value + line;
    case ScrollStep::PageBack: return value - page;
    case ScrollStep::PageForward: return value + page;
    }
    return value;
}

void RangeControl::step(ScrollStep s) { set_value(stepped(value_, s, LineStep, PageStep)); }

// Only the thumb's shown place moves; the value stays until the release or a live drag.
void RangeControl::grab_thumb(int at)
{
    thumb_ = std::clamp(at, min_, max_);
    window().touch();
}

// A drag with no thumb grabbed is ignored.
void RangeControl::drag_thumb(int at)
{
    if (!thumb_)
        return;
    thumb_ = std::clamp(at, min_, max_);
    window().touch();
    if (live_scroll())
        set_value(*thumb_);
}

// The thumb is let go before set_value, so a ValueChanged handler sees thumb_held() false and
// shown_value() equal to the new value.
void RangeControl::release_thumb()
{
    if (!thumb_)
        return;
    const int v = *thumb_;
    thumb_.reset();
    window().touch();
    set_value(v);
}

bool ScrollBar::key(const std::string&, int code)
{
    // Up and down arrows (Mac codes 126 and 125) move by a line, page up/down (116, 121) by a page.
    switch (code) {
    case 126: step(ScrollStep::LineBack); return true;
    case 125: step(ScrollStep::LineForward); return true;
    case 116: step(ScrollStep::PageBack); return true;
    case 121: step(ScrollStep::PageForward); return true;
    default: return false;
    }
}

// Turning away lowers the value by LineStep a notch: from 50 with LineStep 1, two notches give 48,
// then clamped by set_value.
void ScrollBar::wheel(int notches) { set_value(Value() - notches * LineStep); }

// Keeps the maximum at least 0 and the line and page at least 1, then clamps the position into the
// new extent.
void ScrollPosition::set_extent(int maximum, int line, int page)
{
    maximum_ = std::max(0, maximum);
    line_ = std::max(1, line);
    page_ = std::max(1, page);
    set(value_);
}

void ScrollPosition::set(int v) { value_ = std::clamp(v, 0, maximum_); }

void ScrollPosition::step(ScrollStep s) { set(stepped(value_, s, line_, page_)); }

// With value 5 and page 10, rows 5 to 14 show; at 20 moves to 11 so that 20 is the last row shown,
// at 3 moves to 3, and at 9 changes nothing.
void ScrollPosition::show(int at)
{
    if (at < value_)
        set(at);
    else if (at >= value_ + page_)
        set(at - page_ + 1);
}

// A line of 16 pixels and one notch away from the user move the position back 48.
void ScrollPosition::wheel(int notches)
{
    constexpr int kLinesANotch = 3;
    set(value_ - notches * kLinesANotch * line_);
}

// The first call only records the selection. Later calls scroll only when the index differs from
// the one recorded, and a selection of -1 is recorded without scrolling.
void ListBox::follow_selection()
{
    const bool first = !followed_selection_;
    if (!first && *followed_selection_ == index_)
        return;
    followed_selection_ = index_;
    if (!first && index_ >= 0)
        scroll_.show(index_);
}

void ListBox::AddRow(std::string text)
{
    rows_.push_back(std::move(text));
    changed();
}

// An out-of-range row is ignored. Removing the selected row clears the selection with Change.
void ListBox::RemoveRow(int row)
{
    if (row < 0 || row >= ListCount())
        return;
    rows_.erase(rows_.begin() + row);
    changed();
    if (index_ == row)
        set_list_index(-1);
    else if (index_ > row)
        index_--; // the same row stays selected; no change event
}

// The scroll goes back to the top; Change follows only if a row was selected.
void ListBox::DeleteAllRows()
{
    rows_.clear();
    scroll_.set(0);
    changed();
    set_list_index(-1);
}

std::string ListBox::List(int row) const
{
    if (row < 0 || row >= ListCount())
        return "";
    return rows_[row];
}

// Out-of-range rows become -1 before the comparison, so set_list_index(99) with nothing selected
// raises nothing.
void ListBox::set_list_index(int row)
{
    if (row < 0 || row >= ListCount())
        row = -1;
    if (row == index_)
        return;
    index_ = row;
    changed();
    if (on_change)
        on_change(*this);
}

// Splits the text at each '\n'. Empty text adds no rows, "a\nb" adds two, and "a\n" adds "a" and
// then an empty row.
void ListBox::apply(const ControlSpec& row)
{
    Control::apply(row);
    font = row.font;
    std::size_t start = 0;
    while (!row.text.empty() && start <= row.text.size()) {
        auto end = row.text.find('\n', start);
        AddRow(row.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

// The shown row is offset by the scroll: with row 4 the first shown, shown_row 2 selects row 6. A
// press below the last row clears the selection, and a double click there raises nothing.
void ListBox::press_row(int shown_row, bool double_click)
{
    int row = shown_row < 0 ? -1 : scroll_.value() + shown_row;
    if (row >= ListCount())
        row = -1;
    set_list_index(row);
    if (double_click && row >= 0 && on_double_click)
        on_double_click(*this);
}

// The bound key handler runs first and can take the key. Up from -1 or 0 selects 0, and down from
// -1 selects 0 because min(0, count - 1) is 0.
bool ListBox::key(const std::string& text, int code)
{
    if (on_key_down && on_key_down(*this, text))
        return true;
    // The list's own handling: arrows move the selection.
    if (code == 126 && ListCount() > 0) {
        set_list_index(index_ <= 0 ? 0 : index_ - 1);
        return true;
    }
    if (code == 125 && ListCount() > 0) {
        set_list_index(std::min(index_ + 1, ListCount() - 1));
        return true;
    }
    return false;
}

void Canvas::set_backdrop(Picture* p)
{
    backdrop_ = p;
    changed();
}

void Canvas::apply(const ControlSpec& row)
{
    Control::apply(row);
    set_backdrop(design_picture(row));
}

void ImageWell::set_image(Picture* p)
{
    image_ = p;
    changed();
}

void ImageWell::apply(const ControlSpec& row)
{
    Control::apply(row);
    set_image(design_picture(row));
}

void PopupArrow::apply(const ControlSpec& row)
{
    Control::apply(row);
    Facing = row.facing;
}

// Unlike StaticText, no equality check: each call marks the control for repainting.
void TextArea::set_text(std::string t)
{
    text_ = std::move(t);
    changed();
}

void TextArea::apply(const ControlSpec& row)
{
    Control::apply(row);
    set_text(row.text);
    font = row.font;
    TextColor = row.text_color;
    BackColor = row.back_color;
    Border = row.border;
}

// The player is opened here and closed in the destructor, so it lasts exactly as long as the
// control.
NotePlayer::NotePlayer(Window& window, ControlKind kind, std::string name, int index)
    : Control(window, kind, std::move(name), index), player_(sound_output().open_player())
{
}

NotePlayer::~NotePlayer() { sound_output().close_player(player_); }

void NotePlayer::apply(const ControlSpec& row)
{
    Control::apply(row);
    set_immediate(row.immediate);
}

void NotePlayer::set_immediate(bool on)
{
    immediate_ = on;
    tell_output();
}

void NotePlayer::window_shown(bool) { tell_output(); }

// Immediate play is wanted only while the window is visible. told_ starts false, so a player that
// is never immediate never tells the output anything, and repeated calls with the same answer tell
// it nothing again.
void NotePlayer::tell_output()
{
    const bool wanted = immediate_ && window().Visible();
    if (wanted == told_)
        return;
    told_ = wanted;
    sound_output().set_immediate(player_, wanted);
}

// Each note is stamped with the event loop's current time.
void NotePlayer::PlayNote(int pitch, int velocity)
{
    sound_output().play_note(player_, instrument_, pitch, velocity, loop().now());
}

} // namespace plat
