/*
 * Gives access to published properties by dotted path and by text. resolveProperty walks a path
 * through owned objects to its last property. writeProperty then checks the value against the
 * property's type with checkValue, converts it to the stored form and sets it, throwing Error at
 * any step that fails. valueToText and valueFromText translate values to and from the text forms
 * used for integers, enumerations, sets, characters, numbers, handler names and component
 * references.
 */
#include "framework/propertyaccess.h"

#include "framework/component.h"
#include "framework/error.h"

#include <QLocale>

namespace vorn {

namespace {

// A class-typed property whose class derives from Component holds a reference to a component; any
// other class-typed property holds an owned object.
bool isReference(const TypeInfo &t)
{
    return t.kind == TypeKind::Class && t.classInfo && t.classInfo->inheritsFrom(&Component::staticClassInfo());
}

// Builds a mask of the low n bits, where n is the element count capped at 64. Three names give 7,
// and 64 or more give all bits, because shifting by 64 would be undefined.
std::int64_t setMask(const TypeInfo &t)
{
    const int n = t.compType ? int(std::min<qsizetype>(t.compType->enumNames.size(), 64)) : 0;
    return n >= 64 ? ~std::int64_t(0) : (std::int64_t(1) << n) - 1;
}

// Accepts "$1F" and "0x1F" as hexadecimal 31, "-$10" as -16, and anything else as decimal, after
// trimming white space. A text that does not parse gives no value.
std::optional<std::int64_t> parseInteger(QStringView s)
{
    s = s.trimmed();
    bool ok = false;
    qlonglong v = 0;
    if (s.startsWith(u'$'))
        v = s.mid(1).toLongLong(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toLongLong(&ok, 16);
    else if (s.startsWith(QLatin1String("-$")))
        v = -s.mid(2).toLongLong(&ok, 16);
    else
        v = s.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return std::int64_t(v);
}

} // namespace

// Every segment except the last must name an owned object that is not null. For "Font.Size" the
// Font object is entered, and Size is returned with Font as its owner. A reference or a plain
// value in the middle of the path throws, and the error names the path up to that point.
PropertyRef resolveProperty(const Persistent &root, const QString &path)
{
    const QStringList parts = path.split(u'.');
    auto *obj = const_cast<Persistent *>(&root);
    for (int i = 0; i < parts.size(); ++i) {
        const PropInfo *p = obj->classInfo().findProperty(parts[i]);
        if (!p)
            throw Error(QStringLiteral("%1 has no property %2").arg(obj->className(), parts.mid(0, i + 1).join(u'.')));
        if (i + 1 == parts.size())
            return {obj, p};
        Persistent *sub =
            p->type->kind == TypeKind::Class && !isReference(*p->type) ? p->get(*obj).toObject() : nullptr;
        if (!sub)
            throw Error(QStringLiteral("%1 is not an object with properties").arg(parts.mid(0, i + 1).join(u'.')));
        obj = sub;
    }
    throw Error(QStringLiteral("empty property path"));
}

Value readProperty(const Persistent &root, const QString &path)
{
    const PropertyRef ref = resolveProperty(root, path);
    return ref.prop->get(*ref.object);
}

void checkValue(const PropInfo &prop, const Value &value)
{
    const TypeInfo &t = *prop.type;
    auto fail = [&](const QString &why) { throw Error(QStringLiteral("%1: %2").arg(prop.name, why)); };
    switch (t.kind) {
    case TypeKind::Integer:
    case TypeKind::Int64:
        if (!value.isOrdinal())
            fail(QStringLiteral("an integer is expected"));
        // Example: with a range of 0 to 255, the value 300 is rejected.
        if (value.toInt() < t.minValue || value.toInt() > t.maxValue)
            fail(QStringLiteral("%1 is not in the range %2 to %3").arg(value.toInt()).arg(t.minValue).arg(t.maxValue));
        return;
    case TypeKind::Char:
        // A character is one UTF-16 code unit, from 0 to 0xFFFF.
        if (!value.isOrdinal() || value.toInt() < 0 || value.toInt() > 0xFFFF)
            fail(QStringLiteral("one character is expected"));
        return;
    case TypeKind::Enumeration:
        if (!value.isOrdinal() || value.toInt() < 0 || value.toInt() >= t.enumNames.size())
            fail(QStringLiteral("%1 is no value of %2").arg(value.toInt()).arg(t.name));
        return;
    case TypeKind::Set:
        // Any bit beyond the element count fails: with three elements, the value 8 is rejected.
        if (!value.isOrdinal() || (value.toInt() & ~setMask(t)) != 0)
            fail(QStringLiteral("the set holds elements %1 does not have").arg(t.name));
        return;
    case TypeKind::Float:
        if (!value.isFloat() && !value.isOrdinal())
            fail(QStringLiteral("a number is expected"));
        return;
    case TypeKind::String:
    case TypeKind::Method:
        // An empty value passes as empty text. A handler name must also be a valid identifier
        // unless it is empty.
        if (!value.isString() && !value.isEmpty())
            fail(QStringLiteral("a text is expected"));
        if (t.kind == TypeKind::Method && !value.toString().isEmpty() && !Component::isValidIdent(value.toString()))
            fail(QStringLiteral("\"%1\" is not a valid handler name").arg(value.toString()));
        return;
    case TypeKind::Class:
        // Only references can be assigned, and only to empty, null or a component of the declared
        // class.
        if (!isReference(t))
            fail(QStringLiteral("an owned object changes through its own properties"));
        if (!value.isObject() && !value.isEmpty())
            fail(QStringLiteral("a component is expected"));
        if (Persistent *o = value.toObject(); o && !o->classInfo().inheritsFrom(t.classInfo))
            fail(QStringLiteral("%1 is not a %2").arg(o->className(), t.classInfo->name));
        return;
    }
}

void writeProperty(Persistent &root, const QString &path, const Value &value)
{
    const PropertyRef ref = resolveProperty(root, path);
    if (ref.prop->isReadOnly())
        throw Error(QStringLiteral("%1 is read-only").arg(path));
    checkValue(*ref.prop, value);
    Value v = value;
    // An ordinal accepted for a float is turned into a double before the setter sees it, and an
    // empty value for a reference is turned into a null object.
    if (ref.prop->type->kind == TypeKind::Float && v.isOrdinal())
        v = Value(v.toDouble());
    if (ref.prop->type->kind == TypeKind::Class && v.isEmpty())
        v = Value(static_cast<Persistent *>(nullptr));
    ref.prop->set(*ref.object, v);
}

// With IdentStyle::Names an integer that has an identifier prints as that name. An enumeration
// value outside its names prints as a number. A set lists its element names in bit order, so bits
// 5 over A, B, C gives "[A,C]". A float uses the shortest text that reads back the same, and a
// reference gives the component's name, or empty when null.
QString valueToText(const TypeInfo &t, const Value &v, IdentStyle idents)
{
    switch (t.kind) {
    case TypeKind::Integer:
    case TypeKind::Int64:
        if (idents == IdentStyle::Names && t.idents)
            if (auto name = t.idents->toIdent(v.toInt()))
                return *name;
        return QString::number(v.toInt());
    case TypeKind::Enumeration: {
        const QString name = t.enumName(v.toInt());
        return name.isEmpty() ? QString::number(v.toInt()) : name;
    }
    case TypeKind::Set: {
        QStringList names;
        const std::int64_t bits = v.toInt();
        for (int i = 0; t.compType && i < t.compType->enumNames.size() && i < 64; ++i)
            if (bits & (std::int64_t(1) << i))
                names << t.compType->enumNames[i];
        return u'[' + names.join(u',') + u']';
    }
    case TypeKind::Char:
        return QString(QChar(char16_t(v.toInt())));
    case TypeKind::Float:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case TypeKind::String:
    case TypeKind::Method:
        return v.toString();
    case TypeKind::Class:
        if (auto *c = dynamic_cast<Component *>(v.toObject()))
            return c->name();
        return {};
    }
    return {};
}

Value valueFromText(const TypeInfo &t, const QString &text, const Component *root)
{
    auto fail = [&] { throw Error(QStringLiteral("\"%1\" is not a valid value of %2").arg(text, t.name)); };
    switch (t.kind) {
    case TypeKind::Integer:
    case TypeKind::Int64: {
        // Identifiers are accepted whatever style printed the text, and they are tried before the
        // number forms.
        if (t.idents)
            if (auto v = t.idents->fromIdent(text.trimmed()))
                return Value(*v);
        const auto v = parseInteger(text);
        if (!v)
            fail();
        if (*v < t.minValue || *v > t.maxValue)
            throw Error(QStringLiteral("%1 is not in the range %2 to %3").arg(*v).arg(t.minValue).arg(t.maxValue));
        return Value(*v);
    }
    case TypeKind::Enumeration: {
        const int index = t.enumIndex(text.trimmed());
        if (index < 0)
            fail();
        return Value(std::int64_t(index));
    }
    case TypeKind::Set: {
        QStringView s = QStringView(text).trimmed();
        // Text such as "[A, C]" gives bits 5. Empty entries are skipped, so "[]" gives 0.
        if (!s.startsWith(u'[') || !s.endsWith(u']'))
            fail();
        std::int64_t bits = 0;
        for (QStringView part : s.mid(1, s.size() - 2).split(u',')) {
            part = part.trimmed();
            if (part.isEmpty())
                continue;
            const int index = t.compType ? t.compType->enumIndex(part.toString()) : -1;
            if (index < 0 || index >= 64)
                throw Error(QStringLiteral("\"%1\" is no element of %2").arg(part.toString(), t.name));
            bits |= std::int64_t(1) << index;
        }
        return Value(bits);
    }
    case TypeKind::Char:
        // Character text is not trimmed and must be exactly one UTF-16 unit.
        if (text.size() != 1)
            fail();
        return Value(std::int64_t(text[0].unicode()));
    case TypeKind::Float: {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok)
            fail();
        return Value(v);
    }
    case TypeKind::String:
        return Value(text);
    case TypeKind::Method:
        if (!text.isEmpty() && !Component::isValidIdent(text))
            fail();
        return Value(text);
    case TypeKind::Class: {
        if (!isReference(t))
            fail();
        const QString name = text.trimmed();
        if (name.isEmpty())
            return Value(static_cast<Persistent *>(nullptr));
        Component *c = nullptr;
        // The root itself matches by name, ignoring case; otherwise findComponent looks the name
        // up. Without a root every non-empty name fails.
        if (root)
            c = root->name().compare(name, Qt::CaseInsensitive) == 0 ? const_cast<Component *>(root)
                                                                     : root->findComponent(name);
        if (!c || !c->classInfo().inheritsFrom(t.classInfo))
            throw Error(QStringLiteral("no %1 named %2").arg(t.classInfo->name, name));
        return Value(static_cast<Persistent *>(c));
    }
    }
    fail();
    return {};
}

} // namespace vorn
