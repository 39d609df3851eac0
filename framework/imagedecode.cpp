// Decoding of picture bytes for display. Kept apart from the picture classes so that programs that only
// read and write skins do not load the Qt Gui library.
#include "framework/picture.h"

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

QImage ImageBytes::image() const
{
    return decodeImage(m_data);
}

QImage Picture::image() const
{
    return decodeImage(m_data);
}

} // namespace vorn
