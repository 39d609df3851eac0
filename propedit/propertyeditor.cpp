/*
 * Binds editors to a published property of one or more targets, reads through the property API and
 * writes to every target through the family's settings callbacks, and picks an editor for each
 * property through a registry. Each editor holds a shared EditorTargets, so nested editors (set
 * elements, an owned object's properties) reach the same objects, settings and registry as their
 * parent and write with a dotted path. Text enters through setValueText, which parses it and then
 * calls setValue, which hands the value to settings().write. Reads go through value(), which reads
 * the first target, and valuesAgree(). EditorRegistry::editorsFor walks the first target's
 * properties, keeps those that every target shares with the same chosen registration, and makes
 * one editor for each.
 */
#include "propedit/propertyeditor.h"

#include "framework/collection.h"
#include "framework/colors.h"
#include "framework/component.h"
#include "framework/error.h"
#include "framework/picture.h"

#include <algorithm>

namespace vorn {

namespace {

// A class type counts as a reference when its class descends from Component: the property points
// at another component rather than owning an object. A null classInfo gives false.
bool isReference(const TypeInfo &t)
{
    return t.kind == TypeKind::Class && t.classInfo && t.classInfo->inheritsFrom(&Component::staticClassInfo());
}

// The object that reference text is resolved against is the owner of the target's component, or
// the component itself when it has no owner. The result is null when the target belongs to no
// component.
const Component *rootOf(Persistent *target)
{
    const Component *c = componentOf(target);
    return c && c->owner() ? c->owner() : c;
}

} // namespace

// Climbs from a collection item to its collection and from a collection to its owner until a
// Component appears. Any other kind of object, or 16 steps without reaching a component, gives
// null. Example: an item of a component's collection reaches the component on the third pass:
// item, then collection, then component.
Component *componentOf(Persistent *target)
{
    for (int depth = 0; target && depth < 16; ++depth) {
        if (auto *c = dynamic_cast<Component *>(target))
            return c;
        if (auto *item = dynamic_cast<CollectionItem *>(target))
            target = item->collection();
        else if (auto *coll = dynamic_cast<Collection *>(target))
            target = coll->owner();
        else
            return nullptr;
    }
    return nullptr;
}

std::vector<Component *> asComponents(const std::vector<Persistent *> &targets)
{
    std::vector<Component *> out;
    for (Persistent *p : targets)
        if (auto *c = dynamic_cast<Component *>(p))
            out.push_back(c);
    return out;
}

// ---------------------------------------------------------------- PropertyEditor

PropertyEditor::PropertyEditor(std::shared_ptr<const EditorTargets> targets, const PropInfo &prop, const QString &path)
    : m_targets(std::move(targets)), m_prop(prop), m_path(path)
{
}

int PropertyEditor::attributes() const
{
    return m_prop.isReadOnly() ? MultiSelect | Revertable | ReadOnly | DisplayReadOnly : MultiSelect | Revertable;
}

// Reads the way the display does and treats any Error thrown by those reads as unreadable.
// editorsFor relies on this under strictTypes to leave such properties out.
bool PropertyEditor::valueReadable() const
{
    try {
        valueText();
        valuesAgree();
        return true;
    } catch (const Error &) {
        return false;
    }
}

// A read failure puts its message in parentheses and returns false. Otherwise the result tells
// whether the property can be written, not whether the read worked.
bool PropertyEditor::readEditText(QString &text) const
{
    try {
        text = valueText();
    } catch (const Error &e) {
        text = QStringLiteral("(%1)").arg(e.message());
        return false;
    }
    return !m_prop.isReadOnly();
}

// Steps to the entry after the current value, wrapping. Example: with list {"a","b","c"} and value
// "c", at is 2 and (2+1)%3 is 0, so "a" is written. A value missing from the list gives -1, and
// the first entry is written.
void PropertyEditor::edit()
{
    if (m_prop.isReadOnly())
        return;
    QStringList list = valueTexts();
    if (list.isEmpty())
        return;
    if (attributes() & SortList)
        list.sort(Qt::CaseInsensitive);
    const int at = list.indexOf(valueText());
    setValueText(list[at < 0 ? 0 : (at + 1) % list.size()]);
}

Value PropertyEditor::value() const
{
    return objects().empty() ? Value() : readProperty(*objects().front(), m_path);
}

// Compares each other target's value at the same path with the first target's. One target, or
// none, always agrees, and read errors propagate.
bool PropertyEditor::valuesAgree() const
{
    const Value first = value();
    for (size_t i = 1; i < objects().size(); ++i)
        if (!(readProperty(*objects()[i], m_path) == first))
            return false;
    return true;
}

// An owned object has no text of its own and shows as its type name in parentheses. Types that use
// the colour ident table follow the family's colorText style, and every other ident type shows
// names.
QString PropertyEditor::valueText() const
{
    const TypeInfo &t = *m_prop.type;
    if (t.kind == TypeKind::Class && !isReference(t))
        return u'(' + t.name + u')';
    return valueToText(t, value(), t.idents == &colorIdents() ? settings().colorText : IdentStyle::Names);
}

void PropertyEditor::invalid() const
{
    throw Error(settings().invalidValue);
}

// Without a write callback the call does nothing. The callback makes the undo step and throws when
// a target refuses the value.
void PropertyEditor::setValue(const Value &v)
{
    if (settings().write)
        settings().write(objects(), m_path, v);
}

// Any parse Error is replaced by the family's invalid-value message, so callers see one wording
// whatever failed. References are resolved against the root of the first target.
void PropertyEditor::setValueText(const QString &text)
{
    Value v;
    try {
        v = valueFromText(*m_prop.type, text, rootOf(objects().empty() ? nullptr : objects().front()));
    } catch (const Error &) {
        invalid();
    }
    setValue(v);
}

// Checks in this order: no targets, or a property that is not stored, counts as default. Targets
// that disagree do not. A declared default is compared on the resolved object. Strings are default
// when empty and references when null. An owned object is default only when all its nested editors
// are. Any other kind without a declared default is never default.
bool PropertyEditor::isDefault() const
{
    if (objects().empty())
        return true;
    const Persistent &first = *objects().front();
    // The path may be dotted, so the property and object checked are those it resolves to, not
    // m_prop on the target itself.
    const PropertyRef ref = resolveProperty(first, m_path);
    if (!ref.prop->isStored(*ref.object))
        return true;
    if (!valuesAgree())
        return false;
    if (ref.prop->defaultValue)
        return ref.prop->hasDefaultValue(*ref.object);
    const TypeInfo &t = *ref.prop->type;
    if (t.kind == TypeKind::String)
        return value().toString().isEmpty();
    if (isReference(t))
        return value().toObject() == nullptr;
    if (t.kind == TypeKind::Class) { // an owned object is default when everything in it is
        for (const auto &sub : subEditors())
            if (!sub->isDefault())
                return false;
        return true;
    }
    return false;
}

// When an editor sets both flags, a value list wins over a dialog.
InPlaceKind PropertyEditor::inPlaceKind() const
{
    const int a = attributes();
    if (a & ValueList)
        return InPlaceKind::Combo;
    if (a & Dialog)
        return InPlaceKind::Button;
    return InPlaceKind::Text;
}

// ---------------------------------------------------------------- the editors

void IntegerEditor::setValueText(const QString &text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw Error(settings().notInteger.arg(text));
    const TypeInfo &t = *m_prop.type;
    if (v < t.minValue || v > t.maxValue)
        throw Error(settings().outOfRange.arg(t.minValue).arg(t.maxValue));
    setValue(Value(std::int64_t(v)));
}

// A read-only enumeration loses its value list, so it gets no combo, and it is not revertable.
int EnumEditor::attributes() const
{
    return m_prop.isReadOnly() ? MultiSelect | SortList | ReadOnly : ValueList | MultiSelect | SortList | Revertable;
}

QStringList EnumEditor::valueTexts() const
{
    return m_prop.type->enumNames;
}

// The trimmed text is looked up among the enumeration's names, and its position is written as the
// value. An unknown name throws.
void EnumEditor::setValueText(const QString &text)
{
    const int index = m_prop.type->enumIndex(text.trimmed());
    if (index < 0)
        invalid();
    setValue(Value(std::int64_t(index)));
}

QString ColorEditor::valueText() const
{
    return valueToText(*m_prop.type, value(), settings().colorText);
}

// A colour ident is tried first. Otherwise a "$" or "0x" prefix marks hex, which is turned into
// decimal text so the integer parse and range check still apply. Example: "$FF" takes "FF", parses
// it to 255 and passes "255" on; "0x1G" fails the hex parse and throws.
void ColorEditor::setValueText(const QString &text)
{
    if (auto v = colorIdents().fromIdent(text.trimmed()))
        return setValue(Value(*v));
    QString t = text.trimmed();
    if (t.startsWith(u'$') || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qlonglong v = t.mid(t.startsWith(u'$') ? 1 : 2).toLongLong(&ok, 16);
        if (!ok)
            throw Error(settings().notInteger.arg(text));
        t = QString::number(v);
    }
    IntegerEditor::setValueText(t);
}

QStringList CursorEditor::valueTexts() const
{
    QStringList out;
    for (const auto &e : cursorIdents().entries)
        out << QString::fromLatin1(e.name);
    return out;
}

// An ident name wins. Anything else is parsed as a plain integer, with the range check.
void CursorEditor::setValueText(const QString &text)
{
    if (auto v = cursorIdents().fromIdent(text.trimmed()))
        return setValue(Value(*v));
    IntegerEditor::setValueText(text);
}

namespace {

// One element of a set, as "True" or "False".
class SetElementEditor : public PropertyEditor {
public:
    // m_element is both the bit position within the set value and the index into the element
    // type's names.
    SetElementEditor(std::shared_ptr<const EditorTargets> t, const PropInfo &p, const QString &path, int element)
        : PropertyEditor(std::move(t), p, path), m_element(element)
    {
    }
    QString displayName() const override { return m_prop.type->compType->enumNames[m_element]; }
    int attributes() const override { return ValueList | MultiSelect | SortList; }
    QStringList valueTexts() const override { return {QStringLiteral("False"), QStringLiteral("True")}; }
    QString valueText() const override { return on() ? QStringLiteral("True") : QStringLiteral("False"); }
    InPlaceKind inPlaceKind() const override { return InPlaceKind::Check; }
    // Always reports default, so an element row is never marked as changed on its own.
    bool isDefault() const override { return true; }
    void setValueText(const QString &text) override
    {
        // Only the two words: anything else would silently clear the element.
        const QString t = text.trimmed();
        bool want;
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            want = true;
        else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            want = false;
        else
            invalid();
        // Each target keeps its other elements: targets whose sets differ get different values.
        const std::int64_t bit = std::int64_t(1) << m_element;
        // Targets are grouped by the bits they end up with, and each group gets one write.
        // Example: targets holding 0b001 and 0b010, with element 2 (bit 0b100) set on, give 0b101
        // and 0b110, which are two groups. If both targets held 0b001, there would be one group of
        // two targets.
        std::vector<std::pair<std::int64_t, std::vector<Persistent *>>> groups;
        for (Persistent *target : objects()) {
            std::int64_t bits = readProperty(*target, m_path).toInt();
            bits = want ? bits | bit : bits & ~bit;
            auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == bits; });
            if (it == groups.end())
                groups.push_back({bits, {target}});
            else
                it->second.push_back(target);
        }
        auto writeAll = [&] {
            for (const auto &[bits, targets] : groups)
                if (settings().write)
                    settings().write(targets, m_path, Value(bits));
        };
        // Several groups become one step when the family supplies a group callback. A single
        // group, or a missing callback, writes directly.
        if (groups.size() > 1 && settings().group)
            settings().group(QStringLiteral("修改 %1").arg(m_path), writeAll);
        else
            writeAll();
    }

private:
    bool on() const { return (value().toInt() >> m_element) & 1; }
    int m_element;
};

} // namespace

// Makes one element editor per name of the set's element type, capped at 64 because the bits live
// in a 64-bit integer. A set type without an element type gives no editors.
std::vector<std::unique_ptr<PropertyEditor>> SetEditor::subEditors() const
{
    std::vector<std::unique_ptr<PropertyEditor>> out;
    const TypeInfo *el = m_prop.type->compType;
    for (int i = 0; el && i < el->enumNames.size() && i < 64; ++i)
        out.push_back(std::make_unique<SetElementEditor>(m_targets, m_prop, m_path, i));
    return out;
}

// Builds editors for the object the first target owns. No targets, a null object or a collection
// gives none. Each nested editor gets this path plus a dot plus its property's name, and shares
// the same targets, so its writes reach every target at that path. The family registry, asked with
// the owned object as the object, picks the editor; without a registry the default by kind
// applies. Methods and null results are left out.
std::vector<std::unique_ptr<PropertyEditor>> ClassEditor::subEditors() const
{
    std::vector<std::unique_ptr<PropertyEditor>> out;
    if (objects().empty())
        return out;
    Persistent *sub = value().toObject();
    if (!sub || dynamic_cast<Collection *>(sub))
        return out;
    for (const PropInfo *p : sub->classInfo().properties()) {
        if (p->type->kind == TypeKind::Method)
            continue;
        const QString path = m_path + u'.' + p->name;
        auto e = m_targets->registry ? m_targets->registry->make(m_targets, *p, *sub, path)
                                     : defaultEditor(m_targets, *p, path);
        if (e)
            out.push_back(std::move(e));
    }
    return out;
}

// Bytes come from an ImageBytes object or from a Picture's graphic data. Any other object, or
// null, gives empty bytes.
QByteArray PictureEditor::imageBytes() const
{
    Persistent *obj = value().toObject();
    if (auto *bytes = dynamic_cast<ImageBytes *>(obj))
        return bytes->data();
    if (auto *picture = dynamic_cast<Picture *>(obj))
        return picture->graphicData();
    return {};
}

// A non-empty Picture shows its graphic class in parentheses. Otherwise the text tells only
// whether any bytes are held.
QString PictureEditor::valueText() const
{
    Persistent *obj = value().toObject();
    if (auto *picture = dynamic_cast<Picture *>(obj); picture && !picture->isEmpty())
        return u'(' + picture->graphicClass() + u')';
    return imageBytes().isEmpty() ? QStringLiteral("(None)") : QStringLiteral("(Picture)");
}

// Only the empty text is accepted; it clears the bytes of every target, and any other text throws.
void PictureEditor::setValueText(const QString &text)
{
    if (!text.isEmpty())
        invalid();
    setImageBytes({});
}

// An ImageBytes value opens the button-picture dialog; anything else, null included, opens the
// plain picture dialog.
DialogKind PictureEditor::dialog() const
{
    return dynamic_cast<ImageBytes *>(value().toObject()) ? DialogKind::ButtonPicture : DialogKind::Picture;
}

void PictureEditor::setImageBytes(const QByteArray &bytes)
{
    if (settings().writeData)
        settings().writeData(objects(), m_path, bytes);
}

// ---------------------------------------------------------------- defaults and the registry

std::unique_ptr<PropertyEditor> defaultEditor(std::shared_ptr<const EditorTargets> targets, const PropInfo &prop,
                                              const QString &path)
{
    // Chooses by type kind. Component-descended class types are references and use the base
    // editor's text parse. Image and picture classes get PictureEditor, and any other class is an
    // owned object with nested editors. Methods get no editor.
    switch (prop.type->kind) {
    case TypeKind::Integer:
    case TypeKind::Int64:
        return std::make_unique<IntegerEditor>(std::move(targets), prop, path);
    case TypeKind::Enumeration:
        return std::make_unique<EnumEditor>(std::move(targets), prop, path);
    case TypeKind::String:
        return std::make_unique<StringEditor>(std::move(targets), prop, path);
    case TypeKind::Set:
        return std::make_unique<SetEditor>(std::move(targets), prop, path);
    case TypeKind::Class:
        if (isReference(*prop.type))
            return std::make_unique<PropertyEditor>(std::move(targets), prop, path);
        if (prop.type->classInfo && (prop.type->classInfo->inheritsFrom(&ImageBytes::staticClassInfo()) ||
                                     prop.type->classInfo->inheritsFrom(&Picture::staticClassInfo())))
            return std::make_unique<PictureEditor>(std::move(targets), prop, path);
        return std::make_unique<ClassEditor>(std::move(targets), prop, path);
    case TypeKind::Char:
    case TypeKind::Float:
        return std::make_unique<PropertyEditor>(std::move(targets), prop, path);
    case TypeKind::Method:
        return nullptr;
    }
    return nullptr;
}

// exactType requires the property's own type. typeFits also accepts a class type that descends
// from the registration's type class. Registrations without a type class match on type name alone.
const EditorRegistry::Registration *EditorRegistry::choose(const PropInfo &prop, const Persistent &object) const
{
    const TypeInfo &t = *prop.type;
    auto exactType = [&](const Registration &r) {
        return r.typeClass ? (t.kind == TypeKind::Class && t.classInfo == r.typeClass) : r.typeName == t.name;
    };
    auto typeFits = [&](const Registration &r) {
        if (r.typeClass)
            return t.kind == TypeKind::Class && t.classInfo && t.classInfo->inheritsFrom(r.typeClass);
        return r.typeName == t.name;
    };
    const Registration *best = nullptr;
    // The list is newest first, because add inserts at the front. A later candidate only replaces
    // best under the rules below, so the newest of tied registrations stays.
    for (const Registration &r : m_list) { // newest first
        // A registration applies only when its type fits, its component class (if set) is a base
        // of the object's class, and its property name (if set) matches, ignoring case.
        if (!typeFits(r) || (r.componentClass && !object.classInfo().inheritsFrom(r.componentClass)) ||
            (!r.propertyName.isEmpty() && r.propertyName.compare(prop.name, Qt::CaseInsensitive) != 0))
            continue;
        bool replace = false;
        if (!best) {
            replace = true;
        } else if (!best->componentClass && r.componentClass) {
            replace = true;
        } else if (!best->propertyName.isEmpty() || r.propertyName.isEmpty()) {
            if (exactType(*best) || !exactType(r)) {
                replace = (best->typeClass && r.typeClass && r.typeClass != best->typeClass &&
                           r.typeClass->inheritsFrom(best->typeClass)) ||
                          (best->componentClass && r.componentClass && best->componentClass != r.componentClass &&
                           r.componentClass->inheritsFrom(best->componentClass));
            } else {
                replace = true;
            }
        } else {
            replace = true; // a named registration beats an unnamed one
        }
        if (replace)
            best = &r;
    }
    return best;
}

std::unique_ptr<PropertyEditor> EditorRegistry::make(std::shared_ptr<const EditorTargets> targets, const PropInfo &prop,
                                                     const Persistent &object, const QString &path) const
{
    // A registration without a factory hides the property by returning null. With no registration,
    // the family fallback is used, and then the default by kind.
    if (const Registration *r = choose(prop, object))
        return r->factory ? r->factory(std::move(targets), prop, path) : nullptr;
    if (m_fallback)
        return m_fallback(std::move(targets), prop, path);
    return defaultEditor(std::move(targets), prop, path);
}

std::vector<std::unique_ptr<PropertyEditor>> EditorRegistry::editorsFor(std::shared_ptr<const EditorTargets> targets,
                                                                        const EnumerateOptions &options) const
{
    std::vector<std::unique_ptr<PropertyEditor>> out;
    if (!targets || targets->objects.empty())
        return out;
    const Persistent &first = *targets->objects.front();
    const bool several = targets->objects.size() > 1;
    auto sameType = [&](const TypeInfo *a, const TypeInfo *b) {
        return a == b || (!options.strictTypes && a->name == b->name && a->kind == b->kind);
    };
    for (const PropInfo *p : first.classInfo().properties()) {
        // A kinds filter, when given, decides alone, so it can admit methods; without one, only
        // methods are dropped.
        if (options.kinds ? !options.kinds(p->type->kind) : p->type->kind == TypeKind::Method)
            continue;
        // Read-only owned objects are kept because their nested properties may still be writable.
        if (!options.keepReadOnly && p->isReadOnly() && p->type->kind != TypeKind::Class)
            continue;
        if (options.strictTypes && p->index) // one accessor shared by several properties: never listed
            continue;
        // The registration is chosen against the first target. Every other target needs a property
        // of that name with a matching type and the very same registration, or the row is dropped.
        const Registration *chosen = choose(*p, first);
        bool common = true;
        for (size_t i = 1; i < targets->objects.size() && common; ++i) {
            const Persistent &other = *targets->objects[i];
            const PropInfo *q = other.classInfo().findProperty(p->name);
            common = q && sameType(q->type, p->type) && choose(*q, other) == chosen;
        }
        if (!common)
            continue;
        auto editor = make(targets, *p, first, p->name);
        // With several targets, an editor must carry MultiSelect.
        if (!editor || (several && !(editor->attributes() & MultiSelect)))
            continue;
        if (options.strictTypes && !editor->valueReadable())
            continue;
        if (options.accept && !options.accept(*editor))
            continue;
        out.push_back(std::move(editor));
    }
    return out;
}

} // namespace vorn
