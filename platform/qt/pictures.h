#pragma once
// Picture pixels for the view: files decoded once by content (some names have no extension) and
// the masked composites the canvases show.
#include "platform/graphics.h"

#include <QImage>

namespace plat::qt {

// The decoded picture, or a null image when the file holds none. Kept for the run.
const QImage& picture_image(const Picture* p);
// The picture with its mask applied: mask luminance becomes alpha (black opaque, white clear);
// what the mask does not cover stays opaque. Without a mask picture, the picture itself.
const QImage& masked_image(const Picture* p);
// Lets the model learn a picture's size from its pixels.
void install_picture_probe();

} // namespace plat::qt
