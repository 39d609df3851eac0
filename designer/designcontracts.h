#pragma once
// The contracts through which the designer, the property editors, the component editors, the design
// windows and the component picker talk without knowing each other's classes, and the registration hub
// through which editors are registered. Shared ownership stands in for reference counting; dynamic_cast
// stands in for asking an object whether it supports a contract.
#include "framework/component.h"

#include <functional>
#include <memory>
#include <vector>

namespace vorn {

class ClassInfo;
class Control;
class WinControl;
class IDesigner;

// An ordered list of selected objects (not owned); objects keep the order in which they were added.
class IDesignerSelections {
public:
    virtual ~IDesignerSelections() = default;
    virtual int add(Persistent *item) = 0;
    // Same count and the same objects in the same order.
    virtual bool equals(const IDesignerSelections &other) const = 0;
    virtual Persistent *get(int index) const = 0;
    virtual int count() const = 0;
};

class TDesignerSelections : public IDesignerSelections {
public:
    TDesignerSelections() = default;
    explicit TDesignerSelections(const IDesignerSelections &copy);
    int add(Persistent *item) override;
    bool equals(const IDesignerSelections &other) const override;
    Persistent *get(int index) const override;
    int count() const override { return int(m_items.size()); }
    int indexOf(const Persistent *item) const;
    void remove(const Persistent *item);
    void removeAt(int index); // an index out of range is ignored
    void clear() { m_items.clear(); }
    const std::vector<Persistent *> &items() const { return m_items; }

private:
    std::vector<Persistent *> m_items;
};

// A class as the contracts see it.
class IClass {
public:
    virtual ~IClass() = default;
    virtual bool classNameIs(const QString &name) const = 0;
    virtual QString className() const = 0;
    virtual std::shared_ptr<IClass> classParent() const = 0; // none for the root class
};

class TClassWrapper : public IClass {
public:
    explicit TClassWrapper(const ClassInfo &cls) : m_class(cls) {}
    bool classNameIs(const QString &name) const override;
    QString className() const override;
    std::shared_ptr<IClass> classParent() const override;

private:
    const ClassInfo &m_class;
};

// One object wrapped for the contracts (not owned).
class IDesignObject {
public:
    virtual ~IDesignObject() = default;
    virtual bool equals(const Persistent *object) const = 0;
    virtual std::shared_ptr<IClass> getClass() const = 0;
    virtual QString getClassName() const = 0;
    virtual int getComponentIndex() const = 0;    // -1 when not a component
    virtual QString getComponentName() const = 0; // the class name when not a component
    virtual bool isComponent() const = 0;
};

class IDesignPersistent : public IDesignObject {
public:
    virtual Persistent *getPersistent() const = 0;
};

class TDesignObject : public IDesignPersistent {
public:
    explicit TDesignObject(Persistent *object) : m_object(object) {}
    bool equals(const Persistent *object) const override { return object == m_object; }
    std::shared_ptr<IClass> getClass() const override;
    QString getClassName() const override { return m_object->className(); }
    int getComponentIndex() const override;
    QString getComponentName() const override;
    bool isComponent() const override;
    Persistent *getPersistent() const override { return m_object; }

private:
    Persistent *m_object;
};

// The component picker's contract.
class IComponentsMonitor {
public:
    virtual ~IComponentsMonitor() = default;
    virtual void componentInserted(Component *c) = 0;
    virtual void componentRemoved(Component *c) = 0;
    virtual void componentSelected(Component *c) = 0; // none when several are selected
};

// The designer as property and component editors see it.
class IDesigner {
public:
    virtual ~IDesigner() = default;
    // A property editor wrote something: the designer draws its handles anew (a control may have moved).
    // Windows hear of the change itself from the document.
    virtual void modified() = 0;
    virtual void getSelections(IDesignerSelections &list) const = 0;
    virtual void selectComponent(Persistent *object) = 0;
    virtual void setSelections(const IDesignerSelections &list) = 0;
    // Qualified names: owner names other than the root's, joined by ".".
    virtual void getComponentNames(const ClassInfo &cls, const std::function<void(const QString &)> &proc) const = 0;
    virtual Component *getComponent(const QString &name) const = 0;
    virtual QString getComponentName(const Component *c) const = 0;
    virtual Component *createComponent(const ClassInfo &cls, WinControl *parent, int left, int top, int width,
                                       int height) = 0;
    virtual void copySelection() = 0;
    virtual void cutSelection() = 0;
    virtual bool canPaste() const = 0;
    virtual void pasteSelection() = 0;
    virtual void deleteSelection() = 0;
    virtual void clearSelection() = 0;
    virtual QString uniqueName(const QString &base) const = 0;
    virtual Component *getRoot() const = 0;
    QString getRootClassName() const { return getRoot() ? getRoot()->className() : QString(); }
    // Makes the wrapped object the only selection when it wraps a persistent object.
    void selectDesignObject(const IDesignObject &object);
};

std::shared_ptr<IDesignerSelections> createSelectionList();

// ---- registration hub ----
// The editor families install these hooks at start-up; a registration made before then is lost.
using PropertyEditorFactory = std::function<void *()>; // the family's own editor maker
struct RegistrationHooks {
    std::function<void(const TypeInfo *, const ClassInfo *, const QString &, const PropertyEditorFactory &)>
        propertyEditor;
    std::function<void(const ClassInfo *, const PropertyEditorFactory &)> componentEditor;
    std::function<void(const ClassInfo *, const PropertyEditorFactory &)> selectionEditor;
};
RegistrationHooks &registrationHooks();
void registerPropertyEditor(const TypeInfo *type, const ClassInfo *cls, const QString &name,
                            const PropertyEditorFactory &editor);
void registerComponentEditor(const ClassInfo *cls, const PropertyEditorFactory &editor);
void registerSelectionEditor(const ClassInfo *cls, const PropertyEditorFactory &editor);

} // namespace vorn
