// picturegen: draws every picture Aerolune shows and writes it under the file name the
// program loads it by. All artwork is drawn here from shapes and gradients, so the
// pictures can be remade, resized or restyled by editing this file and running it again.
//
// Usage: picturegen <pictures-folder> [<icons-folder>]   (text needs fonts, so run with
// QT_QPA_PLATFORM=offscreen on a machine without a display). With an icons folder it also draws
// the application's icon there, as the desktop's icon theme lays it out.

#include "editor/setweaver_regions.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>
#include <QSvgGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Window geometry the pictures must line up with.

constexpr QSize kPresetsLarge{682, 419};
constexpr QSize kPresetsSmall{210, 66};
const QRect kLargeChime{551, 7, 102, 186};   // the large chime canvas of the presets window
const QRect kSmallFormChime{173, 0, 34, 68}; // the small form's chime canvas (2 rows cut off)
const QRect kCornerIcon{-4, -1, 24, 35};     // the small chime icon in the top-left corner

const QColor kPresetsColour{28, 161, 173};
const QColor kSmallColour{0, 130, 170};
const QColor kEditorColour{204, 197, 204};

QString g_outputFolder;

// ---------------------------------------------------------------------------------------
// Small helpers

QImage canvas(QSize size, QColor fill = Qt::transparent)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

QColor mix(QColor a, QColor b, qreal t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor hsl(qreal hue, qreal sat, qreal light, int alpha = 255)
{
    QColor c =
        QColor::fromHslF(std::fmod(hue + 360.0, 360.0) / 360.0, std::clamp(sat, 0.0, 1.0), std::clamp(light, 0.0, 1.0));
    c.setAlpha(alpha);
    return c;
}

QFont font(const QString& family, qreal pixels, int weight = QFont::Normal, bool italic = false)
{
    QFont f(family);
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// A fixed-seed generator, so that every run draws the same clouds, stars and wind.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    qreal next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return (state_ >> 8) / qreal(1u << 24);
    }
    qreal between(qreal lo, qreal hi) { return lo + (hi - lo) * next(); }

private:
    std::uint32_t state_;
};

// Three box passes approximate a gaussian; used for glows, soft clouds and masks.
void blur(QImage& image, int radius)
{
    if (radius < 1)
        return;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<std::array<int, 4>> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> QRgb& {
                const int x = horizontal ? i : o;
                const int y = horizontal ? o : i;
                return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
            };
            for (int i = 0; i < inner; ++i) {
                const QRgb c = at(i);
                line[i] = {qAlpha(c), qRed(c), qGreen(c), qBlue(c)};
            }
            std::array<int, 4> sum{0, 0, 0, 0};
            const int span = 2 * radius + 1;
            for (int k = -radius; k <= radius; ++k) {
                const auto& s = line[std::clamp(k, 0, inner - 1)];
                for (int ch = 0; ch < 4; ++ch)
                    sum[ch] += s[ch];
            }
            for (int i = 0; i < inner; ++i) {
                at(i) = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
                const auto& out = line[std::clamp(i - radius, 0, inner - 1)];
                const auto& in = line[std::clamp(i + radius + 1, 0, inner - 1)];
                for (int ch = 0; ch < 4; ++ch)
                    sum[ch] += in[ch] - out[ch];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
}

// Paints `layer` (same size as the target) over the target.
void composite(QImage& target, const QImage& layer, qreal opacity = 1.0,
               QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver)
{
    QPainter p(&target);
    p.setOpacity(opacity);
    p.setCompositionMode(mode);
    p.drawImage(0, 0, layer);
}

// A soft glow: the alpha of `shape` spread out and tinted.
QImage glowOf(const QImage& shape, QColor tint, int radius, qreal gain = 1.0)
{
    QImage glow = shape.copy();
    blur(glow, radius);
    QImage out = canvas(shape.size());
    for (int y = 0; y < glow.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(glow.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < glow.width(); ++x) {
            const qreal a = std::min(1.0, qAlpha(src[x]) / 255.0 * gain) * tint.alphaF();
            dst[x] = qPremultiply(qRgba(tint.red(), tint.green(), tint.blue(), int(std::lround(a * 255))));
        }
    }
    return out;
}

void saveJpeg(const QImage& image, const QString& file, int quality = 92)
{
    const QString path = QDir(g_outputFolder).filePath(file);
    const QImage flat = image.hasAlphaChannel() || image.format() != QImage::Format_Grayscale8
                            ? image.convertToFormat(QImage::Format_RGB32)
                            : image;
    if (!flat.save(path, "JPEG", quality))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

void saveGreyJpeg(const QImage& image, const QString& file)
{
    const QString path = QDir(g_outputFolder).filePath(file);
    // Masks are read by brightness; a high quality keeps their edges free of ringing.
    if (!image.convertToFormat(QImage::Format_Grayscale8).save(path, "JPEG", 96))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

// The six pictures without an extension are PNG data; the program tells the format by content.
void savePng(const QImage& image, const QString& file)
{
    const QString path = QDir(g_outputFolder).filePath(file);
    if (!image.save(path, "PNG"))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

// ---------------------------------------------------------------------------------------
// Sky: gradient, clouds and wind

void paintSky(QImage& image, const std::vector<std::pair<qreal, QColor>>& stops)
{
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, image.height());
    for (const auto& [at, colour] : stops)
        g.setColorAt(at, colour);
    p.fillRect(image.rect(), g);
}

void paintGlow(QImage& image, QPointF centre, qreal radius, QColor colour)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(centre, radius);
    g.setColorAt(0, colour);
    g.setColorAt(0.45, withAlpha(colour, colour.alpha() / 3));
    g.setColorAt(1, withAlpha(colour, 0));
    p.fillRect(image.rect(), g);
}

// Clouds are heaps of soft ellipses, flattened at the bottom and blurred into haze.
void paintClouds(QImage& image, Dice& dice, const std::vector<QRectF>& clouds, int softness, qreal opacity)
{
    QImage layer = canvas(image.size());
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (const QRectF& c : clouds) {
            const int puffs = 5 + int(dice.next() * 4);
            for (int i = 0; i < puffs; ++i) {
                const qreal t = (i + 0.5) / puffs;
                const qreal px = c.left() + c.width() * (0.08 + 0.84 * t);
                const qreal rise = std::sin(t * M_PI);
                const qreal r = c.height() * (0.32 + 0.38 * rise) * dice.between(0.8, 1.1);
                const qreal py = c.bottom() - r * 0.85 - c.height() * 0.18 * rise;
                QRadialGradient g(QPointF(px, py - r * 0.25), r * 1.1);
                g.setColorAt(0, QColor(255, 255, 255, 235));
                g.setColorAt(0.7, QColor(250, 253, 255, 200));
                g.setColorAt(1, QColor(240, 248, 252, 0));
                p.setBrush(g);
                p.drawEllipse(QPointF(px, py), r * 1.1, r);
            }
            // a flat, slightly shaded base
            QLinearGradient base(0, c.bottom() - c.height() * 0.3, 0, c.bottom());
            base.setColorAt(0, QColor(235, 245, 250, 150));
            base.setColorAt(1, QColor(210, 230, 240, 0));
            p.setBrush(base);
            p.drawRoundedRect(
                QRectF(c.left() + c.width() * 0.05, c.bottom() - c.height() * 0.35, c.width() * 0.9, c.height() * 0.35),
                c.height() * 0.17, c.height() * 0.17);
        }
    }
    blur(layer, softness);
    composite(image, layer, opacity);
}

// Wind lines: long, thin strokes that swell in the middle, taper at both ends and may end
// in a small inward curl, like a wisp of air. Each is filled once as a ribbon, so it stays
// smooth where it crosses itself.
void paintWind(QImage& image, const std::vector<std::array<QPointF, 4>>& strokes, QColor colour, qreal width,
               bool curl = true)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const auto& s : strokes) {
        QPainterPath path(s[0]);
        path.cubicTo(s[1], s[2], s[3]);
        std::vector<QPointF> points;
        const int steps = 80;
        for (int i = 0; i <= steps; ++i)
            points.push_back(path.pointAtPercent(qreal(i) / steps));
        if (curl) {
            const QPointF d = s[3] - path.pointAtPercent(0.97);
            const qreal len = std::hypot(d.x(), d.y());
            const QPointF u = len > 0 ? d / len : QPointF(1, 0);
            const QPointF n(u.y(), -u.x()); // turns up-left for a line drawn to the right
            const qreal r = width * 4.5;
            const QPointF centre = s[3] + n * r;
            const qreal start = std::atan2(s[3].y() - centre.y(), s[3].x() - centre.x());
            const qreal turn = (u.x() * n.y() - u.y() * n.x()) > 0 ? 1.0 : -1.0;
            const int curlSteps = 40;
            for (int i = 1; i <= curlSteps; ++i) {
                const qreal f = qreal(i) / curlSteps;
                const qreal a = start - turn * f * 1.6 * M_PI;
                const qreal rr = r * (1.0 - 0.55 * f);
                points.emplace_back(centre.x() + rr * std::cos(a), centre.y() + rr * std::sin(a));
            }
        }
        // ribbon: offset the line to both sides by a width that swells and tapers
        std::vector<QPointF> leftSide;
        std::vector<QPointF> rightSide;
        const std::size_t count = points.size();
        for (std::size_t i = 0; i < count; ++i) {
            const QPointF a = points[i == 0 ? 0 : i - 1];
            const QPointF b = points[std::min(count - 1, i + 1)];
            QPointF t = b - a;
            const qreal l = std::hypot(t.x(), t.y());
            t = l > 0 ? t / l : QPointF(1, 0);
            const QPointF nn(-t.y(), t.x());
            const qreal f = qreal(i) / (count - 1);
            const qreal half = width * 0.5 * std::pow(std::sin(f * M_PI), 0.7) + 0.05;
            leftSide.push_back(points[i] + nn * half);
            rightSide.push_back(points[i] - nn * half);
        }
        QPolygonF ribbon;
        for (const QPointF& q : leftSide)
            ribbon << q;
        for (auto it = rightSide.rbegin(); it != rightSide.rend(); ++it)
            ribbon << *it;
        p.drawPolygon(ribbon, Qt::WindingFill);
    }
}

void paintStars(QImage& image, Dice& dice, const QRectF& area, int count, const std::vector<QRectF>& keepClear)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(dice.between(area.left(), area.right()), dice.between(area.top(), area.bottom()));
        const qreal size = dice.between(0.5, 1.5);
        const int alpha = int(dice.between(60, 210) * (1.0 - (at.y() - area.top()) / area.height() * 0.7));
        if (std::any_of(keepClear.begin(), keepClear.end(), [&](const QRectF& r) { return r.contains(at); }))
            continue;
        QRadialGradient g(at, size * 2.4);
        g.setColorAt(0, QColor(255, 255, 240, alpha));
        g.setColorAt(1, QColor(255, 255, 240, 0));
        p.setBrush(g);
        p.drawEllipse(at, size * 2.4, size * 2.4);
    }
}

// A crescent moon with a soft halo; the program's name is the breeze and the moon.
void paintMoon(QImage& image, QPointF centre, qreal radius)
{
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    QPainterPath bite;
    bite.addEllipse(centre + QPointF(radius * 0.48, -radius * 0.22), radius * 0.92, radius * 0.92);
    const QPainterPath crescent = disc.subtracted(bite);
    QImage shape = canvas(image.size());
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(crescent, Qt::black);
    }
    composite(image, glowOf(shape, QColor(255, 240, 200, 150), int(radius * 0.6), 1.5));
    paintGlow(image, centre, radius * 3.2, QColor(255, 246, 220, 40));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(centre - QPointF(radius * 0.5, 0), radius * 1.4);
    g.setColorAt(0, QColor(255, 252, 236));
    g.setColorAt(1, QColor(246, 226, 176));
    p.fillPath(crescent, g);
}

// ---------------------------------------------------------------------------------------
// Hanging chimes

struct ChimeGeometry {
    QPointF ring; // the hanging ring at the top
    qreal ringRadius = 0;
    QRectF bar; // the top bar the tubes hang from
    std::vector<QRectF> tubes;
    QRectF striker;    // the disc that swings between the tubes
    QPainterPath sail; // the wind sail below
    qreal line = 1;    // string thickness
};

ChimeGeometry chimeGeometry(const QRectF& r, int count)
{
    static const std::vector<std::vector<qreal>> lengths{
        {},
        {0.55},
        {0.52, 0.44},
        {0.50, 0.60, 0.44},
        {0.47, 0.56, 0.52, 0.42},
        {0.44, 0.52, 0.58, 0.50, 0.42},
        {0.43, 0.50, 0.56, 0.53, 0.47, 0.40},
    };
    ChimeGeometry g;
    const qreal w = r.width();
    const qreal h = r.height();
    g.line = std::clamp(w / 90.0, 0.8, 1.6);
    g.ringRadius = std::max(1.4, w * 0.028);
    g.ring = QPointF(r.center().x(), r.top() + g.ringRadius + h * 0.008);
    const qreal barH = std::max(2.4, h * 0.028);
    g.bar = QRectF(r.left() + w * 0.07, r.top() + h * 0.095, w * 0.86, barH);
    const qreal left = r.left() + w * 0.16;
    const qreal right = r.right() - w * 0.16;
    const qreal spacing = count > 1 ? (right - left) / (count - 1) : 0;
    // small chimes get stouter tubes, so that they still read as tubes a few pixels wide
    const qreal tubeW = count < 2 ? w * 0.12 : (w >= 60 ? std::min(w * 0.1, spacing * 0.64) : spacing * 0.62);
    const qreal tubeTop = g.bar.bottom() + h * 0.045;
    for (int i = 0; i < count; ++i) {
        const qreal cx = count > 1 ? left + spacing * i : r.center().x();
        g.tubes.emplace_back(cx - tubeW / 2, tubeTop, tubeW, h * lengths[count][i]);
    }
    const qreal sw = w * (w >= 60 ? 0.44 : 0.5);
    const qreal sh = std::max(2.6, h * 0.03);
    g.striker = QRectF(r.center().x() - sw / 2, r.top() + h * 0.56 - sh / 2, sw, sh);
    const qreal sailTop = r.top() + h * 0.775;
    const qreal sailBottom = r.top() + h * 0.975;
    const qreal sailW = w * 0.2;
    const qreal cx = r.center().x();
    g.sail.moveTo(cx, sailTop);
    g.sail.cubicTo(cx + sailW * 0.65, sailTop + (sailBottom - sailTop) * 0.25, cx + sailW * 0.5,
                   sailTop + (sailBottom - sailTop) * 0.75, cx, sailBottom);
    g.sail.cubicTo(cx - sailW * 0.5, sailTop + (sailBottom - sailTop) * 0.75, cx - sailW * 0.65,
                   sailTop + (sailBottom - sailTop) * 0.25, cx, sailTop);
    return g;
}

struct ChimeLook {
    std::vector<QColor> tubes; // tube tints, used in turn
    QColor bar;
    QColor striker;
    QColor strings;
    qreal shine = 1.0; // how bright the highlights are
};

// A metal tube: dark rims, one bright highlight a third of the way across, and a lit end.
void paintTube(QPainter& p, const QRectF& t, QColor tint, qreal shine, qreal line)
{
    // narrow tubes keep their rims lighter, or they would read as dark lines
    const bool narrow = t.width() < 6;
    const QColor edge = tint.darker(narrow ? 190 : 260);
    const QColor dark = tint.darker(narrow ? 135 : 165);
    const QColor light = mix(tint, Qt::white, 0.55 * shine);
    const QColor bright = mix(tint, Qt::white, 0.85 * shine);
    QLinearGradient g(t.left(), 0, t.right(), 0);
    g.setColorAt(0.0, edge);
    g.setColorAt(0.12, dark);
    g.setColorAt(0.30, light);
    g.setColorAt(0.38, bright);
    g.setColorAt(0.50, tint);
    g.setColorAt(0.80, dark);
    g.setColorAt(1.0, edge);
    const qreal round = t.width() * 0.22;
    p.setPen(QPen(withAlpha(edge.darker(140), 150), std::max(0.5, line * 0.6)));
    p.setBrush(g);
    p.drawRoundedRect(t, round, round);
    // the open lower end seen slightly from below
    if (t.width() >= 5) {
        const qreal eh = t.width() * 0.32;
        QRectF end(t.left() + 0.6, t.bottom() - eh - 0.3, t.width() - 1.2, eh);
        QLinearGradient eg(end.left(), 0, end.right(), 0);
        eg.setColorAt(0, withAlpha(edge, 200));
        eg.setColorAt(0.5, withAlpha(dark.darker(150), 220));
        eg.setColorAt(1, withAlpha(edge, 200));
        p.setPen(QPen(withAlpha(bright, 120), std::max(0.5, line * 0.5)));
        p.setBrush(eg);
        p.drawEllipse(end);
        // the hole the string passes through
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(edge.darker(160), 200));
        p.drawEllipse(QPointF(t.center().x(), t.top() + t.width() * 0.45), t.width() * 0.13, t.width() * 0.13);
    }
}

void paintChime(QPainter& p, const ChimeGeometry& g, const ChimeLook& look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen string(look.strings, g.line);
    string.setCapStyle(Qt::RoundCap);

    // suspension: ring and the two strings to the ends of the bar
    p.setPen(string);
    p.drawLine(QPointF(g.ring.x(), g.ring.y() + g.ringRadius),
               QPointF(g.bar.left() + g.bar.width() * 0.12, g.bar.top()));
    p.drawLine(QPointF(g.ring.x(), g.ring.y() + g.ringRadius),
               QPointF(g.bar.right() - g.bar.width() * 0.12, g.bar.top()));
    p.setPen(QPen(look.bar.darker(150), g.line * 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(g.ring, g.ringRadius, g.ringRadius);

    // strings from the bar to each tube, and the centre string through striker to sail
    p.setPen(string);
    for (const QRectF& t : g.tubes)
        p.drawLine(QPointF(t.center().x(), g.bar.bottom()), QPointF(t.center().x(), t.top() + t.width() * 0.45));
    const qreal sailTop = g.sail.boundingRect().top();
    p.drawLine(QPointF(g.ring.x(), g.bar.bottom()), QPointF(g.ring.x(), sailTop + 0.5));

    // the bar
    {
        QLinearGradient bg(0, g.bar.top(), 0, g.bar.bottom());
        bg.setColorAt(0, mix(look.bar, Qt::white, 0.5 * look.shine));
        bg.setColorAt(0.45, look.bar);
        bg.setColorAt(1, look.bar.darker(190));
        p.setPen(QPen(look.bar.darker(230), std::max(0.5, g.line * 0.6)));
        p.setBrush(bg);
        p.drawRoundedRect(g.bar, g.bar.height() / 2, g.bar.height() / 2);
    }

    for (std::size_t i = 0; i < g.tubes.size(); ++i)
        paintTube(p, g.tubes[i], look.tubes[i % look.tubes.size()], look.shine, g.line);

    // striker disc, seen nearly edge-on, in front of the tubes
    {
        QLinearGradient sg(0, g.striker.top(), 0, g.striker.bottom());
        sg.setColorAt(0, mix(look.striker, Qt::white, 0.6 * look.shine));
        sg.setColorAt(0.5, look.striker);
        sg.setColorAt(1, look.striker.darker(200));
        p.setPen(QPen(look.striker.darker(240), std::max(0.5, g.line * 0.6)));
        p.setBrush(sg);
        p.drawEllipse(g.striker);
    }
    // the sail
    {
        const QRectF b = g.sail.boundingRect();
        QLinearGradient sg(b.left(), b.top(), b.right(), b.bottom());
        sg.setColorAt(0, mix(look.striker, Qt::white, 0.5 * look.shine));
        sg.setColorAt(0.55, look.striker);
        sg.setColorAt(1, look.striker.darker(190));
        p.setPen(QPen(look.striker.darker(240), std::max(0.5, g.line * 0.6)));
        p.setBrush(sg);
        p.drawPath(g.sail);
        p.setPen(QPen(withAlpha(look.striker.darker(200), 150), std::max(0.5, g.line * 0.5)));
        p.drawLine(QPointF(b.center().x(), b.top() + b.height() * 0.15),
                   QPointF(b.center().x(), b.bottom() - b.height() * 0.12));
    }
    p.restore();
}

// The chime's silhouette (opaque where any part of it is) for masks and glows.
QImage chimeShape(QSize size, const ChimeGeometry& g)
{
    QImage shape = canvas(size);
    QPainter p(&shape);
    const ChimeLook solid{{Qt::black}, Qt::black, Qt::black, Qt::black, 0.0};
    paintChime(p, g, solid);
    return shape;
}

// Mask convention: black shows the picture, white lets the window through. The mask is
// a little larger than the chime, with a soft edge; the pictures under it are drawn on a
// copy of the backdrop they sit on, so the extra margin blends in without a seam.
QImage maskFor(const QImage& shape, int spread)
{
    QImage soft = shape.copy();
    blur(soft, spread);
    QImage mask(shape.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < shape.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(soft.constScanLine(y));
        const QRgb* hard = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        uchar* out = mask.scanLine(y);
        for (int x = 0; x < shape.width(); ++x) {
            const qreal a = std::max(qAlpha(hard[x]) / 255.0, std::min(1.0, qAlpha(s[x]) / 255.0 * 3.0));
            out[x] = uchar(std::lround(255 * (1.0 - a)));
        }
    }
    return mask;
}

const ChimeLook& silverLook()
{
    static const ChimeLook look{{QColor(150, 164, 172), QColor(160, 172, 178), QColor(144, 158, 168)},
                                QColor(128, 136, 140),
                                QColor(150, 160, 166),
                                QColor(70, 84, 92, 210),
                                0.9};
    return look;
}

// The lit chime: each tube its own soft jewel colour, the fittings gold.
const ChimeLook& litLook()
{
    static const ChimeLook look{{hsl(42, 0.85, 0.58), hsl(14, 0.75, 0.62), hsl(330, 0.62, 0.64), hsl(272, 0.55, 0.66),
                                 hsl(195, 0.75, 0.58), hsl(150, 0.55, 0.56)},
                                hsl(40, 0.7, 0.5),
                                hsl(44, 0.9, 0.56),
                                QColor(60, 50, 40, 220),
                                1.0};
    return look;
}

void paintLitChime(QImage& image, const ChimeGeometry& g, QColor glow, int glowRadius, qreal glowGain)
{
    const QImage shape = chimeShape(image.size(), g);
    composite(image, glowOf(shape, glow, glowRadius, glowGain));
    QPainter p(&image);
    paintChime(p, g, litLook());
}

// ---------------------------------------------------------------------------------------
// Presets window: large form backdrop, small form backdrop and their chime pictures

// The corner tab under the small chime icon; both forms draw it the same way, so the icon
// pictures (drawn on the same tab) fit either backdrop.
void paintCornerTab(QPainter& p)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(-12, -12, 35, 50), 10, 10);
    QLinearGradient g(0, 0, 22, 36);
    g.setColorAt(0, QColor(12, 66, 92));
    g.setColorAt(1, QColor(6, 44, 68));
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.setBrush(g);
    p.drawPath(tab);
    p.restore();
}

// The small chime icon, in the icon picture's own coordinates.
ChimeGeometry cornerIconGeometry()
{
    return chimeGeometry(QRectF(6.5, 2, 18, 31.5), 3);
}

const ChimeLook& blueLook()
{
    static const ChimeLook look{{QColor(96, 184, 250), QColor(112, 196, 252), QColor(88, 172, 246)},
                                QColor(170, 206, 232),
                                QColor(180, 220, 246),
                                QColor(210, 236, 252, 220),
                                0.8};
    return look;
}

// The tab with the resting blue icon. The backdrops carry it too: the icon canvas shows no
// picture right after a form is applied, and the icon should still be there to click.
void paintCornerTabWithIcon(QPainter& p)
{
    paintCornerTab(p);
    p.save();
    p.translate(kCornerIcon.topLeft());
    paintChime(p, cornerIconGeometry(), blueLook());
    p.restore();
}

QImage presetsSky()
{
    QImage image = canvas(kPresetsLarge);
    paintSky(image, {{0.0, QColor(126, 208, 214)},
                     {0.28, QColor(74, 186, 196)},
                     {0.55, kPresetsColour},
                     {1.0, QColor(14, 116, 132)}});
    paintGlow(image, QPointF(600, 70), 300, QColor(255, 250, 228, 110));
    Dice dice(7);
    paintClouds(
        image, dice,
        {QRectF(60, 20, 170, 52), QRectF(250, 34, 120, 36), QRectF(380, 12, 150, 46), QRectF(456, 378, 190, 44)}, 5,
        0.55);
    paintWind(image,
              {{QPointF(-10, 96), QPointF(120, 80), QPointF(260, 104), QPointF(380, 86)},
               {QPointF(286, 40), QPointF(350, 30), QPointF(420, 46), QPointF(496, 34)},
               {QPointF(430, 404), QPointF(500, 390), QPointF(560, 412), QPointF(640, 396)}},
              QColor(255, 255, 255, 120), 1.5);
    return image;
}

void paintPanel(QPainter& p, const QRectF& r, QColor top, QColor bottom, QColor rim)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, r.top(), 0, r.bottom());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(rim, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 12, 12);
    p.restore();
}

void paintTitle(QImage& image, const QString& text, const QFont& f, QPointF baseline, QColor top, QColor bottom,
                QColor glow, int glowRadius, qreal spacing)
{
    QFont spaced = f;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    QPainterPath path;
    path.addText(baseline, spaced, text);
    QImage shape = canvas(image.size());
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, Qt::black);
    }
    composite(image, glowOf(shape, glow, glowRadius, 1.6));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = path.boundingRect();
    QLinearGradient g(0, b.top(), 0, b.bottom());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillPath(path, g);
}

// Large form. Controls sit on calm panels: the preset buttons (two columns from x 43 to 415,
// rows from y 106 to 385) and the pause notice below them on a pale panel where the red
// notice reads well; the light captions of the sliders and the set name (x 445 to 672,
// y 196 to 319) on a deep panel; the Gusty box and Random Play button on open sky.
QImage presetsBackdrop()
{
    QImage image = presetsSky();
    {
        QPainter p(&image);
        paintPanel(p, QRectF(24.5, 93.5, 410, 322), QColor(255, 255, 255, 58), QColor(255, 255, 255, 88),
                   QColor(255, 255, 255, 120));
        paintPanel(p, QRectF(440.5, 191.5, 232, 177), QColor(6, 64, 84, 120), QColor(6, 56, 76, 150),
                   QColor(200, 245, 245, 90));
        paintPanel(p, QRectF(450.5, 108.5, 92, 76), QColor(255, 255, 255, 46), QColor(255, 255, 255, 60),
                   QColor(255, 255, 255, 90));
        // a hairline under the set name, to hold it visually when it is empty
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient rule(452, 0, 662, 0);
        rule.setColorAt(0, QColor(214, 255, 250, 0));
        rule.setColorAt(0.5, QColor(214, 255, 250, 110));
        rule.setColorAt(1, QColor(214, 255, 250, 0));
        p.setPen(QPen(QBrush(rule), 1));
        p.drawLine(QPointF(452, 322.5), QPointF(662, 322.5));
        paintCornerTabWithIcon(p);
    }
    paintTitle(image, "Aerolune", font("DejaVu Serif", 40), QPointF(48, 70), QColor(255, 255, 255),
               QColor(214, 250, 246), QColor(8, 80, 100, 150), 3, 3);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f = font("DejaVu Sans", 12, QFont::Light, true);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        p.setFont(f);
        p.setPen(QColor(236, 255, 252, 235));
        p.drawText(QPointF(262, 70), "wind chimes on your desktop");
    }
    return image;
}

QImage smallSky()
{
    // drawn two rows taller than the window, for the chime canvas that reaches below it
    QImage image = canvas(QSize(kPresetsSmall.width(), kSmallFormChime.bottom() + 1));
    paintSky(image, {{0.0, QColor(30, 156, 194)}, {0.5, kSmallColour}, {1.0, QColor(0, 104, 142)}});
    Dice dice(11);
    paintClouds(image, dice, {QRectF(100, 2, 90, 26)}, 3, 0.28);
    paintWind(image, {{QPointF(20, 64), QPointF(70, 56), QPointF(120, 70), QPointF(176, 58)}},
              QColor(255, 255, 255, 70), 1.0, false);
    QPainter p(&image);
    // the sliders and their V and W labels on a deeper band
    paintPanel(p, QRectF(8.5, 20.5, 163, 42), QColor(0, 54, 90, 80), QColor(0, 46, 80, 100), QColor(180, 230, 250, 70));
    paintCornerTabWithIcon(p);
    return image;
}

// ---------------------------------------------------------------------------------------
// Icons

// Button lamps share one dark square setting, so the lit and unlit pictures differ only
// in the lamp and look the same on any button face.
QImage lampIcon(bool lit, QColor colour)
{
    const int s = 16;
    QImage image = canvas(QSize(s, s));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient plate(0, 0, 0, s);
    plate.setColorAt(0, QColor(84, 98, 106));
    plate.setColorAt(1, QColor(40, 50, 58));
    p.fillRect(image.rect(), plate);
    p.setPen(QColor(24, 30, 36));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, s - 1, s - 1));
    p.setPen(QColor(255, 255, 255, 45));
    p.drawLine(QPointF(1.5, 1.5), QPointF(s - 2.5, 1.5));
    const QPointF c(s / 2.0, s / 2.0);
    if (lit) {
        QRadialGradient halo(c, 8);
        halo.setColorAt(0, withAlpha(mix(colour, Qt::white, 0.3), 230));
        halo.setColorAt(0.6, withAlpha(colour, 110));
        halo.setColorAt(1, withAlpha(colour, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(c, 8, 8);
        QRadialGradient core(c - QPointF(1.2, 1.2), 5.5);
        core.setColorAt(0, QColor(255, 255, 245));
        core.setColorAt(0.35, mix(colour, Qt::white, 0.45));
        core.setColorAt(1, colour.darker(130));
        p.setPen(QPen(colour.darker(200), 0.8));
        p.setBrush(core);
        p.drawEllipse(c, 4.6, 4.6);
    } else {
        p.setPen(QPen(QColor(20, 26, 30), 0.8));
        QRadialGradient glass(c - QPointF(1.2, 1.4), 5.5);
        glass.setColorAt(0, QColor(150, 166, 176));
        glass.setColorAt(0.5, QColor(78, 92, 102));
        glass.setColorAt(1, QColor(44, 54, 62));
        p.setBrush(glass);
        p.drawEllipse(c, 4.6, 4.6);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, lit ? 200 : 110));
    p.drawEllipse(QPointF(c.x() - 1.6, c.y() - 1.8), 1.3, 0.9);
    return image;
}

QImage goldBead(int s)
{
    QImage image = canvas(QSize(s, s));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(s / 2.0, s / 2.0);
    const qreal r = s / 2.0 - 0.6;
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.4), r * 1.3);
    g.setColorAt(0, QColor(255, 250, 215));
    g.setColorAt(0.3, QColor(246, 210, 104));
    g.setColorAt(0.75, QColor(206, 150, 40));
    g.setColorAt(1, QColor(140, 94, 18));
    p.setPen(QPen(QColor(112, 74, 12), 0.9));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 190));
    p.drawEllipse(QPointF(c.x() - r * 0.35, c.y() - r * 0.4), r * 0.28, r * 0.18);
    return image;
}

// Gold coin with a curved arrow pointing back, for the button that returns to the presets.
QImage goldReturn()
{
    const int s = 20;
    QImage image = canvas(QSize(s, s));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(s / 2.0, s / 2.0);
    const qreal r = s / 2.0 - 0.7;
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.45), r * 1.4);
    g.setColorAt(0, QColor(255, 248, 210));
    g.setColorAt(0.35, QColor(242, 202, 92));
    g.setColorAt(0.8, QColor(204, 146, 36));
    g.setColorAt(1, QColor(150, 100, 20));
    p.setPen(QPen(QColor(110, 72, 10), 1));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(QColor(255, 240, 190, 150), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r - 1.6, r - 1.6);
    // the arrow: a hook turning back to the left
    QPainterPath arrow;
    arrow.moveTo(13.6, 14.2);
    arrow.cubicTo(14.8, 9.0, 11.6, 6.6, 8.0, 7.4);
    p.setPen(QPen(QColor(96, 60, 6), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arrow);
    QPainterPath head;
    head.moveTo(4.6, 7.6);
    head.lineTo(9.0, 4.4);
    head.lineTo(9.0, 10.6);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 60, 6));
    p.drawPath(head);
    return image;
}

// ---------------------------------------------------------------------------------------
// Setweaver: which scale degrees a click in the box chooses

// The box's regions are the set maker's own table (editor/setweaver_regions.h): the box picture
// and the scale-tones diagram are drawn from it, so that they show what a click really does.
std::array<bool, 11> degreesAt(int X, int Y)
{
    const auto degrees = SetweaverDegrees(X, Y);
    std::array<bool, 11> on{};
    for (int d = 1; d <= 10; ++d)
        on[d] = degrees[d] == 1;
    return on;
}

int chimesAt(int X, int Y)
{
    const auto on = degreesAt(X, Y);
    return int(std::count(on.begin() + 1, on.end(), true));
}

int regionKey(int X, int Y)
{
    const auto on = degreesAt(X, Y);
    int key = 0;
    for (int d = 1; d <= 10; ++d)
        key |= on[d] << d;
    return key;
}

// Fewer chimes: deep dusk blue; more chimes: bright, warm light.
QColor densityColour(int chimes)
{
    static const std::vector<std::pair<qreal, QColor>> ramp{{0.00, QColor(38, 52, 104)},
                                                            {0.30, QColor(72, 92, 160)},
                                                            {0.55, QColor(140, 122, 186)},
                                                            {0.78, QColor(226, 156, 170)},
                                                            {1.00, QColor(255, 222, 150)}};
    const qreal t = (chimes - 2) / 8.0;
    for (std::size_t i = 1; i < ramp.size(); ++i)
        if (t <= ramp[i].first)
            return mix(ramp[i - 1].second, ramp[i].second,
                       (t - ramp[i - 1].first) / (ramp[i].first - ramp[i - 1].first));
    return ramp.back().second;
}

// The box as a field: colour by the number of chimes a click there makes, hairlines
// between areas that make different sets, a few sparkles that thicken where sets grow.
QImage setweaverField(int size, bool sparkles)
{
    QImage field(QSize(180, 180), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 180; ++x) {
            QColor c = densityColour(chimesAt(x, y));
            // a soft vertical sheen, brighter to the top
            c = mix(c, Qt::white, 0.10 * (1.0 - y / 179.0));
            field.setPixel(x, y, c.rgb());
        }
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 180; ++x) {
            const int k = regionKey(x, y);
            const bool edge = (x + 1 < 180 && regionKey(x + 1, y) != k) || (y + 1 < 180 && regionKey(x, y + 1) != k);
            if (edge)
                field.setPixel(x, y, mix(QColor(field.pixel(x, y)), Qt::white, 0.45).rgb());
        }
    if (sparkles) {
        Dice dice(23);
        QPainter p(&field);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 260; ++i) {
            const QPointF at(dice.between(3, 177), dice.between(3, 177));
            const int n = chimesAt(int(at.x()), int(at.y()));
            if (dice.next() > (n - 1) / 10.0)
                continue;
            const qreal r = dice.between(0.6, 1.3);
            QRadialGradient g(at, r * 2.2);
            g.setColorAt(0, QColor(255, 255, 245, 180));
            g.setColorAt(1, QColor(255, 255, 245, 0));
            p.setBrush(g);
            p.drawEllipse(at, r * 2.2, r * 2.2);
        }
    }
    if (size != 180)
        field = field.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return field;
}

// ---------------------------------------------------------------------------------------
// The pictures

void makePresetsPictures()
{
    const QImage base = presetsBackdrop();
    const ChimeGeometry large = chimeGeometry(QRectF(0, 0, kLargeChime.width(), kLargeChime.height()), 6);

    // Large form backdrop with the resting (silver) chime where the chime canvas lies.
    QImage presetwin = base.copy();
    {
        QImage shadowLayer = canvas(presetwin.size());
        QPainter sp(&shadowLayer);
        sp.translate(kLargeChime.topLeft() + QPointF(2.5, 2.5));
        const ChimeLook shadow{{QColor(0, 40, 50)}, QColor(0, 40, 50), QColor(0, 40, 50), QColor(0, 40, 50, 0), 0};
        paintChime(sp, large, shadow);
        sp.end();
        blur(shadowLayer, 2);
        composite(presetwin, shadowLayer, 0.25);
        QPainter p(&presetwin);
        p.translate(kLargeChime.topLeft());
        paintChime(p, large, silverLook());
    }
    saveJpeg(presetwin, "presetwin3.jpg");

    // The lit chime shown over it while the mouse is there: same place, same shape.
    QImage color = base.copy(kLargeChime);
    paintLitChime(color, large, QColor(255, 246, 200, 235), 4, 1.8);
    saveJpeg(color, "ChimesColorLarge.jpg");
    saveGreyJpeg(maskFor(chimeShape(kLargeChime.size(), large), 3), "ChimesLargeMask.jpg");

    // Small form.
    const QImage small = smallSky();
    saveJpeg(small.copy(QRect(QPoint(0, 0), kPresetsSmall)), "SmallWindow.jpg");
    const ChimeGeometry smallChime = chimeGeometry(QRectF(1, 1, 32, 64), 4);
    QImage mono = small.copy(kSmallFormChime);
    {
        QPainter p(&mono);
        paintChime(p, smallChime, silverLook());
    }
    saveJpeg(mono, "ChimesMonoSmall.jpg", 95);
    QImage colorSmall = small.copy(kSmallFormChime);
    paintLitChime(colorSmall, smallChime, QColor(255, 246, 200, 235), 2, 1.6);
    saveJpeg(colorSmall, "ChimesColorSmall.jpg", 95);
    saveGreyJpeg(maskFor(chimeShape(kSmallFormChime.size(), smallChime), 2), "ChimesSmallMask.jpg");

    // The corner icon: three tubes on the corner tab, blue at rest, red when rung.
    QImage tab = canvas(kCornerIcon.size());
    {
        QPainter p(&tab);
        p.translate(-kCornerIcon.topLeft());
        paintCornerTab(p);
    }
    const ChimeGeometry icon = cornerIconGeometry();
    QImage blue = tab.copy();
    {
        QPainter p(&blue);
        paintChime(p, icon, blueLook());
    }
    saveJpeg(blue, "smllChimeBlue.jpg", 96);
    QImage red = tab.copy();
    {
        composite(red, glowOf(chimeShape(red.size(), icon), QColor(255, 120, 90, 200), 2, 1.6));
        QPainter p(&red);
        const ChimeLook look{{QColor(236, 72, 60), QColor(246, 96, 70), QColor(226, 60, 66)},
                             QColor(250, 190, 120),
                             QColor(255, 200, 120),
                             QColor(255, 220, 200, 220),
                             1.0};
        paintChime(p, icon, look);
    }
    saveJpeg(red, "smllChimeRed.jpg", 96);
    saveGreyJpeg(maskFor(chimeShape(kCornerIcon.size(), icon), 1), "smllChimeMask.jpg");

    savePng(lampIcon(true, QColor(255, 182, 60)), "BevelButtonIcon__");
    saveJpeg(lampIcon(false, QColor()), "BevelButtonIconUp.jpg", 95);
    savePng(lampIcon(true, QColor(214, 96, 255)), "BevelButtonIcon2__");
}

// Start-up and About picture. The About window shows it 12 pixels narrower and 4 lower,
// so nothing important sits at the right or bottom edge; the version line is written over
// the top-left corner in pale mint, so that corner stays dark and empty.
void makeSplash()
{
    QImage image = canvas(QSize(574, 373));
    paintSky(image, {{0.0, QColor(8, 30, 54)},
                     {0.35, QColor(14, 70, 98)},
                     {0.7, QColor(24, 130, 148)},
                     {1.0, QColor(96, 190, 192)}});
    paintGlow(image, QPointF(150, 420), 330, QColor(255, 214, 170, 110));
    paintGlow(image, QPointF(460, 120), 220, QColor(180, 240, 255, 45));
    Dice dice(3);
    paintStars(image, dice, QRectF(0, 0, 574, 190), 90, {QRectF(0, 0, 280, 36)});
    paintClouds(
        image, dice,
        {QRectF(-40, 300, 240, 70), QRectF(170, 318, 220, 60), QRectF(360, 296, 260, 80), QRectF(20, 250, 120, 36)}, 6,
        0.5);
    paintWind(image,
              {{QPointF(-10, 276), QPointF(110, 250), QPointF(230, 286), QPointF(330, 262)},
               {QPointF(60, 118), QPointF(140, 104), QPointF(220, 124), QPointF(300, 108)},
               {QPointF(170, 300), QPointF(250, 286), QPointF(300, 310), QPointF(370, 296)}},
              QColor(220, 250, 255, 120), 1.6);

    paintMoon(image, QPointF(322, 64), 19);

    const ChimeGeometry chime = chimeGeometry(QRectF(372, 6, 170, 350), 6);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(200, 180, 140, 200), 1.4));
        p.drawLine(QPointF(chime.ring.x(), 0), QPointF(chime.ring.x(), chime.ring.y() - chime.ringRadius));
    }
    paintLitChime(image, chime, QColor(255, 240, 200, 170), 7, 1.4);

    paintTitle(image, "Aerolune", font("DejaVu Serif", 66), QPointF(36, 206), QColor(255, 255, 255),
               QColor(196, 244, 238), QColor(120, 220, 230, 140), 7, 3);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f = font("DejaVu Sans", 16, QFont::Light);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        p.setFont(f);
        p.setPen(QColor(214, 246, 242, 235));
        p.drawText(QPointF(42, 240), "wind chime simulator");
        QLinearGradient rule(40, 0, 340, 0);
        rule.setColorAt(0, QColor(214, 246, 242, 200));
        rule.setColorAt(1, QColor(214, 246, 242, 0));
        p.setPen(QPen(QBrush(rule), 1));
        p.drawLine(QPointF(42, 222.5), QPointF(340, 222.5));
    }
    saveJpeg(image, "splash.jpg");
}

// ---------------------------------------------------------------------------------------
// Editor pictures

void makeEditorPictures()
{
    savePng(goldBead(11), "goldicon_2");
    savePng(goldReturn(), "goldicon_3");

    // Setweaver box: the field framed by a fine rim.
    {
        QImage box = setweaverField(180, true);
        QPainter p(&box);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 70), 1));
        p.drawRect(QRectF(1.5, 1.5, 177, 177));
        p.setPen(QPen(QColor(40, 34, 60), 1));
        p.drawRect(QRectF(0.5, 0.5, 179, 179));
        // faint hints of which way the set grows
        p.setFont(font("DejaVu Sans", 9, QFont::DemiBold));
        p.setPen(QColor(90, 60, 40, 170));
        p.drawText(QRectF(0, 3, 180, 14), Qt::AlignHCenter | Qt::AlignTop, "more tones");
        p.setPen(QColor(220, 226, 255, 170));
        p.drawText(QRectF(0, 163, 180, 14), Qt::AlignHCenter | Qt::AlignTop, "fewer tones");
        p.end();
        savePng(box, "autochimes2");
    }

    // Title plate.
    {
        QImage plate = canvas(QSize(171, 24), kEditorColour);
        QPainter p(&plate);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, 24);
        g.setColorAt(0, QColor(222, 216, 222));
        g.setColorAt(1, QColor(190, 182, 190));
        p.setPen(QPen(QColor(160, 150, 162), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, 170, 23), 7, 7);
        QFont f = font("DejaVu Serif", 18, QFont::Normal, true);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        p.setFont(f);
        const QRectF textBox(0, 0, 171, 24);
        p.setPen(QColor(255, 255, 255, 200));
        p.drawText(textBox.translated(0, 1), Qt::AlignCenter, "Setweaver");
        p.setPen(QColor(96, 90, 102));
        p.drawText(textBox, Qt::AlignCenter, "Setweaver");
        p.end();
        savePng(plate, "SetweaverTessane24grey");
    }

    // Transpose bar: low at the bottom, high at the top; a tick at every C the root can take
    // (a click at height y sets the root to 105 - y / 1.285).
    {
        QImage bar = canvas(QSize(27, 116), kEditorColour);
        QPainter p(&bar);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 116, 0, 0);
        g.setColorAt(0, QColor(46, 56, 108));
        g.setColorAt(0.5, QColor(128, 112, 180));
        g.setColorAt(1, QColor(255, 220, 160));
        p.setPen(QPen(QColor(60, 50, 80), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0.5, 0.5, 26, 115), 5, 5);
        p.setFont(font("DejaVu Sans Condensed", 8, QFont::Bold));
        for (int octave = 1; octave <= 7; ++octave) {
            const int note = 12 * (octave + 1);
            const qreal y = (105 - note) * 1.285;
            const bool light = y > 56;
            const QColor ink = light ? QColor(236, 236, 255) : QColor(70, 46, 40);
            p.setPen(QPen(ink, 1));
            p.drawLine(QPointF(3, y), QPointF(8, y));
            p.drawText(QRectF(9, y - 6, 17, 12), Qt::AlignLeft | Qt::AlignVCenter, QString("C%1").arg(octave));
        }
        p.end();
        saveJpeg(bar, "transposebarTaller.jpg", 95);
    }
}

// ---------------------------------------------------------------------------------------
// Setweaver info window diagrams

struct Mode {
    const char* name;
    std::array<int, 7> steps;
    const char* character;
};

// The nine modes as the set maker walks its step table: the seven turns of the major
// scale's steps, then harmonic minor and its fifth mode.
const std::array<Mode, 9> kModes{{
    {"Ionian", {2, 2, 1, 2, 2, 2, 1}, "major, bright"},
    {"Dorian", {2, 1, 2, 2, 2, 1, 2}, "minor, mellow"},
    {"Phrygian", {1, 2, 2, 2, 1, 2, 2}, "minor, dark"},
    {"Lydian", {2, 2, 2, 1, 2, 2, 1}, "major, dreamy"},
    {"Mixolydian", {2, 2, 1, 2, 2, 1, 2}, "major, relaxed"},
    {"Aeolian", {2, 1, 2, 2, 1, 2, 2}, "natural minor"},
    {"Locrian", {1, 2, 2, 1, 2, 2, 2}, "unsettled"},
    {"Harmonic minor", {2, 1, 2, 2, 1, 3, 1}, "minor, exotic"},
    {"H.m. mixolydian", {1, 3, 1, 2, 1, 2, 2}, "eastern"},
}};

const QColor kPaper{250, 248, 252};
const QColor kInk{52, 46, 70};

// One mode: its name and steps, thirteen semitone cells from root to octave with the
// mode's tones lit and numbered, and the step between neighbouring tones written below.
void paintMode(QPainter& p, const Mode& mode, qreal top, QColor accent)
{
    const qreal left = 8;
    const qreal cell = 18;
    p.setFont(font("DejaVu Sans", 12, QFont::Bold));
    p.setPen(kInk);
    p.drawText(QPointF(left, top + 12), mode.name);
    p.setFont(font("DejaVu Sans", 10, QFont::Normal, true));
    p.setPen(QColor(110, 100, 126));
    p.drawText(QRectF(left, top, 13 * cell, 15), Qt::AlignRight | Qt::AlignBottom, mode.character);

    std::array<int, 8> tones{};
    for (int i = 0; i < 7; ++i)
        tones[i + 1] = tones[i] + mode.steps[i];
    const qreal rowTop = top + 17;
    const qreal rowH = 19;
    for (int semitone = 0; semitone <= 12; ++semitone) {
        const QRectF r(left + semitone * cell + 1, rowTop, cell - 2, rowH);
        const auto found = std::find(tones.begin(), tones.end(), semitone);
        if (found == tones.end()) {
            p.setPen(QPen(QColor(200, 194, 210), 1));
            p.setBrush(QColor(236, 232, 240));
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            continue;
        }
        const int degree = int(found - tones.begin()) + 1;
        const bool root = degree == 1 || degree == 8;
        QLinearGradient g(0, r.top(), 0, r.bottom());
        const QColor c = root ? accent.darker(135) : accent;
        g.setColorAt(0, c.lighter(125));
        g.setColorAt(1, c);
        p.setPen(QPen(c.darker(150), 1));
        p.setBrush(g);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setFont(font("DejaVu Sans", 11, QFont::Bold));
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, QString::number(degree));
    }
    // step sizes under the gaps between tones
    p.setFont(font("DejaVu Sans", 9));
    for (int i = 0; i < 7; ++i) {
        const qreal x0 = left + tones[i] * cell + cell / 2;
        const qreal x1 = left + tones[i + 1] * cell + cell / 2;
        const qreal y = rowTop + rowH + 3;
        QPainterPath arc(QPointF(x0 + 2, y));
        arc.cubicTo(QPointF(x0 + 4, y + 6), QPointF(x1 - 4, y + 6), QPointF(x1 - 2, y));
        p.setPen(QPen(accent.darker(110), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        p.setPen(QColor(90, 80, 104));
        p.drawText(QRectF((x0 + x1) / 2 - 8, y + 4, 16, 11), Qt::AlignCenter, QString::number(mode.steps[i]));
    }
}

void makeModeDiagrams()
{
    // The image well is 265 x 181 with its scroll bar over the right 18 pixels.
    const std::array<QColor, 3> accents{QColor(46, 150, 164), QColor(120, 96, 190), QColor(196, 110, 74)};
    for (int page = 0; page < 3; ++page) {
        QImage image = canvas(QSize(265, 181), kPaper);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        for (int row = 0; row < 3; ++row) {
            const int index = page * 3 + row;
            const QColor accent = index < 7 ? accents[index < 3 ? 0 : (index < 6 ? 1 : 2)] : accents[2];
            paintMode(p, kModes[index], 4 + row * 59, index == 6 ? QColor(150, 104, 160) : accent);
            if (row < 2) {
                p.setPen(QPen(QColor(220, 214, 228), 1));
                p.drawLine(QPointF(8, 4 + (row + 1) * 59 - 3.5), QPointF(242, 4 + (row + 1) * 59 - 3.5));
            }
        }
        p.end();
        saveJpeg(image, QString("Modes%1.jpg").arg(page + 1));
    }
}

void makeScaleTones()
{
    QImage image = canvas(QSize(294, 425), kPaper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font("DejaVu Serif", 16, QFont::Bold));
    p.setPen(kInk);
    p.drawText(QRectF(0, 6, 294, 22), Qt::AlignHCenter | Qt::AlignVCenter, "Scale Tones");
    p.setFont(font("DejaVu Sans", 10));
    p.setPen(QColor(96, 88, 112));
    p.drawText(QRectF(8, 28, 278, 30), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               "where a click in the Setweaver box adds each tone");

    struct Panel {
        int degree;
        const char* label;
        qreal hue;
    };
    const std::array<Panel, 8> panels{{{2, "2nd", 200},
                                       {4, "4th", 168},
                                       {5, "5th", 140},
                                       {6, "6th", 40},
                                       {7, "7th", 18},
                                       {8, "octave up", 330},
                                       {9, "9th", 285},
                                       {10, "octave down", 250}}};
    const int mapSize = 84;
    const int gap = 16;
    const int left = 10;
    const int top = 60;
    const int rowPitch = 112;
    auto cellOrigin = [&](int i) { return QPoint(left + (i % 3) * (mapSize + gap), top + (i / 3) * rowPitch); };
    for (int i = 0; i < 8; ++i) {
        const Panel& panel = panels[i];
        QImage map(QSize(180, 180), QImage::Format_ARGB32_Premultiplied);
        const QColor onColour = hsl(panel.hue, 0.62, 0.52);
        const QColor offColour(234, 230, 238);
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 180; ++x)
                map.setPixel(x, y, (degreesAt(x, y)[panel.degree] ? onColour : offColour).rgb());
        const QPoint o = cellOrigin(i);
        p.drawImage(QRect(o, QSize(mapSize, mapSize)),
                    map.scaled(mapSize, mapSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        p.setPen(QPen(QColor(150, 140, 162), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(o.x() - 0.5, o.y() - 0.5, mapSize + 1, mapSize + 1));
        p.setFont(font("DejaVu Sans", 11, QFont::Bold));
        p.setPen(kInk);
        p.drawText(QRectF(o.x() - 8, o.y() + mapSize + 3, mapSize + 16, 16), Qt::AlignHCenter | Qt::AlignTop,
                   panel.label);
    }
    // the ninth panel: how many chimes a click makes
    {
        const QPoint o = cellOrigin(8);
        p.drawImage(QRect(o, QSize(mapSize, mapSize)), setweaverField(mapSize, false));
        p.setPen(QPen(QColor(150, 140, 162), 1));
        p.drawRect(QRectF(o.x() - 0.5, o.y() - 0.5, mapSize + 1, mapSize + 1));
        p.setFont(font("DejaVu Sans", 11, QFont::Bold));
        p.setPen(kInk);
        p.drawText(QRectF(o.x() - 8, o.y() + mapSize + 3, mapSize + 16, 16), Qt::AlignHCenter | Qt::AlignTop,
                   "set size");
    }
    // legend for the ninth panel and the tones that are always there
    const qreal legendTop = top + 3 * rowPitch - 6;
    p.setFont(font("DejaVu Sans", 10));
    p.setPen(QColor(96, 88, 112));
    p.drawText(QRectF(8, legendTop, 278, 16), Qt::AlignHCenter, "Root and 3rd sound wherever you click.");
    const qreal barTop = legendTop + 22;
    const qreal barLeft = 56;
    const qreal barWidth = 182;
    for (int i = 0; i < int(barWidth); ++i) {
        const int chimes = 2 + std::min(8, int(i * 9 / barWidth));
        p.setPen(densityColour(chimes));
        p.drawLine(QPointF(barLeft + i + 0.5, barTop), QPointF(barLeft + i + 0.5, barTop + 10));
    }
    p.setPen(QPen(QColor(150, 140, 162), 1));
    p.drawRect(QRectF(barLeft - 0.5, barTop - 0.5, barWidth + 1, 11));
    p.setPen(QColor(96, 88, 112));
    p.drawText(QRectF(0, barTop - 3, barLeft - 6, 16), Qt::AlignRight | Qt::AlignVCenter, "2");
    p.drawText(QRectF(barLeft + barWidth + 6, barTop - 3, 60, 16), Qt::AlignLeft | Qt::AlignVCenter, "10");
    p.end();
    saveJpeg(image, "ScaleTones.jpg");
}

// ---------------------------------------------------------------------------------------
// The application's icon, for menus, docks and file managers: a chime on the presets
// window's sky under the moon, in a rounded tile. Drawn on a 256 grid from shapes and
// gradients only, so the same drawing makes every size and the scalable picture.

void paintAppIcon(QPainter& p, bool small)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Small sizes fill more of their square and keep three stout tubes, so the chime still reads.
    const QRectF tile = small ? QRectF(6, 6, 244, 244) : QRectF(14, 14, 228, 228);
    const qreal round = tile.width() * 0.2;
    QLinearGradient sky(0, tile.top(), 0, tile.bottom());
    sky.setColorAt(0.0, QColor(126, 208, 214));
    sky.setColorAt(0.35, QColor(74, 186, 196));
    sky.setColorAt(0.7, kPresetsColour);
    sky.setColorAt(1.0, QColor(14, 116, 132));
    p.setPen(QPen(QColor(10, 92, 108), small ? 8 : 3));
    p.setBrush(sky);
    p.drawRoundedRect(tile, round, round);
    // a breath of light behind the chime
    QRadialGradient light(QPointF(128, 108), 120);
    light.setColorAt(0, QColor(255, 250, 228, 110));
    light.setColorAt(1, QColor(255, 250, 228, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawRoundedRect(tile, round, round);

    if (!small) {
        // the moon, upper right, clear of the chime's bar
        const QPointF centre(204, 64);
        const qreal radius = 20;
        QPainterPath disc;
        disc.addEllipse(centre, radius, radius);
        QPainterPath bite;
        bite.addEllipse(centre + QPointF(radius * 0.48, -radius * 0.22), radius * 0.92, radius * 0.92);
        QRadialGradient moon(centre - QPointF(radius * 0.5, 0), radius * 1.4);
        moon.setColorAt(0, QColor(255, 252, 236));
        moon.setColorAt(1, QColor(246, 226, 176));
        p.fillPath(disc.subtracted(bite), moon);
        // a wisp of wind across the lower sky
        QPainterPath wind;
        wind.moveTo(34, 206);
        wind.cubicTo(84, 186, 150, 222, 222, 196);
        p.setPen(QPen(QColor(255, 255, 255, 110), 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wind);
    }

    const QRectF chime = small ? QRectF(40, 16, 176, 232) : QRectF(46, 28, 134, 208);
    ChimeGeometry g = chimeGeometry(chime, small ? 3 : 5);
    if (small) {
        g.line = 5; // the strings would vanish at a few pixels
        for (QRectF& t : g.tubes) // and tubes a pixel wide read as lines
            t.adjust(-12, 0, 12, 0);
    }
    paintChime(p, g, litLook());
    p.restore();
}

void makeAppIcon(const QString& folder)
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
        QDir().mkpath(dir);
        QImage image = canvas(QSize(size, size));
        {
            QPainter p(&image);
            p.scale(size / 256.0, size / 256.0);
            paintAppIcon(p, size <= 24);
        }
        const QString path = dir + QStringLiteral("/aerolune.png");
        if (!image.save(path, "PNG"))
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    }
    const QString dir = folder + QStringLiteral("/hicolor/scalable/apps");
    QDir().mkpath(dir);
    QSvgGenerator svg;
    svg.setFileName(dir + QStringLiteral("/aerolune.svg"));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(QStringLiteral("Aerolune"));
    svg.setDescription(QStringLiteral("A wind chime on an evening sky under the moon"));
    QPainter p(&svg);
    paintAppIcon(p, false);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: picturegen <pictures-folder> [<icons-folder>]\n");
        return 2;
    }
    g_outputFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_outputFolder);

    makePresetsPictures();
    makeSplash();
    makeEditorPictures();
    makeModeDiagrams();
    makeScaleTones();
    if (argc > 2)
        makeAppIcon(QString::fromLocal8Bit(argv[2]));
    return 0;
}
