#include "propedit/designertools.h"

#include "designer/formdesigner.h"
#include "propedit/collectioneditor.h"
#include "propedit/editordialogs.h"
#include "propedit/imagelisteditor.h"
#include "propedit/propertytree.h"
#include "propedit/verbmenu.h"
#include "skin/launcherform.h"

#include <QAction>
#include <QTabWidget>
#include <QTimer>

namespace vorn {

namespace {
const QString kDockTitle = QStringLiteral("属性(英文)");
} // namespace

PropertiesDock::PropertiesDock(FormDesigner &designer, QWidget *parent)
    : QDockWidget(kDockTitle, parent), m_designer(designer),
      m_settings(designTimeSettings(&designer.document(), designer.designerInterface()))
{
    setObjectName(QStringLiteral("propertiesDock"));
    m_manager = std::make_unique<PropertiesManager>(m_settings);
    m_manager->setDesigner(designer.designerInterface());
    m_tabs = new QTabWidget;
    m_pages[PropertiesManager::Properties] = new PropertyTree(*m_manager, PropertiesManager::Properties);
    m_pages[PropertiesManager::Events] = new PropertyTree(*m_manager, PropertiesManager::Events);
    m_tabs->addTab(m_pages[0], QStringLiteral("属性"));
    m_tabs->addTab(m_pages[1], QStringLiteral("事件"));
    for (PropertyTree *p : m_pages) {
        p->setDialogRunner([&designer](PropertyEditor &e, QWidget *w) { runDesignDialog(e, w, &designer); });
        // Selecting rebuilds the rows the click came from: the selection changes once the click is over,
        // by name, should the component go meanwhile.
        p->setReferenceSelector([this](Component *target) {
            QTimer::singleShot(0, this, [this, name = target->name()] {
                TuForm *form = m_designer.document().form();
                Component *c = !form ? nullptr : form->name() == name ? form : form->findComponent(name);
                if (c)
                    m_designer.selectOnly(c);
            });
        });
    }
    m_manager->setKeyTarget(m_pages[0]);
    setWidget(m_tabs);
    setFloating(true);
    resize(300, 480);
    hide();

    connect(&designer, &FormDesigner::selectionChanged, this, &PropertiesDock::follow);
    connect(&designer, &FormDesigner::editKeyTyped, this, [this](QChar key) {
        if (isVisible())
            m_manager->forwardKey(key);
    });
    connect(&designer.document(), &SkinDocument::changed, this, [this](const ChangeEvent &e) {
        const auto &sel = m_manager->selection();
        if (e.kind == ChangeEvent::Reset ||
            (e.kind == ChangeEvent::Removed && std::find(sel.begin(), sel.end(), e.component) != sel.end()))
            m_manager->updateSelection({}); // before anything reads the components that go
        else if (e.kind != ChangeEvent::Removed)
            m_manager->refreshValues();
    });
    follow();
}

PropertiesDock::~PropertiesDock()
{
    delete m_tabs; // the pages display the manager, which goes before the child widgets
}

void PropertiesDock::follow()
{
    const auto &sel = m_designer.selection();
    m_manager->updateSelection(std::vector<Persistent *>(sel.begin(), sel.end()));
}

DesignEditors::DesignEditors(FormDesigner &designer, QWidget *window)
    : QObject(window), m_designer(designer), m_window(window)
{
    registerImageListEditor();
    m_verbs = new VerbMenu(designer, this);
    // The dock is a window of its own with two trees of rows: most sessions never open it, so it is built
    // when the operator first asks for it. Until then this action stands in for the dock's own.
    m_dockAction = new QAction(kDockTitle, this);
    m_dockAction->setCheckable(true);
    connect(m_dockAction, &QAction::toggled, this, [this](bool on) {
        if (!on && !m_dock)
            return;
        QAction *own = dock().toggleViewAction();
        if (own->isChecked() != on)
            own->trigger();
    });
    setCollectionOpener([](IDesigner *d, Component *owner, const QString &property) {
        CollectionEditor::open(FormDesigner::from(d), owner, property);
    });
}

DesignEditors::~DesignEditors()
{
    // The editors of this designer go with it.
    for (CollectionEditor *e : std::vector<CollectionEditor *>(CollectionEditor::openEditors()))
        if (e->designer() == &m_designer)
            delete e;
}

PropertiesDock &DesignEditors::dock()
{
    if (!m_dock) {
        m_dock = new PropertiesDock(m_designer, m_window);
        // Closed by its own button or hidden with its window: the action follows.
        connect(m_dock->toggleViewAction(), &QAction::toggled, m_dockAction, &QAction::setChecked);
    }
    return *m_dock;
}

} // namespace vorn
