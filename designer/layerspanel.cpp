/*
 * Lists the designed form's controls in a three-column tree, front first, and keeps the tree in
 * step with the designer and its document. setDesigner connects the designer's selection and
 * design-start signals and the document's change signal. rebuild refills the rows and then
 * reapplies the filter, the selection and the hidden marks. m_updating stops feedback: while the
 * panel changes rows or selection itself, itemChanged, showSelection and takeSelection return at
 * once. Marks are stored by component name, so documentChanged moves them on a rename, and hiding
 * is applied directly to the controls' widgets.
 */
#include "designer/layerspanel.h"

#include "designer/formdesigner.h"
#include "designer/paletteicons.h"
#include "framework/error.h"
#include "skin/launcherform.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Rows move by drag and drop, but only between rows: the drop is turned into a restacking of the controls
// instead of letting the tree nest or copy items.
class LayersTree : public QTreeWidget {
public:
    explicit LayersTree(LayersPanel *panel) : m_panel(panel)
    {
        setDragDropMode(QAbstractItemView::InternalMove);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setRootIsDecorated(false);
        setUniformRowHeights(true);
    }

protected:
    // Qt does not move any rows itself: the drop action is set to ignore. The new front-first
    // order reaches the controls only through restack.
    void dropEvent(QDropEvent *event) override
    {
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        // row is the index in the full row list where the dragged block goes. A drop on no row
        // means after the last one, and a drop onto a row counts as above it.
        int row = target ? indexOfTopLevelItem(target) : topLevelItemCount();
        if (target && dropIndicatorPosition() == QAbstractItemView::BelowItem)
            ++row;
        std::vector<QTreeWidgetItem *> moving, staying;
        for (int i = 0; i < topLevelItemCount(); ++i)
            (topLevelItem(i)->isSelected() ? moving : staying).push_back(topLevelItem(i));
        // Example: rows A,B,C,D with B selected, dropped below C: row is 3, and A and C are the
        // staying rows above it, so before is 2. The new order is A,C,B,D.
        int before = 0; // staying rows above the drop point
        for (int i = 0; i < row && i < topLevelItemCount(); ++i)
            before += topLevelItem(i)->isSelected() ? 0 : 1;
        // Selected rows keep their relative order, and rows hidden by the filter still count.
        staying.insert(staying.begin() + before, moving.begin(), moving.end());
        std::vector<Control *> order;
        for (QTreeWidgetItem *item : staying)
            if (Control *c = item->data(0, Qt::UserRole).value<ComponentRef>().as<Control>())
                order.push_back(c);
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        m_panel->restack(order);
    }

private:
    LayersPanel *m_panel;
};

} // namespace

LayersPanel::LayersPanel(QWidget *parent) : QWidget(parent)
{
    m_filter = new QLineEdit;
    m_filter->setPlaceholderText(QStringLiteral("按名称筛选"));
    m_filter->setClearButtonEnabled(true);
    m_tree = new LayersTree(this);
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({QStringLiteral("组件"), QStringLiteral("隐藏"), QStringLiteral("锁定")});
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(HiddenColumn, QHeaderView::ResizeToContents);
    m_tree->header()->setSectionResizeMode(LockedColumn, QHeaderView::ResizeToContents);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_filter);
    layout->addWidget(m_tree, 1);
    connect(m_filter, &QLineEdit::textChanged, this, &LayersPanel::applyFilter);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &LayersPanel::takeSelection);
    connect(m_tree, &QTreeWidget::itemChanged, this, &LayersPanel::itemChanged);
}

void LayersPanel::setDesigner(FormDesigner *designer)
{
    // Only the connections made here are cut, so a previous designer's signals stop reaching this
    // panel.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_designer = designer;
    if (designer) {
        m_connections << connect(designer, &FormDesigner::selectionChanged, this, &LayersPanel::showSelection)
                      << connect(designer, &FormDesigner::designBegun, this, &LayersPanel::rebuild)
                      << connect(&designer->document(), &SkinDocument::changed, this, &LayersPanel::documentChanged);
    }
    // This also runs with a null designer, which empties the tree.
    rebuild();
}

void LayersPanel::setMarks(const QStringList &hidden, const QStringList &locked)
{
    // Both sets are replaced, not merged, and duplicate names collapse.
    m_hidden = QSet<QString>(hidden.begin(), hidden.end());
    m_locked = QSet<QString>(locked.begin(), locked.end());
    rebuild();
}

bool LayersPanel::isLocked(const Component *c) const
{
    return c && m_locked.contains(c->name());
}

Control *LayersPanel::controlOf(const QTreeWidgetItem *item) const
{
    return item ? item->data(NameColumn, Qt::UserRole).value<ComponentRef>().as<Control>() : nullptr;
}

void LayersPanel::rebuild()
{
    // Adding items and setting their check states emits itemChanged; the flag stops that from
    // counting as the user toggling a mark.
    m_updating = true;
    m_tree->clear();
    TuForm *form = m_designer ? m_designer->form() : nullptr;
    if (form) {
        const std::vector<Control *> &controls = form->controls();
        // The form's list is bottom first (restack compares against it that way), so reading it
        // backwards puts the front control in the top row.
        for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
            Control *c = *it;
            if (c->designSubject() != c)
                continue; // a stand-in the designer shows for a component without an area
            auto *item = new QTreeWidgetItem(m_tree);
            item->setText(NameColumn, c->name());
            item->setIcon(NameColumn, paletteIcon(c->classInfo().name));
            item->setToolTip(NameColumn, c->classInfo().name);
            item->setData(NameColumn, Qt::UserRole, QVariant::fromValue(ComponentRef(c)));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                           Qt::ItemIsUserCheckable);
            item->setCheckState(HiddenColumn, m_hidden.contains(c->name()) ? Qt::Checked : Qt::Unchecked);
            item->setCheckState(LockedColumn, m_locked.contains(c->name()) ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_updating = false;
    // These run after the flag is cleared, or showSelection would skip.
    applyFilter();
    showSelection();
    applyHidden();
}

void LayersPanel::applyFilter()
{
    const QString text = m_filter->text().trimmed();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_tree->topLevelItem(i);
        // An empty or blank filter shows every row. Otherwise the match is a case-insensitive
        // substring, so "btn" keeps "OkBtn".
        item->setHidden(!text.isEmpty() && !item->text(NameColumn).contains(text, Qt::CaseInsensitive));
    }
}

void LayersPanel::showSelection()
{
    if (!m_designer || m_updating)
        return;
    // Selecting rows emits itemSelectionChanged. The flag makes takeSelection ignore that, so the
    // designer's selection and its reference order are not written back.
    m_updating = true;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_tree->topLevelItem(i);
        item->setSelected(m_designer->isSelected(controlOf(item)));
        if (item->isSelected())
            m_tree->scrollToItem(item);
    }
    m_updating = false;
}

void LayersPanel::takeSelection()
{
    if (!m_designer || m_updating)
        return;
    std::vector<Component *> chosen;
    for (QTreeWidgetItem *item : m_tree->selectedItems())
        if (Control *c = controlOf(item))
            chosen.push_back(c);
    // The designer's selectionChanged reaches showSelection during this call; the flag stops it
    // from rewriting the rows mid-change.
    m_updating = true;
    // Clearing every row selects the form, so the selection is never empty.
    if (chosen.empty())
        m_designer->selectOnly(m_designer->form());
    else
        m_designer->setSelection(chosen);
    m_updating = false;
}

void LayersPanel::applyHidden()
{
    TuForm *form = m_designer ? m_designer->form() : nullptr;
    if (!form)
        return;
    // Every control that has a widget is set explicitly, so unmarked ones are shown again.
    // documentChanged reruns this through rebuild when a Visible property changes.
    for (Control *c : form->controls())
        if (QWidget *w = c->peer() ? c->widget() : nullptr)
            w->setVisible(!m_hidden.contains(c->name()));
}

void LayersPanel::restack(const std::vector<Control *> &frontFirst)
{
    if (!m_designer || !m_designer->form())
        return;
    // The reversal gives the form's bottom-first order.
    const std::vector<Control *> bottomFirst(frontFirst.rbegin(), frontFirst.rend());
    std::vector<Control *> current;
    for (Control *c : m_designer->form()->controls())
        if (c->designSubject() == c)
            current.push_back(c);
    // A drop back onto the same place makes no undo step.
    if (bottomFirst == current)
        return;
    m_designer->document().changeZOrder(bottomFirst, true, QStringLiteral("调整层次"));
}

void LayersPanel::itemChanged(QTreeWidgetItem *item, int column)
{
    if (m_updating || !m_designer)
        return;
    Control *c = controlOf(item);
    if (!c)
        return;
    if (column == NameColumn) {
        // Surrounding spaces are dropped, and an unchanged name does nothing.
        const QString name = item->text(NameColumn).trimmed();
        if (name == c->name())
            return;
        try {
            m_designer->document().rename(c, name);
        } catch (const Error &e) {
            // The row text is restored under the flag so that this setText does not come back here
            // as a new edit.
            m_updating = true;
            item->setText(NameColumn, c->name());
            m_updating = false;
            m_designer->report(e.message());
        }
        return;
    }
    // Any column other than the name is one of the two check columns.
    QSet<QString> &marks = column == HiddenColumn ? m_hidden : m_locked;
    if (item->checkState(column) == Qt::Checked)
        marks.insert(c->name());
    else
        marks.remove(c->name());
    // Only the hidden mark acts on the surface here; the locked set is only read through isLocked.
    applyHidden();
    Q_EMIT marksChanged();
}

void LayersPanel::documentChanged(const ChangeEvent &e)
{
    // The marks follow the rename from the old name to the new one. marksChanged is emitted even
    // when neither set held the old name, and the default case then rebuilds so the row shows the
    // new name.
    if (e.kind == ChangeEvent::Renamed) {
        const QString before = e.oldValue.toString(), after = e.newValue.toString();
        for (QSet<QString> *marks : {&m_hidden, &m_locked})
            if (marks->remove(before))
                marks->insert(after);
        Q_EMIT marksChanged();
    }
    switch (e.kind) {
    case ChangeEvent::Removed:
        // The component is still in the form's lists while this runs: a rebuild now would list it again.
        // Its row goes; the rows left are the form's controls without it, in the same order.
        for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i)
            if (controlOf(m_tree->topLevelItem(i)) == e.component) {
                m_updating = true;
                delete m_tree->takeTopLevelItem(i);
                m_updating = false;
            }
        return;
    case ChangeEvent::Reset:
        // A reset without a component means the form is going away.
        if (!e.component) { // the form goes: forget its rows before it does
            m_updating = true;
            m_tree->clear();
            m_updating = false;
            return;
        }
        break;
    case ChangeEvent::PropertyChanged:
        // Other property changes leave the rows as they are. Visible needs a rebuild so that
        // applyHidden overrides the control's own visibility again.
        if (e.property != QLatin1String("Visible"))
            return;
        break;
    default:
        break;
    }
    rebuild();
}

} // namespace vorn
