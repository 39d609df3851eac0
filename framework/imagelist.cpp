/*
 * Registers the image list classes with the reflection system and moves their images between
 * memory and one PNG strip. ImageListImages holds the images and exposes them as a defined "Data"
 * property: reading decodes the strip and cuts it into columns one image wide, and writing paints
 * the images side by side and encodes the result. CustomImageList owns one ImageListImages,
 * publishes it as "Images", and keeps the image size in the width and height it stores there;
 * changing either of them empties the list.
 */
#include "framework/imagelist.h"

#include "framework/classbuilder.h"
#include "framework/picture.h"

#include <QBuffer>
#include <QPainter>

namespace vorn {

namespace {
DefinedProperty stripProperty()
{
    DefinedProperty d;
    d.name = QStringLiteral("Data");
    d.hasData = [](const Persistent &o) { return !static_cast<const ImageListImages &>(o).images().empty(); };
    d.write = [](const Persistent &o) { return static_cast<const ImageListImages &>(o).strip(); };
    d.read = [](Persistent &o, QByteArray bytes, QString *error) {
        auto &images = static_cast<ImageListImages &>(o);
        // The cut uses the width and height already set on the images object, so Width and Height
        // must be read before the strip: setting them afterwards would empty the list again.
        if (images.readStrip(bytes, images.width, images.height))
            return true;
        if (error)
            *error = QStringLiteral("not a strip of %1 x %2 images").arg(images.width).arg(images.height);
        return false;
    };
    return d;
}
} // namespace

const ClassInfo &ImageListImages::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<ImageListImages>("TImageListImages", &Persistent::staticClassInfo())
                                    .defined(stripProperty())
                                    .build();
    return ci;
}

bool ImageListImages::readStrip(const QByteArray &png, int w, int h)
{
    if (png.isEmpty()) {
        m_images.clear();
        return true;
    }
    const QImage strip = decodeImage(png);
    // w < 1 is tested before the modulo, which therefore never divides by zero. With 16 x 16
    // images a 48 x 16 strip gives three images, while a 40-wide strip fails because 40 % 16 is 8.
    if (strip.isNull() || w < 1 || strip.height() != h || strip.width() % w != 0)
        return false;
    std::vector<QImage> images;
    for (int x = 0; x < strip.width(); x += w)
        images.push_back(strip.copy(x, 0, w, h).convertToFormat(QImage::Format_ARGB32));
    m_images = std::move(images);
    return true;
}

QByteArray ImageListImages::strip() const
{
    if (m_images.empty())
        return {};
    QImage strip(width * int(m_images.size()), height, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    // Source mode copies each pixel, alpha included, instead of blending it over the transparent
    // fill.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (size_t i = 0; i < m_images.size(); ++i)
        p.drawImage(int(i) * width, 0, m_images[i]);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    strip.save(&buf, "PNG");
    return bytes;
}

const ClassInfo &CustomImageList::staticClassInfo()
{
    using L = CustomImageList;
    static const ClassInfo ci =
        ClassBuilder<L>("TCustomImageList", &Component::staticClassInfo())
            .prop("Width", types::Integer(), &L::width, &L::setWidth, Value(16))
            .prop("Height", types::Integer(), &L::height, &L::setHeight, Value(16))
            .object("Images", types::makeClassType(&ImageListImages::staticClassInfo()), &L::images)
            .build();
    return ci;
}

CustomImageList::CustomImageList(Component *owner) : Component(owner), m_images(std::make_unique<ImageListImages>()) {}

CustomImageList::~CustomImageList() = default;

void CustomImageList::setWidth(int w)
{
    if (w == m_images->width || w < 1)
        return;
    m_images->width = w;
    m_images->setImages({}); // an image list of another size starts empty
    changed(QStringLiteral("Width"));
}

void CustomImageList::setHeight(int h)
{
    if (h == m_images->height || h < 1)
        return;
    m_images->height = h;
    m_images->setImages({});
    changed(QStringLiteral("Height"));
}

} // namespace vorn
