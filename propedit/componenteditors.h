#pragma once
// Component editors: the verbs a component offers at the top of the designer's right-click menu, and
// what a double click on it does. The chooser takes the editor registered for the most derived class of
// the component (the newest of several for one class); without one the default editor applies.
#include "designer/designcontracts.h"
#include "propedit/propertyeditor.h"

#include <QString>
#include <functional>
#include <memory>

class QAction;

namespace vorn {

class ComponentEditor {
public:
    ComponentEditor(Component *component, IDesigner *designer) : m_component(component), m_designer(designer) {}
    virtual ~ComponentEditor() = default;

    // The double click: the first verb, when there is one.
    virtual void edit();
    virtual void executeVerb(int index) { Q_UNUSED(index); }
    virtual QString verbCaption(int index) const
    {
        Q_UNUSED(index);
        return {};
    }
    virtual int verbCount() const { return 0; }
    // Lets the editor adjust the menu entry of a verb (check it, disable it) before the menu shows.
    virtual void prepareMenuItem(int index, QAction *item)
    {
        Q_UNUSED(index);
        Q_UNUSED(item);
    }
    virtual void copyToClipboard() {}

    Component *component() const { return m_component; }
    IDesigner *designer() const { return m_designer; }

private:
    Component *m_component;
    IDesigner *m_designer;
};

// Without verbs; its double click edits the component's most telling event: OnCreate, else OnChange,
// else OnChanged, else OnClick, else the first event it has.
class DefaultComponentEditor : public ComponentEditor {
public:
    using ComponentEditor::ComponentEditor;
    void edit() override;
    // The event `edit` picks (for tests and for the status line), empty when the component has none.
    QString chosenEvent() const;
};

// One verb per collection property of the component ("编辑 EmbeddedFiles..."), each opening the collection
// editor; the double click runs the first verb, or, without collections, the default editor's.
class CollectionOwnerEditor : public DefaultComponentEditor {
public:
    CollectionOwnerEditor(Component *component, IDesigner *designer);
    void edit() override;
    void executeVerb(int index) override;
    QString verbCaption(int index) const override;
    int verbCount() const override { return int(m_collections.size()); }

private:
    QStringList m_collections;
};

using ComponentEditorFactory = std::function<std::unique_ptr<ComponentEditor>(Component *, IDesigner *)>;

class ComponentEditorRegistry {
public:
    void add(const ClassInfo *cls, ComponentEditorFactory factory)
    {
        m_list.insert(m_list.begin(), {cls, std::move(factory)});
    }
    // The editor of the most derived registered class the component is an instance of.
    std::unique_ptr<ComponentEditor> editorFor(Component *component, IDesigner *designer) const;

private:
    struct Rec {
        const ClassInfo *cls;
        ComponentEditorFactory factory;
    };
    std::vector<Rec> m_list;
};

// The process-wide registry, with the program's registrations made on first use.
ComponentEditorRegistry &componentEditors();

// How a collection editor is opened for a verb; the skin editor window installs it (tests too).
using CollectionOpener = std::function<void(IDesigner *, Component *owner, const QString &property)>;
void setCollectionOpener(CollectionOpener opener);
const CollectionOpener &collectionOpener();

} // namespace vorn
