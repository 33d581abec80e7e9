/*
 * Rectangle arithmetic, colour contrast and the disabled-caption colour, picture loading, and the
 * pixel buffer that Graphics paints on. Contrast converts each sRGB channel to linear light,
 * weights it into a luminance and compares two luminances. Graphics shifts a rectangle by its
 * origin and clips it, Surface clips it again to its own bounds and writes opaque pixels, and
 * every change to a Surface raises its generation.
 */
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace plat {

Rect Rect::united(const Rect& o) const
{
    if (empty())
        return o;
    if (o.empty())
        return *this;
    // Empty rectangles are ignored. Example: {0,0,2,2} united with {5,5,1,1} gives {0,0,6,6}.
    int l = std::min(left, o.left), t = std::min(top, o.top);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
}

Rect Rect::intersected(const Rect& o) const
{
    int l = std::max(left, o.left), t = std::max(top, o.top);
    int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    // Rectangles that only touch edges share no area, so the result is the empty default
    // rectangle.
    if (r <= l || b <= t)
        return {};
    return {l, t, r - l, b - t};
}

namespace {

double linear(uint8_t channel)
{
    const double c = channel / 255.0;
    // The sRGB curve: a linear segment below 0.04045, a 2.4 power above it.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Color c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

Color mix(Color from, Color to, double t)
{
    // Rounds to the nearest whole channel. Example: from 0 toward 255 at t = 0.5 gives 127.5,
    // stored as 128.
    const auto channel = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (b - a) * t)); };
    return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b)};
}

} // namespace

double contrast_ratio(Color a, Color b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color disabled_caption(Color caption, Color background)
{
    if (contrast_ratio(caption, background) <= kDisabledCaptionContrast) {
        // The grey of the caption's own lightness.
        const double l = luminance(caption);
        // The inverse of linear(), turning the luminance back into an sRGB level for all three
        // channels.
        const double s = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
        const auto v = uint8_t(std::clamp(std::lround(s * 255), 0L, 255L));
        return {v, v, v};
    }
    // The furthest point toward the background that still keeps the contrast; the search keeps a
    // point known to keep it, so rounding to whole channels is checked as well.
    double keeps = 0, loses = 1;
    // Each pass halves the interval, so 24 passes leave it far narrower than one channel step of
    // 1/255.
    for (int i = 0; i < 24; ++i) {
        const double t = (keeps + loses) / 2;
        (contrast_ratio(mix(caption, background, t), background) >= kDisabledCaptionContrast ? keeps : loses) = t;
    }
    // keeps is either 0, the caption itself (known here to exceed the contrast), or a point whose
    // rounded mix was tested.
    return mix(caption, background, keeps);
}

namespace {
PictureProbe& probe()
{
    static PictureProbe p;
    return p;
}
} // namespace

void set_picture_probe(PictureProbe p) { probe() = std::move(p); }

std::unique_ptr<Picture> load_picture(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return nullptr;
    // An installed probe decides: no size from it means no picture.
    if (probe()) {
        auto size = probe()(path);
        if (!size)
            return nullptr;
        return std::make_unique<Picture>(path, size->width, size->height);
    }
    // Headless, only an empty file or an unreadable size is refused, and the size is 0 by 0.
    if (std::filesystem::file_size(path, ec) == 0 || ec)
        return nullptr;
    return std::make_unique<Picture>(path, 0, 0);
}

void Surface::resize(int width, int height)
{
    if (width == width_ && height == height_)
        return;
    // Negative sizes give no pixels. New pixels are 0, which is alpha 0, meaning nothing drawn.
    // The overlap is copied, so a 4×3 surface resized to 2×5 keeps its top-left 2×3.
    std::vector<uint32_t> next(std::size_t(std::max(width, 0)) * std::max(height, 0), 0);
    for (int y = 0; y < std::min(height, height_); ++y)
        for (int x = 0; x < std::min(width, width_); ++x)
            next[std::size_t(y) * width + x] = pixels_[std::size_t(y) * width_ + x];
    pixels_ = std::move(next);
    width_ = width;
    height_ = height;
    ++generation_;
}

void Surface::fill(const Rect& r, Color c)
{
    Rect area = r.intersected({0, 0, width_, height_});
    if (area.empty())
        return;
    for (int y = area.top; y < area.bottom(); ++y)
        std::fill_n(pixels_.begin() + std::ptrdiff_t(y) * width_ + area.left, area.width, c.argb());
    drawn_ = true;
    ++generation_;
}

void Surface::clear(const Rect& r)
{
    // Until something is drawn every pixel is still 0, so there is nothing to clear.
    if (!drawn_)
        return;
    Rect area = r.intersected({0, 0, width_, height_});
    if (area.empty())
        return;
    for (int y = area.top; y < area.bottom(); ++y)
        std::fill_n(pixels_.begin() + std::ptrdiff_t(y) * width_ + area.left, area.width, 0u);
    ++generation_;
}

std::optional<Color> Surface::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return std::nullopt;
    uint32_t p = pixels_[std::size_t(y) * width_ + x];
    // fill() always writes alpha 0xff, so alpha 0 marks a pixel no code drew.
    if ((p >> 24) == 0)
        return std::nullopt;
    return Color{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
}

void Graphics::FillRect(int x, int y, int width, int height)
{
    // Origin first, then the clip in surface coordinates. on_draw_ runs even when nothing landed.
    Rect r{ox_ + x, oy_ + y, width, height};
    surface_->fill(r.intersected(clip_), ForeColor);
    if (on_draw_)
        on_draw_();
}

} // namespace plat
