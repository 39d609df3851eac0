#pragma once
// OpenRaster designs (.ora): a zip archive whose stack.xml lists the layers, top first, each a PNG member
// with its place on the canvas; nested stacks are groups. A layer's PNG is taken as stored.
#include "designimport/layereddesign.h"

#include <QByteArrayView>
#include <memory>

namespace vorn::design {

// Indexes the design in `file`, which must stay valid as long as the result is used. Throws vorn::Error.
std::unique_ptr<LayeredDesign> readOra(QByteArrayView file);

} // namespace vorn::design
