#include "designer/componentpalette.h"

#include "designer/formdesigner.h"
#include "designer/paletteicons.h"
#include "skin/launcherclasses.h"

namespace vorn {

ComponentPalette::ComponentPalette(QWidget *parent) : QListWidget(parent)
{
    setIconSize(QSize(24, 24));
    setSpacing(1);
    setUniformItemSizes(true);
    setFocusPolicy(Qt::NoFocus); // the design keeps the keyboard
    for (const PaletteEntry &e : launcherPalette()) {
        auto *item = new QListWidgetItem(paletteIcon(e.cls->name), e.caption, this);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<const void *>(e.cls)));
        item->setToolTip(e.cls->name);
    }
    new QListWidgetItem(cancelPlacementIcon(), kCancelCaption, this);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(item->text()); });
}

void ComponentPalette::setDesigner(FormDesigner *designer)
{
    disconnect(m_connection);
    m_designer = designer;
    if (designer)
        m_connection = connect(designer, &FormDesigner::pendingClassChanged, this, &ComponentPalette::follow);
    follow(designer ? designer->pendingClass() : nullptr);
}

void ComponentPalette::choose(const QString &caption)
{
    const QList<QListWidgetItem *> found = findItems(caption, Qt::MatchExactly);
    const auto *cls = found.isEmpty()
                          ? nullptr
                          : static_cast<const ClassInfo *>(found.front()->data(Qt::UserRole).value<const void *>());
    if (m_designer)
        m_designer->setPendingClass(cls);
    follow(cls);
}

void ComponentPalette::follow(const ClassInfo *cls)
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(Qt::UserRole).value<const void *>() == cls && cls) {
            setCurrentRow(i);
            return;
        }
    clearSelection();
    setCurrentRow(-1);
}

} // namespace vorn
