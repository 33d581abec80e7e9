/*
 * Paints the model's windows and controls with Qt, and measures the parts that take pointer input.
 * paint_window fills the window's colour and backdrop, then draws each shown control clipped to
 * its bounds and moved to its own origin, and finally lays the code-drawn surface over everything.
 * Some controls are drawn by hand and others through a single Fusion style shared by all. Bar
 * wraps a style slider option so that drawing, hit testing and dragging use the same geometry.
 * List boxes and text areas take their layouts from their fonts, and measure_scroll copies that
 * extent into the control's scroll model. An Interaction, when given, supplies the pointer, the
 * pressed part and a drag value in place of the stored ones.
 */
#include "platform/qt/paint.h"

#include "platform/application.h"
#include "platform/qt/names.h"
#include "platform/qt/pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace plat::qt {

namespace {

// Layouts were drawn for a 72 dpi screen where a text size of 0 meant the system's small size.
constexpr int default_text_px = 12;
// The distance between tab stops in text areas, in pixels.
constexpr int text_tab_px = 36;

QColor qcolor(Color c) { return QColor(c.r, c.g, c.b); }
QRect qrect(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

QString qtext(const std::string& s)
{
    // CR is the line break of the program's texts.
    QString t = display_text(s);
    // CR LF is replaced first, so that pair becomes one newline rather than two; any lone CR after
    // it becomes a newline.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar('\r'), QChar('\n'));
    return t;
}

std::string lower(std::string s)
{
    // Goes through unsigned char, since std::tolower needs a non-negative value for bytes above
    // 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return s;
}

const QPalette& palette()
{
    // Taken once from the shared style's standard palette, so every control draws from the same
    // colours whatever the application palette is.
    static const QPalette p = style().standardPalette();
    return p;
}

// Our fonts are wider and taller than the Mac's at the same pixel size. A caption that would
// overflow its control is drawn a little condensed, then a pixel smaller at a time, until it fits
// whole: no letter cut at a side, no descender cut at the bottom.
QFont fitted(QFont f, const QString& text, const QRect& r, int flags)
{
    if (text.isEmpty() || r.isEmpty())
        return f;
    // Keyed by the font, the text, the box's size and the flags, so a caption is measured once for
    // each place it is drawn. Only the stretch and pixel size are stored, and they are applied to
    // the caller's font.
    static std::unordered_map<QString, std::pair<int, int>> cache; // text and place: stretch, pixels
    const QString key = f.key() + QChar(1) + text + QChar(1) + QString::number(r.width()) + 'x' +
                        QString::number(r.height()) + QChar(1) + QString::number(flags);
    auto it = cache.find(key);
    if (it != cache.end()) {
        f.setStretch(it->second.first);
        f.setPixelSize(it->second.second);
        return f;
    }
    // A font sized in points reports a pixel size of -1, so the size is read from what the font
    // resolves to.
    const int size = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    // Shrinking stops at half the size, and never below 6 px: a 12 px caption may go down to 6 px,
    // a 20 px one to 10 px.
    const int smallest = std::max(6, size / 2);
    std::pair<int, int> chosen{QFont::Unstretched, size};
    bool fits = false;
    // Each pixel size tries all five stretches before moving one pixel smaller: 12/100, 12/94 …
    // 12/76, then 11/100. If nothing fits, the last try is kept, which is the smallest size at the
    // narrowest stretch.
    for (int px = size; px >= smallest && !fits; --px) {
        for (int stretch : {100, 94, 88, 82, 76}) {
            f.setPixelSize(px);
            f.setStretch(stretch);
            chosen = {stretch, px};
            // Measuring inside r with the same flags accounts for wrapping and alignment as they
            // will be drawn.
            const QRect need = QFontMetrics(f).boundingRect(r, flags, text);
            if (need.width() <= r.width() && need.height() <= r.height()) {
                fits = true;
                break;
            }
        }
    }
    // A caption that never fits is cached too, so it is not searched again on each paint.
    cache.emplace(key, chosen);
    f.setStretch(chosen.first);
    f.setPixelSize(chosen.second);
    return f;
}

void draw_text(QPainter& p, const QRect& r, int flags, const QString& text, const QFont& font, QColor color)
{
    p.setFont(fitted(font, text, r, flags));
    p.setPen(color);
    p.drawText(r, flags, text);
}

// Converts back to a model colour so the model's disabled-caption rule can be applied.
Color model_colour(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// A disabled caption stays legible and reads plainly dimmer: the model's rule, applied to what the
// caption is drawn on.
QColor disabled_caption(const QColor& enabled, const QColor& ground)
{
    return qcolor(plat::disabled_caption(model_colour(enabled), model_colour(ground)));
}

QColor midway(const QColor& a, const QColor& b)
{
    // The mean of each channel: (248,248,248) and (208,208,212) give (228,228,230).
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// What a control drawn straight on its window (a label, a check box's caption, an arrow) is read
// against: the window's colour, or the backdrop's mean colour under the control.
QColor ground_under(const Control& c)
{
    const Window& w = c.window();
    // This colour fills the window where no backdrop covers it, and is what the backdrop's
    // translucent pixels are mixed with.
    const QColor colour = w.HasBackColor() ? qcolor(w.BackColor()) : palette().window().color();
    const QImage& backdrop = picture_image(w.Backdrop());
    // A missing backdrop is a null image with an empty rect, so the intersection is empty and the
    // plain colour is returned.
    const QRect r = QRect(c.Left(), c.Top(), c.Width(), c.Height()).intersected(backdrop.rect());
    if (r.isEmpty())
        return colour;
    double red = 0, green = 0, blue = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor px = backdrop.pixelColor(x, y);
            const double a = px.alphaF();
            // Each pixel is laid over the window colour by its alpha: a half-transparent black
            // pixel over white gives 127.5 in each channel.
            red += px.red() * a + colour.red() * (1 - a);
            green += px.green() * a + colour.green() * (1 - a);
            blue += px.blue() * a + colour.blue() * (1 - a);
        }
    // The average covers only the part of the control that lies on the backdrop.
    const double n = double(r.width()) * r.height();
    return QColor(int(std::lround(red / n)), int(std::lround(green / n)), int(std::lround(blue / n)));
}

// A button pressed and held with the pointer still over it looks down.
bool held_down(const Control& c) { return c.window().pressed() == &c && c.window().pressed_inside(); }

// ---- controls, each drawn in its own coordinates with (0, 0) at its top left

void draw_static_text(QPainter& p, const StaticText& t, QRect r)
{
    int flags = Qt::AlignTop;
    // TextAlign 1 centres and 2 aligns right; any other value aligns left.
    flags |= t.TextAlign == 1 ? Qt::AlignHCenter : t.TextAlign == 2 ? Qt::AlignRight : Qt::AlignLeft;
    if (t.Multiline)
        flags |= Qt::TextWordWrap;
    const QColor colour = qcolor(t.TextColor);
    // A disabled text's colour is judged against what lies beneath the control.
    draw_text(p, r, flags, qtext(t.Text()), qfont(t.font), t.Enabled() ? colour : disabled_caption(colour, ground_under(t)));
}

void draw_bevel_button(QPainter& p, const BevelButton& b, QRect r, bool hovered)
{
    const bool down = held_down(b);
    // The hover highlight shows only on an enabled button that is not held down.
    const bool lit = hovered && b.Enabled() && !down;
    // A rounded, bevelled face: light from the top left, darker when pushed in.
    const auto [face_top, face_bottom] = down  ? std::pair(QColor(170, 170, 176), QColor(198, 198, 204))
                                         : lit ? std::pair(QColor(255, 255, 255), QColor(222, 224, 232))
                                               : std::pair(QColor(248, 248, 248), QColor(208, 208, 212));
    QLinearGradient face(0, 0, 0, r.height());
    face.setColorAt(0, face_top);
    face.setColorAt(1, face_bottom);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel inset puts the antialiased 1 px outline on whole pixels inside the control.
    QRectF outer = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(outer, 3, 3);
    p.fillPath(path, face);
    // Bevel is clamped to 0–2, which gives one to three rings.
    const int bevel = std::clamp(b.Bevel, 0, 2) + 1;
    p.setRenderHint(QPainter::Antialiasing, false);
    // Rings stop when the button is too small for another: a button 6 px high gets ring 1 (6 > 4)
    // but not ring 2 (which needs more than 6).
    for (int i = 1; i <= bevel && r.width() > 2 * i + 2 && r.height() > 2 * i + 2; ++i) {
        QColor light = down ? QColor(150, 150, 156, 160) : QColor(255, 255, 255, 200);
        QColor dark = down ? QColor(255, 255, 255, 120) : QColor(120, 120, 128, 110);
        // Ring i is inset by i on each side. Its lines stop one pixel short of the corners, where
        // the rounded outline passes.
        const int l = i, t = i, rr = r.width() - 1 - i, bb = r.height() - 1 - i;
        p.setPen(light);
        p.drawLine(l + 1, t, rr - 1, t);
        p.drawLine(l, t + 1, l, bb - 1);
        p.setPen(dark);
        p.drawLine(l + 1, bb, rr - 1, bb);
        p.drawLine(rr, t + 1, rr, bb - 1);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(lit ? QColor(96, 110, 150) : QColor(112, 112, 118), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Icon and caption: an icon on the right leaves the caption centred in the rest; a centred
    // icon and a caption are centred together, the icon first.
    const QImage& icon = picture_image(b.Icon());
    const QString caption = qtext(b.Caption());
    const QFont font = qfont(b.font);
    // A pressed button's icon and caption move one pixel right and down.
    const int shift = down ? 1 : 0;
    // A small button keeps its icon close to its caption.
    const int gap = r.width() < 60 ? 2 : 5;
    // The caption is kept two pixels inside the innermost bevel ring on each side.
    QRect text_area = r.adjusted(bevel + 2, 0, -(bevel + 2), 0);
    int text_flags = Qt::AlignCenter;
    if (!icon.isNull()) {
        int ix_left;
        const int iy = (r.height() - icon.height()) / 2;
        // IconAlign 3 puts the icon against the right edge, and the caption is centred in what
        // remains to its left.
        if (b.IconAlign == 3) {
            ix_left = r.width() - bevel - 4 - icon.width();
            text_area.setRight(ix_left - gap);
        } else if (caption.isEmpty()) {
            ix_left = (r.width() - icon.width()) / 2;
        } else {
            // The caption takes the font that fits beside the icon; the two are centred together.
            const int room = std::max(0, text_area.width() - icon.width() - gap);
            const QFont fit = fitted(font, caption, QRect(0, 0, room, r.height()), text_flags);
            // The width is capped at room because the fitted font may still overflow at its
            // smallest size.
            const int text_w = std::min(room, QFontMetrics(fit).boundingRect(caption).width());
            // Continuing the example, a 40 px caption gives ix_left (88 − 61) / 2 = 13, and the
            // caption starts at 34.
            ix_left = (r.width() - (icon.width() + gap + text_w)) / 2;
            text_area = QRect(ix_left + icon.width() + gap, 0, room, r.height());
            text_flags = Qt::AlignLeft | Qt::AlignVCenter;
        }
        p.drawImage(ix_left + shift, iy + shift, icon);
    }
    if (!caption.isEmpty())
        draw_text(p, text_area.translated(shift, shift), text_flags, caption, font,
                  b.Enabled() ? QColor(0, 0, 0) : disabled_caption(QColor(0, 0, 0), midway(face_top, face_bottom)));
}

QStyle::State base_state(bool enabled)
{
    // State_Active is always set, so the style draws every control as if in an active window; only
    // the enabled bit varies.
    QStyle::State s = QStyle::State_Active;
    if (enabled)
        s |= QStyle::State_Enabled;
    return s;
}
QStyle::State base_state(const Control& c) { return base_state(c.Enabled()); }

// The style draws a disabled control from the palette's disabled colours, as it does a disabled
// widget's: its state alone only changes a few details, so a disabled box would look enabled.
QPalette palette_for(bool enabled)
{
    QPalette p = palette();
    p.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
    return p;
}

void draw_push_button(QPainter& p, const PushButton& b, QRect r, bool hovered)
{
    QStyleOptionButton opt;
    opt.rect = r;
    opt.palette = palette_for(b.Enabled());
    // The disabled caption takes the model's dimming rule, judged against the style's disabled
    // button colour.
    if (!b.Enabled())
        opt.palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                             disabled_caption(palette().color(QPalette::Active, QPalette::ButtonText),
                                              palette().color(QPalette::Disabled, QPalette::Button)));
    opt.state = base_state(b);
    const bool down = held_down(b);
    // The style draws a held button sunken and any other raised.
    opt.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
    if (hovered && b.Enabled())
        opt.state |= QStyle::State_MouseOver;
    // DefaultButton makes the style draw the default button's emphasis.
    if (b.Default)
        opt.features |= QStyleOptionButton::DefaultButton;
    const QFont font = qfont(b.font);
    opt.text = qtext(b.Caption());
    // The caption is fitted to keep 6 px clear of each side of the button.
    const QFont fit = fitted(font, opt.text, r.adjusted(6, 0, -6, 0), Qt::AlignCenter);
    opt.fontMetrics = QFontMetrics(fit);
    // The option's metrics and the painter's font both take the fitted font, so the style measures
    // the caption with the font it draws it in.
    p.setFont(fit);
    style().drawControl(QStyle::CE_PushButton, &opt, &p);
}

void draw_check_box(QPainter& p, const CheckBox& b, QRect r, bool hovered)
{
    QStyleOptionButton opt;
    opt.rect = r;
    opt.palette = palette_for(b.Enabled());
    if (!b.Enabled())
        opt.palette.setColor(QPalette::Disabled, QPalette::WindowText,
                             disabled_caption(palette().color(QPalette::Active, QPalette::WindowText), ground_under(b)));
    opt.state = base_state(b) | (b.Value() ? QStyle::State_On : QStyle::State_Off);
    if (held_down(b))
        opt.state |= QStyle::State_Sunken;
    if (hovered && b.Enabled())
        opt.state |= QStyle::State_MouseOver;
    opt.text = qtext(b.Caption());
    const QFont font = qfont(b.font);
    // The caption starts after the indicator and its spacing, so only the space to the right of
    // the box is used for fitting.
    const int indicator = style().pixelMetric(QStyle::PM_IndicatorWidth) + style().pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    const QFont fit = fitted(font, opt.text, r.adjusted(indicator, 0, 0, 0), Qt::AlignVCenter);
    opt.fontMetrics = QFontMetrics(fit);
    p.setFont(fit);
    style().drawControl(QStyle::CE_CheckBox, &opt, &p);
}

void draw_list_box(QPainter& p, const ListBox& l, QRect r, const Interaction* ix, bool window_active)
{
    p.fillRect(r, Qt::white);
    p.setPen(QColor(140, 140, 140));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The focus ring shows only while the window is active.
    if (window_active && l.window().focused() == &l) {
        p.setPen(QColor(120, 150, 210));
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
    const ListLayout lay = list_layout(l);
    const int first = list_scroll(l, ix);
    const QFont font = qfont(l.font);
    p.save();
    // Clipping to the row area keeps a partly visible last row off the border and the scroll bar.
    p.setClipRect(lay.rows, Qt::IntersectClip);
    p.setFont(font);
    // Drawing stops after the last item, or once a row would start below the visible area. A
    // partial row at the bottom is drawn and clipped.
    for (int row = first, y = lay.rows.top(); row < l.ListCount() && y < lay.rows.bottom() + 1; ++row, y += lay.row_height) {
        QRect line(lay.rows.left(), y, lay.rows.width(), lay.row_height);
        const bool selected = row == l.ListIndex();
        // A selected row is blue in an active window and grey otherwise.
        const QColor ground = !selected ? QColor(Qt::white) : window_active ? QColor(56, 117, 215) : QColor(212, 212, 212);
        if (selected)
            p.fillRect(line, ground);
        const QColor caption = selected && window_active ? QColor(Qt::white) : QColor(Qt::black);
        p.setPen(l.Enabled() ? caption : disabled_caption(caption, ground));
        const QRect text = line.adjusted(4, 0, -3, 0);
        // A caption too long for its row is cut with an ellipsis at the right.
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(font).elidedText(qtext(l.List(row)), Qt::ElideRight, text.width()));
    }
    p.restore();
    // Only lists whose rows overflow have a bar to draw.
    if (lay.scroll_bar)
        list_bar(l, lay, ix).draw(p);
}

void draw_canvas(QPainter& p, const Canvas& c)
{
    const QImage& img = masked_image(c.Backdrop());
    if (!img.isNull())
        p.drawImage(0, 0, img);
}

void draw_image_well(QPainter& p, const ImageWell& w, QRect r)
{
    const QImage& img = picture_image(w.Image());
    // The image is centred; one larger than the well hangs over equally on each side and is
    // clipped by the control's clip.
    if (!img.isNull())
        p.drawImage((r.width() - img.width()) / 2, (r.height() - img.height()) / 2, img);
    // A well: shaded on the top and left edges, lit on the bottom and right.
    p.setPen(QColor(128, 128, 128));
    p.drawLine(0, 0, r.width() - 1, 0);
    p.drawLine(0, 0, 0, r.height() - 1);
    p.setPen(QColor(255, 255, 255));
    p.drawLine(1, r.height() - 1, r.width() - 1, r.height() - 1);
    p.drawLine(r.width() - 1, 1, r.width() - 1, r.height() - 1);
}

void draw_popup_arrow(QPainter& p, const PopupArrow& a, QRect r)
{
    // A small solid triangle in the 10 x 10 box, centred in the control.
    const QPointF o((r.width() - 10) / 2.0, (r.height() - 10) / 2.0);
    QPolygonF tri;
    if (a.Facing == 1)
        tri << o + QPointF(7.5, 1) << o + QPointF(2, 5) << o + QPointF(7.5, 9);
    else
        tri << o + QPointF(2.5, 1) << o + QPointF(8, 5) << o + QPointF(2.5, 9);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(a.Enabled() ? QColor(0, 0, 0) : disabled_caption(QColor(0, 0, 0), ground_under(a)));
    p.drawPolygon(tri);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void draw_separator(QPainter& p, QRect r)
{
    // A dark line with a light one just below it: a control 4 px high gets lines at y 1 and 2.
    const int y = std::max(0, r.height() / 2 - 1);
    p.setPen(QColor(150, 150, 150));
    p.drawLine(0, y, r.width() - 1, y);
    p.setPen(QColor(255, 255, 255));
    p.drawLine(0, y + 1, r.width() - 1, y + 1);
}

void draw_text_area(QPainter& p, const TextArea& t, QRect r, const Interaction* ix)
{
    p.fillRect(r, qcolor(t.BackColor));
    if (t.Border) {
        p.setPen(QColor(140, 140, 140));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const TextLayout lay = text_layout(t);
    // The document is laid out to the text width, so its height reflects wrapping.
    QTextDocument& doc = text_document(t, lay.text.width());
    p.save();
    p.setClipRect(lay.text, Qt::IntersectClip);
    // Moving up by the scroll puts document line y = scroll at the top of the text rect.
    p.translate(lay.text.left(), lay.text.top() - text_scroll(t, lay, ix));
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette = palette();
    ctx.palette.setColor(QPalette::Text, qcolor(t.TextColor));
    // The clip is in document coordinates and covers only the lines in view.
    ctx.clip = QRectF(0, text_scroll(t, lay, ix), lay.text.width(), lay.text.height());
    doc.documentLayout()->draw(&p, ctx);
    p.restore();
    // Text areas always have a bar, drawn disabled when there is nothing to scroll.
    text_bar(t, lay, ix).draw(p);
}

void draw_control(QPainter& p, const Control& c, const Interaction* ix, bool window_active)
{
    const QRect r(0, 0, c.Width(), c.Height());
    const bool hovered = c.window().hovered() == &c;
    switch (c.kind()) {
    case ControlKind::StaticText: draw_static_text(p, static_cast<const StaticText&>(c), r); break;
    case ControlKind::BevelButton: draw_bevel_button(p, static_cast<const BevelButton&>(c), r, hovered); break;
    case ControlKind::PushButton: draw_push_button(p, static_cast<const PushButton&>(c), r, hovered); break;
    case ControlKind::CheckBox: draw_check_box(p, static_cast<const CheckBox&>(c), r, hovered); break;
    case ControlKind::Slider:
    case ControlKind::ScrollBar: range_bar(static_cast<const RangeControl&>(c), ix).draw(p); break;
    case ControlKind::ListBox: draw_list_box(p, static_cast<const ListBox&>(c), r, ix, window_active); break;
    case ControlKind::Canvas: draw_canvas(p, static_cast<const Canvas&>(c)); break;
    case ControlKind::ImageWell: draw_image_well(p, static_cast<const ImageWell&>(c), r); break;
    case ControlKind::PopupArrow: draw_popup_arrow(p, static_cast<const PopupArrow&>(c), r); break;
    case ControlKind::Separator: draw_separator(p, r); break;
    case ControlKind::TextArea: draw_text_area(p, static_cast<const TextArea&>(c), r, ix); break;
    // Note players and timers have no look.
    case ControlKind::NotePlayer:
    case ControlKind::Timer: break;
    }
}

Bar make_bar(QRect rect, bool scroll_bar, Qt::Orientation o, int min, int max, int value, int line, int page,
             bool enabled, int pressed_part, QPoint hover)
{
    // The option's rect starts at (0, 0). origin is kept apart so that part_at, grab_offset and
    // value_at can take points in the control's coordinates.
    Bar b;
    b.scroll_bar = scroll_bar;
    b.origin = rect.topLeft();
    QStyleOptionSlider& opt = b.opt;
    opt.rect = QRect(QPoint(0, 0), rect.size());
    opt.palette = palette_for(enabled);
    opt.state = base_state(enabled);
    opt.orientation = o;
    if (o == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    opt.minimum = min;
    // A maximum below the minimum is raised to it, and the value is clamped into the range.
    opt.maximum = std::max(min, max);
    opt.sliderPosition = opt.sliderValue = std::clamp(value, opt.minimum, opt.maximum);
    // Steps are at least 1.
    opt.singleStep = std::max(1, line);
    opt.pageStep = std::max(1, page);
    opt.upsideDown = false;
    opt.tickPosition = QSlider::NoTicks;
    // Sliders show only their groove and handle, with no ticks.
    opt.subControls = scroll_bar ? QStyle::SC_All : (QStyle::SC_SliderGroove | QStyle::SC_SliderHandle);
    // The part held since the press stays sunken wherever the pointer is. Otherwise the part under
    // the pointer is lit; part_at reads opt and origin, which are set above.
    if (pressed_part) {
        opt.activeSubControls = QStyle::SubControl(pressed_part);
        opt.state |= QStyle::State_Sunken;
    } else if (enabled && rect.contains(hover)) {
        opt.activeSubControls = QStyle::SubControl(b.part_at(hover));
        opt.state |= QStyle::State_MouseOver;
    }
    return b;
}

QPoint local_pointer(const Control& c, const Interaction* ix)
{
    // Without an interaction, the point (-1, -1) lies outside every bar, so nothing shows hovered.
    if (!ix)
        return {-1, -1};
    // The pointer is in window coordinates; subtracting the control's position puts it in the
    // control's own.
    return ix->pointer - QPoint(c.Left(), c.Top());
}

} // namespace

QFont fit_font(const QFont& f, const QString& text, const QRect& r, int flags) { return fitted(f, text, r, flags); }

QStyle& style()
{
    // Created once and kept for the life of the process. Every control is drawn and hit tested
    // through this one style, apart from the application's.
    static std::unique_ptr<QStyle> s(QStyleFactory::create(QStringLiteral("Fusion")));
    return *s;
}

QFont qfont(const Font& f)
{
    QFont q;
    const std::string name = lower(f.name);
    // An empty name or "system" gives the system's general font.
    if (name.empty() || name == "system") {
        q = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    } else if (name == "geneva") {
        // The families are tried in order, and the style hint chooses a face of that kind if none
        // is installed.
        q.setFamilies({QStringLiteral("Geneva"), QStringLiteral("Helvetica Neue"), QStringLiteral("Liberation Sans"),
                       QStringLiteral("DejaVu Sans")});
        q.setStyleHint(QFont::SansSerif);
    } else if (name == "palatino") {
        q.setFamilies({QStringLiteral("Palatino"), QStringLiteral("Palatino Linotype"), QStringLiteral("TeX Gyre Pagella"),
                       QStringLiteral("URW Palladio L"), QStringLiteral("P052"), QStringLiteral("DejaVu Serif")});
        q.setStyleHint(QFont::Serif);
    } else {
        // Any other family is used as written; the lowered name serves only for matching.
        q.setFamily(QString::fromStdString(f.name));
    }
    // A size of 9.4 gives 9 px, and 0.3 rounds to 0 and is raised to 1. Zero or less gives the
    // default 12 px.
    q.setPixelSize(f.size > 0 ? std::max(1, int(std::lround(f.size))) : default_text_px);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

// ---- bars

int Bar::part_at(QPoint local) const
{
    // Subtracting origin moves the point from control coordinates to the bar's own.
    local -= origin;
    if (!opt.rect.contains(local))
        return QStyle::SC_None;
    const auto cc = scroll_bar ? QStyle::CC_ScrollBar : QStyle::CC_Slider;
    return int(style().hitTestComplexControl(cc, &opt, local));
}

// This is the distance from the handle's leading edge to the pointer. A press outside the handle
// gives half the handle, so the handle centres under the pointer.
int Bar::grab_offset(QPoint local) const
{
    local -= origin;
    const auto cc = scroll_bar ? QStyle::CC_ScrollBar : QStyle::CC_Slider;
    const QRect handle = style().subControlRect(cc, &opt, scroll_bar ? QStyle::SC_ScrollBarSlider : QStyle::SC_SliderHandle);
    if (opt.orientation == Qt::Horizontal)
        return handle.contains(local) ? local.x() - handle.left() : handle.width() / 2;
    return handle.contains(local) ? local.y() - handle.top() : handle.height() / 2;
}

int Bar::value_at(QPoint local, int offset) const
{
    local -= origin;
    const auto cc = scroll_bar ? QStyle::CC_ScrollBar : QStyle::CC_Slider;
    const QRect groove = style().subControlRect(cc, &opt, scroll_bar ? QStyle::SC_ScrollBarGroove : QStyle::SC_SliderGroove);
    const QRect handle = style().subControlRect(cc, &opt, scroll_bar ? QStyle::SC_ScrollBarSlider : QStyle::SC_SliderHandle);
    int start, span, pos;
    if (opt.orientation == Qt::Horizontal) {
        start = groove.left();
        // The travel is the groove less the handle. For a groove from x 16, 200 wide, with a 20 px
        // handle, the span is 180.
        span = groove.width() - handle.width();
        pos = local.x() - offset;
    } else {
        start = groove.top();
        span = groove.height() - handle.height();
        pos = local.y() - offset;
    }
    // Continuing the example, a pointer at x 106 with offset 10 gives 80 of 180, which is 40 on a
    // range of 0–90. max(1, span) avoids division by zero when the handle fills the groove.
    return QStyle::sliderValueFromPosition(opt.minimum, opt.maximum, pos - start, std::max(1, span), opt.upsideDown);
}

void Bar::draw(QPainter& p) const
{
    p.save();
    p.translate(origin);
    style().drawComplexControl(scroll_bar ? QStyle::CC_ScrollBar : QStyle::CC_Slider, &opt, &p);
    p.restore();
}

Bar range_bar(const RangeControl& c, const Interaction* ix)
{
    // A control counts as pressed only with an interaction and the press on this control.
    const bool pressed = ix && c.window().pressed() == &c;
    const bool scroll_bar = c.kind() == ControlKind::ScrollBar;
    // A scroll bar stands or lies by its shape; sliders are horizontal.
    const auto o = scroll_bar && c.Height() > c.Width() ? Qt::Vertical : Qt::Horizontal;
    return make_bar(QRect(0, 0, c.Width(), c.Height()), scroll_bar, o, c.Minimum(), c.Maximum(),
                    c.shown_value(), c.LineStep, c.PageStep, c.Enabled(),
                    pressed ? ix->pressed_part : 0, local_pointer(c, ix));
}

// ---- list boxes

ListLayout list_layout(const ListBox& l)
{
    ListLayout lay;
    // The row height is the font's height plus 2, and at least 16.
    lay.row_height = std::max(16, QFontMetrics(qfont(l.font)).height() + 2);
    // The inner area lies inside the 1 px border.
    QRect inner(1, 1, std::max(0, l.Width() - 2), std::max(0, l.Height() - 2));
    // Only whole rows count, and at least one, so even a very small list scrolls one row at a
    // time.
    lay.visible_rows = std::max(1, inner.height() / lay.row_height);
    // For example, 10 rows of 16 px need 160 px, more than an inner height of 98, so a bar
    // appears, with 6 visible rows and a maximum scroll of 4.
    if (l.ListCount() * lay.row_height > inner.height()) {
        const int w = style().pixelMetric(QStyle::PM_ScrollBarExtent);
        // The bar takes the right edge of the inner area at its full height, and the rows lose its
        // width.
        lay.scroll_bar = QRect(inner.right() - w + 1, inner.top(), w, inner.height());
        inner.setRight(inner.right() - w);
        lay.max_scroll = std::max(0, l.ListCount() - lay.visible_rows);
    }
    lay.rows = inner;
    return lay;
}

int list_scroll(const ListBox& l, const Interaction* ix)
{
    const ListLayout lay = list_layout(l);
    // During a drag on this list the drag value is used. Either value is clamped, since the stored
    // one may exceed the maximum after items are removed.
    const int v = ix && ix->scrolling == &l && ix->drag_value ? *ix->drag_value : l.scroll().value();
    return std::clamp(v, 0, lay.max_scroll);
}

void measure_scroll(ListBox& l)
{
    const ListLayout lay = list_layout(l);
    // The extent is the maximum first row, with a line step of one row and a page step of the
    // visible rows.
    l.scroll().set_extent(lay.max_scroll, 1, lay.visible_rows);
}

Bar list_bar(const ListBox& l, const ListLayout& lay, const Interaction* ix)
{
    // A list with no bar gets an empty rect; draw_list_box then never draws it.
    const QRect r = lay.scroll_bar.value_or(QRect());
    const bool dragging = ix && ix->scrolling == &l;
    return make_bar(r, true, Qt::Vertical, 0, lay.max_scroll, list_scroll(l, ix), 1, lay.visible_rows, l.Enabled(),
                    dragging ? ix->pressed_part : 0, local_pointer(l, ix));
}

// ---- text areas

QTextDocument& text_document(const TextArea& t, int width)
{
    struct Cached {
        std::string text;
        QFont font;
        int width = -1;
        std::unique_ptr<QTextDocument> doc;
    };
    // Cached by the TextArea's address and rebuilt only when the text, font or width changes,
    // since both painting and layout ask for the document.
    static std::unordered_map<const TextArea*, Cached> cache;
    Cached& c = cache[&t];
    const QFont font = qfont(t.font);
    if (!c.doc || c.text != t.Text() || c.font != font || c.width != width) {
        c.doc = std::make_unique<QTextDocument>();
        c.doc->setDefaultFont(font);
        QTextOption opt;
        opt.setTabStopDistance(text_tab_px);
        // Lines wrap at word boundaries and break inside a word only when it cannot fit on a line.
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        c.doc->setDefaultTextOption(opt);
        c.doc->setDocumentMargin(4);
        c.doc->setPlainText(qtext(t.Text()));
        c.doc->setTextWidth(width);
        c.text = t.Text();
        c.font = font;
        c.width = width;
    }
    return *c.doc;
}

TextLayout text_layout(const TextArea& t)
{
    TextLayout lay;
    const int b = t.Border ? 1 : 0;
    QRect inner(b, b, std::max(0, t.Width() - 2 * b), std::max(0, t.Height() - 2 * b));
    const int w = style().pixelMetric(QStyle::PM_ScrollBarExtent);
    // The bar's space is always reserved, so the wrap width does not depend on whether the text
    // overflows.
    lay.scroll_bar = QRect(inner.right() - w + 1, inner.top(), w, inner.height());
    inner.setRight(inner.right() - w);
    lay.text = inner;
    // The height is rounded up: a document 250.3 px high in a 100 px view gives a maximum scroll
    // of 151.
    const int doc_height = int(std::ceil(text_document(t, inner.width()).size().height()));
    lay.max_scroll = std::max(0, doc_height - inner.height());
    return lay;
}

int text_scroll(const TextArea& t, const TextLayout& lay, const Interaction* ix)
{
    const int v = ix && ix->scrolling == &t && ix->drag_value ? *ix->drag_value : t.scroll().value();
    return std::clamp(v, 0, lay.max_scroll);
}

namespace {
int text_line(const TextArea& t) { return QFontMetrics(qfont(t.font)).lineSpacing(); }
// A page is the view less one line, but at least one line: a 100 px view with 15 px lines pages by
// 85, and a 20 px view pages by 15.
int text_page(const TextLayout& lay, int line) { return std::max(line, lay.text.height() - line); }
} // namespace

Bar text_bar(const TextArea& t, const TextLayout& lay, const Interaction* ix)
{
    const bool dragging = ix && ix->scrolling == &t;
    const int line = text_line(t);
    // The bar is enabled only when there is something to scroll.
    return make_bar(lay.scroll_bar, true, Qt::Vertical, 0, lay.max_scroll, text_scroll(t, lay, ix), line,
                    text_page(lay, line), t.Enabled() && lay.max_scroll > 0, dragging ? ix->pressed_part : 0,
                    local_pointer(t, ix));
}

void measure_scroll(TextArea& t)
{
    const TextLayout lay = text_layout(t);
    const int line = text_line(t);
    t.scroll().set_extent(lay.max_scroll, line, text_page(lay, line));
}

void measure_scroll(Control& c)
{
    if (c.kind() == ControlKind::ListBox)
        measure_scroll(static_cast<ListBox&>(c));
    else if (c.kind() == ControlKind::TextArea)
        measure_scroll(static_cast<TextArea&>(c));
}

// Only the arrows and the page areas step; the handle and any other part give nothing.
std::optional<ScrollStep> step_of(int part)
{
    switch (part) {
    case QStyle::SC_ScrollBarSubLine: return ScrollStep::LineBack;
    case QStyle::SC_ScrollBarAddLine: return ScrollStep::LineForward;
    case QStyle::SC_ScrollBarSubPage: return ScrollStep::PageBack;
    case QStyle::SC_ScrollBarAddPage: return ScrollStep::PageForward;
    default: return std::nullopt;
    }
}

// ---- the window

void paint_window(QPainter& p, const Window& w, const Interaction* ix)
{
    p.save();
    const QRect all(0, 0, w.Width(), w.Height());
    p.setClipRect(all);
    p.fillRect(all, w.HasBackColor() ? qcolor(w.BackColor()) : palette().window().color());
    const QImage& backdrop = picture_image(w.Backdrop());
    if (!backdrop.isNull())
        p.drawImage(0, 0, backdrop);

    const Application* a = app_if_any();
    // A window counts as active when there is no application, when it floats, or when it is the
    // active window while the application is active.
    const bool active = !a || w.floating() || (a->active_window() == &w && a->app_active());
    for (const auto& c : w.controls()) {
        if (!c->drawn() || !c->shown())
            continue;
        // Controls lying wholly outside the window are skipped.
        const QRect r = qrect(c->bounds()).intersected(all);
        if (r.isEmpty())
            continue;
        p.save();
        // The clip is set in window coordinates before the translate moves to the control's
        // origin.
        p.setClipRect(r);
        p.translate(c->Left(), c->Top());
        draw_control(p, *c, ix, active);
        p.restore();
    }

    // What code drew on the window lies over every control until that area is painted again.
    const Surface& s = w.surface();
    if (s.any() && s.width() > 0 && s.height() > 0) {
        // The surface's pixels are wrapped in place, with 4 bytes per pixel and rows width × 4
        // apart. As ARGB32 they are blended by their alpha over the controls beneath.
        const QImage overlay(reinterpret_cast<const uchar*>(s.data().data()), s.width(), s.height(),
                             s.width() * 4, QImage::Format_ARGB32);
        p.drawImage(0, 0, overlay);
    }
    p.restore();
}

} // namespace plat::qt
