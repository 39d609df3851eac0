#pragma once
// PNG files without the image library: written from RGBA pixels with zlib, their size read from the header,
// and decoded (non-interlaced, every colour type and depth 8 or 16) where a design's PNG layer has to be
// cut or padded. Headless programs stay free of the Qt Gui library this way.
#include "designimport/layereddesign.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>

namespace vorn::design {

// Encodes `image` as a PNG (RGB when every pixel is opaque, else RGBA). `level` is zlib's.
QByteArray encodePng(const RgbaImage &image, int level = 6);

// The width and height in a PNG's header; an invalid size when `bytes` do not start like a PNG file.
QSize pngSize(QByteArrayView bytes);

// Decodes a PNG. Throws vorn::Error for damaged, interlaced or too large (kMaxPixels) files.
RgbaImage decodePng(QByteArrayView bytes);

// The part of `source` (placed at `sourceOrigin`) that falls into `target`, in an image of target's size;
// the rest transparent.
RgbaImage placeInto(const RgbaImage &source, QPoint sourceOrigin, const QRect &target);

} // namespace vorn::design
