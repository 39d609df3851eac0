#pragma once
// The design-time editors of one designer: the component editors' verbs and double clicks, the collection
// editors they open, and the "属性(英文)" dock, which shows the properties and events the selected
// components share under their published names (hidden until the operator asks for it, and built then).
#include "propedit/propertiesmanager.h"

#include <QDockWidget>
#include <QObject>

class QAction;
class QTabWidget;

namespace vorn {

class FormDesigner;
class PropertyTree;
class VerbMenu;

class PropertiesDock : public QDockWidget {
    Q_OBJECT
public:
    PropertiesDock(FormDesigner &designer, QWidget *parent = nullptr);
    ~PropertiesDock() override;
    PropertiesManager &manager() { return *m_manager; }
    PropertyTree *page(PropertiesManager::Page page) const { return m_pages[page]; }

private:
    void follow();
    FormDesigner &m_designer;
    EditorSettings m_settings;
    std::unique_ptr<PropertiesManager> m_manager;
    PropertyTree *m_pages[2];
    QTabWidget *m_tabs;
};

class DesignEditors : public QObject {
    Q_OBJECT
public:
    // `window` hosts the dock's action; the dock floats beside it.
    DesignEditors(FormDesigner &designer, QWidget *window);
    ~DesignEditors() override;
    VerbMenu &verbMenu() const { return *m_verbs; }
    // The dock, built on first use.
    PropertiesDock &dock();
    // Shows and hides the dock; checked while it is shown.
    QAction *dockAction() const { return m_dockAction; }

private:
    FormDesigner &m_designer;
    QWidget *m_window;
    VerbMenu *m_verbs;
    QAction *m_dockAction;
    PropertiesDock *m_dock = nullptr;
};

} // namespace vorn
