/*
 * Shows one page of a PropertiesManager as a two-column tree with a name and a value per row. Each
 * tree item stores a raw pointer to the manager's PropertyNode, and child items exist only for
 * nodes the manager marks as expanded. The current row gets one in-place editor widget in the
 * value column: a combo box or a line edit, plus a calendar or dialog button when needed. Every
 * write runs through write(), which reports a refused value and restores the shown texts. The tree
 * registers itself with the manager on construction and unregisters on destruction, and the
 * manager calls rebuild and refreshValues on it.
 */
#include "propedit/propertytree.h"

#include "framework/component.h"
#include "framework/error.h"
#include "propedit/colorchoice.h"
#include "propedit/designtimeeditors.h"
#include "propedit/editorservices.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidgetAction>

namespace vorn {

namespace {
// This role holds the PropertyNode pointer in column 0. It is one above UserRole.
constexpr int kNodeRole = Qt::UserRole + 1;
}

PropertyTree::PropertyTree(PropertiesManager &manager, PropertiesManager::Page page, QWidget *parent)
    : QWidget(parent), m_manager(manager), m_page(page)
{
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    // The name column starts 140 pixels wide.
    m_tree->header()->resizeSection(0, 140);
    m_tree->setUniformRowHeights(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    // The focused row is remembered as property names from the root down, because its nodes may be
    // replaced by the next rebuild. While a rebuild is running the signal is ignored, so clearing
    // the tree neither wipes that path nor opens an editor.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *now) {
        if (m_building)
            return;
        m_focused.clear();
        for (PropertyNode *n = nodeOf(now); n; n = n->parent)
            m_focused.prepend(n->editor->prop().name);
        showEditor(now);
    });
    // One click on a value starts editing it, as in the inspector (Ctrl+click on a reference: see eventFilter).
    m_tree->viewport()->installEventFilter(this);
    // A click on the value of the row that already holds the editor focuses it. An editable line
    // edit has all its text selected, so the first keystroke replaces it.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
        if (column != 1 || item != m_editorItem || !m_editor)
            return;
        if (auto *edit = m_editor->findChild<QLineEdit *>(); edit && !edit->isReadOnly()) {
            edit->setFocus(Qt::MouseFocusReason);
            edit->selectAll();
        } else if (auto *combo = m_editor->findChild<QComboBox *>()) {
            combo->setFocus(Qt::MouseFocusReason);
        }
    });
    // The manager rebuilds its displays when a row opens or closes: not from inside the tree's own signal.
    auto expand = [this](QTreeWidgetItem *item, bool open) {
        if (m_building)
            return;
        PropertyNode *node = nodeOf(item);
        // The node pointer is taken now and used once the event loop runs. By then the item that
        // sent the signal may already have been deleted by a rebuild.
        QTimer::singleShot(0, this, [this, node, open] { m_manager.setExpanded(node, open); });
    };
    connect(m_tree, &QTreeWidget::itemExpanded, this, [expand](QTreeWidgetItem *i) { expand(i, true); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [expand](QTreeWidgetItem *i) { expand(i, false); });
    // From here on the manager can ask this tree to rebuild or refresh the page.
    m_manager.setDisplay(page, this);
}

PropertyTree::~PropertyTree()
{
    // Unregisters so that the manager no longer calls back into a destroyed tree.
    m_manager.setDisplay(m_page, nullptr);
}

PropertyNode *PropertyTree::nodeOf(QTreeWidgetItem *item) const
{
    // Reads back the pointer that addItems stored. A null item, or an item without one, gives
    // null.
    return item ? static_cast<PropertyNode *>(item->data(0, kNodeRole).value<void *>()) : nullptr;
}

void PropertyTree::addItems(QTreeWidgetItem *parent, const std::vector<std::unique_ptr<PropertyNode>> &nodes)
{
    for (const auto &node : nodes) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, node->editor->displayName());
        item->setData(0, kNodeRole, QVariant::fromValue<void *>(node.get()));
        item->setToolTip(0, node->editor->path());
        // A node with children always gets an expand indicator. Its child items are created only
        // when the node is expanded, so a closed row stays empty until the manager rebuilds it.
        if (node->hasChildren) {
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            if (node->expanded) {
                addItems(item, node->children);
                item->setExpanded(true);
            }
        }
    }
}

void PropertyTree::rebuild()
{
    // The rows' nodes may be gone already (a new selection): the focused path was kept by name.
    const QStringList focused = m_focused;
    m_building = true;
    // The in-place editor goes with its row (later: this may run inside one of its own signals).
    m_editor = nullptr;
    m_editorItem = nullptr;
    m_tree->clear();
    addItems(nullptr, m_manager.roots(m_page));
    m_building = false;
    refreshValues();
    restorePath(focused, true);
}

void PropertyTree::refreshValues()
{
    // std::function lets the lambda call itself for each child. An item without a node is skipped,
    // but its children are still visited.
    std::function<void(QTreeWidgetItem *)> show = [&](QTreeWidgetItem *item) {
        if (PropertyNode *node = nodeOf(item)) {
            QString text;
            node->editor->readEditText(text);
            item->setText(1, text);
            // Colour rows show the colour, a system colour as the Windows desktop draws it.
            if (node->editor->dialog() == DialogKind::Color && node->editor->valuesAgree())
                item->setIcon(1, QIcon(colorSwatch(std::int32_t(node->editor->value().toInt()), 12)));
        }
        for (int i = 0; i < item->childCount(); ++i)
            show(item->child(i));
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        show(m_tree->topLevelItem(i));
    // The in-place editor keeps what the operator is typing; otherwise it shows the new value.
    if (PropertyNode *node = nodeOf(m_editorItem); node && m_editor) {
        QString text;
        node->editor->readEditText(text);
        if (auto *edit = m_editor->findChild<QLineEdit *>(); edit && !edit->hasFocus())
            edit->setText(text);
        if (auto *combo = m_editor->findChild<QComboBox *>(); combo && !combo->hasFocus())
            combo->setCurrentText(text);
    }
}

bool PropertyTree::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+click on a component reference row selects the component it names, instead of editing the row.
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonPress && m_selectReference) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier))
            if (PropertyNode *node = nodeOf(m_tree->itemAt(mouse->position().toPoint()));
                node && dynamic_cast<ComponentReferenceEditor *>(node->editor.get()))
                if (auto *target = dynamic_cast<Component *>(node->editor->value().toObject())) {
                    m_selectReference(target);
                    return true;
                }
    }
    return QWidget::eventFilter(watched, event);
}

QTreeWidgetItem *PropertyTree::itemAt(const QString &path) const
{
    QTreeWidgetItem *found = nullptr;
    const QStringList parts = path.split(u'.');
    std::function<QTreeWidgetItem *(QTreeWidgetItem *, int)> walk;
    // Names are matched without case, level by level, and only through items that exist, which
    // means expanded rows. For "Font.Size", a top-level row named Font is found first, then its
    // child Size. A miss below one top-level row lets the search try the next one.
    auto match = [&](QTreeWidgetItem *item, int depth) -> QTreeWidgetItem * {
        PropertyNode *node = nodeOf(item);
        if (!node || node->editor->prop().name.compare(parts[depth], Qt::CaseInsensitive) != 0)
            return nullptr;
        return depth + 1 == parts.size() ? item : walk(item, depth + 1);
    };
    walk = [&](QTreeWidgetItem *parent, int depth) -> QTreeWidgetItem * {
        for (int i = 0; i < parent->childCount(); ++i)
            if (QTreeWidgetItem *hit = match(parent->child(i), depth))
                return hit;
        return nullptr;
    };
    for (int i = 0; i < m_tree->topLevelItemCount() && !found; ++i)
        found = match(m_tree->topLevelItem(i), 0);
    return found;
}

void PropertyTree::restorePath(const QStringList &path, bool sameObject)
{
    Q_UNUSED(sameObject);
    QTreeWidgetItem *item = path.isEmpty() ? nullptr : itemAt(path.join(u'.'));
    // A path whose end is gone focuses the deepest row still there.
    for (int n = int(path.size()) - 1; !item && n > 0; --n)
        item = itemAt(path.mid(0, n).join(u'.'));
    if (item)
        m_tree->setCurrentItem(item);
}

PropertyNode *PropertyTree::currentRow() const
{
    // Returns null during a rebuild, while items point at nodes that are being replaced.
    return m_building ? nullptr : nodeOf(m_tree->currentItem());
}

QString PropertyTree::valueOf(const QString &path) const
{
    QTreeWidgetItem *item = itemAt(path);
    return item ? item->text(1) : QString();
}

bool PropertyTree::write(PropertyNode &node, const std::function<void()> &action)
{
    // Only Error is caught. The message is prefixed with the row's name, and refreshing puts the
    // kept values back into the cells and the unfocused editor.
    try {
        action();
    } catch (const Error &e) {
        reportProblem(this, QStringLiteral("%1：%2").arg(node.editor->displayName(), e.message())); // which row
        refreshValues();
        return false;
    }
    m_manager.refreshValues(); // both pages: an event row may show a value a property row changed
    return true;
}

// Returns false both for a path with no visible row and for a refused value.
bool PropertyTree::commit(const QString &path, const QString &text)
{
    QTreeWidgetItem *item = itemAt(path);
    PropertyNode *node = nodeOf(item);
    return node && write(*node, [&] { node->editor->setValueText(text); });
}

void PropertyTree::showEditor(QTreeWidgetItem *item)
{
    // Clears the previous row's editor before building a new one. Only one row holds an in-place
    // editor at a time.
    if (m_editor && m_editorItem)
        m_tree->removeItemWidget(m_editorItem, 1);
    m_editorItem = nullptr;
    PropertyNode *node = nodeOf(item);
    if (!node)
        return;
    PropertyEditor &ed = *node->editor;
    const int attrs = ed.attributes();
    QString text;
    // readEditText reports whether the value can be written. A combo box that is not writable is
    // not editable, and such a line edit is read-only.
    const bool writable = ed.readEditText(text);
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (attrs & ValueList) {
        auto *combo = new QComboBox;
        QStringList list = ed.valueTexts();
        // SortList sorts the choices without case before they are offered.
        if (attrs & SortList)
            list.sort(Qt::CaseInsensitive);
        combo->addItems(list);
        combo->setEditable(!(attrs & ReadOnly) && writable);
        combo->setCurrentText(text);
        // textActivated fires when an entry is chosen, or when Enter is pressed in an editable
        // combo box, not on each keystroke.
        connect(combo, &QComboBox::textActivated, this,
                [this, node](const QString &t) { write(*node, [&] { node->editor->setValueText(t); }); });
        row->addWidget(combo, 1);
    } else {
        auto *edit = new QLineEdit(text);
        edit->setMaxLength(ed.maxLength());
        edit->setReadOnly((attrs & ReadOnly) || !writable);
        edit->setFrame(false);
        // AutoUpdate writes on every edit by the operator. Otherwise the value is written only
        // when Return is pressed.
        if (attrs & AutoUpdate)
            connect(edit, &QLineEdit::textEdited, this,
                    [this, node](const QString &t) { write(*node, [&] { node->editor->setValueText(t); }); });
        else
            connect(edit, &QLineEdit::returnPressed, this,
                    [this, node, edit] { write(*node, [&] { node->editor->setValueText(edit->text()); }); });
        row->addWidget(edit, 1);
    }
    // Only the date part of a date-time editor gets a calendar, and only when the value can be
    // written.
    if (auto *date = dynamic_cast<DateTimeEditor *>(&ed); date && date->part() == DateTimeEditor::Date && writable)
        row->addWidget(calendarButton(*node));
    if (attrs & Dialog) {
        auto *button = new QToolButton;
        button->setText(QStringLiteral("..."));
        connect(button, &QToolButton::clicked, this, [this, node] {
            // The dialog runs inside write(), so an Error thrown by the dialog is reported like a
            // refused typed value. A set runner replaces the editor's own edit().
            write(*node, [&] {
                if (m_runDialog)
                    m_runDialog(*node->editor, this);
                else
                    node->editor->edit();
            });
        });
        row->addWidget(button);
    }
    m_editor = holder;
    m_editorItem = item;
    // The holder was created without a parent and is placed in the row's value cell here.
    m_tree->setItemWidget(item, 1, holder);
}

QWidget *PropertyTree::calendarButton(PropertyNode &node)
{
    auto *button = new QToolButton;
    button->setText(QStringLiteral("▾"));
    button->setToolTip(QStringLiteral("日历"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    auto *calendar = new QCalendarWidget;
    auto *holder = new QWidgetAction(menu);
    holder->setDefaultWidget(calendar);
    menu->addAction(holder);
    button->setMenu(menu);
    // The calendar reads the editor's date each time the menu opens. An invalid date opens the
    // calendar on today.
    connect(menu, &QMenu::aboutToShow, calendar, [&node, calendar] {
        const QDate shown = static_cast<DateTimeEditor &>(*node.editor).date();
        calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    });
    // Picking a date closes the menu and writes the date as text, so it goes through the same
    // parse and checks as typing.
    connect(calendar, &QCalendarWidget::clicked, this, [this, &node, menu](const QDate &date) {
        menu->close();
        write(node, [&] { node.editor->setValueText(DateTimeEditor::dateText(date)); });
    });
    return button;
}

void PropertyTree::editKey(QChar key)
{
    // Without an editor row, the first top-level row is made current, which opens its editor
    // through currentItemChanged.
    if (!m_editorItem)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    if (!m_editor)
        return;
    if (auto *edit = m_editor->findChild<QLineEdit *>(); edit && !edit->isReadOnly()) {
        edit->setFocus();
        // Only a writable line edit takes the key. The key replaces the whole text, and a null key
        // clears it.
        edit->setText(key.isNull() ? QString() : QString(key));
    }
}

} // namespace vorn
