#pragma once
// The design-time family of property editors: the editors the properties manager, the component editors
// and the "属性(英文)" dock use. Its registry knows no display names (rows are shown by their published
// names); its settings differ from the inspector's in what operators see: its own message texts, the longer
// text limit and colours shown by name. Writes go through the document's undo stack and then tell the
// designer that the design changed.
#include "propedit/propertyeditor.h"

#include <QDate>

namespace vorn {

class IDesigner;
class SkinDocument;

// The family's texts and limits, without a place to write to.
EditorSettings designTimeSettings();
// The same, writing through the document's undo stack (components by property path, collection items as
// one edit of their collection) and calling the designer's `modified` after every write. Targets without
// a setter are skipped; every target is checked before any is written.
EditorSettings designTimeSettings(SkinDocument *document, IDesigner *designer);

// The registry of the family, filled once.
const EditorRegistry &designTimeRegistry();

// Which property kinds an enumeration offers.
enum class KindFilter {
    All,        // every kind (a referenced component's properties, the default component editor)
    Properties, // every kind but events
    EventsPage, // events, and component references to walk into
};

// The editors of the properties every object of the selection has (same type object, same name ignoring
// case), in the order of the first object's properties; with several objects only editors that allow it.
// `settings` must outlive the editors.
std::vector<std::unique_ptr<PropertyEditor>>
componentProperties(const std::vector<Persistent *> &selection, KindFilter kinds, const EditorSettings &settings,
                    const std::function<bool(const PropertyEditor &)> &accept = {});

// ---- the family's own editors of the general types ----

// One character: codes 33 to 127 as themselves, others as "#code".
class CharEditor : public PropertyEditor {
public:
    using PropertyEditor::PropertyEditor;
    QString valueText() const override;
    void setValueText(const QString &text) override;
    int maxLength() const override { return 63; }
};

class FloatEditor : public PropertyEditor {
public:
    using PropertyEditor::PropertyEditor;
    QString valueText() const override;
    void setValueText(const QString &text) override;
};

// A date, a time or both, held as days since 30 December 1899 (the fraction is the time of day).
class DateTimeEditor : public PropertyEditor {
public:
    enum Part { Date, Time, DateTime };
    DateTimeEditor(std::shared_ptr<const EditorTargets> t, const PropInfo &p, const QString &path, Part part)
        : PropertyEditor(std::move(t), p, path), m_part(part)
    {
    }
    QString valueText() const override;
    void setValueText(const QString &text) override;
    Part part() const { return m_part; }
    // The date shown (null when the value is empty).
    QDate date() const;
    static QString dateText(const QDate &date);

private:
    Part m_part;
};

// An enumeration; a value outside the type shows the last name.
class DesignEnumEditor : public EnumEditor {
public:
    using EnumEditor::EnumEditor;
    QString valueText() const override;
};

// A component's name: never for several components, never among a referenced component's properties.
class ComponentNameEditor : public StringEditor {
public:
    using StringEditor::StringEditor;
    int attributes() const override { return NotNestable; }
    int maxLength() const override { return 63; }
};

// A reference to another component: its name, the names of the candidates, and the referenced
// component's own properties as nested rows.
class ComponentReferenceEditor : public PropertyEditor {
public:
    using PropertyEditor::PropertyEditor;
    int attributes() const override;
    QString valueText() const override;
    QStringList valueTexts() const override;
    void setValueText(const QString &text) override;
    int maxLength() const override { return 127; }
    std::vector<std::unique_ptr<PropertyEditor>> subEditors() const override;
    // The component every target refers to, or null when none or when they differ.
    Component *referenced() const;
};

// An event: the name of its handler.
class MethodEditor : public PropertyEditor {
public:
    using PropertyEditor::PropertyEditor;
    int attributes() const override { return ValueList | MultiSelect | SortList | Revertable; }
    void setValueText(const QString &text) override;
    int maxLength() const override { return 63; }
    // The handler name a new handler would get: the root's class name without "T", or the component's
    // name without "-.>[]", then the event name without "On". Throws Error for an unnamed component.
    QString newHandlerName() const;
    // The skin carries no code to show a handler in: editing an event changes nothing.
    void edit() override {}
};

// An owned collection: edited in the collection editor.
class CollectionPropertyEditor : public PropertyEditor {
public:
    using PropertyEditor::PropertyEditor;
    int attributes() const override { return Dialog | ReadOnly | CollectionMarker; }
    QString valueText() const override { return u'(' + m_prop.type->name + u')'; }
    DialogKind dialog() const override { return DialogKind::Collection; }
    InPlaceKind inPlaceKind() const override { return InPlaceKind::Button; }
};

} // namespace vorn
