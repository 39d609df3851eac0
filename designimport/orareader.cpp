#include "designimport/orareader.h"

#include "designimport/pngcodec.h"
#include "designimport/zipreader.h"
#include "framework/error.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace vorn::design {

namespace {

constexpr qint64 kMaxStackXml = qint64(16) << 20;
constexpr qint64 kMaxLayerFile = qint64(256) << 20;

class OraDesign : public LayeredDesign {
public:
    explicit OraDesign(QByteArrayView file) : zip(file) {}
    ZipArchive zip;
    std::vector<const ZipArchive::Entry *> members; // per layer

    QByteArray png(int index) const override
    {
        const ZipArchive::Entry &entry = *members.at(size_t(index));
        const QByteArrayView stored = zip.storedView(entry);
        return stored.isEmpty() ? zip.read(entry, kMaxLayerFile) : stored.toByteArray();
    }
    RgbaImage pixels(int index) const override
    {
        RgbaImage image = decodePng(png(index));
        if (QSize(image.width, image.height) != layers.at(size_t(index)).bounds.size())
            throw Error(
                QStringLiteral("OpenRaster: the picture of layer \"%1\" changed size").arg(layers[size_t(index)].name));
        return image;
    }
};

int intAttribute(const QXmlStreamAttributes &a, const char *name, int fallback)
{
    bool ok = false;
    const int v = a.value(QLatin1String(name)).toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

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
            d->width = intAttribute(a, "w", 0);
            d->height = intAttribute(a, "h", 0);
        } else if (xml.name() == QLatin1String("stack")) {
            if (open.size() > 64)
                throw Error(QStringLiteral("OpenRaster: groups nested too deep"));
            const bool inHidden = !open.empty() && open.back().first;
            open.push_back({hidden || inHidden, name.isEmpty() && !open.empty() ? open.back().second : name});
        } else if (xml.name() == QLatin1String("layer")) {
            if (d->layers.size() >= size_t(kMaxLayers))
                throw Error(QStringLiteral("OpenRaster: more than %1 layers").arg(kMaxLayers));
            DesignLayer layer;
            layer.name = name;
            layer.hidden = hidden;
            if (!hidden && !open.empty() && open.back().first) {
                layer.hidden = true;
                layer.notes << QStringLiteral("inside a hidden group");
            }
            const QString src = a.value(QLatin1String("src")).toString();
            const ZipArchive::Entry *member = d->zip.find(src);
            if (!member)
                throw Error(QStringLiteral("OpenRaster: layer \"%1\" names the missing member \"%2\"").arg(name, src));
            const QSize size = pngSize(d->zip.head(*member, 24));
            if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
                throw Error(
                    QStringLiteral("OpenRaster: layer \"%1\" is not a PNG picture of a size that is read").arg(name));
            const int x = intAttribute(a, "x", 0), y = intAttribute(a, "y", 0);
            if (qAbs(x) > 4 * kMaxSide || qAbs(y) > 4 * kMaxSide)
                throw Error(QStringLiteral("OpenRaster: layer \"%1\" lies far outside the canvas").arg(name));
            layer.bounds = QRect(QPoint(x, y), size);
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
    if (!seenImage || d->width < 1 || d->height < 1 || d->width > kMaxSide || d->height > kMaxSide ||
        qint64(d->width) * d->height > kMaxPixels)
        throw Error(QStringLiteral("OpenRaster: stack.xml gives no canvas size that is read"));
    // The stack lists the top layer first.
    std::reverse(d->layers.begin(), d->layers.end());
    std::reverse(d->members.begin(), d->members.end());
    return d;
}

} // namespace vorn::design
