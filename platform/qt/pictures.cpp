/*
 * Decodes picture files into premultiplied ARGB images and keeps them in process-wide caches: one
 * keyed by file path, one keyed by picture and mask paths for masked pictures. The mask cache
 * builds on the path cache, and install_picture_probe hands the model a size probe that can fill
 * the same path cache.
 */
#include "platform/qt/pictures.h"

#include <QImageReader>

#include <map>
#include <string>
#include <utility>

namespace plat::qt {

namespace {

QImage decode(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    // The format is chosen from the file's bytes rather than its extension.
    reader.setDecideFormatFromContent(true);
    QImage img = reader.read();
    if (img.isNull())
        return img;
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Returns a reference into the cache, or the shared empty image on failure.
const QImage& by_path(const std::string& path)
{
    // A failed decode is not kept: the model retries missing pictures, and so do we.
    static std::map<std::string, QImage> cache;
    static const QImage none;
    auto it = cache.find(path);
    if (it != cache.end())
        return it->second;
    QImage img = decode(path);
    if (img.isNull())
        return none;
    return cache.emplace(path, std::move(img)).first->second;
}

QImage apply_mask(const QImage& picture, const QImage& mask)
{
    // Straight (non-premultiplied) ARGB, so scaling alpha below leaves colour channels correct.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    // Only the overlap is masked; picture pixels beyond the mask's size keep their alpha.
    const int w = std::min(out.width(), mask.width());
    const int h = std::min(out.height(), mask.height());
    const QImage m = mask.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* src = reinterpret_cast<const QRgb*>(m.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // A see-through pixel of the mask picture counts as white: it keeps nothing.
            const int keep = 255 - (qGray(src[x]) * qAlpha(src[x]) + 255 * (255 - qAlpha(src[x]))) / 255;
            dst[x] = qRgba(qRed(dst[x]), qGreen(dst[x]), qBlue(dst[x]), qAlpha(dst[x]) * keep / 255);
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

const QImage& picture_image(const Picture* p)
{
    static const QImage none;
    return p ? by_path(p->path()) : none;
}

const QImage& masked_image(const Picture* p)
{
    if (!p || !p->mask().source())
        return picture_image(p);
    // Keyed by file names: a picture object may be rebuilt at the same address in tests.
    static std::map<std::pair<std::string, std::string>, QImage> cache;
    auto key = std::make_pair(p->path(), p->mask().source()->path());
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    const QImage& picture = picture_image(p);
    const QImage& mask = picture_image(p->mask().source());
    // Returned uncached, so a later call retries once both files decode.
    if (picture.isNull() || mask.isNull())
        return picture;
    return cache.emplace(key, apply_mask(picture, mask)).first->second;
}

void install_picture_probe()
{
    set_picture_probe([](const std::string& path) -> std::optional<PictureSize> {
        QImageReader reader(QString::fromStdString(path));
        reader.setDecideFormatFromContent(true);
        if (!reader.canRead())
            return std::nullopt;
        QSize size = reader.size();
        // A reader that cannot report size without decoding falls back to a full decode, which
        // also fills the cache for drawing.
        if (!size.isValid()) {
            const QImage& img = by_path(path);
            if (img.isNull())
                return std::nullopt;
            size = img.size();
        }
        return PictureSize{size.width(), size.height()};
    });
}

} // namespace plat::qt
