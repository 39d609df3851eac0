#pragma once
// The core both property-editor families share: an editor bound to one published property of one or more
// components, reading and writing through the checked property API, its value as text, and the registry
// with its chooser. Each family (the inspector's, the design-time one) keeps its own registry and settings,
// so that one family's display names never leak into the other's lookups.
#include "framework/propertyaccess.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace vorn {

class Component;

enum EditorAttribute {
    ValueList = 1 << 0,
    SubProperties = 1 << 1,
    Dialog = 1 << 2,
    MultiSelect = 1 << 3,
    AutoUpdate = 1 << 4,
    SortList = 1 << 5,
    ReadOnly = 1 << 6,
    Revertable = 1 << 7,
    VolatileSubProperties = 1 << 9,
    CollectionMarker = 1 << 10,
    NotNestable = 1 << 11,
    DisplayReadOnly = 1 << 12,
    CustomDropDown = 1 << 13,
};

// How an editor's value is edited in place.
enum class InPlaceKind { Text, Combo, Check, Color, Button };
// Which dialog an editor's button opens (the widget library runs it).
enum class DialogKind { None, Color, Font, Picture, ButtonPicture, Collection };

// What differs between the two families.
struct EditorSettings {
    int stringLimit = 255; // characters an operator may type into a text row
    QString invalidValue = QStringLiteral("Invalid property value");
    QString notInteger = QStringLiteral("'%1' is not a valid integer value.");
    QString outOfRange = QStringLiteral("Value must be between %1 and %2");
    QString notFloat = QStringLiteral("'%1' is not a valid floating point value");
    QString notDate = QStringLiteral("'%1' is not a valid date");
    QString notTime = QStringLiteral("'%1' is not a valid time");
    QString notDateTime = QStringLiteral("'%1' is not a valid date and time");
    QString unnamedMethod = QStringLiteral("Cannot create a method for an unnamed component");
    IdentStyle colorText = IdentStyle::Numbers;
    // Writes one value to the path of every target as one step (the document's undo stack); throws Error
    // and changes nothing when a target refuses it.
    std::function<void(const std::vector<Persistent *> &, const QString &, const Value &)> write;
    // Replaces the bytes of an owned picture ("Picture", "PictureHot" ...) of every target as one step.
    std::function<void(const std::vector<Persistent *> &, const QString &, const QByteArray &)> writeData;
    // Runs several writes as one step (targets that need different values); without it they simply run.
    std::function<void(const QString &text, const std::function<void()> &writes)> group;
};

// Which properties an enumeration offers (see EditorRegistry::editorsFor).
struct EnumerateOptions {
    // Properties of several targets are the same only with the identical type object (else the same type
    // name and kind will do).
    bool strictTypes = false;
    // Read-only properties are offered too (otherwise only read-only owned objects such as fonts).
    bool keepReadOnly = false;
    // The type kinds offered; empty offers every kind but events.
    std::function<bool(TypeKind)> kinds;
    // A last say on each editor.
    std::function<bool(const class PropertyEditor &)> accept;
};

// The components an editor works on, shared by an editor and the editors nested in it.
class EditorRegistry;
// Targets are components or the items of their collections.
struct EditorTargets {
    std::vector<Persistent *> objects;
    const EditorSettings *settings = nullptr;
    const EditorRegistry *registry = nullptr; // nested editors come from the same family
};

class PropertyEditor {
public:
    PropertyEditor(std::shared_ptr<const EditorTargets> targets, const PropInfo &prop, const QString &path);
    virtual ~PropertyEditor() = default;

    const PropInfo &prop() const { return m_prop; }
    QString path() const { return m_path; } // dotted, from the component
    const std::vector<Persistent *> &objects() const { return m_targets->objects; }
    const EditorTargets &targets() const { return *m_targets; }
    std::shared_ptr<const EditorTargets> sharedTargets() const { return m_targets; }

    virtual QString displayName() const { return m_prop.name; }
    virtual int attributes() const;
    virtual QString valueText() const;
    virtual QStringList valueTexts() const { return {}; }
    // Parses and writes to every target; throws Error with the family's message, nothing changed.
    virtual void setValueText(const QString &text);
    virtual std::vector<std::unique_ptr<PropertyEditor>> subEditors() const { return {}; }
    virtual bool isDefault() const;
    virtual int maxLength() const { return 2047; }
    virtual InPlaceKind inPlaceKind() const;
    virtual DialogKind dialog() const { return DialogKind::None; }
    // The value of the first target, as the property holds it.
    Value value() const;
    // True when every target holds the same value.
    bool valuesAgree() const;
    // Writes a value (colour dialogs, check boxes) as one step.
    void setValue(const Value &v);
    // False when the value cannot be read (the property is then left out).
    virtual bool valueReadable() const;
    // The text for an edit box: a read failure becomes "(message)". True when the property can be written.
    bool readEditText(QString &text) const;
    // The action of a double click or of the ellipsis button for editors without a dialog: the next entry
    // of the value list (sorted when asked), wrapping; nothing without a list or a setter.
    virtual void edit();

protected:
    const EditorSettings &settings() const { return *m_targets->settings; }
    [[noreturn]] void invalid() const;
    std::shared_ptr<const EditorTargets> m_targets;
    const PropInfo &m_prop;
    QString m_path;
};

using EditorFactory = std::function<std::unique_ptr<PropertyEditor>(std::shared_ptr<const EditorTargets>,
                                                                    const PropInfo &, const QString &)>;

// Registrations: a property type (by name, or any class type descending from `typeClass`), a component
// class or none, a property name or empty, and a factory; a registration without factory hides the
// property. The chooser: a registration for a component class beats one without, the exact type beats
// a base class type, a named one beats an unnamed one, and the later registration wins a tie.
class EditorRegistry {
public:
    struct Registration {
        QString typeName;
        const ClassInfo *typeClass = nullptr;
        const ClassInfo *componentClass = nullptr;
        QString propertyName;
        EditorFactory factory;
    };
    void add(Registration r) { m_list.insert(m_list.begin(), std::move(r)); }
    // The family's editor for a property no registration applies to (else the core's default by kind).
    void setFallback(EditorFactory fallback) { m_fallback = std::move(fallback); }
    // The registration that applies, or null (then the type kind's default editor applies).
    const Registration *choose(const PropInfo &prop, const Persistent &object) const;
    // The editor for `prop` of the targets' first object, or null when the property is hidden or has none.
    std::unique_ptr<PropertyEditor> make(std::shared_ptr<const EditorTargets> targets, const PropInfo &prop,
                                         const Persistent &object, const QString &path) const;
    // Editors for the published properties common to all targets (same name and type), in declaration
    // order; with several targets only editors that allow it and choose the same registration.
    std::vector<std::unique_ptr<PropertyEditor>> editorsFor(std::shared_ptr<const EditorTargets> targets,
                                                            const EnumerateOptions &options = {}) const;

private:
    std::vector<Registration> m_list;
    EditorFactory m_fallback;
};

// The component a target belongs to: itself, or the owner of the collection holding it.
Component *componentOf(Persistent *target);

// The targets that are components, in order.
std::vector<Component *> asComponents(const std::vector<Persistent *> &targets);

// The default editor of a property by its type kind (integers, enumerations, sets, strings ...).
std::unique_ptr<PropertyEditor> defaultEditor(std::shared_ptr<const EditorTargets> targets, const PropInfo &prop,
                                              const QString &path);

// ---- editors the families build on ----
class IntegerEditor : public PropertyEditor {
public:
    using PropertyEditor::PropertyEditor;
    void setValueText(const QString &text) override;
    int maxLength() const override { return 63; }
};

class EnumEditor : public PropertyEditor {
public:
    using PropertyEditor::PropertyEditor;
    int attributes() const override;
    QStringList valueTexts() const override;
    void setValueText(const QString &text) override;
};

// An enumeration shown as a check box.
class BoolEditor : public EnumEditor {
public:
    using EnumEditor::EnumEditor;
    InPlaceKind inPlaceKind() const override { return InPlaceKind::Check; }
};

class StringEditor : public PropertyEditor {
public:
    using PropertyEditor::PropertyEditor;
    int maxLength() const override { return settings().stringLimit; }
};

// A caption: every keystroke is written.
class CaptionEditor : public StringEditor {
public:
    using StringEditor::StringEditor;
    int attributes() const override { return MultiSelect | AutoUpdate | Revertable; }
};

class ColorEditor : public IntegerEditor {
public:
    using IntegerEditor::IntegerEditor;
    int attributes() const override { return Dialog | MultiSelect; }
    QString valueText() const override;
    void setValueText(const QString &text) override;
    InPlaceKind inPlaceKind() const override { return InPlaceKind::Color; }
    DialogKind dialog() const override { return DialogKind::Color; }
};

class CursorEditor : public IntegerEditor {
public:
    using IntegerEditor::IntegerEditor;
    int attributes() const override { return ValueList | MultiSelect | SortList | Revertable; }
    QStringList valueTexts() const override;
    void setValueText(const QString &text) override;
};

class SetEditor : public PropertyEditor {
public:
    using PropertyEditor::PropertyEditor;
    int attributes() const override { return SubProperties | MultiSelect | ReadOnly | Revertable; }
    std::vector<std::unique_ptr<PropertyEditor>> subEditors() const override;
};

// An owned object (font, margins): its properties as nested editors.
class ClassEditor : public PropertyEditor {
public:
    using PropertyEditor::PropertyEditor;
    int attributes() const override { return SubProperties | MultiSelect | ReadOnly; }
    QString valueText() const override { return u'(' + m_prop.type->name + u')'; }
    std::vector<std::unique_ptr<PropertyEditor>> subEditors() const override;
};

// The file bytes of a picture (a button's state pictures, an image's picture).
class PictureEditor : public PropertyEditor {
public:
    using PropertyEditor::PropertyEditor;
    int attributes() const override { return Dialog; }
    QString valueText() const override;
    void setValueText(const QString &text) override; // only the empty text: clears
    DialogKind dialog() const override;
    InPlaceKind inPlaceKind() const override { return InPlaceKind::Button; }
    // The image file bytes the first target holds.
    QByteArray imageBytes() const;
    // Takes image file bytes for every target (empty: clears).
    void setImageBytes(const QByteArray &bytes);
};

} // namespace vorn
