#include "framework/xmlstorage.h"

#include "framework/propertyaccess.h"

#include "framework/collection.h"
#include "framework/component.h"
#include "framework/error.h"

#include <QLocale>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace vorn {

namespace {

bool isReferenceType(const TypeInfo *t)
{
    return t->classInfo && t->classInfo->inheritsFrom(&Component::staticClassInfo());
}

// Where a value sits, for messages ("ServerList[2].Port"). Built on the stack as the walk descends and
// turned into text only when a message needs it, so that large lists cost no string building.
struct Path {
    const Path *parent = nullptr;
    const QString *name = nullptr; // a property name
    int index = -1;                // an item's index within its collection

    QString text() const
    {
        QString s = parent ? parent->text() : QString();
        if (name) {
            if (!s.isEmpty())
                s += u'.';
            s += *name;
        }
        if (index >= 0)
            s += QStringLiteral("[%1]").arg(index);
        return s;
    }
};

QString describe(const Path &path)
{
    const QString s = path.text();
    return s.isEmpty() ? QStringLiteral("the root element") : s;
}

// The first character that XML 1.0 cannot carry, even as a character reference, or -1.
qsizetype firstBadXmlChar(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if ((c >= 0x20 && c < 0xD800) || c == 0x9 || c == 0xA || c == 0xD || (c >= 0xE000 && c <= 0xFFFD))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

// ---------------------------------------------------------------- writing

class XmlWriter {
public:
    // Writing into a QString and converting once at the end is several times faster than letting the
    // writer encode every piece into a byte device.
    explicit XmlWriter(QString *out) : w(out) {}

    void writeRoot(const Persistent &root)
    {
        w.writeStartElement(root.className());
        if (writeProperties(root, 1, nullptr))
            lineBreak(0);
        w.writeEndElement();
        if (w.hasError())
            throw Error(QStringLiteral("the XML could not be written"));
    }

private:
    // A line end and the indentation of the next element.
    void lineBreak(int level)
    {
        while (m_breaks.size() <= level)
            m_breaks.append(QStringLiteral("\r\n") + QString(m_breaks.size(), u'\t'));
        w.writeCharacters(m_breaks[level]);
    }

    bool writeProperties(const Persistent &obj, int level, const Path *path)
    {
        bool any = false;
        for (const PropInfo *p : obj.classInfo().properties()) {
            if (p->isReadOnly() || !p->isStored(obj))
                continue;
            const Path here{path, &p->name};
            if (writeProperty(obj, *p, level, here))
                any = true;
        }
        return any;
    }

    // Writes one property's element when the rules say so; true when it did.
    bool writeProperty(const Persistent &obj, const PropInfo &p, int level, const Path &path)
    {
        const TypeInfo *t = p.type;
        switch (t->kind) {
        case TypeKind::String:
            lineBreak(level);
            writeText(p.name, p.get(obj).toString(), path);
            return true;
        case TypeKind::Method: // events are not part of the object storage
            return false;
        case TypeKind::Class:
            return writeObject(p, p.get(obj).toObject(), level, path);
        default:
            break;
        }
        if (p.hasDefaultValue(obj))
            return false;
        lineBreak(level);
        writeText(p.name, ordinalText(*t, p.get(obj)), path);
        return true;
    }

    static QString ordinalText(const TypeInfo &t, const Value &v) { return valueToText(t, v, IdentStyle::Numbers); }

    bool writeObject(const PropInfo &p, const Persistent *value, int level, const Path &path)
    {
        if (!value || isReferenceType(p.type))
            return false;
        if (level > 64) // owned objects cannot nest this deep unless something points back at its holder
            throw Error(QStringLiteral("%1: objects nested too deeply to be written").arg(describe(path)));
        lineBreak(level);
        w.writeStartElement(p.name);
        w.writeCharacters(u'(' + value->className() + u')');
        bool any = false;
        if (const auto *coll = dynamic_cast<const Collection *>(value)) {
            for (int i = 0; i < coll->count(); ++i) {
                const CollectionItem &item = *coll->item(i);
                const Path itemPath{&path, nullptr, i};
                lineBreak(level + 1);
                w.writeStartElement(item.className());
                if (writeProperties(item, level + 2, &itemPath))
                    lineBreak(level + 1);
                w.writeEndElement();
                any = true;
            }
        } else {
            any = writeProperties(*value, level + 1, &path);
        }
        if (any)
            lineBreak(level);
        w.writeEndElement();
        return true;
    }

    void writeText(const QString &name, const QString &text, const Path &path)
    {
        if (const qsizetype bad = firstBadXmlChar(text); bad >= 0)
            throw Error(QStringLiteral("%1 holds the character U+%2, which a list cannot carry")
                            .arg(describe(path))
                            .arg(int(text[bad].unicode()), 4, 16, QLatin1Char('0')));
        if (text.isEmpty()) {
            w.writeEmptyElement(name);
            return;
        }
        w.writeStartElement(name);
        if (!text.contains(u'\r')) {
            w.writeCharacters(text);
        } else {
            // XML readers turn a raw CR (and CR LF) into LF; a character reference keeps it.
            qsizetype from = 0;
            for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', from)) {
                if (cr > from)
                    w.writeCharacters(text.mid(from, cr - from));
                w.writeEntityReference(QStringLiteral("#13"));
                from = cr + 1;
            }
            if (from < text.size())
                w.writeCharacters(text.mid(from));
        }
        w.writeEndElement();
    }

    QXmlStreamWriter w;
    QStringList m_breaks;
};

// ---------------------------------------------------------------- reading

class XmlReader {
public:
    XmlReader(QByteArrayView xml, XmlReadReport *report, const XmlLimits &limits)
        : r(QByteArray::fromRawData(xml.data(), xml.size())), m_report(report), m_limits(limits)
    {
        r.setNamespaceProcessing(false);
    }

    void run(Persistent &root)
    {
        bool sawRoot = false;
        for (;;) {
            const auto token = next();
            if (token == QXmlStreamReader::EndDocument)
                break;
            if (token != QXmlStreamReader::StartElement)
                continue; // declaration, comments, processing instructions, layout whitespace
            if (sawRoot)
                fail(QStringLiteral("more than one root element"));
            sawRoot = true;
            enter();
            readObject(root, nullptr);
        }
        if (!sawRoot)
            fail(QStringLiteral("the XML holds no element"));
    }

private:
    using Token = QXmlStreamReader::TokenType;

    [[noreturn]] void fail(const QString &message)
    {
        throw Error(
            QStringLiteral("XML line %1, column %2: %3").arg(r.lineNumber()).arg(r.columnNumber()).arg(message));
    }

    void note(const Path &path, const QString &message)
    {
        if (m_report && m_report->notes.size() < 1000)
            m_report->notes << describe(path) + QStringLiteral(": ") + message;
    }

    Token next()
    {
        const Token token = r.readNext();
        switch (token) {
        case QXmlStreamReader::Invalid:
            fail(r.errorString());
        case QXmlStreamReader::DTD:
            // A DTD is where entity declarations (and with them entity expansion bombs) live.
            fail(QStringLiteral("document type declarations (DTDs) and entity declarations are refused"));
        case QXmlStreamReader::EntityReference:
            fail(QStringLiteral("entity references other than the predefined ones are refused"));
        case QXmlStreamReader::Characters:
            if (r.text().size() > m_limits.maxTextLength)
                fail(QStringLiteral("a text longer than %1 characters").arg(m_limits.maxTextLength));
            break;
        default:
            break;
        }
        return token;
    }

    void enter()
    {
        if (++m_depth > m_limits.maxDepth)
            fail(QStringLiteral("elements nested more than %1 levels deep").arg(m_limits.maxDepth));
    }

    // Reads the content of the element just entered through its end tag. Text before the first child
    // element goes to *leadingText (when given); each child element is handed to onChild, which must read
    // it through its own end tag.
    template <class F> void readContent(QString *leadingText, F &&onChild)
    {
        bool beforeFirstChild = true;
        for (;;) {
            switch (next()) {
            case QXmlStreamReader::StartElement:
                beforeFirstChild = false;
                enter();
                onChild();
                break;
            case QXmlStreamReader::EndElement:
                --m_depth;
                return;
            case QXmlStreamReader::Characters:
                if (leadingText && beforeFirstChild) {
                    if (leadingText->size() + r.text().size() > m_limits.maxTextLength)
                        fail(QStringLiteral("a text longer than %1 characters").arg(m_limits.maxTextLength));
                    leadingText->append(r.text());
                }
                break;
            case QXmlStreamReader::EndDocument:
                fail(QStringLiteral("the document ends inside an element"));
            default:
                break; // comments, processing instructions
            }
        }
    }

    void skipElement()
    {
        readContent(nullptr, [this] { skipElement(); });
    }

    // The text of a value element; child elements inside it are skipped.
    QString readText(const Path &path)
    {
        QString text;
        bool hadChildren = false;
        readContent(&text, [&] {
            hadChildren = true;
            skipElement();
        });
        if (hadChildren)
            note(path, QStringLiteral("elements inside a value are ignored"));
        return text;
    }

    // Per object: which properties have had their element (the first one counts) and where the next
    // element is likely to be, as writers keep declaration order.
    struct Seen {
        explicit Seen(const Persistent &obj) : props(obj.classInfo().properties()), done(qsizetype(props.size()), false)
        {
        }
        const std::vector<const PropInfo *> &props;
        QVarLengthArray<bool, 64> done;
        size_t hint = 0;
    };

    static bool takesPart(const PropInfo &p)
    {
        return !p.isReadOnly() && p.type->kind != TypeKind::Method &&
               !(p.type->kind == TypeKind::Class && isReferenceType(p.type));
    }

    int findProperty(Seen &seen, QStringView name)
    {
        const size_t n = seen.props.size();
        if (seen.hint < n && seen.props[seen.hint]->name == name && takesPart(*seen.props[seen.hint]))
            return int(seen.hint);
        for (size_t i = 0; i < n; ++i)
            if (seen.props[i]->name.compare(name, Qt::CaseInsensitive) == 0 && takesPart(*seen.props[i]))
                return int(i);
        return -1;
    }

    void readObject(Persistent &obj, const Path *path)
    {
        Seen seen(obj);
        readContent(nullptr, [&] { readProperty(obj, seen, path); });
    }

    // At the start tag of a child element of `obj`.
    void readProperty(Persistent &obj, Seen &seen, const Path *path)
    {
        const int index = findProperty(seen, r.qualifiedName());
        if (index < 0 || seen.done[index]) {
            const Path here{path, nullptr};
            note(here, QStringLiteral("element <%1> %2")
                           .arg(r.qualifiedName(), index < 0 ? QStringLiteral("matches no property; ignored")
                                                             : QStringLiteral("appears again; only the first counts")));
            skipElement();
            return;
        }
        seen.done[index] = true;
        seen.hint = size_t(index) + 1;
        const PropInfo &p = *seen.props[size_t(index)];
        const Path here{path, &p.name};
        if (p.type->kind == TypeKind::Class)
            readObjectValue(obj, p, here);
        else
            applyText(obj, p, readText(here), here);
    }

    void set(Persistent &obj, const PropInfo &p, const Value &v, const Path &path)
    {
        try {
            p.set(obj, v);
        } catch (const Error &e) { // a value the property refuses is noted, not fatal
            note(path, e.message());
        }
    }

    void applyText(Persistent &obj, const PropInfo &p, const QString &text, const Path &path)
    {
        const TypeInfo &t = *p.type;
        switch (t.kind) {
        case TypeKind::String: {
            set(obj, p, Value(text), path);
            if (!text.isEmpty() && p.get(obj).toString() != text)
                note(path, QStringLiteral("the text was stored as \"%1\"").arg(p.get(obj).toString()));
            return;
        }
        case TypeKind::Integer:
        case TypeKind::Int64: {
            bool ok = false;
            const qlonglong v = text.trimmed().toLongLong(&ok, 10);
            if (!ok || v < t.minValue || v > t.maxValue) {
                note(path, QStringLiteral("\"%1\" is not an integer from %2 to %3; 0 taken")
                               .arg(text)
                               .arg(t.minValue)
                               .arg(t.maxValue));
                set(obj, p, Value(std::int64_t(0)), path);
            } else {
                set(obj, p, Value(std::int64_t(v)), path);
            }
            return;
        }
        case TypeKind::Float: {
            bool ok = false;
            const double v = text.trimmed().toDouble(&ok);
            if (!ok)
                note(path, QStringLiteral("\"%1\" is not a number; 0 taken").arg(text));
            set(obj, p, Value(ok ? v : 0.0), path);
            return;
        }
        case TypeKind::Enumeration:
        case TypeKind::Char:
        case TypeKind::Set:
            try {
                set(obj, p, valueFromText(t, text), path);
            } catch (const Error &e) {
                note(path, QStringLiteral("%1; left unchanged").arg(e.message()));
            }
            return;
        default:
            return;
        }
    }

    // An owned object or a collection: "(" + class name + ")" first, then properties or items.
    void readObjectValue(Persistent &obj, const PropInfo &p, const Path &path)
    {
        Persistent *current = p.get(obj).toObject();
        auto *coll = dynamic_cast<Collection *>(current);
        std::optional<Seen> seen;
        if (current && !coll)
            seen.emplace(*current);
        QString header;
        int state = 0; // 0: header not judged yet, 1: accepted, -1: element skipped
        int items = 0;
        const auto judge = [&] {
            if (state != 0)
                return;
            const QStringView t = QStringView(header).trimmed();
            const bool ok =
                current && t.startsWith(u'(') && t.size() >= 2 && t.mid(1, t.size() - 2) == current->className();
            state = ok ? 1 : -1;
            if (!ok)
                note(path,
                     QStringLiteral("its text \"%1\" does not name the class %2; element skipped")
                         .arg(t.left(80), current ? QStringLiteral("(%1)").arg(current->className()) : QString()));
            else if (coll)
                coll->clear();
        };
        readContent(&header, [&] {
            judge();
            if (state < 0) {
                skipElement();
            } else if (coll) {
                if (++items > m_limits.maxCollectionItems)
                    fail(QStringLiteral("%1 holds more than %2 items")
                             .arg(describe(path))
                             .arg(m_limits.maxCollectionItems));
                const Path itemPath{&path, nullptr, items - 1};
                CollectionItem *item = coll->add();
                readObject(*item, &itemPath);
            } else {
                readProperty(*current, *seen, &path);
            }
        });
        judge();
    }

    QXmlStreamReader r;
    XmlReadReport *m_report;
    XmlLimits m_limits;
    int m_depth = 0;
};

} // namespace

QByteArray writeObjectXml(const Persistent &root)
{
    QString out;
    {
        XmlWriter writer(&out);
        writer.writeRoot(root);
    }
    out.append(QStringLiteral("\r\n"));
    return out.toUtf8();
}

void readObjectXml(QByteArrayView xml, Persistent &root, XmlReadReport *report, const XmlLimits &limits)
{
    XmlReader(xml, report, limits).run(root);
}

} // namespace vorn
