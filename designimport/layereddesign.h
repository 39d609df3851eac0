#pragma once
// A layered design as an artist's image editor keeps it: a canvas and its layers, bottom first, each with a
// name, a place on the canvas and a hidden flag. The readers (PSD, OpenRaster) index the file first and
// decode a layer only when asked, so importing a design never holds more than one layer's pixels at once.
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace vorn::design {

// Straight (not premultiplied) RGBA, 8 bits per sample, rows of width * 4 bytes without padding.
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    unsigned char *row(int y) { return pixels.data() + size_t(y) * size_t(width) * 4; }
    const unsigned char *row(int y) const { return pixels.data() + size_t(y) * size_t(width) * 4; }
};

// Largest layer or canvas a design may have, in pixels (a quarter of a gigabyte as RGBA): far beyond any
// launcher window, and what bounds the memory one decoded layer can take.
constexpr qint64 kMaxPixels = qint64(64) << 20;
// Largest side of a canvas or layer (the PSD format's own limit).
constexpr int kMaxSide = 30000;
// Most layers a design may list.
constexpr int kMaxLayers = 10000;
// Most pixels one import may decode and encode in all (4 Gi, some hundred times a launcher's pictures):
// a small file may list thousands of large layers that each decode to nothing, and is refused before the
// first of them is decoded rather than worked through for hours.
constexpr qint64 kMaxWorkPixels = qint64(4) << 30;

struct DesignLayer {
    QString name;
    QRect bounds; // on the canvas, as the file gives it (may reach outside the canvas)
    bool hidden = false;
    bool group = false;  // a group's own entry (folder or its end marker), which has no pixels to show
    bool noData = false; // the file keeps no colour or transparency samples for it: nothing to show
    QStringList notes;   // what the import cannot keep of the layer (blend mode, opacity, mask)
};

class LayeredDesign {
public:
    virtual ~LayeredDesign() = default;
    int width = 0, height = 0;
    std::vector<DesignLayer> layers; // bottom first

    // The layer's pixels, bounds.size() big. Throws vorn::Error for damaged data.
    virtual RgbaImage pixels(int index) const = 0;
    // The layer as PNG file bytes of its bounds: the file's own bytes where it keeps the layer as PNG.
    virtual QByteArray png(int index) const;
};

} // namespace vorn::design
