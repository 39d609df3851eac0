#include "framework/xmlstorage.h"

#include "framework/propertyaccess.h"

#include "framework/collection.h"
#include "framework/component.h"
#include "framework/error.h"

#include "framework/hugepages.h"
#include "framework/xmlpull.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <deque>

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

// Equal bytes; names are short, and a loop beats a call for them.
bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// ---------------------------------------------------------------- writing

// The writer's output, kept with room ahead of what is written, so that the many small pieces of a list
// cost no resize each.
struct XmlOutput {
    QByteArray bytes;
    qsizetype used = 0;

    char *room(qsizetype n)
    {
        if (bytes.size() - used < n) [[unlikely]]
            grow(n);
        return bytes.data() + used; // bytes is never shared: data() does not detach
    }
    [[gnu::noinline]] void grow(qsizetype n)
    {
        const qsizetype want = std::max(bytes.size() * 2, used + n + 4096);
        // Once big, the output moves to huge pages: a large list is otherwise a page fault per 4 KB written.
        if (want >= kHugeOutput && bytes.size() < kHugeOutput) {
            QByteArray bigger = hugePageBuffer(want);
            std::memcpy(bigger.data(), bytes.constData(), size_t(used));
            bytes = std::move(bigger);
        } else {
            bytes.resize(want);
        }
    }
    static constexpr qsizetype kHugeOutput = qsizetype(2) << 20;
    XmlOutput &operator+=(char c)
    {
        *room(1) = c;
        ++used;
        return *this;
    }
    XmlOutput &operator+=(QByteArrayView v)
    {
        std::memcpy(room(v.size()), v.data(), size_t(v.size()));
        used += v.size();
        return *this;
    }
    qsizetype size() const { return used; }
    void truncate(qsizetype n) { used = n; }
};

// ASCII characters written as they are.
constexpr auto kPlainAscii = [] {
    std::array<bool, 128> t{};
    for (int c = 0x20; c < 0x80; ++c)
        t[size_t(c)] = true;
    t['\t'] = t['\n'] = true;
    t['<'] = t['>'] = t['&'] = t['"'] = false;
    return t;
}();

// Appends the UTF-8 of a text with markup characters escaped. XML readers turn a raw CR (and CR LF) into
// LF; a character reference keeps it. Returns the index of the first character that XML 1.0 cannot carry,
// even as a character reference (control characters other than tab, CR and LF, unpaired surrogates,
// U+FFFE, U+FFFF), having appended part of the text; -1 when there is none.
qsizetype appendEscaped(XmlOutput &output, QStringView text)
{
    const qsizetype size = text.size();
    const char16_t *s = text.utf16();
    // Room for three bytes per code unit stays ahead of the writing; only escapes need more.
    char *out = output.room(size * 3);
    qsizetype at = 0, left = size * 3;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = s[i];
        if (c < 0x80 && kPlainAscii[c]) {
            out[at++] = char(c);
            continue;
        }
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                output.used += at;
                return i;
            }
            const char *escape = c == '<'    ? "&lt;"
                                 : c == '>'  ? "&gt;"
                                 : c == '&'  ? "&amp;"
                                 : c == '"'  ? "&quot;"
                                 : c == '\r' ? "&#13;"
                                             : nullptr;
            if (!escape) {
                out[at++] = char(c);
                continue;
            }
            const qsizetype n = qsizetype(std::strlen(escape));
            if (left - at < n + (size - i) * 3) {
                output.used += at;
                out = output.room(n + (size - i) * 3);
                left = n + (size - i) * 3;
                at = 0;
            }
            std::memcpy(out + at, escape, size_t(n));
            at += n;
        } else if (c < 0x800) {
            out[at++] = char(0xC0 | (c >> 6));
            out[at++] = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(s[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, s[++i]);
            out[at++] = char(0xF0 | (u >> 18));
            out[at++] = char(0x80 | ((u >> 12) & 0x3F));
            out[at++] = char(0x80 | ((u >> 6) & 0x3F));
            out[at++] = char(0x80 | (u & 0x3F));
        } else {
            if (QChar::isSurrogate(c) || c >= 0xFFFE) {
                output.used += at;
                return i;
            }
            out[at++] = char(0xE0 | (c >> 12));
            out[at++] = char(0x80 | ((c >> 6) & 0x3F));
            out[at++] = char(0x80 | (c & 0x3F));
        }
    }
    output.used += at;
    return -1;
}

// The element names of a class as the writer writes them (UTF-8, escaped) and the reader compares them,
// made once per class and document rather than once per element: the class's own name, then its
// properties' names in the order of ClassInfo::properties().
struct ClassNames {
    const ClassInfo *cls = nullptr;
    QByteArray className;
    std::vector<QByteArray> properties;
    bool distinctIgnoringCase = true; // then a name matched exactly is the only one matched without case
};

class NameTables {
public:
    const ClassNames &of(const ClassInfo &cls)
    {
        // A document holds objects of a few classes, and mostly runs of one: the last one is tried first.
        if (m_last && m_last->cls == &cls)
            return *m_last;
        for (const ClassNames &t : m_tables)
            if (t.cls == &cls)
                return *(m_last = &t);
        ClassNames &t = m_tables.emplace_back();
        t.cls = &cls;
        t.className = escaped(cls.name);
        t.properties.reserve(cls.properties().size());
        for (const PropInfo *p : cls.properties())
            t.properties.push_back(escaped(p->name));
        t.distinctIgnoringCase = cls.namesDistinctIgnoringCase();
        return *(m_last = &t);
    }

private:
    static QByteArray escaped(const QString &name)
    {
        XmlOutput out;
        appendEscaped(out, name);
        out.bytes.truncate(out.used);
        return out.bytes;
    }

    std::deque<ClassNames> m_tables; // a deque: references stay valid as it grows
    const ClassNames *m_last = nullptr;
};

// Writes straight into UTF-8 bytes: the texts are escaped and encoded in one pass.
class XmlWriter {
public:
    explicit XmlWriter(XmlOutput *out, QByteArrayView lineEnd) : m_out(*out), m_lineEnd(lineEnd) {}

    void writeRoot(const Persistent &root)
    {
        const QByteArrayView name = m_names.of(root.classInfo()).className;
        startTag(name);
        if (writeProperties(root, 1, nullptr))
            lineBreak(0);
        endTag(name);
    }

private:
    // A line end and the indentation of the next element.
    void lineBreak(int level)
    {
        char *out = m_out.room(m_lineEnd.size() + level);
        std::memcpy(out, m_lineEnd.data(), size_t(m_lineEnd.size()));
        std::memset(out + m_lineEnd.size(), '\t', size_t(std::max(level, 0)));
        m_out.used += m_lineEnd.size() + std::max(level, 0);
    }

    void startTag(QByteArrayView name)
    {
        char *out = m_out.room(name.size() + 2);
        out[0] = '<';
        std::memcpy(out + 1, name.data(), size_t(name.size()));
        out[name.size() + 1] = '>';
        m_out.used += name.size() + 2;
    }

    void endTag(QByteArrayView name)
    {
        char *out = m_out.room(name.size() + 3);
        out[0] = '<';
        out[1] = '/';
        std::memcpy(out + 2, name.data(), size_t(name.size()));
        out[name.size() + 2] = '>';
        m_out.used += name.size() + 3;
    }

    void emptyTag(QByteArrayView name)
    {
        m_out += '<';
        m_out += name;
        m_out += "/>";
    }

    bool writeProperties(const Persistent &obj, int level, const Path *path)
    {
        const std::vector<const PropInfo *> &props = obj.classInfo().properties();
        const ClassNames &names = m_names.of(obj.classInfo());
        bool any = false;
        for (size_t i = 0; i < props.size(); ++i) {
            const PropInfo *p = props[i];
            if (p->isReadOnly() || !p->isStored(obj))
                continue;
            const Path here{path, &p->name};
            if (writeProperty(obj, *p, names.properties[i], level, here))
                any = true;
        }
        return any;
    }

    // Writes one property's element when the rules say so; true when it did.
    bool writeProperty(const Persistent &obj, const PropInfo &p, QByteArrayView name, int level, const Path &path)
    {
        const TypeInfo *t = p.type;
        switch (t->kind) {
        case TypeKind::String:
            lineBreak(level);
            writeText(name, p.get(obj).toString(), path);
            return true;
        case TypeKind::Method: // events are not part of the object storage
            return false;
        case TypeKind::Class:
            return writeObject(p, name, p.get(obj).toObject(), level, path);
        default:
            break;
        }
        const Value v = p.get(obj);
        if (p.defaultValue && v == *p.defaultValue)
            return false;
        lineBreak(level);
        if (t->kind == TypeKind::Integer || t->kind == TypeKind::Int64) { // the common case, without a QString
            startTag(name);
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, qlonglong(v.toInt())).ptr;
            m_out += QByteArrayView(digits, end - digits);
            endTag(name);
        } else {
            writeText(name, valueToText(*t, v, IdentStyle::Numbers), path);
        }
        return true;
    }

    bool writeObject(const PropInfo &p, QByteArrayView name, const Persistent *value, int level, const Path &path)
    {
        if (!value || isReferenceType(p.type))
            return false;
        if (level > 64) // owned objects cannot nest this deep unless something points back at its holder
            throw Error(QStringLiteral("%1: objects nested too deeply to be written").arg(describe(path)));
        lineBreak(level);
        startTag(name);
        m_out += '(';
        m_out += m_names.of(value->classInfo()).className;
        m_out += ')';
        bool any = false;
        if (const auto *coll = dynamic_cast<const Collection *>(value)) {
            for (int i = 0; i < coll->count(); ++i) {
                const CollectionItem &item = *coll->item(i);
                const Path itemPath{&path, nullptr, i};
                lineBreak(level + 1);
                const QByteArrayView itemName = m_names.of(item.classInfo()).className;
                // The start tag stays open until it is known whether the item has content.
                const qsizetype open = m_out.size();
                startTag(itemName);
                if (writeProperties(item, level + 2, &itemPath)) {
                    lineBreak(level + 1);
                    endTag(itemName);
                } else {
                    m_out.truncate(open);
                    emptyTag(itemName);
                }
                any = true;
            }
        } else {
            any = writeProperties(*value, level + 1, &path);
        }
        if (any)
            lineBreak(level);
        endTag(name);
        return true;
    }

    void writeText(QByteArrayView name, const QString &text, const Path &path)
    {
        if (text.isEmpty()) {
            emptyTag(name);
            return;
        }
        // The check for characters XML cannot carry is part of the one pass over the text; the output is
        // abandoned when it finds one.
        startTag(name);
        if (const qsizetype bad = appendEscaped(m_out, text); bad >= 0)
            throw Error(QStringLiteral("%1 holds the character U+%2, which a list cannot carry")
                            .arg(describe(path))
                            .arg(int(text[bad].unicode()), 4, 16, QLatin1Char('0')));
        endTag(name);
    }

    XmlOutput &m_out;
    QByteArrayView m_lineEnd;
    NameTables m_names;
};

// ---------------------------------------------------------------- reading

class XmlReader {
public:
    XmlReader(QByteArrayView xml, XmlReadReport *report, const XmlLimits &limits)
        : r(xml), m_report(report), m_limits(limits)
    {
    }

    void run(Persistent &root)
    {
        for (;;) {
            const auto token = next();
            if (token == XmlPull::EndDocument)
                break;
            if (token != XmlPull::StartElement)
                continue; // layout whitespace (the parser refuses text outside the root)
            enter();
            readObject(root, nullptr);
        }
    }

private:
    using Token = XmlPull::Token;

    [[noreturn]] void fail(const QString &message) { r.fail(message); }

    void note(const Path &path, const QString &message)
    {
        if (m_report && m_report->notes.size() < 1000)
            m_report->notes << describe(path) + QStringLiteral(": ") + message;
    }

    Token next()
    {
        const Token token = r.next();
        if (token == XmlPull::Characters && r.textSizeBound() > m_limits.maxTextLength &&
            r.textLength() > m_limits.maxTextLength)
            fail(QStringLiteral("a text longer than %1 characters").arg(m_limits.maxTextLength));
        return token;
    }

    void enter()
    {
        if (++m_depth > m_limits.maxDepth)
            fail(QStringLiteral("elements nested more than %1 levels deep").arg(m_limits.maxDepth));
    }

    // The text before an element's first child, as UTF-8. Most texts come in one piece that lies in the
    // document itself: that piece is only pointed at, and bytes are copied only when a second piece comes.
    struct LeadingText {
        QByteArrayView view;
        QByteArray copy;
        bool copied = false;
        qsizetype length = -1; // in UTF-16 code units, once counted

        QByteArrayView bytes() const { return copied ? QByteArrayView(copy) : view; }
    };

    // Reads the content of the element just entered through its end tag. Text before the first child
    // element goes to *leadingText (when given); each child element is handed to onChild, which must read
    // it through its own end tag.
    template <class F> void readContent(LeadingText *leadingText, F &&onChild)
    {
        bool beforeFirstChild = true;
        for (;;) {
            switch (next()) {
            case XmlPull::StartElement:
                beforeFirstChild = false;
                enter();
                onChild();
                break;
            case XmlPull::EndElement:
                --m_depth;
                return;
            case XmlPull::Characters:
                if (leadingText && beforeFirstChild)
                    addText(*leadingText);
                break;
            case XmlPull::EndDocument:
                fail(QStringLiteral("the document ends inside an element"));
            }
        }
    }

    void addText(LeadingText &t)
    {
        const QByteArrayView piece = r.text();
        if (t.bytes().isEmpty() && !t.copied && r.textIsStable() && piece.size() <= m_limits.maxTextLength) {
            t.view = piece; // within the limit: its bytes alone are fewer than the limit's code units
            return;
        }
        if (t.length < 0)
            t.length = lengthOf(t.bytes());
        t.length += piece.size() > m_limits.maxTextLength ? r.textLength() : lengthOf(piece);
        if (t.length > m_limits.maxTextLength)
            fail(QStringLiteral("a text longer than %1 characters").arg(m_limits.maxTextLength));
        if (!t.copied) {
            t.copy = t.view.toByteArray();
            t.copied = true;
        }
        t.copy.append(piece);
    }

    // UTF-16 code units of UTF-8 bytes.
    static qsizetype lengthOf(QByteArrayView utf8)
    {
        qsizetype units = 0;
        for (char c : utf8) {
            const auto u = static_cast<unsigned char>(c);
            units += ((u & 0xC0) != 0x80) + (u >= 0xF0);
        }
        return units;
    }

    void skipElement()
    {
        readContent(nullptr, [this] { skipElement(); });
    }

    // The text of a value element as UTF-8; child elements inside it are skipped.
    LeadingText readText(const Path &path)
    {
        LeadingText text;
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
        Seen(const Persistent &obj, const ClassNames &names)
            : props(obj.classInfo().properties()), names(names.properties), distinct(names.distinctIgnoringCase),
              done(qsizetype(props.size()), false)
        {
        }
        const std::vector<const PropInfo *> &props;
        const std::vector<QByteArray> &names; // as UTF-8, in the order of props
        bool distinct;
        QVarLengthArray<bool, 64> done;
        size_t hint = 0;
    };

    static bool takesPart(const PropInfo &p)
    {
        return !p.isReadOnly() && p.type->kind != TypeKind::Method &&
               !(p.type->kind == TypeKind::Class && isReferenceType(p.type));
    }

    // Property names are ASCII; an element name with other characters is compared as text, since case
    // folding can map some of them onto ASCII letters.
    int findProperty(Seen &seen, QByteArrayView name)
    {
        const size_t n = seen.props.size();
        // The element a writer puts next, named exactly: equal UTF-8 is equal text. Writers leave out
        // properties (defaults, ones not stored), so the exact name is looked for further on too; where no
        // two names differ in case only, that is the property the comparison without case finds.
        if (seen.hint < n && sameBytes(seen.names[seen.hint], name) && takesPart(*seen.props[seen.hint]))
            return int(seen.hint);
        if (seen.distinct)
            for (size_t k = 1; k < n; ++k) {
                const size_t i = (seen.hint + k) % n;
                if (sameBytes(seen.names[i], name) && takesPart(*seen.props[i]))
                    return int(i);
            }
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
        const QString wide = ascii ? QString() : xmlString(name);
        const auto matches = [&](const QString &propName, Qt::CaseSensitivity cs) {
            return ascii ? propName.compare(QLatin1StringView(name), cs) == 0 : propName.compare(wide, cs) == 0;
        };
        if (seen.hint < n && matches(seen.props[seen.hint]->name, Qt::CaseSensitive) &&
            takesPart(*seen.props[seen.hint]))
            return int(seen.hint);
        for (size_t i = 0; i < n; ++i)
            if (matches(seen.props[i]->name, Qt::CaseInsensitive) && takesPart(*seen.props[i]))
                return int(i);
        return -1;
    }

    void readObject(Persistent &obj, const Path *path)
    {
        Seen seen(obj, m_names.of(obj.classInfo()));
        readContent(nullptr, [&] { readProperty(obj, seen, path); });
    }

    // At the start tag of a child element of `obj`.
    void readProperty(Persistent &obj, Seen &seen, const Path *path)
    {
        const QByteArrayView name = r.name();
        const int index = findProperty(seen, name);
        if (index < 0 || seen.done[index]) {
            const Path here{path, nullptr};
            note(here, QStringLiteral("element <%1> %2")
                           .arg(xmlString(name), index < 0 ? QStringLiteral("matches no property; ignored")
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
            applyText(obj, p, readText(here).bytes(), here);
    }

    void set(Persistent &obj, const PropInfo &p, const Value &v, const Path &path)
    {
        try {
            p.set(obj, v);
        } catch (const Error &e) { // a value the property refuses is noted, not fatal
            note(path, e.message());
        }
    }

    // A decimal integer of the type's range in plain digits, the way writers store them, straight from the
    // bytes; anything else (signs, spaces, other digits, overflow) goes the general way.
    static std::optional<std::int64_t> plainInteger(QByteArrayView utf8, const TypeInfo &t)
    {
        const char *begin = utf8.data(), *end = begin + utf8.size();
        if (begin != end && *begin == '-')
            ++begin;
        if (begin == end || end - begin > 18 || !std::all_of(begin, end, [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        std::int64_t v = 0;
        std::from_chars(utf8.data(), end, v);
        if (v < t.minValue || v > t.maxValue)
            return std::nullopt;
        return v;
    }

    void applyText(Persistent &obj, const PropInfo &p, QByteArrayView utf8, const Path &path)
    {
        const TypeInfo &t = *p.type;
        if (t.kind == TypeKind::Integer || t.kind == TypeKind::Int64) {
            if (const std::optional<std::int64_t> v = plainInteger(utf8, t)) {
                set(obj, p, Value(*v), path);
                return;
            }
        }
        const QString text = xmlString(utf8);
        switch (t.kind) {
        case TypeKind::String: {
            set(obj, p, Value(text), path);
            if (text.isEmpty())
                return;
            // A setter that took the text as it is shares its characters: nothing to compare then.
            if (const QString stored = p.get(obj).toString(); stored.constData() != text.constData() && stored != text)
                note(path, QStringLiteral("the text was stored as \"%1\"").arg(stored));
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
            seen.emplace(*current, m_names.of(current->classInfo()));
        LeadingText header;
        int state = 0; // 0: header not judged yet, 1: accepted, -1: element skipped
        int items = 0;
        const auto judge = [&] {
            if (state != 0)
                return;
            const QString whole = xmlString(header.bytes());
            const QStringView t = QStringView(whole).trimmed();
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

    XmlPull r;
    XmlReadReport *m_report;
    XmlLimits m_limits;
    int m_depth = 0;
    NameTables m_names;
};

} // namespace

QByteArray writeObjectXml(const Persistent &root, QByteArrayView lineEnd, QByteArray storage)
{
    XmlOutput out;
    if (!storage.isDetached() || storage.capacity() < (qsizetype(64) << 10))
        storage = QByteArray();
    storage.resize(storage.capacity()); // within its allocation
    out.bytes = std::move(storage);
    XmlWriter(&out, lineEnd).writeRoot(root);
    out += lineEnd;
    out.bytes.truncate(out.used);
    return std::move(out.bytes);
}

void readObjectXml(QByteArrayView xml, Persistent &root, XmlReadReport *report, const XmlLimits &limits)
{
    XmlReader(xml, report, limits).run(root);
}

} // namespace vorn
