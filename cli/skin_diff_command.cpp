/*
 * Compares two skins by reading each one's textual form into flat component records and reporting
 * what differs. readObjects walks the text line by line, keeping a stack of open objects so each
 * record carries its owner's name; it folds multi-line values into one and turns binary ones into
 * a summary of byte count, picture size and a SHA-256 prefix. compare then matches records by name
 * across the two lists and fills the human lines and the JSON groups in one pass. It hands the
 * first record of each side to compareEmbedded for the embedded-file collection.
 */
#include "cli/skin_diff_command.h"

#include "cli/cliargs.h"
#include "cli/diffoutput.h"
#include "framework/error.h"
#include "framework/textform.h"
#include "skin/skinfile.h"

#include <QCryptographicHash>
#include <QHash>
#include <QtEndian>

#include <vector>

namespace vorn::cli {

namespace {

const char kUsage[] =
    "usage: vorn skin diff A B [--json]\n"
    "\n"
    "Compares two skins component by component: components added and removed, moved or resized,\n"
    "properties changed (old -> new), pictures changed (pixel size, bytes and SHA-256 prefix) and the\n"
    "embedded files. Components are matched by name. Exit code 0: equal, 1: different, 2: trouble.\n"
    "  --json  prints the changes as a JSON object for scripts\n";

// A property as the textual form gives it; a binary value is kept as its summary, not its bytes.
struct Value {
    // For a binary value this is the summary built by binaryValue, so comparing texts compares
    // byte count, picture size and digest prefix together.
    QString text;
    bool binary = false;
    // Count of decoded bytes, not the length of the hex text.
    qsizetype bytes = 0;
    int width = 0, height = 0; // of a PNG or BMP picture inside, when one is found
    // First 12 hex digits of the SHA-256 of the decoded bytes.
    QString sha256;
};

// One entry of an embedded-file collection; key is its FileName, or "#N" by position when it has
// none.
struct Item {
    QString key;
    // Property lines in the order read, kept as raw text.
    std::vector<std::pair<QString, QString>> props;
};

struct Object {
    // parent is the name of the enclosing object, empty for the top one; an empty name is replaced
    // by a generated label once the whole stream is read.
    QString name, cls, parent;
    std::vector<std::pair<QString, Value>> props;
    // Assigned from a collection-valued property, so a later collection of the same object
    // replaces an earlier one.
    std::vector<Item> embedded;
    // Linear search that returns the first property of that name, or null when it is absent.
    const Value *find(const QString &prop) const
    {
        for (const auto &[n, v] : props)
            if (n == prop)
                return &v;
        return nullptr;
    }
};

// Counts leading spaces only; a tab ends the indentation.
int indentOf(QByteArrayView line)
{
    int n = 0;
    while (n < line.size() && line[n] == ' ')
        ++n;
    return n;
}

// The pixel size of a PNG or BMP picture in the first bytes of a picture property (after its class name).
void findPictureSize(const QByteArray &data, Value &v)
{
    // Signatures are looked for only in the first 64 bytes, because a picture property holds its
    // class name before the picture data.
    const QByteArrayView head = QByteArrayView(data).first(std::min<qsizetype>(data.size(), 64));
    const qsizetype png = head.indexOf("\x89PNG\r\n\x1a\n");
    qint64 width = 0, height = 0;
    // In a PNG the width and height are big-endian words at offsets 16 and 20 from the signature,
    // inside the IHDR chunk, so 24 bytes must be present to read them.
    if (png >= 0 && data.size() >= png + 24) {
        width = qFromBigEndian<quint32>(data.constData() + png + 16);
        height = qFromBigEndian<quint32>(data.constData() + png + 20);
    } else if (const qsizetype bmp = head.indexOf("BM"); bmp >= 0 && data.size() >= bmp + 26) {
        width = qFromLittleEndian<qint32>(data.constData() + bmp + 18);
        height = qFromLittleEndian<qint32>(data.constData() + bmp + 22); // negative: stored top-down
        height = height < 0 ? -height : height;
    }
    // Sizes no picture has are left out rather than shown: the bytes only looked like a header.
    if (width > 0 && height > 0 && width <= 1 << 20 && height <= 1 << 20) {
        v.width = int(width);
        v.height = int(height);
    }
}

Value binaryValue(const QByteArray &hex)
{
    const QByteArray data = QByteArray::fromHex(hex);
    Value v;
    v.binary = true;
    v.bytes = data.size();
    v.sha256 = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(12));
    findPictureSize(data, v);
    // Example: 1234 bytes holding a 16×16 PNG give "16×16, 1234 bytes, sha256 " followed by 12 hex
    // digits.
    v.text = QStringLiteral("%1 bytes, sha256 %2").arg(v.bytes).arg(v.sha256);
    if (v.width > 0)
        v.text = QStringLiteral("%1×%2, ").arg(v.width).arg(v.height) + v.text;
    return v;
}

// The items of a collection value ("<", "item", property lines, "end", ">"), keyed by their FileName.
std::vector<Item> collectionItems(const QList<QByteArrayView> &lines)
{
    std::vector<Item> items;
    for (QByteArrayView raw : lines) {
        // Lines are trimmed, so nesting depth does not matter; "<", "end" and ">" contain no " = "
        // and are passed over.
        const QByteArrayView line = raw.trimmed();
        if (line.startsWith("item")) {
            items.emplace_back();
            continue;
        }
        const qsizetype eq = line.indexOf(" = ");
        // A property line before any "item" line has no item to join and is dropped.
        if (eq < 0 || items.empty())
            continue;
        const QString name = QString::fromUtf8(line.first(eq));
        QByteArrayView value = line.sliced(eq + 3);
        items.back().props.emplace_back(name, QString::fromUtf8(value));
        // The key is the value text exactly as written on the line.
        if (name == QLatin1String("FileName"))
            items.back().key = QString::fromUtf8(value);
    }
    // Keyless items are numbered by their position among all items, starting at 1, so the third
    // item without a FileName becomes "#3".
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].key.isEmpty())
            items[i].key = QStringLiteral("#%1").arg(i + 1);
    return items;
}

// The objects of a skin's textual form, in stream order, each with its owner's name.
std::vector<Object> readObjects(const QString &path)
{
    QByteArray text;
    // The file is read with a size bound, its layers are decoded and its stream is written as text
    // into one buffer; the line views below point into text, so text must outlive lines.
    writeStreamText(decodeSkinLayers(readFileBounded(path, kMaxSkinFileSize)),
                    [&](QByteArrayView piece) { text += piece; });
    QList<QByteArrayView> lines;
    // Splits on '\n'; a final newline adds no empty line because the loop stops once at reaches
    // the end.
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        lines.append(QByteArrayView(text).sliced(at, end - at));
        at = end + 1;
    }
    std::vector<Object> objects;
    // Indices into objects of the objects not yet closed by "end"; indices and not pointers,
    // because objects reallocates as it grows.
    std::vector<size_t> open;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const int indent = indentOf(line);
        const QByteArrayView body = line.sliced(indent);
        if (body.startsWith("object ") || body.startsWith("inherited ") || body.startsWith("inline ")) {
            // Skips the keyword and cuts any " [...]" suffix. Example: "object Btn1: TuImageButton
            // [2]" gives name Btn1 and class TuImageButton.
            QByteArrayView header = body.sliced(body.indexOf(' ') + 1);
            if (const qsizetype bracket = header.indexOf(" ["); bracket >= 0)
                header = header.first(bracket);
            Object o;
            const qsizetype colon = header.indexOf(": ");
            // Without ": " the whole header is the class and the name stays empty until the naming
            // pass after the walk.
            o.name = colon < 0 ? QString() : QString::fromUtf8(header.first(colon));
            o.cls = QString::fromUtf8(colon < 0 ? header : header.sliced(colon + 2));
            o.parent = open.empty() ? QString() : objects[open.back()].name;
            open.push_back(objects.size());
            objects.push_back(std::move(o));
            continue;
        }
        // An "end" with nothing open is ignored.
        if (body == "end") {
            if (!open.empty())
                open.pop_back();
            continue;
        }
        const qsizetype eq = body.indexOf(" = ");
        // Lines that are neither headers, "end" nor properties are skipped, and so are properties
        // outside any object.
        if (eq < 0 || open.empty())
            continue;
        Object &o = objects[open.back()];
        const QString name = QString::fromUtf8(body.first(eq));
        const QByteArrayView first = body.sliced(eq + 3);
        QList<QByteArrayView> more; // the value's further lines are indented deeper than its name
        // Continuation lines are taken while they are indented deeper than the property line, and
        // an empty line ends the value; i advances past them so they are not parsed again.
        while (i + 1 < lines.size() && !lines[i + 1].isEmpty() && indentOf(lines[i + 1]) > indent)
            more.append(lines[++i]);
        if (first.startsWith('{')) {
            // The hex starts after "{" on the first line and goes on through the trimmed following
            // lines; the last character, the closing brace, is then dropped.
            QByteArray hex = first.sliced(1).toByteArray();
            for (QByteArrayView l : more)
                hex += l.trimmed();
            hex.chop(1); // the closing brace
            o.props.emplace_back(name, binaryValue(hex));
        } else if (first.startsWith('<')) {
            // The lines after "<" go to collectionItems, and the property itself is not added to
            // props.
            o.embedded = collectionItems(more);
        } else {
            // The lines of a multi-line text value are joined with single spaces, so the same text
            // wrapped differently compares equal.
            QString t = QString::fromUtf8(first);
            for (QByteArrayView l : more)
                t += u' ' + QString::fromUtf8(l.trimmed());
            Value v;
            v.text = t;
            o.props.emplace_back(name, v);
        }
    }
    // Unnamed components are matched by class and place among their likes.
    QHash<QString, int> unnamed;
    // Runs after the walk, so a parent name copied from an unnamed owner stays empty. Example: the
    // second unnamed TuImage in stream order becomes "(TuImage #2)", which makes matching depend
    // on the order among unnamed objects of one class.
    for (Object &o : objects)
        if (o.name.isEmpty())
            o.name = QStringLiteral("(%1 #%2)").arg(o.cls).arg(++unnamed[o.cls]);
    return objects;
}

// A missing property reads as "?", so a position that appears or disappears still shows as a
// change.
QString textOf(const Object &o, const char *prop)
{
    const Value *v = o.find(QLatin1String(prop));
    return v ? v->text : QStringLiteral("?");
}

// JSON summary of one side of a binary change: null when the property is absent, and width and
// height only when a picture size was found.
QJsonValue summary(const Value *v)
{
    if (!v)
        return QJsonValue();
    QJsonObject o{{QStringLiteral("bytes"), double(v->bytes)}, {QStringLiteral("sha256"), v->sha256}};
    if (v->width > 0) {
        o.insert(QStringLiteral("width"), v->width);
        o.insert(QStringLiteral("height"), v->height);
    }
    return o;
}

// Left/Top and Width/Height (ClientWidth/ClientHeight for the form) as one change each.
bool pairChanged(const Object &a, const Object &b, const char *x, const char *y, QString *oldText, QString *newText)
{
    // Example: Left going from 10 to 12 with Top 5 on both sides gives old "10,5" and new "12,5"
    // and returns true.
    const QString ax = textOf(a, x), ay = textOf(a, y), bx = textOf(b, x), by = textOf(b, y);
    *oldText = ax + u',' + ay;
    *newText = bx + u',' + by;
    return ax != bx || ay != by;
}

void compareEmbedded(const Object &a, const Object &b, DiffOutput &d, QJsonObject &files)
{
    QJsonArray added, removed, changed;
    // Linear lookup by key; among items with the same key the first one is found.
    const auto find = [](const std::vector<Item> &items, const QString &key) -> const Item * {
        for (const Item &i : items)
            if (i.key == key)
                return &i;
        return nullptr;
    };
    const auto propsText = [](const Item &i) {
        QStringList parts;
        for (const auto &[n, v] : i.props)
            parts << n + QStringLiteral(" = ") + v;
        return parts.join(QStringLiteral(", "));
    };
    const auto propsJson = [](const Item &i) {
        QJsonObject o;
        for (const auto &[n, v] : i.props)
            o.insert(n, v);
        return o;
    };
    // Removed files come first, then added and changed ones in the order of the new skin.
    for (const Item &i : a.embedded)
        if (!find(b.embedded, i.key)) {
            d.lines << QStringLiteral("- embedded file %1 (%2)").arg(i.key, propsText(i));
            removed.append(QJsonObject{{QStringLiteral("file"), i.key}, {QStringLiteral("properties"), propsJson(i)}});
        }
    for (const Item &i : b.embedded) {
        const Item *old = find(a.embedded, i.key);
        if (!old) {
            d.lines << QStringLiteral("+ embedded file %1 (%2)").arg(i.key, propsText(i));
            added.append(QJsonObject{{QStringLiteral("file"), i.key}, {QStringLiteral("properties"), propsJson(i)}});
            continue;
        }
        // Names of the old item's properties first, then those only the new item has, each listed
        // once.
        QStringList names;
        for (const auto &[n, v] : old->props)
            names << n;
        for (const auto &[n, v] : i.props)
            if (!names.contains(n))
                names << n;
        for (const QString &n : names) {
            // An absent property reads as an empty string, so an empty value and a missing one
            // compare equal.
            QString ov, nv;
            for (const auto &[k, v] : old->props)
                if (k == n)
                    ov = v;
            for (const auto &[k, v] : i.props)
                if (k == n)
                    nv = v;
            if (ov == nv)
                continue;
            d.lines << QStringLiteral("~ embedded file %1: %2: %3").arg(i.key, n, changeText(ov, nv));
            changed.append(QJsonObject{{QStringLiteral("file"), i.key},
                                       {QStringLiteral("property"), n},
                                       {QStringLiteral("old"), sideValue(ov)},
                                       {QStringLiteral("new"), sideValue(nv)}});
        }
    }
    // Empty groups are left out, so files may end up an empty object.
    if (!added.isEmpty())
        files.insert(QStringLiteral("added"), added);
    if (!removed.isEmpty())
        files.insert(QStringLiteral("removed"), removed);
    if (!changed.isEmpty())
        files.insert(QStringLiteral("changed"), changed);
}

DiffOutput compare(const std::vector<Object> &a, const std::vector<Object> &b)
{
    DiffOutput d;
    QJsonArray added, removed, moved, resized, properties, pictures;
    QJsonObject files;
    // Records are keyed by name; when two records share a name, the later one is the one kept in
    // the hash.
    QHash<QString, const Object *> inA, inB;
    for (const Object &o : a)
        inA.insert(o.name, &o);
    for (const Object &o : b)
        inB.insert(o.name, &o);
    const auto component = [](const Object &o) {
        return QJsonObject{{QStringLiteral("name"), o.name},
                           {QStringLiteral("class"), o.cls},
                           {QStringLiteral("parent"), o.parent.isEmpty() ? QJsonValue() : QJsonValue(o.parent)}};
    };
    for (const Object &o : a)
        if (!inB.contains(o.name)) {
            d.lines << QStringLiteral("- component %1: %2").arg(o.name, o.cls);
            removed.append(component(o));
        }
    for (const Object &o : b)
        if (!inA.contains(o.name)) {
            d.lines << QStringLiteral("+ component %1: %2").arg(o.name, o.cls) +
                           (o.parent.isEmpty() ? QString() : QStringLiteral(" in %1").arg(o.parent));
            added.append(component(o));
        }
    const QStringList placement{QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                                QStringLiteral("Height")};
    // Components found in both skins are visited in the new skin's order.
    for (const Object &nb : b) {
        const Object *found = inA.value(nb.name);
        if (!found)
            continue;
        const Object &na = *found;
        QString oldText, newText;
        // Position and size are reported here as pairs, and the property loop below skips them
        // through placement.
        if (pairChanged(na, nb, "Left", "Top", &oldText, &newText)) {
            d.lines << QStringLiteral("~ %1 moved: %2").arg(nb.name, changeText(oldText, newText));
            moved.append(QJsonObject{{QStringLiteral("component"), nb.name},
                                     {QStringLiteral("old"), oldText},
                                     {QStringLiteral("new"), newText}});
        }
        if (pairChanged(na, nb, "Width", "Height", &oldText, &newText)) {
            // Example: "100,20" becomes "100×20".
            oldText.replace(u',', u'×');
            newText.replace(u',', u'×');
            d.lines << QStringLiteral("~ %1 resized: %2").arg(nb.name, changeText(oldText, newText));
            resized.append(QJsonObject{{QStringLiteral("component"), nb.name},
                                       {QStringLiteral("old"), oldText},
                                       {QStringLiteral("new"), newText}});
        }
        // Class and owner first, then the properties in the order of the new skin, then those it lost.
        std::vector<std::pair<QString, std::pair<const Value *, const Value *>>> changes;
        Value oldMeta, newMeta;
        QStringList names;
        for (const auto &[n, v] : nb.props)
            names << n;
        for (const auto &[n, v] : na.props)
            if (!names.contains(n))
                names << n;
        // Records one text change in both outputs; it is used for the class, the parent and
        // ordinary properties.
        const auto property = [&](const QString &n, const QString &ov, const QString &nv) {
            d.lines << QStringLiteral("~ %1.%2: %3").arg(nb.name, n, changeText(ov, nv));
            properties.append(QJsonObject{{QStringLiteral("component"), nb.name},
                                          {QStringLiteral("property"), n},
                                          {QStringLiteral("old"), sideValue(ov)},
                                          {QStringLiteral("new"), sideValue(nv)}});
        };
        if (na.cls != nb.cls)
            property(QStringLiteral("(class)"), na.cls, nb.cls);
        if (na.parent != nb.parent)
            property(QStringLiteral("(parent)"), na.parent, nb.parent);
        for (const QString &n : names) {
            if (placement.contains(n))
                continue;
            const Value *ov = na.find(n), *nv = nb.find(n);
            // Equal texts mean no change; for binary values the text is the summary, so equal size
            // and digest prefix count as unchanged.
            if (ov && nv && ov->text == nv->text)
                continue;
            // A binary value on either side is reported under pictures, with summaries instead of
            // text.
            if ((ov && ov->binary) || (nv && nv->binary)) {
                d.lines << QStringLiteral("~ %1.%2: %3")
                               .arg(nb.name, n, changeText(ov ? ov->text : QString(), nv ? nv->text : QString()));
                pictures.append(QJsonObject{{QStringLiteral("component"), nb.name},
                                            {QStringLiteral("property"), n},
                                            {QStringLiteral("old"), summary(ov)},
                                            {QStringLiteral("new"), summary(nv)}});
                continue;
            }
            // A property present on only one side is reported with an empty text on the other
            // side.
            property(n, ov ? ov->text : QString(), nv ? nv->text : QString());
        }
    }
    // Embedded files belong to the form, the first object of each skin.
    if (!a.empty() && !b.empty())
        compareEmbedded(a.front(), b.front(), d, files);
    // All seven groups are always present, with empty arrays when nothing changed in a group.
    d.json = QJsonObject{{QStringLiteral("added"), added},           {QStringLiteral("removed"), removed},
                         {QStringLiteral("moved"), moved},           {QStringLiteral("resized"), resized},
                         {QStringLiteral("properties"), properties}, {QStringLiteral("pictures"), pictures},
                         {QStringLiteral("embeddedFiles"), files}};
    return d;
}

} // namespace

int runSkinDiff(const QStringList &args)
{
    // Both skins are parsed by readObjects through readNamed and compared old against new.
    return runFileDiff("skin", args, kUsage, "skin", [](const QString &before, const QString &after) {
        const std::vector<Object> old = readNamed(before, readObjects);
        return compare(old, readNamed(after, readObjects));
    });
}

} // namespace vorn::cli
