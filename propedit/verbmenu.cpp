#include "propedit/verbmenu.h"

#include "designer/formdesigner.h"

#include <QMenu>

namespace vorn {

namespace {
constexpr int kFirstVerbTag = 255; // verb i carries the tag 255 + i, apart from the fixed commands' tags
}

VerbMenu::VerbMenu(FormDesigner &designer, QObject *parent) : QObject(parent), m_designer(designer)
{
    connect(&designer, &FormDesigner::verbMenuAboutToShow, this, &VerbMenu::addVerbs);
    connect(&designer, &FormDesigner::componentDoubleClicked, this, &VerbMenu::doubleClicked);
    connect(&designer, &QObject::destroyed, this, [this] { m_editor.reset(); });
}

VerbMenu::~VerbMenu() = default;

void VerbMenu::addVerbs(QMenu *menu)
{
    const auto &selection = m_designer.selection();
    if (selection.size() != 1)
        return;
    m_editor = componentEditors().editorFor(selection.front(), m_designer.designerInterface());
    const int count = m_editor->verbCount();
    for (int i = 0; i < count; ++i) {
        QAction *item = menu->addAction(m_editor->verbCaption(i));
        item->setData(kFirstVerbTag + i);
        m_editor->prepareMenuItem(i, item);
        ComponentEditor *editor = m_editor.get();
        connect(item, &QAction::triggered, this, [this, editor, item] {
            if (m_editor.get() == editor) // a later request replaced it: the menu is stale
                editor->executeVerb(item->data().toInt() - kFirstVerbTag);
        });
    }
    // The designer puts the separator between the verbs and its own commands.
}

void VerbMenu::doubleClicked(Component *component)
{
    if (!component)
        return;
    m_editor = componentEditors().editorFor(component, m_designer.designerInterface());
    m_editor->edit();
}

} // namespace vorn
