/*
 * Puts together the design-time property editors: it builds the registry that maps types and
 * classes to editors, and it builds settings whose write hooks send every edit through the skin
 * document as undoable steps. componentProperties lists editors for a selection using that
 * registry, and the nested editors of a referenced component use the same registry. Most of the
 * remaining code converts between stored values and the text a row shows: characters, floats, date
 * and time values held as days since 1899-12-30, enums, component references and new event handler
 * names.
 */
#include "propedit/designtimeeditors.h"

#include "designer/designcontracts.h"
#include "designer/skindocument.h"
#include "framework/collection.h"
#include "framework/error.h"
#include "framework/font.h"
#include "framework/picture.h"
#include "propedit/propertygrideditors.h"
#include "propedit/typeeditors.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <cmath>
#include <map>

namespace vorn {

namespace {

bool isReference(const TypeInfo &t)
{
    // A class property whose class derives from Component holds a reference to another component,
    // not an object the owner owns.
    return t.kind == TypeKind::Class && t.classInfo && t.classInfo->inheritsFrom(&Component::staticClassInfo());
}

const Component *rootOf(const Persistent *target)
{
    // Moves up one level only: the component's owner, or the component itself if it has no owner.
    const Component *c = componentOf(const_cast<Persistent *>(target));
    return c && c->owner() ? c->owner() : c;
}

// The collection property of `owner` that holds `collection`, or empty.
QString collectionPath(const Component &owner, const Collection *collection)
{
    // Matches by object pointer among the owner's owned class properties, so reference properties
    // are never taken as the collection's home.
    for (const PropInfo *p : owner.classInfo().properties())
        if (p->type->kind == TypeKind::Class && !isReference(*p->type) && p->get(owner).toObject() == collection)
            return p->name;
    return {};
}

// The picture editor's view of an owned picture or of image file bytes.
class DesignPictureEditor : public PictureEditor {
public:
    using PictureEditor::PictureEditor;
    QString valueText() const override
    {
        Persistent *obj = value().toObject();
        // An owned Picture reports its own graphic class. Any other value is read as raw image
        // bytes and classified from those bytes, falling back to TGraphic if the bytes give no
        // class.
        if (auto *picture = dynamic_cast<Picture *>(obj))
            return picture->isEmpty() ? QStringLiteral("(None)") : u'(' + picture->graphicClass() + u')';
        const QByteArray bytes = imageBytes();
        if (bytes.isEmpty())
            return QStringLiteral("(None)");
        const QString cls = Picture::graphicClassOf(bytes);
        return u'(' + (cls.isEmpty() ? QStringLiteral("TGraphic") : cls) + u')';
    }
    // Any text but the empty one changes nothing (the empty one clears).
    void setValueText(const QString &text) override
    {
        if (text.isEmpty())
            setImageBytes({});
    }
    DialogKind dialog() const override { return DialogKind::Picture; }
};

template <class E> EditorFactory plain()
{
    // Each factory builds a new editor per call; the targets are shared among all editors made for
    // one listing.
    return [](std::shared_ptr<const EditorTargets> t, const PropInfo &p, const QString &path) {
        return std::make_unique<E>(std::move(t), p, path);
    };
}

EditorFactory dateTime(DateTimeEditor::Part part)
{
    // The date, time or combined part is captured when the factory is made, so the three TDate,
    // TTime and TDateTime registrations can share DateTimeEditor.
    return [part](std::shared_ptr<const EditorTargets> t, const PropInfo &p, const QString &path) {
        return std::make_unique<DateTimeEditor>(std::move(t), p, path, part);
    };
}

std::unique_ptr<PropertyEditor> byKind(std::shared_ptr<const EditorTargets> t, const PropInfo &p, const QString &path)
{
    // Used as the fallback when no registration matches by type name or class. It chooses by the
    // kind of the type, and returns null for a kind that is not handled here.
    const TypeInfo &type = *p.type;
    switch (type.kind) {
    case TypeKind::Integer:
    case TypeKind::Int64:
        return std::make_unique<IntegerEditor>(std::move(t), p, path);
    case TypeKind::Char:
        return std::make_unique<CharEditor>(std::move(t), p, path);
    case TypeKind::Enumeration:
        return std::make_unique<DesignEnumEditor>(std::move(t), p, path);
    case TypeKind::Float:
        // Floats marked as dates get the combined date and time editor, so a date-typed float
        // without its own registration still shows as a date.
        if (type.floatType == FloatType::Date)
            return std::make_unique<DateTimeEditor>(std::move(t), p, path, DateTimeEditor::DateTime);
        return std::make_unique<FloatEditor>(std::move(t), p, path);
    case TypeKind::String:
        return std::make_unique<StringEditor>(std::move(t), p, path);
    case TypeKind::Set:
        return std::make_unique<SetEditor>(std::move(t), p, path);
    case TypeKind::Class:
        if (isReference(type))
            return std::make_unique<ComponentReferenceEditor>(std::move(t), p, path);
        return std::make_unique<ClassEditor>(std::move(t), p, path);
    case TypeKind::Method:
        return std::make_unique<MethodEditor>(std::move(t), p, path);
    }
    return nullptr;
}

EditorRegistry build()
{
    EditorRegistry r;
    auto type = [&](const QString &name, EditorFactory f) { r.add({name, nullptr, nullptr, {}, std::move(f)}); };
    auto cls = [&](const ClassInfo *c, EditorFactory f) { r.add({{}, c, nullptr, {}, std::move(f)}); };
    // In this order: a later registration wins over an equally specific earlier one.
    type(types::String()->name, plain<StringEditor>());
    type(types::Integer()->name, plain<IntegerEditor>());
    type(types::Char()->name, plain<CharEditor>());
    type(types::Boolean()->name, plain<BooleanEditor>());
    type(types::Int64()->name, plain<IntegerEditor>());
    type(types::Double()->name, plain<FloatEditor>());
    // Persistent and Component come before the more specific classes below them; the Component
    // entry makes every component-typed property a reference editor.
    cls(&Persistent::staticClassInfo(), plain<ClassEditor>());
    cls(&Component::staticClassInfo(), plain<ComponentReferenceEditor>());
    type(types::TCaption()->name, plain<CaptionEditor>());
    type(types::TComponentName()->name, plain<ComponentNameEditor>());
    type(QStringLiteral("TDate"), dateTime(DateTimeEditor::Date));
    type(QStringLiteral("TTime"), dateTime(DateTimeEditor::Time));
    type(QStringLiteral("TDateTime"), dateTime(DateTimeEditor::DateTime));
    type(types::TFontName()->name, plain<FontNameEditor>());
    type(types::TFontCharset()->name, plain<FontCharsetEditor>());
    cls(&Font::staticClassInfo(), plain<FontEditor>());
    type(QStringLiteral("TModalResult"), plain<ModalResultEditor>());
    type(types::TShortCut()->name, plain<ShortCutEditor>());
    cls(&Picture::staticClassInfo(), plain<DesignPictureEditor>());
    // Raw image bytes use the same picture editor as an owned Picture; valueText handles both.
    cls(&ImageBytes::staticClassInfo(), plain<DesignPictureEditor>());
    type(types::TColor()->name, plain<DesignColorEditor>());
    type(types::TCursor()->name, plain<DesignCursorEditor>());
    cls(&Collection::staticClassInfo(), plain<CollectionPropertyEditor>());
    r.setFallback(byKind);
    return r;
}

double toDays(const QDateTime &dt)
{
    // Counts whole and fractional days from 1899-12-30. Example: 1900-01-01 12:00 gives 2 days
    // plus half a day, so 2.5.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return double(epoch.msecsTo(QDateTime(dt.date(), dt.time()))) / 86400000.0;
}

} // namespace

// ---------------------------------------------------------------- settings and registry

EditorSettings designTimeSettings()
{
    // The messages are the inspector's: operators read Chinese in either dock (the dock puts the row's
    // name before them).
    EditorSettings s = inspectorSettings();
    // Lets design-time strings be longer than the inspector's limit, and shows colours by their
    // identifier names.
    s.stringLimit = 2047;
    s.colorText = IdentStyle::Names;
    return s;
}

EditorSettings designTimeSettings(SkinDocument *document, IDesigner *designer)
{
    EditorSettings s = designTimeSettings();
    // Guards the document pointer, because the settings can outlive the document. Writing after
    // the document is gone throws an error and does not touch anything.
    QPointer<SkinDocument> doc(document);
    auto tell = [designer] {
        // Lets the designer know after each write that succeeds. A write that throws skips this
        // call.
        if (designer)
            designer->modified();
    };
    s.write = [doc, tell](const std::vector<Persistent *> &targets, const QString &path, const Value &value) {
        if (!doc)
            throw Error(QStringLiteral("no document"));
        // Check every target first: a refusal part way would leave the targets disagreeing.
        std::vector<Component *> components;
        // Collection items are grouped by the owner and collection property that hold them, since
        // the document writes items one collection at a time.
        std::map<std::pair<Component *, QString>, std::vector<CollectionItem *>> items; // by collection
        for (Persistent *t : targets) {
            const PropertyRef ref = resolveProperty(*t, path);
            if (ref.prop->isReadOnly())
                continue; // a target without a setter keeps its value
            // A value that fails the check throws here, before any target has been written.
            checkValue(*ref.prop, value);
            if (auto *c = dynamic_cast<Component *>(t)) {
                components.push_back(c);
            } else if (auto *item = dynamic_cast<CollectionItem *>(t)) {
                Component *owner = componentOf(item);
                const QString at = owner ? collectionPath(*owner, item->collection()) : QString();
                // An item that cannot be traced to a collection property of a component cannot be
                // written through the document, so the whole write is refused.
                if (at.isEmpty())
                    throw Error(QStringLiteral("%1 belongs to no component").arg(item->className()));
                items[{owner, at}].push_back(item);
            }
        }
        // When every target is read-only, nothing is written, no undo step is made and the
        // designer is not notified.
        if (components.empty() && items.empty())
            return;
        // The undo step's text names the first target, even when the write covers several.
        const QString text = writeStepText(*targets.front(), path);
        auto writes = [&] {
            if (!components.empty())
                doc->setProperty(components, path, value, text);
            for (const auto &[at, list] : items)
                doc->setItemProperty(at.first, at.second, list, path, value, text);
        };
        // Counts the write groups: components as one group plus one per collection. Example: two
        // components and items from one collection make 2 groups, written as a single undo step,
        // while items from only one collection are written directly.
        if (items.size() + (components.empty() ? 0 : 1) > 1)
            doc->asOneStep(text, writes);
        else
            writes();
        tell();
    };
    s.writeData = [doc, tell](const std::vector<Persistent *> &targets, const QString &path, const QByteArray &b) {
        if (!doc)
            throw Error(QStringLiteral("no document"));
        // Image bytes go to the document's picture setter, which takes only the component targets.
        doc->setPicture(asComponents(targets), path, b,
                        targets.empty() ? QString() : writeStepText(*targets.front(), path));
        tell();
    };
    s.group = [doc](const QString &text, const std::function<void()> &writes) {
        // Without a document the writes still run, but not as an undo step.
        if (doc)
            doc->asOneStep(text, writes);
        else
            writes();
    };
    return s;
}

const EditorRegistry &designTimeRegistry()
{
    // Built once, on first use, and shared by every listing.
    static const EditorRegistry registry = build();
    return registry;
}

std::vector<std::unique_ptr<PropertyEditor>>
componentProperties(const std::vector<Persistent *> &selection, KindFilter kinds, const EditorSettings &settings,
                    const std::function<bool(const PropertyEditor &)> &accept)
{
    // An empty selection gives no editors, before any targets are set up.
    if (selection.empty())
        return {};
    auto targets = std::make_shared<EditorTargets>();
    targets->objects = selection;
    targets->settings = &settings;
    targets->registry = &designTimeRegistry();
    EnumerateOptions options;
    options.strictTypes = true;
    options.keepReadOnly = true;
    options.accept = accept;
    switch (kinds) {
    case KindFilter::All:
        options.kinds = [](TypeKind) { return true; };
        break;
    case KindFilter::Properties:
        options.kinds = [](TypeKind k) { return k != TypeKind::Method; };
        break;
    case KindFilter::EventsPage:
        // The events page lists class-typed properties together with methods.
        options.kinds = [](TypeKind k) { return k == TypeKind::Method || k == TypeKind::Class; };
        break;
    }
    return designTimeRegistry().editorsFor(targets, options);
}

// ---------------------------------------------------------------- editors

QString CharEditor::valueText() const
{
    const std::int64_t c = value().toInt();
    // Codes from 33 to 127 show as the character itself; all others use the #code form. Example:
    // 65 shows "A", while 32 and 9 show "#32" and "#9".
    return c >= 33 && c <= 127 ? QString(QChar(char16_t(c))) : QStringLiteral("#%1").arg(c);
}

void CharEditor::setValueText(const QString &text)
{
    std::int64_t code = 0;
    // A single character is taken as itself, so "#" alone means code 35. Empty text gives 0, and
    // longer text must be "#" followed by a number.
    if (text.size() == 1) {
        code = text[0].unicode();
    } else if (text.size() > 1 && text[0] == u'#') {
        bool ok = false;
        code = text.mid(1).toLongLong(&ok);
        if (!ok)
            invalid();
    } else if (!text.isEmpty()) {
        invalid();
    }
    const TypeInfo &t = *m_prop.type;
    // Checked against the property type's own limits, whichever form of text was used.
    if (code < t.minValue || code > t.maxValue)
        throw Error(settings().outOfRange.arg(t.minValue).arg(t.maxValue));
    setValue(Value(code));
}

QString FloatEditor::valueText() const
{
    // Uses significant digits in the 'g' format: 7 for single, 15 for double, 18 for other float
    // types.
    int precision = 18;
    switch (m_prop.type->floatType) {
    case FloatType::Single:
        precision = 7;
        break;
    case FloatType::Double:
        precision = 15;
        break;
    default:
        break;
    }
    return QLocale().toString(value().toDouble(), 'g', precision);
}

void FloatEditor::setValueText(const QString &text)
{
    bool ok = false;
    // Parsed with the current locale, the same one valueText formats with, after trimming spaces.
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw Error(settings().notFloat.arg(text));
    setValue(Value(v));
}

QString DateTimeEditor::valueText() const
{
    const double days = value().toDouble();
    // Zero days stands for no date and shows as empty, matching how setValueText stores empty
    // text.
    if (days == 0)
        return {};
    // Rounds to the nearest millisecond. Example: 2.5 days is 1900-01-01 12:00.
    const QDateTime dt = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(days * 86400000.0 + 0.5));
    const QLocale locale;
    switch (m_part) {
    case Date:
        return locale.toString(dt.date(), QLocale::ShortFormat);
    case Time:
        return locale.toString(dt.time(), QLocale::ShortFormat);
    case DateTime:
        return locale.toString(dt, QLocale::ShortFormat);
    }
    return {};
}

QDate DateTimeEditor::date() const
{
    const double days = value().toDouble();
    // Drops the time of day by rounding down. Example: 2.75 gives 1900-01-01, and -0.5 gives
    // 1899-12-29.
    return days == 0 ? QDate() : QDate(1899, 12, 30).addDays(qint64(std::floor(days)));
}

QString DateTimeEditor::dateText(const QDate &date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

void DateTimeEditor::setValueText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return setValue(Value(0.0));
    const QLocale locale;
    double days = 0;
    switch (m_part) {
    case Date: {
        const QDate d = locale.toDate(t, QLocale::ShortFormat);
        if (!d.isValid())
            throw Error(settings().notDate.arg(text));
        days = toDays(QDateTime(d, QTime(0, 0)));
        break;
    }
    case Time: {
        const QTime tm = locale.toTime(t, QLocale::ShortFormat);
        if (!tm.isValid())
            throw Error(settings().notTime.arg(text));
        // A time alone is stored as a fraction of a day. Example: 06:00 is 0.25.
        days = tm.msecsSinceStartOfDay() / 86400000.0;
        break;
    }
    case DateTime: {
        const QDateTime dt = locale.toDateTime(t, QLocale::ShortFormat);
        if (!dt.isValid())
            throw Error(settings().notDateTime.arg(text));
        days = toDays(dt);
        break;
    }
    }
    setValue(Value(days));
}

QString DesignEnumEditor::valueText() const
{
    const QStringList &names = m_prop.type->enumNames;
    const std::int64_t v = value().toInt();
    if (names.isEmpty())
        return {};
    // A value outside the names shows as the last name rather than as a number.
    return v >= 0 && v < names.size() ? names[int(v)] : names.last();
}

Component *ComponentReferenceEditor::referenced() const
{
    Component *first = nullptr;
    for (size_t i = 0; i < objects().size(); ++i) {
        auto *c = dynamic_cast<Component *>(readProperty(*objects()[i], m_path).toObject());
        // Gives a component only when every target refers to the same one. A null reference in any
        // target, or any disagreement, gives null.
        if (!c || (i > 0 && c != first))
            return nullptr;
        first = c;
    }
    return first;
}

int ComponentReferenceEditor::attributes() const
{
    // A read-only reference gets no value list. Sub-properties appear only when all targets share
    // a single referenced component.
    int a = m_prop.isReadOnly() ? MultiSelect | ReadOnly : ValueList | MultiSelect | SortList | Revertable;
    if (referenced())
        a |= SubProperties | VolatileSubProperties;
    return a;
}

QString ComponentReferenceEditor::valueText() const
{
    auto *c = dynamic_cast<Component *>(value().toObject());
    return c ? c->name() : QString();
}

QStringList ComponentReferenceEditor::valueTexts() const
{
    QStringList out;
    // Candidates come from the first target's root: the root itself and its named components,
    // filtered to the property's class.
    const Component *root = objects().empty() ? nullptr : rootOf(objects().front());
    if (!root)
        return out;
    const ClassInfo *cls = m_prop.type->classInfo;
    if (root->classInfo().inheritsFrom(cls))
        out << root->name();
    for (Component *c : root->components())
        if (!c->name().isEmpty() && c->classInfo().inheritsFrom(cls))
            out << c->name();
    return out;
}

void ComponentReferenceEditor::setValueText(const QString &text)
{
    Value v;
    try {
        // The name is resolved within the same root that valueTexts offers from.
        v = valueFromText(*m_prop.type, text, objects().empty() ? nullptr : rootOf(objects().front()));
    } catch (const Error &) {
        invalid();
    }
    setValue(v);
}

std::vector<std::unique_ptr<PropertyEditor>> ComponentReferenceEditor::subEditors() const
{
    std::vector<std::unique_ptr<PropertyEditor>> out;
    Component *c = referenced();
    if (!c)
        return out;
    auto targets = std::make_shared<EditorTargets>();
    targets->objects = {c};
    targets->settings = &settings();
    // Uses the parent's registry if it has one, so nested rows are built the way their parent was.
    targets->registry = m_targets->registry ? m_targets->registry : &designTimeRegistry();
    for (const PropInfo *p : c->classInfo().properties()) {
        // Indexed properties and editors marked NotNestable are skipped, as are values that cannot
        // be read, so they never appear nested.
        if (p->index)
            continue;
        auto e = targets->registry->make(targets, *p, *c, p->name);
        if (e && !(e->attributes() & NotNestable) && e->valueReadable())
            out.push_back(std::move(e));
    }
    return out;
}

void MethodEditor::setValueText(const QString &text)
{
    for (Persistent *t : objects()) {
        auto *c = dynamic_cast<Component *>(t);
        // Each target must be a named component, because a handler is tied to a name. One unnamed
        // target refuses the whole edit.
        if (!c || c->name().isEmpty())
            throw Error(settings().unnamedMethod);
    }
    PropertyEditor::setValueText(text.trimmed());
}

QString MethodEditor::newHandlerName() const
{
    auto *c = objects().empty() ? nullptr : dynamic_cast<Component *>(objects().front());
    QString part;
    // A component without an owner uses its class name without the leading T. Any other component
    // uses its own name with - . > [ ] removed. Example: Button1 and OnClick give "Button1Click".
    if (c && !c->owner()) {
        part = c->className();
        if (part.startsWith(u'T'))
            part.remove(0, 1);
    } else if (c) {
        part = c->name();
        for (QChar ch : {u'-', u'.', u'>', u'[', u']'})
            part.remove(ch);
    }
    if (part.isEmpty())
        throw Error(settings().unnamedMethod);
    QString event = m_prop.name;
    // Only a leading "On" is removed, in any case, so an event whose name does not start with it
    // keeps its full name.
    if (event.startsWith(QLatin1String("On"), Qt::CaseInsensitive))
        event.remove(0, 2);
    return part + event;
}

} // namespace vorn
