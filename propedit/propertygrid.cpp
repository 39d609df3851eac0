/*
 * Shows the inspected components as a filterable two-column tree, with one row per editor from the
 * inspector registry, each holding an in-place widget chosen by the editor's inPlaceKind. Each
 * operator change runs through write(), which calls the editor; the editor's settings callbacks
 * forward to the SkinDocument as undo steps. write() then shows the row's value again and reports
 * a refusal. setDocument must come first, because without a document the write callbacks throw.
 * The document's changed signal drives onChange, which refreshes values, drops a removed component
 * or clears everything. Widget lambdas capture rows by reference, so clearRows silences the
 * widgets before the rows go.
 */
#include "propedit/propertygrid.h"

#include "framework/colors.h"
#include "framework/error.h"
#include "framework/font.h"
#include "propedit/buttonpicturedialog.h"
#include "propedit/colorchoice.h"
#include "propedit/fontdialog.h"
#include "propedit/propertygrideditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace vorn {

namespace {

// Gives "$" plus eight upper-case hex digits of the low 32 bits. Example: 255 gives "$000000FF";
// -1 gives "$FFFFFFFF".
QString hexColor(std::int64_t v)
{
    return QStringLiteral("$%1").arg(quint32(v), 8, 16, QLatin1Char('0')).toUpper();
}

// A system colour shows as the Windows desktop draws it.
QIcon swatch(std::int64_t tcolor)
{
    return QIcon(colorSwatch(std::int32_t(tcolor)));
}

} // namespace

// One tree row holds the editor it owns, its tree item and its in-place widget. The QPointer
// becomes null once the tree destroys the widget.
struct PropertyGrid::Row {
    std::unique_ptr<PropertyEditor> editor;
    QTreeWidgetItem *item = nullptr;
    QPointer<QWidget> widget;
    QString shownText; // the value text last shown, to tell what the operator typed
};

// Copies the inspector family's settings, then replaces write and writeData so every editor in
// this grid writes through the current document.
PropertyGrid::PropertyGrid(QWidget *parent) : QWidget(parent), m_settings(inspectorSettings())
{
    m_filter = new QLineEdit;
    m_filter->setPlaceholderText(QStringLiteral("查找属性"));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, &PropertyGrid::applyFilter);
    m_tree = new QTreeWidget;
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    m_tree->header()->resizeSection(0, 120);
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->viewport()->installEventFilter(this);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        Row *row = rowAt(m_tree->itemAt(pos));
        if (!row)
            return;
        QMenu menu;
        QAction *reset = menu.addAction(QStringLiteral("恢复默认值"), this, [this, row] { resetToDefault(*row); });
        // Reset is offered only when a default is declared, the property is writable and the row
        // is not already at its default.
        reset->setEnabled(row->editor->prop().defaultValue.has_value() && !row->editor->prop().isReadOnly() &&
                          !row->editor->isDefault());
        menu.exec(m_tree->viewport()->mapToGlobal(pos));
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *now, QTreeWidgetItem *before) {
        // The name row's caption is maroon except while it has the focus.
        for (QTreeWidgetItem *it : {now, before})
            if (Row *row = rowAt(it);
                row && row->editor->prop().name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                it->setForeground(0, it == now ? palette().text() : QBrush(QColor(128, 0, 0)));
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_filter);
    layout->addWidget(m_tree);

    // asComponents drops targets that are not components, such as collection items, and the step
    // text comes from the first target and the path. Without a document, the thrown Error reaches
    // write(), which reports it.
    m_settings.write = [this](const std::vector<Persistent *> &targets, const QString &path, const Value &v) {
        if (!m_doc)
            throw Error(QStringLiteral("no document"));
        m_doc->setProperty(asComponents(targets), path, v,
                           targets.empty() ? QString() : writeStepText(*targets.front(), path));
    };
    m_settings.writeData = [this](const std::vector<Persistent *> &targets, const QString &path, const QByteArray &b) {
        if (!m_doc)
            throw Error(QStringLiteral("no document"));
        m_doc->setPicture(asComponents(targets), path, b,
                          targets.empty() ? QString() : writeStepText(*targets.front(), path));
    };
}

// clearRows runs first so that widgets being torn down cannot write through their signals.
PropertyGrid::~PropertyGrid()
{
    clearRows();
}

// The old changed connection is cut, and the inspection is cleared before switching, so no row
// stays bound to the old document's components.
void PropertyGrid::setDocument(SkinDocument *document)
{
    if (m_doc)
        disconnect(m_docConnection);
    inspect({});
    m_doc = document;
    if (document)
        m_docConnection = connect(document, &SkinDocument::changed, this, &PropertyGrid::onChange);
}

const std::vector<Component *> &PropertyGrid::inspected() const
{
    return m_inspected;
}

// Inspecting the same list again does nothing while targets exist. An empty list leaves m_targets
// null, so rebuild only clears. Each non-empty list gets fresh targets that all its editors share.
void PropertyGrid::inspect(const std::vector<Component *> &objects)
{
    if (m_targets && m_inspected == objects)
        return;
    clearRows();
    m_targets.reset();
    m_inspected = objects;
    if (!objects.empty()) {
        m_targets = std::make_shared<EditorTargets>();
        m_targets->objects.assign(objects.begin(), objects.end());
        m_targets->settings = &m_settings;
        m_targets->registry = &inspectorRegistry();
    }
    rebuild();
}

void PropertyGrid::clearRows()
{
    // A pending edit must not be written while its rows go: the components may be gone already.
    for (auto &row : m_rows)
        if (row->widget) {
            // Children are blocked too, because colour and button rows keep their real inputs
            // inside a holder widget.
            row->widget->blockSignals(true);
            for (QObject *child : row->widget->children())
                child->blockSignals(true);
        }
    m_tree->clear();
    m_rows.clear();
}

void PropertyGrid::rebuild()
{
    // The scroll position and the current row's property name are kept so that a rebuild leaves
    // the view where it was.
    const int scroll = m_tree->verticalScrollBar()->value();
    QString focused;
    if (Row *row = rowAt(m_tree->currentItem()))
        focused = row->editor->prop().name;
    clearRows();
    if (!m_targets)
        return;
    // editorsFor runs with default options, and inspectorShowsRow can still drop a row by its
    // display name.
    for (auto &editor : inspectorRegistry().editorsFor(m_targets))
        if (inspectorShowsRow(editor->displayName()))
            addRow(std::move(editor));
    applyFilter();
    // The current row is restored by property name; if several rows share a name, the last one
    // wins.
    for (auto &row : m_rows)
        if (row->editor->prop().name == focused)
            m_tree->setCurrentItem(row->item);
    m_tree->verticalScrollBar()->setValue(scroll);
}

void PropertyGrid::addRow(std::unique_ptr<PropertyEditor> editor)
{
    // The Row lives on the heap and enters m_rows before its widget is built. The widget lambdas
    // capture the Row by reference, and the heap object stays in place when the vector grows.
    auto row = std::make_unique<Row>();
    row->editor = std::move(editor);
    row->item = new QTreeWidgetItem(m_tree, {row->editor->displayName()});
    row->item->setToolTip(0, row->editor->path());
    if (row->editor->prop().name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
        QFont bold = font();
        bold.setBold(true);
        row->item->setFont(0, bold);
        row->item->setForeground(0, QColor(128, 0, 0));
    }
    Row &r = *row;
    m_rows.push_back(std::move(row));
    r.widget = makeEditor(r);
    m_tree->setItemWidget(r.item, 1, r.widget);
    showValue(r);
}

// Linear search; a null item or an item that is not in the grid gives null.
PropertyGrid::Row *PropertyGrid::rowAt(QTreeWidgetItem *item)
{
    for (auto &row : m_rows)
        if (row->item == item)
            return row.get();
    return nullptr;
}

QWidget *PropertyGrid::makeEditor(Row &row)
{
    PropertyEditor &ed = *row.editor;
    // Only the plain text row reads this flag; the other widgets ignore it.
    const bool readOnly = ed.attributes() & ReadOnly;
    switch (ed.inPlaceKind()) {
    case InPlaceKind::Check: {
        auto *box = new QCheckBox;
        // A click writes the word True or False as text through the editor's own parser.
        connect(box, &QCheckBox::clicked, this, [this, &row, box](bool on) {
            box->setTristate(false); // the third state is only shown, never chosen
            write(row, [&] { row.editor->setValueText(on ? QStringLiteral("True") : QStringLiteral("False")); });
        });
        return box;
    }
    case InPlaceKind::Combo: {
        auto *combo = new QComboBox;
        // Items go in the order valueTexts returns them, without SortList sorting.
        combo->addItems(ed.valueTexts());
        connect(combo, &QComboBox::activated, this,
                [this, &row, combo](int) { write(row, [&] { row.editor->setValueText(combo->currentText()); }); });
        return combo;
    }
    case InPlaceKind::Color: {
        auto *holder = new QWidget;
        auto *combo = new QComboBox(holder);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // showValue rewrites entry 0 with the current value's hex text and swatch. The entries
        // after it are fixed choices whose texts go to the editor as they stand.
        combo->addItem(QString()); // the current value, with its own swatch
        static const std::pair<const char *, std::int64_t> named[] = {
            {"$00000000", 0x000000},        {"$00FFFFFF", 0xFFFFFF},     {"$000000FF", 0x0000FF},
            {"$0000FF00", 0x00FF00},        {"$00FF0000", 0xFF0000},     {"$0000FFFF", 0x00FFFF},
            {"$00FF00FF", 0xFF00FF},        {"$00FFFF00", 0xFFFF00},     {"$00808080", 0x808080},
            {"$00C0C0C0", 0xC0C0C0},        {"$FF00000F", clr::BtnFace}, {"$FF000005", clr::Window},
            {"$FF000008", clr::WindowText}, {"$FF000012", clr::BtnText}};
        for (const auto &[text, v] : named)
            combo->addItem(swatch(v), QString::fromLatin1(text));
        auto *more = new QToolButton(holder);
        more->setText(QStringLiteral("…"));
        auto *l = new QHBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(combo, 1);
        l->addWidget(more);
        connect(combo, &QComboBox::activated, this,
                [this, &row, combo](int) { write(row, [&] { row.editor->setValueText(combo->currentText()); }); });
        // Typed text is written only when it differs from what showValue last put in the field, so
        // leaving the field untouched writes nothing.
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, &row, combo] {
            if (combo->currentText() != row.shownText)
                write(row, [&] { row.editor->setValueText(combo->currentText()); });
        });
        connect(more, &QToolButton::clicked, this, [this, &row] { runDialog(row); });
        return holder;
    }
    case InPlaceKind::Button: {
        auto *holder = new QWidget;
        auto *text = new QLineEdit(holder);
        // The text is for display only; changes come only through the button's dialog.
        text->setReadOnly(true);
        auto *more = new QToolButton(holder);
        more->setText(QStringLiteral("…"));
        auto *l = new QHBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(text, 1);
        l->addWidget(more);
        connect(more, &QToolButton::clicked, this, [this, &row] { runDialog(row); });
        return holder;
    }
    case InPlaceKind::Text:
        break;
    }
    auto *edit = new QLineEdit;
    edit->setReadOnly(readOnly);
    edit->installEventFilter(this); // Ctrl+Z undoes the document's step, not the line's own typing
    // A property named Password, or a row with the matching display name, hides the typed
    // characters.
    if (ed.prop().name == QLatin1String("Password") || ed.displayName() == QStringLiteral("密码"))
        edit->setEchoMode(QLineEdit::Password);
    // The limit holds for what is typed; a longer value already there (a long address) is never cut.
    connect(edit, &QLineEdit::textEdited, this, [this, &row, edit](const QString &text) {
        // Example: with maxLength 255 and a shown value of 300 characters, the limit is 300.
        // Typing a 301st character cuts the text back to 300 and keeps the cursor inside it.
        const int limit = std::max<int>(row.editor->maxLength(), int(row.shownText.size()));
        if (text.size() > limit) {
            const int cursor = edit->cursorPosition();
            edit->setText(text.left(limit));
            edit->setCursorPosition(std::min(cursor, limit));
            return;
        }
        // AutoUpdate editors write on each keystroke; the others wait for editingFinished.
        if (row.editor->attributes() & AutoUpdate)
            write(row, [&] { row.editor->setValueText(text); });
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, &row, edit] {
        // Finishing without a change, including losing focus, writes nothing.
        if (!(row.editor->attributes() & AutoUpdate) && edit->text() != row.shownText)
            write(row, [&] { row.editor->setValueText(edit->text()); });
    });
    return edit;
}

void PropertyGrid::showValue(Row &row)
{
    PropertyEditor &ed = *row.editor;
    // Targets that disagree show empty text; a bold font marks a value that is not the default.
    const bool agree = ed.valuesAgree();
    const QString text = agree ? ed.valueText() : QString();
    row.shownText = text;
    if (QFont f = font(); true) {
        f.setBold(!ed.isDefault());
        row.item->setFont(1, f);
        if (row.widget)
            row.widget->setFont(f);
    }
    QWidget *w = row.widget;
    if (!w)
        return;
    // Blocking signals keeps the widget updates made here from triggering a write.
    const QSignalBlocker block(w);
    if (auto *box = qobject_cast<QCheckBox *>(w)) {
        // Components that differ show the third state; a click then sets them all.
        box->setTristate(!agree);
        box->setCheckState(!agree ? Qt::PartiallyChecked : text == QLatin1String("True") ? Qt::Checked : Qt::Unchecked);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // A text that is not in the list gives index -1, which leaves the combo without a current
        // entry.
        combo->setCurrentIndex(combo->findText(text));
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        if (edit->text() != text) // typing into a caption must keep its cursor
            edit->setText(text);
    } else if (auto *combo = w->findChild<QComboBox *>()) {
        const QSignalBlocker inner(combo);
        const QString hex = agree ? hexColor(ed.value().toInt()) : QString();
        row.shownText = hex;
        combo->setItemText(0, hex);
        combo->setItemIcon(0, agree ? swatch(ed.value().toInt()) : QIcon());
        combo->setCurrentIndex(0);
        combo->setEditText(hex);
        if (combo->lineEdit())
            combo->lineEdit()->setToolTip(text);
    } else if (auto *edit = w->findChild<QLineEdit *>()) {
        // Button row: the holder's read-only line edit.
        edit->setText(text);
    }
}

// A write started while another is still running returns false without running its action. Errors
// the action throws are caught and become the return value and an optional report.
bool PropertyGrid::write(Row &row, const std::function<void()> &action)
{
    if (m_writing)
        return false;
    m_writing = true;
    QString error;
    try {
        action();
    } catch (const Error &e) {
        error = e.message();
    }
    m_writing = false;
    // Either way the row shows what the object now holds: the new value, or the old one kept.
    for (auto &r : m_rows)
        if (r.get() == &row)
            showValue(row);
    if (!error.isEmpty() && m_report)
        m_report(QStringLiteral("%1：%2").arg(row.editor->displayName(), error)); // which row refused it
    return error.isEmpty();
}

void PropertyGrid::runDialog(Row &row)
{
    PropertyEditor &ed = *row.editor;
    switch (ed.dialog()) {
    case DialogKind::Color: {
        // Cancel, or OK on the colour shown, writes nothing.
        if (const auto chosen = chooseColor(std::int32_t(ed.value().toInt()), this, m_runDialog))
            write(row, [&] { ed.setValue(Value(std::int64_t(*chosen))); });
        return;
    }
    case DialogKind::Font: {
        // Only a Font value, and only with a document, opens the font dialog. When m_runDialog is
        // set, it runs the dialog in place of exec.
        auto *font = dynamic_cast<Font *>(ed.value().toObject());
        if (!font || !m_doc)
            return;
        const FontChoice before = FontChoice::of(*font);
        FontDialog dialog(before, this);
        if (!(m_runDialog ? m_runDialog(dialog) : dialog.exec() == QDialog::Accepted))
            return;
        // Only the parts that differ from the starting choice are written, each to the path plus
        // the part name on every inspected component.
        const auto changes = dialog.choice().changesFrom(before);
        if (changes.empty()) // OK on the font as it was writes nothing
            return;
        // One step for the whole font, whatever parts of it changed.
        write(row, [&] {
            m_doc->asOneStep(writeStepText(*m_inspected.front(), ed.path()), [&] {
                for (const auto &[part, value] : changes)
                    m_doc->setProperty(m_inspected, ed.path() + u'.' + part, value);
            });
        });
        return;
    }
    case DialogKind::Picture:
    case DialogKind::ButtonPicture: {
        auto *picture = dynamic_cast<PictureEditor *>(&ed);
        if (!picture)
            return;
        // The title is the first inspected component's name, a dot, and the row's display name.
        const QString title = (m_inspected.empty() ? QString() : m_inspected.front()->name()) + u'.' + ed.displayName();
        ButtonPictureDialog dialog(title, picture->imageBytes(), m_chooseFile, m_report, this);
        const bool accepted = m_runDialog ? m_runDialog(dialog) : dialog.exec() == QDialog::Accepted;
        // A cancelled dialog writes nothing. An accepted one writes the dialog's bytes, and empty
        // bytes clear the picture.
        if (accepted)
            write(row, [&] { picture->setImageBytes(dialog.bytes()); });
        return;
    }
    case DialogKind::Collection: // the inspector shows no collection rows
    case DialogKind::None:
        return;
    }
}

// Only a declared default can be restored. It is written as a value and does not go through the
// text parser.
void PropertyGrid::resetToDefault(Row &row)
{
    if (const auto &d = row.editor->prop().defaultValue)
        write(row, [&] { row.editor->setValue(*d); });
}

// A document reset drops the inspection. Removing an inspected component re-inspects the rest,
// which rebuilds the rows. Any other change to an inspected component only refreshes the shown
// values.
void PropertyGrid::onChange(const ChangeEvent &e)
{
    if (e.kind == ChangeEvent::Reset) {
        inspect({});
        return;
    }
    if (!m_targets)
        return;
    const std::vector<Component *> objects = m_inspected;
    if (e.kind == ChangeEvent::Removed) {
        if (std::find(objects.begin(), objects.end(), e.component) == objects.end())
            return;
        std::vector<Component *> left;
        for (Component *c : objects)
            if (c != e.component)
                left.push_back(c);
        inspect(left);
        return;
    }
    if (std::find(objects.begin(), objects.end(), e.component) != objects.end())
        refreshValues();
}

// Skipped during a write, because write() shows the row itself afterwards.
void PropertyGrid::refreshValues()
{
    if (m_writing) // the row being written shows its value itself
        return;
    for (auto &row : m_rows)
        showValue(*row);
}

// An empty filter shows every row. Otherwise a row stays visible when its display name or property
// name contains the text, ignoring case.
void PropertyGrid::applyFilter()
{
    const QString f = m_filter->text().trimmed();
    for (auto &row : m_rows)
        row->item->setHidden(!f.isEmpty() && !row->editor->displayName().contains(f, Qt::CaseInsensitive) &&
                             !row->editor->prop().name.contains(f, Qt::CaseInsensitive));
}

bool PropertyGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Ignoring the override and returning true keeps the Undo and Redo keys away from the line
    // edit, so the window's shortcuts receive them.
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit *>(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->ignore(); // left to the window's undo and redo
            return true;
        }
    }
    if (watched == m_tree->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() == Qt::ShiftModifier) {
            // Shift with the wheel walks the rows instead of scrolling.
            QTreeWidgetItem *current = m_tree->currentItem();
            // The vertical delta is used when it is nonzero, otherwise the horizontal one, and a
            // positive value moves up. With no current row, the first row becomes current. The
            // wheel event is consumed either way, so the tree does not scroll.
            const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
            QTreeWidgetItem *next = current ? (delta > 0 ? m_tree->itemAbove(current) : m_tree->itemBelow(current))
                                            : m_tree->topLevelItem(0);
            if (next)
                m_tree->setCurrentItem(next);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QStringList PropertyGrid::rowNames() const
{
    QStringList out;
    for (const auto &row : m_rows)
        out << row->editor->displayName();
    return out;
}

// Lookups by display name take the first matching row.
QWidget *PropertyGrid::editorOf(const QString &displayName) const
{
    for (const auto &row : m_rows)
        if (row->editor->displayName() == displayName)
            return row->widget;
    return nullptr;
}

// Returns the text last shown: the hex form for colour rows, and empty text when the targets
// disagree.
QString PropertyGrid::valueOf(const QString &displayName) const
{
    for (const auto &row : m_rows)
        if (row->editor->displayName() == displayName)
            return row->shownText;
    return {};
}

// False when no row has that name or when the write was refused.
bool PropertyGrid::commit(const QString &displayName, const QString &text)
{
    for (auto &row : m_rows)
        if (row->editor->displayName() == displayName)
            return write(*row, [&] { row->editor->setValueText(text); });
    return false;
}

// Writes text that was typed into plain text rows and editable colour combos but not yet
// committed. It stops at the first refused write and returns false, leaving later rows unwritten.
bool PropertyGrid::commitPending()
{
    for (auto &row : m_rows) {
        if (row->editor->attributes() & AutoUpdate)
            continue; // every keystroke was written already
        QLineEdit *edit = qobject_cast<QLineEdit *>(row->widget.data());
        if (!edit && row->widget)
            if (auto *combo = row->widget->findChild<QComboBox *>(); combo && combo->isEditable())
                edit = combo->lineEdit();
        // Read-only fields and unchanged text are skipped.
        if (!edit || edit->isReadOnly() || edit->text() == row->shownText)
            continue;
        const QString typed = edit->text();
        if (!write(*row, [&] { row->editor->setValueText(typed); }))
            return false;
    }
    return true;
}

} // namespace vorn
