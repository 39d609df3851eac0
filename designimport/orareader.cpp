/*
 * Reads an OpenRaster archive into a LayeredDesign without decoding any layer. readOra parses
 * stack.xml as a stream and takes the canvas size from its image element. It tracks enclosing
 * stacks to pass hidden state down, and records for each layer its bounds, notes and ZIP member,
 * taking the size from the member's PNG header alone. OraDesign keeps the archive and each layer's
 * member; png and pixels fetch a member only when asked, and png keeps each fetched picture per
 * member for reuse.
 */
#include "designimport/orareader.h"

#include "designimport/pngcodec.h"
#include "designimport/zipreader.h"
#include "framework/error.h"

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>

namespace vorn::design {

namespace {

// These are the size limits in bytes handed to zip.read: 16 MiB for stack.xml and 256 MiB for one
// layer's member.
constexpr qint64 kMaxStackXml = qint64(16) << 20;
constexpr qint64 kMaxLayerFile = qint64(256) << 20;

class OraDesign : public LayeredDesign {
public:
    explicit OraDesign(QByteArrayView file) : zip(file) {}
    ZipArchive zip;
    // Kept index for index beside layers; readOra reverses both together.
    std::vector<const ZipArchive::Entry *> members; // per layer
    // The pictures taken as stored, by member: layers that name one member share its bytes (and its check)
    // instead of each holding a copy.
    mutable QHash<const ZipArchive::Entry *, QByteArray> taken;

    // Served from taken when this member was fetched before. Otherwise it is fetched, checked with
    // verifyPng and kept, so a failing check throws and stores nothing.
    QByteArray png(int index) const override
    {
        const ZipArchive::Entry *entry = members.at(size_t(index));
        if (const auto it = taken.constFind(entry); it != taken.cend())
            return *it;
        const QByteArray bytes = memberBytes(*entry);
        // Stored unchanged, the picture must be one the image library reads: a header alone or cut-off
        // data would become a skin that draws nothing.
        verifyPng(bytes);
        taken.insert(entry, bytes);
        return bytes;
    }
    // Decodes the kept bytes when png already fetched this member, else fetches them without
    // keeping them. The bounds came from the PNG header alone, so a decoded size that differs from
    // them is refused.
    RgbaImage pixels(int index) const override
    {
        const ZipArchive::Entry *entry = members.at(size_t(index));
        const auto it = taken.constFind(entry);
        RgbaImage image = decodePng(it != taken.cend() ? *it : memberBytes(*entry));
        if (QSize(image.width, image.height) != layers.at(size_t(index)).bounds.size())
            throw Error(
                QStringLiteral("OpenRaster: the picture of layer \"%1\" changed size").arg(layers[size_t(index)].name));
        return image;
    }

private:
    // Copies the member's bytes when storedView gives any; otherwise reads the member through the
    // archive with the per-layer cap.
    QByteArray memberBytes(const ZipArchive::Entry &entry) const
    {
        const QByteArrayView stored = zip.storedView(entry);
        return stored.isEmpty() ? zip.read(entry, kMaxLayerFile) : stored.toByteArray();
    }
};

// A whole-number attribute, `fallback` when it is left out. Read in 64 bits and refused when it is not a
// number that fits them, so that no value the text can hold wraps before it is checked.
qint64 numberAttribute(const QXmlStreamAttributes &a, const char *name, qint64 fallback, const QString &element)
{
    if (!a.hasAttribute(QLatin1String(name)))
        return fallback;
    bool ok = false;
    const qint64 v = a.value(QLatin1String(name)).trimmed().toLongLong(&ok);
    // Surrounding spaces are allowed; the error quotes at most the first 40 characters of the
    // value.
    if (!ok)
        throw Error(QStringLiteral("OpenRaster: %1 has %2=\"%3\", not a whole number")
                        .arg(element, QLatin1String(name), a.value(QLatin1String(name)).left(40).toString()));
    return v;
}

} // namespace

// A missing stack.xml, unreadable XML, a bad canvas, a missing or non-PNG member, or a layer far
// off the canvas each throw.
std::unique_ptr<LayeredDesign> readOra(QByteArrayView file)
{
    auto d = std::make_unique<OraDesign>(file);
    const ZipArchive::Entry *stack = d->zip.find(QStringLiteral("stack.xml"));
    if (!stack)
        throw Error(QStringLiteral("OpenRaster: the archive has no stack.xml"));
    QXmlStreamReader xml(d->zip.read(*stack, kMaxStackXml));
    std::vector<std::pair<bool, QString>> open; // the enclosing stacks: hidden, name
    bool seenImage = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // Pops only while a stack is open, so a stray closing stack tag is ignored.
        if (xml.isEndElement() && xml.name() == QLatin1String("stack") && !open.empty()) {
            open.pop_back();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const bool hidden = a.value(QLatin1String("visibility")) == QLatin1String("hidden");
        const QString name = a.value(QLatin1String("name")).toString();
        if (xml.name() == QLatin1String("image")) {
            seenImage = true;
            const QString image = QStringLiteral("the image");
            const qint64 w = numberAttribute(a, "w", 0, image), h = numberAttribute(a, "h", 0, image);
            // Each image element overwrites the canvas size, which must be 1..30000 a side and
            // within kMaxPixels.
            if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
                throw Error(QStringLiteral("OpenRaster: stack.xml gives no canvas size that is read"));
            d->width = int(w);
            d->height = int(h);
        } else if (xml.name() == QLatin1String("stack")) {
            // Allows up to 65 open stacks before the next one is refused.
            if (open.size() > 64)
                throw Error(QStringLiteral("OpenRaster: groups nested too deep"));
            const bool inHidden = !open.empty() && open.back().first;
            // A stack is hidden when it or any enclosing stack is; an unnamed nested stack takes
            // the enclosing stack's name.
            open.push_back({hidden || inHidden, name.isEmpty() && !open.empty() ? open.back().second : name});
        } else if (xml.name() == QLatin1String("layer")) {
            if (d->layers.size() >= size_t(kMaxLayers))
                throw Error(QStringLiteral("OpenRaster: more than %1 layers").arg(kMaxLayers));
            DesignLayer layer;
            layer.name = name;
            layer.hidden = hidden;
            // Only the nearest stack is checked, since its flag already folds in every stack above
            // it.
            if (!hidden && !open.empty() && open.back().first) {
                layer.hidden = true;
                layer.notes << QStringLiteral("inside a hidden group");
            }
            const QString src = a.value(QLatin1String("src")).toString();
            const ZipArchive::Entry *member = d->zip.find(src);
            if (!member)
                throw Error(QStringLiteral("OpenRaster: layer \"%1\" names the missing member \"%2\"").arg(name, src));
            // 24 bytes cover the PNG signature and the IHDR chunk's length, type, width and
            // height, so the size is known without decompressing the picture.
            const QSize size = pngSize(d->zip.head(*member, 24));
            if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
                throw Error(
                    QStringLiteral("OpenRaster: layer \"%1\" is not a PNG picture of a size that is read").arg(name));
            const QString element = QStringLiteral("layer \"%1\"").arg(name);
            const qint64 x = numberAttribute(a, "x", 0, element), y = numberAttribute(a, "y", 0, element);
            // Positions within four canvas sides of the origin, that is ±120000, keep x plus width
            // and y plus height well inside int.
            if (x < -4 * kMaxSide || x > 4 * kMaxSide || y < -4 * kMaxSide || y > 4 * kMaxSide)
                throw Error(QStringLiteral("OpenRaster: layer \"%1\" lies far outside the canvas (%2,%3)")
                                .arg(name)
                                .arg(x)
                                .arg(y));
            layer.bounds = QRect(QPoint(int(x), int(y)), size);
            // Any opacity below 0.999 is noted, not applied; a value that does not parse as a
            // number reads as 0 and is noted too.
            if (a.hasAttribute(QLatin1String("opacity")) && a.value(QLatin1String("opacity")).toDouble() < 0.999)
                layer.notes << QStringLiteral("opacity ignored");
            const QStringView op = a.value(QLatin1String("composite-op"));
            if (!op.isEmpty() && op != QLatin1String("svg:src-over"))
                layer.notes << QStringLiteral("blend mode %1 shown as normal").arg(op.toString());
            d->layers.push_back(layer);
            d->members.push_back(member);
        }
    }
    if (xml.hasError())
        throw Error(QStringLiteral("OpenRaster: stack.xml: %1").arg(xml.errorString()));
    // Rechecked here because a stack.xml with no image element leaves width and height at 0.
    if (!seenImage || d->width < 1 || d->height < 1 || d->width > kMaxSide || d->height > kMaxSide ||
        qint64(d->width) * d->height > kMaxPixels)
        throw Error(QStringLiteral("OpenRaster: stack.xml gives no canvas size that is read"));
    // The stack lists the top layer first.
    std::reverse(d->layers.begin(), d->layers.end());
    // Reversed together, so members[i] stays the member of layers[i], now bottom first.
    std::reverse(d->members.begin(), d->members.end());
    return d;
}

} // namespace vorn::design
