#pragma once
// Colours, pictures and the drawing surfaces code paints on.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct Color {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Color&) const = default;
    uint32_t argb() const { return 0xff000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }
};
inline Color RGB(int r, int g, int b) { return {uint8_t(r), uint8_t(g), uint8_t(b)}; }

// How far apart two colours read: the ratio of their relative luminances (each plus 0.05), from
// 1 (the same lightness) to 21 (black on white).
double contrast_ratio(Color a, Color b);

// The contrast a disabled caption keeps against its background: above the 3:1 that text needs to
// stay legible, with room for the softened edges of small anti-aliased letters.
inline constexpr double kDisabledCaptionContrast = 3.5;

// The colour of a disabled control's caption: its enabled colour moved toward the background it
// is drawn on, just so far that the two stay kDisabledCaptionContrast apart. A caption that does
// not stand that far from its background to begin with keeps its lightness (and its contrast) and
// loses its hue.
Color disabled_caption(Color caption, Color background);

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool contains(int x, int y) const { return x >= left && y >= top && x < right() && y < bottom(); }
    bool intersects(const Rect& o) const
    {
        return left < o.right() && o.left < right() && top < o.bottom() && o.top < bottom();
    }
    bool empty() const { return width <= 0 || height <= 0; }
    Rect united(const Rect& o) const;
    Rect intersected(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

// A picture file loaded once and shared by every control that shows it. The pixels are the view's
// business; the model knows the file, its size and its mask.
class Picture {
public:
    Picture(std::string path, int width, int height) : path_(std::move(path)), width_(width), height_(height) {}
    const std::string& path() const { return path_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The mask: black keeps the picture, white lets what is beneath show. Set by drawing a mask
    // picture into it at (0, 0); no mask picture means an unmasked picture.
    class Mask {
    public:
        void draw_picture(Picture* p, int /*x*/ = 0, int /*y*/ = 0) { source_ = p; }
        Picture* source() const { return source_; }

    private:
        Picture* source_ = nullptr;
    };
    Mask& mask() { return mask_; }
    const Mask& mask() const { return mask_; }

private:
    std::string path_;
    int width_, height_;
    Mask mask_;
};

// Loads a picture file, or gives nothing. The view installs a decoder that reads the pixels;
// headless, any readable non-empty file counts as a picture of unknown size.
struct PictureSize {
    int width = 0, height = 0;
};
using PictureProbe = std::function<std::optional<PictureSize>(const std::string& path)>;
void set_picture_probe(PictureProbe probe);
// A picture for the file, or nullptr when it is missing or holds no picture. Never cached here:
// the program's own picture accessors keep what loaded.
std::unique_ptr<Picture> load_picture(const std::string& path);

// Pixels that code draws on over a window's controls (ARGB; alpha 0 means nothing drawn there).
class Surface {
public:
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    void fill(const Rect& r, Color c);
    void clear(const Rect& r);
    // Pixel at (x, y), or nothing when no code drew there.
    std::optional<Color> pixel(int x, int y) const;
    const std::vector<uint32_t>& data() const { return pixels_; }
    bool any() const { return drawn_; }
    uint64_t generation() const { return generation_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
    bool drawn_ = false;
    uint64_t generation_ = 0;
};

// A drawing context: a foreground colour and filled rectangles, with an origin and a clip.
class Graphics {
public:
    Graphics(Surface& surface, int origin_x, int origin_y, Rect clip, std::function<void()> on_draw = {})
        : surface_(&surface), ox_(origin_x), oy_(origin_y), clip_(clip), on_draw_(std::move(on_draw)) {}

    Color ForeColor;
    void FillRect(int x, int y, int width, int height);

private:
    Surface* surface_;
    int ox_, oy_;
    Rect clip_;
    std::function<void()> on_draw_;
};

} // namespace plat
