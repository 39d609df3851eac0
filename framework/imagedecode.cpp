// Decoding of picture bytes for display. Kept apart from the picture classes so that programs that only
// read and write skins do not load the Qt Gui library.
#include "framework/picture.h"

#include "framework/picturebudget.h"

#include <QBuffer>
#include <QImageReader>

namespace vorn {

QImage decodeImage(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A crafted header may claim a huge canvas; refuse what a launcher skin never needs.
    reader.setAllocationLimit(256);
    return reader.read();
}

namespace {
// What one decoded picture may take, before any scaling: what a launcher picture ever needs.
constexpr int kMaxPictureMegabytes = 256;
} // namespace

qint64 decodedBytes(QSize size)
{
    return size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
}

QSize imageFileSize(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

QImage decodeImageForDisplay(const QByteArray &bytes, QSize drawn, QRect visible, PictureBudget *budget, bool *refused)
{
    *refused = false;
    visible &= QRect(QPoint(0, 0), drawn);
    if (bytes.isEmpty() || visible.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kMaxPictureMegabytes);
    const QSize natural = reader.size();
    if (!natural.isValid())
        return {}; // not a picture this program can show: drawn as nothing, as before
    // Most formats decode the whole picture before it is scaled or cut: that peak must fit too.
    const qint64 whole = decodedBytes(natural);
    const qint64 kept = decodedBytes(visible.size());
    const auto refuse = [&] {
        *refused = true;
        return QImage();
    };
    if (whole > qint64(kMaxPictureMegabytes) << 20 || (budget && whole > budget->available())) {
        if (budget)
            budget->refuse();
        return refuse();
    }
    if (budget && !budget->take(kept))
        return refuse();
    if (drawn != natural) {
        reader.setScaledSize(drawn);
        reader.setScaledClipRect(visible);
    } else if (visible.size() != natural) {
        reader.setClipRect(visible);
    }
    QImage image = reader.read();
    if (image.size() != visible.size()) {
        if (budget)
            budget->give(kept);
        if (image.isNull()) {
            // Damaged data draws nothing, as it always did; a picture that found no memory is refused.
            if (QImage(natural, QImage::Format_ARGB32).isNull()) {
                if (budget)
                    budget->refuse();
                return refuse();
            }
            return {};
        }
        // A reader that left the scaling or the cut undone: done here.
        if (image.size() != drawn)
            image = image.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image = image.copy(visible);
        if (budget && !budget->take(decodedBytes(image.size())))
            return refuse();
    }
    return image;
}

QImage ImageBytes::image() const
{
    return decodeImage(m_data);
}

QImage Picture::image() const
{
    return decodeImage(m_data);
}

} // namespace vorn
