/*
 * Edits the items of a collection-valued property of one component in a tool window that lists
 * them, and shows the properties of the selected items below the list. Every add, delete and move
 * goes through edit, which applies the change through the document so it can be undone; m_updating
 * silences the editor's own list-selection and document-change handlers while that happens.
 * Selected items are remembered by id, so that after an undo or redo changes the count, or after
 * the designer's selection changes, the same items can be selected again. Open windows are kept in
 * a registry that open() searches, so each designer, owner and property gets one window.
 */
#include "propedit/collectioneditor.h"

#include "designer/formdesigner.h"
#include "framework/collection.h"
#include "framework/error.h"
#include "framework/propertyaccess.h"
#include "propedit/editordialogs.h"
#include "propedit/editorservices.h"
#include "propedit/propertytree.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

namespace {

// Registry of the live editors: each constructor appends itself and each destructor removes
// itself.
std::vector<CollectionEditor *> &editors()
{
    static std::vector<CollectionEditor *> list;
    return list;
}

// The list hands drops to the editor, which moves the items through the undo stack.
class ItemList : public QTreeWidget {
public:
    std::function<void(int row)> onDrop;

protected:
    // The drop is always accepted with IgnoreAction, so the view never moves rows itself. Only a
    // drag from this list onto a row that is not selected is passed on, as that row's index.
    void dropEvent(QDropEvent *event) override
    {
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (target && !target->isSelected() && event->source() == this && onDrop)
            onDrop(indexOfTopLevelItem(target));
    }
};

const QString kSettingsGroup = QStringLiteral("Property Editors/Collection Editor");

} // namespace

const std::vector<CollectionEditor *> &CollectionEditor::openEditors()
{
    return editors();
}

// Returns null when there is no designer or the property does not hold a Collection. Otherwise it
// brings an existing window forward, matching the property name case-insensitively, or creates one
// that deletes itself on close.
CollectionEditor *CollectionEditor::open(FormDesigner *designer, Component *owner, const QString &property)
{
    auto *collection = owner ? dynamic_cast<Collection *>(readProperty(*owner, property).toObject()) : nullptr;
    if (!designer || !collection)
        return nullptr;
    for (CollectionEditor *e : editors())
        if (e->designer() == designer && e->m_owner == owner && e->m_collection == collection &&
            e->m_property.compare(property, Qt::CaseInsensitive) == 0) {
            e->show();
            e->raise();
            e->activateWindow();
            return e;
        }
    auto *e = new CollectionEditor(designer, owner, property);
    e->show();
    return e;
}

CollectionEditor::CollectionEditor(FormDesigner *designer, Component *owner, const QString &property)
    : ToolbarDesignWindow(designer ? designer->host() : nullptr), m_owner(owner),
      m_collection(dynamic_cast<Collection *>(readProperty(*owner, property).toObject())), m_property(property)
{
    // Registering at once lets open() find this window as soon as it exists; the destructor
    // removes it again.
    setAttribute(Qt::WA_DeleteOnClose);
    editors().push_back(this);
    setDesigner(designer);
    m_settings = designTimeSettings(&designer->document(), designer->designerInterface());
    m_manager = std::make_unique<PropertiesManager>(m_settings);
    m_manager->setDesigner(designer->designerInterface());

    // WidgetWithChildrenShortcut keeps Insert, Delete and the arrow keys to this window and its
    // children, so they do not fire while the form or another window has focus.
    auto action = [this](const QString &text, const QString &hint, const QKeySequence &key, auto slot) {
        auto *a = new QAction(text, this);
        a->setToolTip(hint);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    m_add = action(QStringLiteral("添加(&A)"), QStringLiteral("添加新项"), QKeySequence(Qt::Key_Insert),
                   &CollectionEditor::addItem);
    m_delete = action(QStringLiteral("删除(&D)"), QStringLiteral("删除所选项"), QKeySequence(Qt::Key_Delete),
                      &CollectionEditor::deleteItems);
    m_up = action(QStringLiteral("上移(&U)"), QStringLiteral("所选项上移"), QKeySequence(Qt::CTRL | Qt::Key_Up),
                  &CollectionEditor::moveUp);
    m_down = action(QStringLiteral("下移(&N)"), QStringLiteral("所选项下移"), QKeySequence(Qt::CTRL | Qt::Key_Down),
                    &CollectionEditor::moveDown);
    m_selectAll = new QAction(QStringLiteral("全选(&S)"), this);
    const std::pair<QAction *, QStyle::StandardPixmap> icons[] = {{m_add, QStyle::SP_FileIcon},
                                                                  {m_delete, QStyle::SP_TrashIcon},
                                                                  {m_up, QStyle::SP_ArrowUp},
                                                                  {m_down, QStyle::SP_ArrowDown}};
    // Only the four editing actions get icons and toolbar buttons; Select All appears only in the
    // context menu.
    for (const auto &[a, icon] : icons) {
        a->setIcon(style()->standardIcon(icon));
        toolBar()->addAction(a);
    }
    // Bit 1 of m_options allows adding, bit 2 deleting and bit 4 moving; updateActions applies the
    // same bits every time.
    m_add->setEnabled(m_options & 1);

    auto *list = new ItemList;
    list->onDrop = [this](int row) { dropOn(row); };
    m_list = list;
    m_list->setColumnCount(1);
    m_list->setHeaderHidden(true); // our collections declare no columns of their own
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // InternalMove lets rows be dragged within the list, but ItemList turns each drop into a
    // dropOn call, which moves the items through edit.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_selectAll, &QAction::triggered, m_list, &QTreeWidget::selectAll);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu;
        menu.addActions({m_add, m_delete, m_up, m_down});
        menu.addSeparator();
        menu.addAction(m_selectAll);
        menu.exec(m_list->viewport()->mapToGlobal(pos));
    });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CollectionEditor::listSelectionChanged);
    m_props = new PropertyTree(*m_manager, PropertiesManager::Properties);
    m_props->setDialogRunner([designer](PropertyEditor &e, QWidget *parent) { runDesignDialog(e, parent, designer); });
    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(m_list);
    split->addWidget(m_props);
    auto *layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(&designer->document(), &SkinDocument::changed, this, &CollectionEditor::onDocumentChange);
    setWindowTitle(QStringLiteral("编辑 %1%2%3").arg(owner->name(), QStringLiteral("."), property));
    QSettings settings;
    settings.beginGroup(kSettingsGroup);
    // The size, toolbar state and button size come from the values closeEvent stored, with
    // defaults for the first use.
    resize(settings.value(QStringLiteral("Width"), 320).toInt(), settings.value(QStringLiteral("Height"), 420).toInt());
    toolbarCmd()->setChecked(settings.value(QStringLiteral("Toolbar"), true).toBool());
    setLargeButtons(settings.value(QStringLiteral("LargeButtons"), false).toBool());
    fill();
    updateActions();
    // Beside the window of the design it serves.
    if (QWidget *host = designer->host()) {
        const QRect frame = host->window()->frameGeometry();
        // Places the window's right edge 24 pixels inside the host window's right edge, and its
        // top 80 pixels below the host's top.
        move(frame.right() - width() - 24, frame.top() + 80);
    }
}

CollectionEditor::~CollectionEditor()
{
    delete m_props; // the rows display the manager, which goes before the child widgets
    auto &list = editors();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Gathers items in list order, pairing row i with item i of the collection, so the result is only
// valid while fill has kept the rows in step with the collection.
std::vector<CollectionItem *> CollectionEditor::selectedItems() const
{
    std::vector<CollectionItem *> out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            if (CollectionItem *item = m_collection->item(i))
                out.push_back(item);
    return out;
}

// m_updating keeps each setSelected from starting its own listSelectionChanged; a single call at
// the end publishes the finished selection. Rows that do not exist are skipped, and the last row
// given becomes current and is scrolled into view.
void CollectionEditor::selectRows(const std::vector<int> &rows)
{
    ++m_updating;
    m_list->clearSelection();
    for (int r : rows)
        if (QTreeWidgetItem *it = m_list->topLevelItem(r))
            it->setSelected(true);
    if (!rows.empty())
        if (QTreeWidgetItem *it = m_list->topLevelItem(rows.back())) {
            m_list->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
            m_list->scrollToItem(it);
        }
    --m_updating;
    listSelectionChanged();
}

// Each row reads "index - display name". When every text already matches, nothing is touched,
// which keeps the selection. Otherwise surplus rows are removed from the end and the others are
// reused or added, with m_updating set during the rebuild.
void CollectionEditor::fill()
{
    QStringList texts;
    for (int i = 0; i < m_collection->count(); ++i)
        texts << QStringLiteral("%1 - %2").arg(i).arg(m_collection->item(i)->displayName());
    bool same = m_list->topLevelItemCount() == texts.size();
    for (int i = 0; same && i < texts.size(); ++i)
        same = m_list->topLevelItem(i)->text(0) == texts[i];
    if (same)
        return;
    ++m_updating;
    while (m_list->topLevelItemCount() > texts.size())
        delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    for (int i = 0; i < texts.size(); ++i) {
        QTreeWidgetItem *it = m_list->topLevelItem(i);
        if (!it)
            it = new QTreeWidgetItem(m_list);
        it->setText(0, texts[i]);
        it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    }
    --m_updating;
}

void CollectionEditor::listSelectionChanged()
{
    if (m_updating > 0)
        return;
    // The ids, unlike row numbers, still find the same items after items are inserted or removed
    // elsewhere.
    m_selectedIds.clear();
    std::vector<Persistent *> items;
    for (CollectionItem *item : selectedItems()) {
        m_selectedIds.push_back(item->id());
        items.push_back(item);
    }
    m_manager->updateSelection(items);
    updateActions();
    // A burst of selection changes (a drag over rows) passes one selection on.
    if (!m_selectionPosted) {
        m_selectionPosted = true;
        QTimer::singleShot(0, this, [this] {
            m_selectionPosted = false;
            passSelection();
        });
    }
}

// Selection changes are handed to the designer only after the event loop returns, and never once
// closing has begun. The designer's selection is changed only when it is not already exactly the
// owner.
void CollectionEditor::passSelection()
{
    // The designer selects components only: the items are the design objects of this window's own
    // property rows, and the designer keeps (or gets back) the collection's owner.
    FormDesigner *d = designer();
    if (!d || m_closing)
        return;
    try {
        if (d->selection() != std::vector<Component *>{m_owner})
            d->selectOnly(m_owner);
    } catch (const Error &e) {
        reportProblem(this, e.message());
        // A designer that cannot select the owner leaves the window with nothing to edit, so it
        // closes.
        close();
    }
}

void CollectionEditor::updateActions()
{
    const int selected = int(selectedItems().size());
    const int count = m_collection->count();
    m_add->setEnabled(m_options & 1);
    m_delete->setEnabled((m_options & 2) && selected > 0);
    // Moving needs at least one unselected item, so a selection of every item cannot be moved up
    // or down.
    m_up->setEnabled((m_options & 4) && selected > 0 && selected < count);
    m_down->setEnabled((m_options & 4) && selected > 0 && selected < count);
    m_selectAll->setEnabled(count > 0);
}

// The document applies `change` to the collection as one named, undoable step. m_updating keeps
// onDocumentChange from handling the notice this edit raises. After a failure only the error is
// reported, and the list and rows are not refreshed.
void CollectionEditor::edit(const QString &text, const std::function<void(Collection &)> &change)
{
    FormDesigner *d = designer();
    if (!d)
        return;
    ++m_updating;
    try {
        d->document().editCollection(m_owner, m_property, change, text);
    } catch (const Error &e) {
        --m_updating;
        reportProblem(this, e.message());
        return;
    }
    --m_updating;
    fill();
    m_props->refreshValues();
}

void CollectionEditor::addItem()
{
    if (!(m_options & 1))
        return;
    // Clearing first means the selection published at the end is only the new last row.
    m_list->clearSelection();
    edit(QStringLiteral("添加 %1").arg(m_property), [](Collection &c) { c.add(); });
    selectRows({m_collection->count() - 1});
}

void CollectionEditor::deleteItems()
{
    std::vector<int> rows;
    for (CollectionItem *item : selectedItems())
        rows.push_back(item->index());
    // Rows come in ascending list order, so removing them from the back keeps the indices still to
    // be removed valid. Removing every item at once uses clear instead.
    if (rows.empty() || !(m_options & 2))
        return;
    const int first = rows.front();
    m_manager->updateSelection({}); // the rows' items are about to go
    edit(QStringLiteral("删除 %1").arg(m_property), [&rows](Collection &c) {
        if (int(rows.size()) == c.count()) {
            c.clear();
            return;
        }
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            c.remove(*it);
    });
    const int count = m_collection->count();
    // Selects the row that takes the place of the first deleted one, or the last row if none does;
    // for example, deleting rows 3 and 4 of five leaves three items and selects row 2.
    selectRows(count == 0 ? std::vector<int>{} : std::vector<int>{std::min(first, count - 1)});
}

void CollectionEditor::moveBlock(const std::vector<int> &rows, int to)
{
    const int n = int(rows.size());
    edit(QStringLiteral("移动 %1").arg(m_property), [&](Collection &c) {
        // The order wanted: the other items, with the block (in list order) starting at `to`.
        std::vector<CollectionItem *> order;
        for (int i = 0; i < c.count(); ++i)
            if (std::find(rows.begin(), rows.end(), i) == rows.end())
                order.push_back(c.item(i));
        std::vector<CollectionItem *> block;
        for (int r : rows)
            block.push_back(c.item(r));
        // A target beyond the remaining items puts the block at the end.
        order.insert(order.begin() + std::min<std::ptrdiff_t>(to, std::ptrdiff_t(order.size())), block.begin(),
                     block.end());
        // Putting each item of `order` in turn at position i yields exactly that order, as
        // positions before i are already settled.
        for (int i = 0; i < int(order.size()); ++i)
            c.move(c.indexOf(order[size_t(i)]), i);
    });
    std::vector<int> now;
    // The selection assumes the block now occupies `to` onward, one row per item.
    for (int i = 0; i < n; ++i)
        now.push_back(to + i);
    selectRows(now);
}

void CollectionEditor::moveUp()
{
    std::vector<int> rows;
    for (CollectionItem *item : selectedItems())
        rows.push_back(item->index());
    if (rows.empty() || int(rows.size()) == m_collection->count() || !(m_options & 4))
        return;
    // For example, rows 2 and 3 move with to = 1, giving the order 0, 2, 3, 1, 4, 5.
    moveBlock(rows, std::max(0, rows.front() - 1));
}

void CollectionEditor::moveDown()
{
    std::vector<int> rows;
    for (CollectionItem *item : selectedItems())
        rows.push_back(item->index());
    const int n = int(rows.size());
    if (rows.empty() || n == m_collection->count() || !(m_options & 4))
        return;
    // For example, with six items and rows 2 and 3 selected, to = min(4, 3) = 3 and the order
    // becomes 0, 1, 4, 2, 3, 5.
    moveBlock(rows, std::min(m_collection->count() - n, rows.back() + 1 - n + 1));
}

void CollectionEditor::dropOn(int row)
{
    std::vector<CollectionItem *> items = selectedItems();
    if (items.empty() || row < 0 || row >= m_collection->count() || !(m_options & 4))
        return;
    // The index of each item is recorded right after its move, and the list is sorted so the new
    // selection covers the moved items wherever they ended up.
    std::vector<int> landed;
    edit(QStringLiteral("移动 %1").arg(m_property), [&](Collection &c) {
        int to = row;
        for (CollectionItem *item : items) {
            const int from = c.indexOf(item);
            c.move(from, to);
            landed.push_back(c.indexOf(item));
            if (from > to && to + 1 < c.count()) // moved towards the start: the next one goes after it
                ++to;
        }
    });
    std::sort(landed.begin(), landed.end());
    selectRows(landed);
}

void CollectionEditor::onDocumentChange(const ChangeEvent &e)
{
    // Changes made by this window's own edit are handled by edit itself.
    if (m_updating > 0)
        return;
    if (e.kind == ChangeEvent::PropertyChanged && e.component == m_owner &&
        e.property.compare(m_property, Qt::CaseInsensitive) == 0) {
        if (m_list->topLevelItemCount() == m_collection->count()) {
            // Items written in place (a property of an item, a move, their undo): the same objects.
            fill();
            m_props->refreshValues();
            return;
        }
        // An undo or redo that added or removed items: the rows' items past the end are gone.
        m_manager->updateSelection({});
        // Only remembered items that still exist are selected again, at the rows where they are
        // now.
        std::vector<int> keep;
        for (int id : m_selectedIds)
            for (int i = 0; i < m_collection->count(); ++i)
                if (m_collection->item(i)->id() == id)
                    keep.push_back(i);
        fill();
        selectRows(keep);
    }
}

void CollectionEditor::itemDeleted(Persistent *item)
{
    // The window closes once the component or the collection it edits is deleted.
    if (item == m_owner || item == m_collection)
        close();
}

void CollectionEditor::selectionChanged()
{
    FormDesigner *d = designer();
    if (!d || m_updating > 0)
        return;
    const auto &sel = d->selection();
    // The list selection is rebuilt from the remembered ids only while the owner leads the
    // designer's selection. m_updating stops listSelectionChanged from passing the designer a
    // selection change of its own.
    if (!sel.empty() && sel.front() == m_owner) {
        std::vector<int> keep;
        std::vector<int> ids;
        for (int id : m_selectedIds)
            for (int i = 0; i < m_collection->count(); ++i)
                if (m_collection->item(i)->id() == id) {
                    keep.push_back(i);
                    ids.push_back(id);
                }
        m_selectedIds = ids; // identifiers of items that went are forgotten
        fill();
        ++m_updating;
        m_list->clearSelection();
        for (int r : keep)
            m_list->topLevelItem(r)->setSelected(true);
        --m_updating;
    }
}

void CollectionEditor::designerClosed()
{
    close();
}

void CollectionEditor::closeEvent(QCloseEvent *event)
{
    // m_closing makes a passSelection already posted do nothing, and emptying the manager releases
    // the item rows before the window goes.
    m_closing = true;
    m_manager->updateSelection({});
    // Only a close from the program, not one from the window system, hands the selection back to
    // the owner, and only while the designer still has a form.
    if (FormDesigner *d = designer(); d && d->form() && m_owner && !event->spontaneous())
        d->selectOnly(m_owner);
    QSettings settings;
    // Removing the group first drops any keys that are no longer written.
    settings.remove(kSettingsGroup);
    settings.beginGroup(kSettingsGroup);
    settings.setValue(QStringLiteral("Width"), width());
    settings.setValue(QStringLiteral("Height"), height());
    settings.setValue(QStringLiteral("Toolbar"), toolbarCmd()->isChecked());
    settings.setValue(QStringLiteral("LargeButtons"), largeButtons());
    settings.setValue(QStringLiteral("Column0"), m_list->columnWidth(0));
    ToolbarDesignWindow::closeEvent(event);
}

void CollectionEditor::keyPressEvent(QKeyEvent *event)
{
    // Typing goes to the selected items' property rows, as typing on the form goes to the properties.
    const QString text = event->text();
    // Return and Enter forward an empty character to the property rows of the selected items.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_manager->setKeyTarget(m_props);
        m_manager->forwardKey(QChar());
        return;
    }
    // Only printable ASCII from '!' to '~' is forwarded; a space and all other keys get the base
    // window's handling.
    if (text.size() == 1 && text[0].unicode() >= 33 && text[0].unicode() <= 126) {
        m_manager->setKeyTarget(m_props);
        m_manager->forwardKey(text[0]);
        return;
    }
    ToolbarDesignWindow::keyPressEvent(event);
}

} // namespace vorn
