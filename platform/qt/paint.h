#pragma once
// Drawing a model window: background, backdrop, every shown control in creation order clipped to
// its bounds, then the window's drawing surface over everything. Every control is drawn here (none
// is a Qt child widget), so creation order is exactly the stacking order. The geometry helpers
// are shared with the input handling, so a thumb is grabbed where it is drawn.
#include "platform/window.h"

#include <QFont>
#include <QRect>
#include <QStyleOptionSlider>

#include <optional>

class QPainter;
class QStyle;
class QTextDocument;

namespace plat::qt {

// What the view knows about a window beyond the model: where in what it draws a press in progress
// lies. Which control is pressed, and whether the pointer is over it still, is the model's
// (Window::pressed(), Window::pressed_inside()).
struct Interaction {
    int pressed_part = 0;             // the QStyle::SubControl of a bar under the press
    QPoint pointer{-1, -1};           // the last pointer position over the window
    int grab_offset = 0;              // pointer to thumb edge, along the thumb's axis
    // A list's or text area's scroll bar whose thumb is dragged, and the place it shows until the
    // release.
    const Control* scrolling = nullptr;
    std::optional<int> drag_value;
};

// One Fusion style for every window, whatever the desktop's style, so the look is the same
// everywhere and the geometry the tests see is the geometry users see.
QStyle& style();

// "System" the UI font, "geneva" a sans, "Palatino" a serif; n points drawn n pixels high.
QFont qfont(const Font& f);
// The font a text is drawn in within r: f itself when the text fits, else condensed and then
// smaller until the whole text fits.
QFont fit_font(const QFont& f, const QString& text, const QRect& r, int flags);

// ---- geometry shared by drawing and input (control-local coordinates)

// A slider or a scroll bar as the style draws and hit-tests it.
struct Bar {
    QStyleOptionSlider opt; // its rect starts at (0, 0): the style draws some parts from there
    QPoint origin;          // where the bar lies in its control
    bool scroll_bar = false;
    // The part at a local point (a QStyle::SubControl).
    int part_at(QPoint local) const;
    // The pointer's distance from the thumb's leading edge along the bar.
    int grab_offset(QPoint local) const;
    // The value the thumb shows when the pointer is at local with that grab offset.
    int value_at(QPoint local, int offset) const;
    void draw(QPainter& p) const;
};

Bar range_bar(const RangeControl& c, const Interaction* ix);

struct ListLayout {
    int row_height = 16;
    int visible_rows = 1;            // whole rows that fit
    QRect rows;                      // where the rows are drawn
    std::optional<QRect> scroll_bar; // shown only when the rows do not fit
    int max_scroll = 0;
};
ListLayout list_layout(const ListBox& l);
// The list's first shown row, within what its rows allow.
int list_scroll(const ListBox& l, const Interaction* ix);
// Hands the model the list's scroll extent: the last first row, a row a line, the rows shown a page.
void measure_scroll(ListBox& l);
Bar list_bar(const ListBox& l, const ListLayout& lay, const Interaction* ix);

struct TextLayout {
    QRect text;       // the text's viewport inside the border
    QRect scroll_bar; // always shown
    int max_scroll = 0;
};
// The laid-out document of a text area, kept until its text, font or width change.
QTextDocument& text_document(const TextArea& t, int width);
TextLayout text_layout(const TextArea& t);
int text_scroll(const TextArea& t, const TextLayout& lay, const Interaction* ix);
Bar text_bar(const TextArea& t, const TextLayout& lay, const Interaction* ix);
// Hands the model the text's scroll extent in pixels: a line of text, a page of the view less a line.
void measure_scroll(TextArea& t);
// A list's or a text area's extent, as above; other controls have no scroll of their own.
void measure_scroll(Control& c);

// The scroll step a scroll bar's part (a QStyle::SubControl) makes, if it makes one.
std::optional<ScrollStep> step_of(int part);

// Paints the whole content area of w at (0, 0).
void paint_window(QPainter& p, const Window& w, const Interaction* ix);

} // namespace plat::qt
