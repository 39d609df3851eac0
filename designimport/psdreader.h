#pragma once
// Photoshop documents (.psd): RGB or grayscale, 8 or 16 bits per channel, layer data raw, RLE (PackBits) or
// zip-compressed. Layer names come from the Unicode name block when there is one, else from the Pascal
// name in the system's ANSI code page. A document without layers gives its composite as the one layer.
// Every length is checked against the file; a layer's pixels are decoded only when asked for.
#include "designimport/layereddesign.h"

#include <QByteArrayView>
#include <memory>

namespace vorn::design {

// Indexes the document in `file`, which must stay valid as long as the result is used. Throws vorn::Error
// for what is not a PSD file, is damaged, or is beyond the bounds of layereddesign.h.
std::unique_ptr<LayeredDesign> readPsd(QByteArrayView file);

} // namespace vorn::design
