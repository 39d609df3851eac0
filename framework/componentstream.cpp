/*
 * Turns a component tree into a binary stream and back. Each record holds a class name, a
 * component name, property records ended by a zero byte, and then child records ended by a zero
 * byte. Writer walks the class info of each object: it writes stored published properties that
 * differ from their defaults, then the defined properties that report data, then the children that
 * streamChildren gives for the streamed root. Reader either fills an existing root or, in list
 * mode, creates new components under a scratch owner. It defers every by-name reference as a fixup
 * until all records are read, and calls loaded on each component last. A bad value of one property
 * is skipped and recorded; damaged structure throws and stops the whole read.
 */
#include "framework/componentstream.h"

#include "framework/collection.h"
#include "framework/control.h"
#include "framework/valuecodec.h"

#include <algorithm>
#include <cstring>

namespace vorn {

namespace {

// A class-typed property whose class derives from Component is streamed as a reference by name.
// Any other class-typed property is an owned object, written inline. classInfo may be null, which
// counts as not a reference.
bool isReferenceType(const TypeInfo *t)
{
    return t->classInfo && t->classInfo->inheritsFrom(&Component::staticClassInfo());
}

// ---------------------------------------------------------------- writing

class Writer {
public:
    explicit Writer(QByteArray &out) : w(out) {}

    // The same root is passed down the whole recursion. That is how streamChildren tells which
    // components it should report at each level.
    void writeComponent(const Component &c, const Component &root)
    {
        w.writeShortString(c.className().toUtf8());
        w.writeShortString(c.name().toUtf8());
        // The empty prefix marks top-level properties. Owned objects below this level get dotted
        // names such as "Font.Color".
        writeProperties(c, QString());
        // This zero byte ends the property list. The reader's loop stops at the first zero it
        // peeks.
        w.writeListEnd();
        for (const Component *child : c.streamChildren(&root))
            writeComponent(*child, root);
        w.writeListEnd();
    }

private:
    void writeName(const QString &name) { w.writeShortString(name.toUtf8()); }

    void writeProperties(const Persistent &obj, const QString &prefix)
    {
        for (const PropInfo *p : obj.classInfo().properties())
            if (p->isStored(obj))
                writeProperty(obj, *p, prefix);
        // Defined properties follow the published ones, and only those whose hasData is true are
        // written. For example, the design position halves are written only for classes that
        // publish no "Left".
        for (const DefinedProperty *d : obj.classInfo().definedProperties()) {
            if (!d->hasData(obj))
                continue;
            writeName(prefix + d->name);
            // A string list is written as a List of text values closed by its own list end, which
            // readDefined expects.
            if (d->kind == DefinedProperty::StringList) {
                w.writeType(ValueType::List);
                for (const QString &s : d->writeList(obj))
                    w.writeText(s);
                w.writeListEnd();
            } else if (d->kind == DefinedProperty::Integer) {
                w.writeInteger(d->writeInt(obj));
            } else {
                w.writeBinary(d->write(obj));
            }
        }
    }

    // Class-typed properties are handled before the default check, so an owned object is always
    // visited whatever its defaults say.
    void writeProperty(const Persistent &obj, const PropInfo &p, const QString &prefix)
    {
        const TypeInfo *t = p.type;
        const QString name = prefix + p.name;
        if (t->kind == TypeKind::Class) {
            Persistent *value = p.get(obj).toObject();
            // An unset reference, or one to an unnamed component, is written as Nil. A component
            // without a name could not be found again when read.
            if (isReferenceType(t)) {
                writeName(name);
                auto *ref = static_cast<Component *>(value);
                if (ref && !ref->name().isEmpty())
                    w.writeIdent(ref->name());
                else
                    w.writeType(ValueType::Nil);
            } else if (auto *coll = dynamic_cast<Collection *>(value)) {
                writeName(name);
                w.writeType(ValueType::Collection);
                for (int i = 0; i < coll->count(); ++i) {
                    w.writeType(ValueType::List);
                    writeProperties(*coll->item(i), QString());
                    w.writeListEnd();
                }
                w.writeListEnd();
            } else if (value) {
                writeProperties(*value, name + u'.');
            }
            return;
        }
        // Values equal to a declared default are left out. This is why startOwnedObject resets
        // owned objects to their defaults before reading.
        if (p.hasDefaultValue(obj))
            return;
        const Value v = p.get(obj);
        switch (t->kind) {
        case TypeKind::Integer:
        case TypeKind::Int64: {
            writeName(name);
            // When the type's identifier map is marked written and the value has a name, the name
            // is written instead of the number. An integer with no name falls through to
            // writeInteger.
            if (t->idents && t->idents->written)
                if (auto ident = t->idents->toIdent(v.toInt())) {
                    w.writeIdent(*ident);
                    return;
                }
            w.writeInteger(v.toInt());
            return;
        }
        case TypeKind::Char:
            writeName(name);
            // The value is written as a one-character text of its UTF-16 unit. The reader accepts
            // this or a plain integer.
            w.writeText(QString(QChar(char16_t(v.toInt()))));
            return;
        case TypeKind::Enumeration:
            writeName(name);
            // Boolean is written with the dedicated True and False value types. Other enumerations
            // are written as the name of their element.
            if (t == types::Boolean())
                w.writeBool(v.toInt() != 0);
            else
                w.writeIdent(t->enumName(v.toInt()));
            return;
        case TypeKind::Set: {
            writeName(name);
            // The names of the set bits are written in element order, followed by an empty string
            // that ends the set. For example, bits 0b101 write element 0, then element 2, then "".
            // Bits beyond 63 or beyond the element names are not written.
            w.writeType(ValueType::Set);
            const std::int64_t bits = v.toInt();
            for (int i = 0; i < t->compType->enumNames.size() && i < 64; ++i)
                if (bits & (std::int64_t(1) << i))
                    w.writeShortString(t->compType->enumNames[i].toUtf8());
            w.writeShortString({});
            return;
        }
        case TypeKind::Float:
            writeName(name);
            switch (t->floatType) {
            case FloatType::Single:
                w.writeSingle(float(v.toDouble()));
                break;
            case FloatType::Currency:
                // Currency is stored as the value times 10000, truncated toward zero. For example,
                // 1.23456 becomes 12345.
                w.writeCurrency(std::int64_t(v.toDouble() * 10000.0));
                break;
            case FloatType::Date:
                w.writeDate(v.toDouble());
                break;
            default:
                w.writeExtended(v.toDouble());
            }
            return;
        case TypeKind::String:
            writeName(name);
            w.writeText(v.toString());
            return;
        // A method property with no handler writes nothing at all. The reader then leaves the
        // property as it is.
        case TypeKind::Method:
            if (v.toString().isEmpty())
                return;
            writeName(name);
            w.writeIdent(v.toString());
            return;
        // This case is never reached, because class kinds returned earlier. It is listed so the
        // switch covers every kind.
        case TypeKind::Class:
            return;
        }
    }

    ValueWriter w;
};

// ---------------------------------------------------------------- reading

struct Fixup {
    // The object and property that wait for a reference, the name read from the stream, and the
    // property path used in report lines.
    Persistent *object;
    const PropInfo *prop;
    QString target;
    QString path;
};

// PropertyError is thrown for a single property and caught in readProperty, so reading goes on.
// Error, by contrast, ends the whole read.
class PropertyError {
public:
    QString message;
};

class Reader {
public:
    // With `borrowBinaries`, binary values go to the components as references to `bytes` instead of copies.
    Reader(const QByteArray &bytes, Component &root, ReadReport *report, const StreamLimits &limits,
           bool borrowBinaries = false)
        : r(bytes), m_root(root), m_report(report), m_limits(limits), m_borrowBinaries(borrowBinaries)
    {
    }

    // The order matters. The root must be marked loading before any property is set. Fixups run
    // only after every record exists, so references to components that appear later still resolve.
    // loaded runs last, in reading order, with the root first.
    void run()
    {
        readSignature();
        m_root.setLoading(true);
        readComponent(nullptr, 0);
        // Our writers end a stream with its root; bytes after it mean a damaged or spliced file, which every
        // reader (the text form included) refuses alike rather than dropping them unseen.
        if (!r.atEnd())
            r.fail(QStringLiteral("unexpected bytes after the root component"));
        resolveFixups();
        for (Component *c : m_loaded)
            c->loaded();
    }

    // A list of components, each behind its own signature, ended by a zero byte. They are created owned
    // by the root (a scratch owner); names must also stay clear of `nameScope`, whose components
    // references may name too.
    std::vector<Component *> runList(const Component &nameScope)
    {
        // The scope must be set before reading. It makes readComponent create every top-level
        // record as a new component instead of filling the root.
        m_listScope = &nameScope;
        std::vector<Component *> top;
        // The empty stream is refused before peekByte reads beyond its end.
        if (r.atEnd())
            throw Error(QStringLiteral("not a component stream (it is empty)"));
        // Every entry starts with its own signature. A zero byte where a signature would begin
        // ends the list, matching the trailing zero written by writeComponentList.
        while (r.peekByte() != 0) {
            readSignature();
            top.push_back(readComponent(nullptr, 0));
        }
        r.readByte();
        if (!r.atEnd())
            r.fail(QStringLiteral("unexpected bytes after the last component"));
        resolveFixups();
        for (Component *c : m_loaded)
            c->loaded();
        return top;
    }

private:
    // A record may start with a byte whose high four bits are all set. Its low four bits are
    // flags, and flag 2 means an integer child position follows. That position is read and
    // discarded, and no other flag brings data with it.
    void readPrefix()
    {
        if ((r.peekByte() & 0xF0) != 0xF0)
            return;
        const quint8 flags = r.readByte() & 0x0F;
        if (flags & 2) { // child position follows
            const ValueType t = r.readType();
            if (!ValueReader::isIntType(t))
                r.fail(QStringLiteral("child position expected"));
            r.readIntPayload(t);
        }
    }

    // A stream shorter than four bytes, or one that starts with other bytes, throws Error here
    // rather than failing through the value reader.
    void readSignature()
    {
        if (r.left() < 4 || std::memcmp(r.take(4), kStreamSignature, 4) != 0)
            throw Error(QStringLiteral("not a component stream (the \"TPF0\" signature is missing)"));
    }

    // A name for a component read into a list: its own, unless the scope or an earlier one of the list
    // carries it already; then the first free name made from the class name. Unnamed components stay so.
    QString listName(const QString &name, const QString &className)
    {
        // A name counts as taken if the scope holds it, or if a component already read into the
        // scratch root holds it. This stops earlier list entries from clashing with later ones.
        auto taken = [&](const QString &n) { return m_listScope->findComponent(n) || m_root.findComponent(n); };
        if (name.isEmpty() || !taken(name))
            return name;
        const QString stem = Component::nameStem(className);
        QString fresh;
        // fresh starts empty so the loop runs at least once. For example, "Button1" of class
        // "TButton" when Button1 is taken tries Button1 first, then Button2, and picks the first
        // that is free.
        for (int n = 1; fresh.isEmpty() || taken(fresh); ++n)
            fresh = stem + QString::number(n);
        // The rename is recorded under the folded stream name. findTarget can then send references
        // to the old name, in any letter case, to the new one.
        m_renamed.insert(name.toCaseFolded(), fresh);
        return fresh;
    }

    Component *readComponent(Component *parent, int depth)
    {
        // The depth check limits recursion on deeply nested records.
        if (depth > ValueReader::kMaxDepth)
            r.fail(QStringLiteral("components nested too deeply"));
        readPrefix();
        const QString className = QString::fromUtf8(r.readShortString());
        const QString name = QString::fromUtf8(r.readShortString());
        Component *c;
        // The first record of a whole-form read fills the root itself. The stream may name the
        // root's class or any of its ancestors.
        if (!parent && !m_listScope) {
            if (!m_root.classInfo().inheritsFrom(className))
                throw Error(QStringLiteral("the stream holds a %1, not a %2").arg(className, m_root.className()));
            c = &m_root;
        } else {
            // Only created components count against the limit; the root does not.
            if (++m_count > m_limits.maxComponents)
                throw Error(QStringLiteral("the stream holds more than %1 components").arg(m_limits.maxComponents));
            const ClassInfo *cls = ClassRegistry::instance().find(className);
            if (!cls || !cls->create || !cls->inheritsFrom(&Component::staticClassInfo()))
                throw Error(QStringLiteral("unknown component class \"%1\"").arg(className));
            // New components are created owned by m_root, which in list mode is the scratch owner.
            c = static_cast<Component *>(cls->create(&m_root));
            c->setLoading(true);
        }
        // setName throws Error for a name that is not an identifier or that is already used. That
        // ends the read.
        c->setName(m_listScope ? listName(name, className) : name);
        m_loaded.push_back(c);
        // This runs only for records nested inside another record. The stream parent is set before
        // any property is read.
        if (parent) {
            c->setStreamParent(parent);
            // A control inside a record that cannot parent it (a button, a non-visual component) would be
            // owned by the form yet shown nowhere, and the next save would drop it without a word.
            auto *control = dynamic_cast<Control *>(c);
            if (control && !control->parent())
                throw Error(QStringLiteral("%1 \"%2\" sits inside %3 \"%4\", which cannot hold controls")
                                .arg(className, name, parent->className(), parent->name()));
        }
        const QString path = name.isEmpty() ? className : name;
        // The list is cleared before this component's own properties. Its children are read only
        // afterwards, so clearing the list for them does no harm to this component.
        m_streamedOwned.clear();
        // Properties are read up to the zero byte, then child records up to the next zero byte.
        while (r.peekByte() != 0)
            readProperty(*c, path, depth);
        r.readByte();
        while (r.peekByte() != 0)
            readComponent(c, depth + 1);
        r.readByte();
        return c;
    }

    void skipped(const QString &path, const QString &propName, const QString &why)
    {
        // Skip lines are capped at 1000, so a large damaged stream cannot grow the report without
        // bound.
        if (m_report && m_report->skipped.size() < 1000)
            m_report->skipped << QStringLiteral("%1.%2: %3").arg(path, propName, why);
    }

    // Reads one property record into `obj`; on a property error the value is skipped and reading goes on.
    void readProperty(Persistent &obj, const QString &path, int depth)
    {
        const QString fullName = QString::fromUtf8(r.readShortString());
        const QStringList parts = fullName.split(u'.');
        Persistent *target = &obj;
        // All parts but the last are walked, and each must be a non-reference class property with
        // an object behind it. Anything else skips the value and reports the whole dotted name.
        for (int i = 0; i + 1 < parts.size(); ++i) {
            const PropInfo *p = target->classInfo().findProperty(parts[i]);
            Persistent *sub = p && p->type->kind == TypeKind::Class && !isReferenceType(p->type)
                                  ? p->get(*target).toObject()
                                  : nullptr;
            if (!sub) {
                skipped(path, fullName, QStringLiteral("unknown property"));
                r.skipValue(depth);
                return;
            }
            // An owned object directly under the component is reset to its defaults once, the
            // first time the stream enters it. For example, "Font.Style" then "Font.Color" resets
            // Font only before Style.
            if (i == 0 && std::find(m_streamedOwned.begin(), m_streamedOwned.end(), sub) == m_streamedOwned.end()) {
                m_streamedOwned.push_back(sub);
                startOwnedObject(obj, *sub);
            }
            target = sub;
        }
        const QString last = parts.last();
        // The value type is read outside the try block. A damaged stream there is a stream error,
        // not a property error.
        const ValueType t = r.readType();
        try {
            if (const PropInfo *p = target->classInfo().findProperty(last)) {
                readValue(*target, *p, t, path + u'.' + fullName, depth);
            } else if (const DefinedProperty *d = target->classInfo().findDefined(last)) {
                readDefined(*target, *d, t, depth);
            } else {
                // The payload is skipped before throwing, so the next property record starts at
                // the right byte.
                r.skipPayload(t, depth);
                throw PropertyError{QStringLiteral("unknown property")};
            }
        } catch (const PropertyError &e) {
            skipped(path, fullName, e.message);
        }
    }

    // The writer leaves out what equals a declared default, so a streamed owned object starts from its
    // defaults: a label's font taken from its parent must not keep the parent's colour where the stream
    // says nothing of the colour.
    void startOwnedObject(Persistent &holder, Persistent &owned)
    {
        holder.ownedObjectStreamed(owned);
        // The reset covers only writable, non-class properties that have a declared default and
        // are not already at it.
        for (const PropInfo *p : owned.classInfo().properties())
            if (p->defaultValue && !p->isReadOnly() && p->type->kind != TypeKind::Class && !p->hasDefaultValue(owned))
                p->set(owned, *p->defaultValue);
    }

    // wrongType never returns, which lets callers leave a local such as v unset on that path.
    [[noreturn]] void wrongType(ValueType t, int depth)
    {
        r.skipPayload(t, depth);
        throw PropertyError{QStringLiteral("value of type %1 does not fit").arg(int(t))};
    }

    void apply(Persistent &obj, const PropInfo &p, const Value &v)
    {
        if (p.isReadOnly())
            throw PropertyError{QStringLiteral("read-only property")};
        try {
            p.set(obj, v);
        } catch (const Error &e) { // a value the property refuses is a property error, not damage
            throw PropertyError{e.message()};
        }
    }

    void readValue(Persistent &obj, const PropInfo &p, ValueType t, const QString &path, int depth)
    {
        const TypeInfo *ti = p.type;
        switch (ti->kind) {
        case TypeKind::Integer:
        case TypeKind::Int64: {
            std::int64_t v;
            if (ValueReader::isIntType(t)) {
                v = r.readIntPayload(t);
            } else if (t == ValueType::Ident && ti->idents) {
                const QString id = QString::fromUtf8(r.readShortString());
                auto found = ti->idents->fromIdent(id);
                if (!found)
                    throw PropertyError{QStringLiteral("unknown identifier %1").arg(id)};
                v = *found;
            } else {
                wrongType(t, depth);
            }
            // Values outside the type's range are skipped and the property keeps its old value.
            // For example, with a range of 0..255, a stored 300 is reported as out of range.
            if (v < ti->minValue || v > ti->maxValue)
                throw PropertyError{QStringLiteral("value %1 out of range").arg(v)};
            apply(obj, p, Value(v));
            return;
        }
        case TypeKind::Char: {
            if (ValueReader::isIntType(t)) {
                // An integer character keeps only its low 16 bits, so 0x10041 becomes 0x41.
                apply(obj, p, Value(r.readIntPayload(t) & 0xFFFF));
                return;
            }
            if (!ValueReader::isTextType(t))
                wrongType(t, depth);
            const QString s = r.readTextPayload(t);
            if (s.size() != 1)
                throw PropertyError{QStringLiteral("one character expected")};
            apply(obj, p, Value(std::int64_t(s[0].unicode())));
            return;
        }
        case TypeKind::Enumeration: {
            // Boolean takes the True and False value types. It also takes an identifier, which
            // then goes through enumIndex like any other enumeration.
            if (ti == types::Boolean() && (t == ValueType::False || t == ValueType::True)) {
                apply(obj, p, Value(t == ValueType::True));
                return;
            }
            if (t != ValueType::Ident)
                wrongType(t, depth);
            const QString id = QString::fromUtf8(r.readShortString());
            const int idx = ti->enumIndex(id);
            if (idx < 0)
                throw PropertyError{QStringLiteral("unknown element %1").arg(id)};
            apply(obj, p, Value(std::int64_t(idx)));
            return;
        }
        case TypeKind::Set: {
            if (t != ValueType::Set)
                wrongType(t, depth);
            std::int64_t bits = 0;
            QString bad;
            // Every element name is consumed up to the empty terminator, even after an unknown
            // one, so the stream stays aligned. Only the last unknown name is reported, and the
            // whole set is skipped.
            for (QByteArray e = r.readShortString(); !e.isEmpty(); e = r.readShortString()) {
                const int idx = ti->compType->enumIndex(QString::fromUtf8(e));
                if (idx < 0 || idx >= 64)
                    bad = QString::fromUtf8(e);
                else
                    bits |= std::int64_t(1) << idx;
            }
            if (!bad.isEmpty())
                throw PropertyError{QStringLiteral("unknown element %1").arg(bad)};
            apply(obj, p, Value(bits));
            return;
        }
        case TypeKind::Float:
            // Float properties also accept integer values, converted to double.
            if (ValueReader::isFloatType(t))
                apply(obj, p, Value(r.readFloatPayload(t)));
            else if (ValueReader::isIntType(t))
                apply(obj, p, Value(double(r.readIntPayload(t))));
            else
                wrongType(t, depth);
            return;
        case TypeKind::String:
            if (!ValueReader::isTextType(t))
                wrongType(t, depth);
            apply(obj, p, Value(r.readTextPayload(t)));
            return;
        case TypeKind::Method:
            // Nil clears the handler by setting an empty name.
            if (t == ValueType::Nil)
                apply(obj, p, Value(QString()));
            else if (t == ValueType::Ident)
                apply(obj, p, Value(QString::fromUtf8(r.readShortString())));
            else
                wrongType(t, depth);
            return;
        case TypeKind::Class: {
            Persistent *current = p.get(obj).toObject();
            if (isReferenceType(ti)) {
                // Nil clears the reference at once. A name is kept as a fixup, because its target
                // may be read later in the stream.
                if (t == ValueType::Nil)
                    apply(obj, p, Value(static_cast<Persistent *>(nullptr)));
                else if (t == ValueType::Ident)
                    m_fixups.push_back({&obj, &p, QString::fromUtf8(r.readShortString()), path});
                else
                    wrongType(t, depth);
                return;
            }
            // The only inline class values accepted are collections. Other owned objects arrive
            // only through dotted property names.
            auto *coll = dynamic_cast<Collection *>(current);
            if (!coll || t != ValueType::Collection)
                wrongType(t, depth);
            readCollection(*coll, path, depth);
            return;
        }
        }
    }

    void readCollection(Collection &coll, const QString &path, int depth)
    {
        // Existing items are removed first, so the stream replaces the collection rather than
        // adding to it.
        coll.clear();
        int n = 0;
        while (r.peekByte() != 0) {
            if (ValueReader::isIntType(r.peekType()))
                r.skipValue(depth + 1); // an item index some writers put in front
            if (r.readType() != ValueType::List)
                r.fail(QStringLiteral("collection item expected"));
            // The item limit is checked before add, so an over-long collection throws before it
            // grows further.
            if (++n > m_limits.maxCollectionItems)
                throw Error(QStringLiteral("a collection holds more than %1 items").arg(m_limits.maxCollectionItems));
            CollectionItem *item = coll.add();
            // The item path is the property path followed by the item's index in brackets, such as
            // "Button1.Items[0]", used in skip lines.
            const QString itemPath = QStringLiteral("%1[%2]").arg(path).arg(n - 1);
            while (r.peekByte() != 0)
                readProperty(*item, itemPath, depth + 1);
            r.readByte();
        }
        r.readByte();
    }

    void readDefined(Persistent &obj, const DefinedProperty &d, ValueType t, int depth)
    {
        if (d.kind == DefinedProperty::StringList) {
            if (t != ValueType::List)
                wrongType(t, depth);
            QStringList lines;
            bool ok = true;
            // Every entry is read even after a non-text one, so the stream stays aligned. The list
            // is then refused as a whole.
            while (r.peekByte() != 0) {
                const ValueType et = r.readType();
                if (ValueReader::isTextType(et))
                    lines << r.readTextPayload(et);
                else {
                    r.skipPayload(et, depth + 1);
                    ok = false;
                }
            }
            r.readByte();
            if (!ok)
                throw PropertyError{QStringLiteral("list of texts expected")};
            d.readList(obj, lines);
            return;
        }
        if (d.kind == DefinedProperty::Integer) {
            if (!ValueReader::isIntType(t))
                wrongType(t, depth);
            d.readInt(obj, r.readIntPayload(t));
            return;
        }
        if (t != ValueType::Binary)
            wrongType(t, depth);
        const QByteArrayView view = r.readBinaryView();
        // When borrowing, fromRawData points into the stream's bytes without copying them. The
        // data stays valid only while those bytes live.
        QByteArray bytes = m_borrowBinaries ? QByteArray::fromRawData(view.data(), view.size()) : view.toByteArray();
        QString error;
        if (!d.read(obj, std::move(bytes), &error))
            throw PropertyError{error.isEmpty() ? QStringLiteral("data not accepted") : error};
    }

    Component *findTarget(const QString &name) const
    {
        // Outside list mode, the root answers to its own name, compared without letter case,
        // before its owned components are searched.
        if (!m_listScope)
            return m_root.name().compare(name, Qt::CaseInsensitive) == 0 ? &m_root : m_root.findComponent(name);
        // Among the components read first (following their renames), then in the scope they join.
        if (Component *c = m_root.findComponent(m_renamed.value(name.toCaseFolded(), name)))
            return c;
        const Component *scope = m_listScope;
        if (scope->name().compare(name, Qt::CaseInsensitive) == 0)
            return const_cast<Component *>(scope);
        return scope->findComponent(name);
    }

    void resolveFixups()
    {
        for (const Fixup &f : m_fixups) {
            Component *target = findTarget(f.target);
            // A missing target, or one not of the property's class, is reported and the property
            // is left unchanged. These lines are not capped at 1000.
            if (!target || !target->classInfo().inheritsFrom(f.prop->type->classInfo)) {
                if (m_report)
                    m_report->skipped << QStringLiteral("%1: unresolvable reference %2").arg(f.path, f.target);
                continue;
            }
            try {
                f.prop->set(*f.object, Value(static_cast<Persistent *>(target)));
            } catch (const Error &e) {
                if (m_report)
                    m_report->skipped << QStringLiteral("%1: %2").arg(f.path, e.message());
            }
        }
    }

    ValueReader r;
    Component &m_root;
    ReadReport *m_report;
    StreamLimits m_limits;
    bool m_borrowBinaries;
    // Counts the components created, for the maxComponents limit.
    int m_count = 0;
    std::vector<Component *> m_loaded;
    std::vector<const Persistent *> m_streamedOwned; // owned objects of the component being read, entered so far
    std::vector<Fixup> m_fixups;
    // Non-null only in list mode. It switches readComponent and findTarget to their list
    // behaviour.
    const Component *m_listScope = nullptr;
    QHash<QString, QString> m_renamed; // folded name in the stream -> name given
};

} // namespace

QByteArray writeComponentStream(const Component &root)
{
    QByteArray out;
    out.append(kStreamSignature, 4);
    Writer(out).writeComponent(root, root);
    return out;
}

// Each component gets its own signature, and null entries or the root itself are left out. The
// final zero byte ends the list for runList.
QByteArray writeComponentList(const std::vector<Component *> &components, const Component &root)
{
    QByteArray out;
    Writer w(out);
    for (const Component *c : components) {
        if (!c || c == &root)
            continue;
        out.append(kStreamSignature, 4);
        w.writeComponent(*c, root);
    }
    out.append('\0');
    return out;
}

std::vector<Component *> readComponentList(const QByteArray &stream, Component &owner, WinControl *parent,
                                           ReadReport *report, const StreamLimits &limits)
{
    // Reading into a scratch owner leaves `owner` untouched when the read throws. The scratch then
    // deletes whatever was created when it goes out of scope.
    Component scratch;
    ReadReport local;
    // Skip lines go to a local report first and reach the caller's report only after the whole
    // read and handover succeed.
    std::vector<Component *> top = Reader(stream, scratch, &local, limits).runList(owner);
    // Nothing above can fail once the read succeeded: hand everything over to the real owner.
    for (Component *c : std::vector<Component *>(scratch.components())) {
        scratch.removeComponent(c);
        owner.insertComponent(c);
    }
    // Only top-level controls still without a parent are placed in `parent`. Nested ones got their
    // parent from their enclosing record.
    if (parent)
        for (Component *c : top)
            if (auto *control = dynamic_cast<Control *>(c))
                if (!control->parent())
                    control->setParent(parent);
    if (report)
        report->skipped << local.skipped;
    return top;
}

void readComponentStream(const QByteArray &stream, Component &root, ReadReport *report, const StreamLimits &limits)
{
    Reader(stream, root, report, limits).run();
}

// This is the same full read as readComponentStream, into `root`, but binary values borrow the
// stream's bytes instead of copying them.
void checkComponentStream(const QByteArray &stream, Component &root, ReadReport *report, const StreamLimits &limits)
{
    Reader(stream, root, report, limits, true).run();
}

} // namespace vorn
