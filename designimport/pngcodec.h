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

// Checks, without keeping the pixels, that `bytes` are a whole PNG an image library reads without an error:
// the header's fields, the CRC of every critical chunk, a palette where one is needed, picture data that
// inflate to every row (interlaced or not, any depth) with a known filter, and the end chunk. Throws
// vorn::Error saying what is wrong. Pictures of more than `maxPixels` are refused too.
void verifyPng(QByteArrayView bytes, qint64 maxPixels = kMaxPixels);

// The part of `source` (placed at `sourceOrigin`) that falls into `target`, in an image of target's size;
// the rest transparent.
RgbaImage placeInto(const RgbaImage &source, QPoint sourceOrigin, const QRect &target);

} // namespace vorn::design
