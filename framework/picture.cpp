/*
 * Registers the picture classes and their streamed forms. ImageBytes, and ButtonPicture and Icon,
 * which add nothing to it, streams its bytes unchanged; Picture streams its graphic class name in
 * front of the file bytes; StringList streams its texts. Each class streams through one defined
 * property whose lambdas cast the object to that class, and every setter reports a change only
 * when the value differs. Picture picks the graphic class of loaded bytes from their leading
 * signature.
 */
#include "framework/picture.h"

#include "framework/classbuilder.h"

#include <QtEndian>

namespace vorn {

namespace {
DefinedProperty bytesProperty()
{
    DefinedProperty d;
    d.name = QStringLiteral("Data");
    d.hasData = [](const Persistent &o) { return !static_cast<const ImageBytes &>(o).isEmpty(); };
    d.write = [](const Persistent &o) { return static_cast<const ImageBytes &>(o).data(); };
    // Any bytes are accepted unchecked, so this read never fails.
    d.read = [](Persistent &o, QByteArray bytes, QString *) {
        static_cast<ImageBytes &>(o).setData(bytes);
        return true;
    };
    return d;
}

} // namespace

const ClassInfo &ImageBytes::staticClassInfo()
{
    static const ClassInfo ci =
        ClassBuilder<ImageBytes>("TImageBytes", &Persistent::staticClassInfo()).defined(bytesProperty()).build();
    return ci;
}

const ClassInfo &ButtonPicture::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<ButtonPicture>("TuButtonPicture", &ImageBytes::staticClassInfo()).build();
    return ci;
}

const ClassInfo &Icon::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<Icon>("TIcon", &ImageBytes::staticClassInfo()).build();
    return ci;
}

void ImageBytes::setData(const QByteArray &bytes)
{
    if (bytes == m_data)
        return;
    m_data = bytes;
    changed(QStringLiteral("Data"));
}

const ClassInfo &Picture::staticClassInfo()
{
    static const ClassInfo ci = [] {
        DefinedProperty d;
        d.name = QStringLiteral("Data");
        d.hasData = [](const Persistent &o) { return !static_cast<const Picture &>(o).isEmpty(); };
        d.write = [](const Persistent &o) { return static_cast<const Picture &>(o).streamData(); };
        d.read = [](Persistent &o, QByteArray bytes, QString *error) {
            return static_cast<Picture &>(o).readStreamData(std::move(bytes), error);
        };
        return ClassBuilder<Picture>("TPicture", &Persistent::staticClassInfo()).defined(std::move(d)).build();
    }();
    return ci;
}

QStringList Picture::graphicClasses()
{
    return {QStringLiteral("TBitmap"), QStringLiteral("TJPEGImage"), QStringLiteral("TPngImage"),
            QStringLiteral("TGIFImage"), QStringLiteral("TIcon")};
}

// The signatures are tested in this order and the first match decides. Bytes that match none give
// an empty name, which loadFromBytes treats as an unknown format.
QString Picture::graphicClassOf(const QByteArray &b)
{
    if (b.startsWith("BM"))
        return QStringLiteral("TBitmap");
    if (b.startsWith("\xFF\xD8"))
        return QStringLiteral("TJPEGImage");
    if (b.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("TPngImage");
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return QStringLiteral("TGIFImage");
    if (b.size() >= 4 && b.startsWith(QByteArray("\0\0\1\0", 4)))
        return QStringLiteral("TIcon");
    return {};
}

void Picture::setGraphic(const QString &graphicClass, const QByteArray &fileBytes)
{
    if (graphicClass == m_graphicClass && fileBytes == m_data)
        return;
    m_graphicClass = graphicClass;
    // An empty class drops the bytes. A cleared picture therefore holds no data, and isEmpty,
    // which looks only at the class name, agrees with that.
    m_data = graphicClass.isEmpty() ? QByteArray() : fileBytes;
    changed(QStringLiteral("Data"));
}

bool Picture::loadFromBytes(const QByteArray &fileBytes)
{
    const QString cls = graphicClassOf(fileBytes);
    if (cls.isEmpty())
        return false;
    setGraphic(cls, fileBytes);
    return true;
}

static bool hasLengthPrefix(const QString &cls)
{
    return cls == QLatin1String("TBitmap") || cls == QLatin1String("TJPEGImage");
}

// Example: a TPngImage of 1000 bytes streams as 1 + 9 + 1000 = 1010 bytes, and a TBitmap of 1000
// bytes streams as 1 + 7 + 4 + 1000 = 1012 bytes.
QByteArray Picture::streamData() const
{
    if (isEmpty())
        return {};
    // The name is cut to 255 Latin-1 bytes so that its length fits in the single leading byte.
    const QByteArray cls = m_graphicClass.toLatin1().left(255);
    QByteArray out;
    out.reserve(1 + cls.size() + 4 + m_data.size());
    out.append(char(cls.size()));
    out.append(cls);
    if (hasLengthPrefix(m_graphicClass)) {
        char len[4];
        qToLittleEndian<quint32>(quint32(m_data.size()), len);
        out.append(len, 4);
    }
    out.append(m_data);
    return out;
}

bool Picture::readStreamData(QByteArray data, QString *error)
{
    auto fail = [error](const QString &msg) {
        if (error)
            *error = msg;
        return false;
    };
    if (data.isEmpty()) {
        clear();
        return true;
    }
    const int nameLen = quint8(data[0]);
    // The first byte is read as a value from 0 to 255. A stream of 5 bytes whose first byte is 9
    // fails here.
    if (1 + nameLen > data.size())
        return fail(QStringLiteral("picture data is truncated"));
    const QString cls = QString::fromLatin1(data.mid(1, nameLen));
    // An unknown class name fails and leaves the picture as it was.
    if (!graphicClasses().contains(cls))
        return fail(QStringLiteral("unknown graphic class \"%1\"").arg(cls));
    qsizetype pos = 1 + nameLen;
    qsizetype length = data.size() - pos;
    if (hasLengthPrefix(cls)) {
        if (data.size() - pos < 4)
            return fail(QStringLiteral("picture data is truncated"));
        const quint32 len = qFromLittleEndian<quint32>(data.constData() + pos);
        pos += 4;
        // The length is compared in 64 bits, so any 32-bit value compares without wrapping. A
        // length shorter than the rest drops the trailing bytes, and without a prefix the graphic
        // runs to the end of the data.
        if (len > quint64(data.size() - pos))
            return fail(QStringLiteral("picture length %1 exceeds the data").arg(len));
        length = qsizetype(len);
    }
    // The graphic keeps the stream's bytes: cutting the head off bytes this picture alone holds moves the
    // start instead of copying pictures of many megabytes once more.
    data.remove(0, pos);
    data.truncate(length);
    setGraphic(cls, data);
    return true;
}

const ClassInfo &StringList::staticClassInfo()
{
    static const ClassInfo ci = [] {
        DefinedProperty d;
        d.name = QStringLiteral("Strings");
        d.kind = DefinedProperty::StringList;
        d.hasData = [](const Persistent &o) { return static_cast<const StringList &>(o).count() > 0; };
        d.writeList = [](const Persistent &o) { return static_cast<const StringList &>(o).strings(); };
        d.readList = [](Persistent &o, const QStringList &l) { static_cast<StringList &>(o).setStrings(l); };
        return ClassBuilder<StringList>("TStrings", &Persistent::staticClassInfo()).defined(std::move(d)).build();
    }();
    return ci;
}

void StringList::setStrings(const QStringList &s)
{
    if (s == m_strings)
        return;
    m_strings = s;
    changed(QStringLiteral("Strings"));
}

} // namespace vorn
