// The operator's actions of the designer fuzzer, each sent through the entry point its window uses: mouse
// events to the widget under the pointer (Qt's implicit grab keeps the pressed widget for the moves), keys
// to the design canvas, the skin tab's commands, the layers pane's rows, the inspector's rows and dialogs,
// the collection editor's commands.
#include "designerfuzz.h"

#include "app/interactivebuild.h"
#include "app/skinformview.h"
#include "designer/componentpicker.h"
#include "designer/designsurface.h"
#include "designer/formdesigner.h"
#include "designer/layerspanel.h"
#include "designer/layoutrules.h"
#include "designer/picturedrop.h"
#include "designer/problemspanel.h"
#include "designer/sizetaborderdialogs.h"
#include "designer/skindocument.h"
#include "designimport/designimport.h"
#include "designimport/layereddesign.h"
#include "propedit/buttonpicturedialog.h"
#include "propedit/collectioneditor.h"
#include "propedit/fontdialog.h"
#include "propedit/pictureeditor.h"
#include "propedit/propertygrid.h"
#include "skin/channeloptions.h"
#include "skin/defaultskin.h"
#include "skin/launcherclasses.h"
#include "skin/launcherform.h"
#include "widgets/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>

namespace designerfuzz {

using namespace vorn;

namespace {

// ---------------------------------------------------------------- what the actions work on

std::vector<Control *> controlsOf(const TuForm &form)
{
    // Keeps only the components that are controls, in the order form.components() gives them; any
    // other kind of component is skipped, so the actions never aim a pointer at something without
    // a rectangle.
    std::vector<Control *> out;
    for (Component *c : form.components())
        if (auto *control = dynamic_cast<Control *>(c))
            out.push_back(control);
    return out;
}

// A control of the form, or the form itself now and then.
Control *anyControl(Driver &d)
{
    // The form counts as a control here, so the callers always get a target, even on an empty
    // skin.
    TuForm *form = d.view().form();
    const std::vector<Control *> controls = controlsOf(*form);
    // With no controls the form is the only choice; otherwise the form comes back one time in ten,
    // and a control by an even pick the rest of the time.
    if (controls.empty() || d.chance(10))
        return form;
    return controls[size_t(d.pick(int(controls.size())))];
}

QWidget *host(Driver &d)
{
    return d.view().designer().host();
}

// A point inside the control, in the host's coordinates.
QPoint pointIn(Driver &d, Control *c)
{
    // The rectangle is in the host's coordinates, so the point can go straight to the gesture
    // without further mapping.
    const QRect r = d.view().designer().rectInHost(c);
    // Each offset runs from 0 to one less than the side; max(1, …) keeps a zero-wide or zero-high
    // rectangle at offset 0. For example, a 30×0 rect at (10,20) gives x in 10..39 and y = 20.
    return r.topLeft() + QPoint(d.pick(std::max(1, r.width())), d.pick(std::max(1, r.height())));
}

// ---------------------------------------------------------------- mouse and keys

// A press, moves and a release as Qt delivers them: to the widget under the press, which keeps the mouse.
struct Gesture {
    // The widget under the press; every later event of the gesture goes to it, as Qt's implicit
    // grab would send it.
    QWidget *grabbed = nullptr;
    // The widget whose coordinates the callers use; points are mapped from it through global
    // coordinates into the grabbed widget.
    QWidget *hostWidget = nullptr;
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers mods;

    // Each event carries three positions: the grabbed widget's local one, the same point relative
    // to its window, and the global one.
    void send(QEvent::Type type, QPoint hostPoint)
    {
        // A send before any press has nowhere to go and is dropped.
        if (!grabbed || !hostWidget)
            return;
        const QPoint global = hostWidget->mapToGlobal(hostPoint);
        const QPoint local = grabbed->mapFromGlobal(global);
        // The held-buttons state is empty on release, because the button has just come up; on a
        // press or a move it is the gesture's button.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, local, grabbed->mapTo(grabbed->window(), local), global,
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, mods);
        QApplication::sendEvent(grabbed, &e);
    }
    void press(QWidget *h, QPoint hostPoint)
    {
        hostWidget = h;
        // childAt finds the deepest child at the point; when no child is there, the host takes the
        // press itself.
        grabbed = h->childAt(hostPoint);
        if (!grabbed)
            grabbed = h;
        send(QEvent::MouseButtonPress, hostPoint);
    }
};

void click(Driver &d, QPoint at, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
{
    // A host of null means no designer surface is there yet, so the action does nothing.
    QWidget *h = host(d);
    if (!h)
        return;
    Gesture g;
    g.button = button;
    g.mods = mods;
    g.press(h, at);
    g.send(QEvent::MouseButtonRelease, at);
    // A right button release may leave the designer's verb menu open; closing it here keeps later
    // events from landing in a popup.
    if (button == Qt::RightButton)
        d.view().designer().commands().closeVerbMenu();
}

void drag(Driver &d, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
{
    QWidget *h = host(d);
    if (!h)
        return;
    Gesture g;
    g.mods = mods;
    // A press, then a move to the midpoint and one to the end, then the release at the end, all
    // sent to the widget that was pressed.
    g.press(h, from);
    g.send(QEvent::MouseMove, (from + to) / 2);
    g.send(QEvent::MouseMove, to);
    g.send(QEvent::MouseButtonRelease, to);
}

QPoint randomDelta(Driver &d, int reach)
{
    // Each coordinate runs from -reach to reach. With reach 60, pick(121) gives 0..120, and
    // subtracting 60 leaves -60..60.
    return QPoint(d.pick(2 * reach + 1) - reach, d.pick(2 * reach + 1) - reach);
}

void key(Driver &d, int k, Qt::KeyboardModifiers mods, const QString &text = {})
{
    // Keys go to the design canvas, the widget whose key handler runs the designer's shortcuts;
    // with no canvas the key is dropped.
    QWidget *canvas = d.view().surface().canvas();
    if (!canvas)
        return;
    QKeyEvent e(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(canvas, &e);
}

void trigger(Driver &d, const char *command)
{
    // A missing or disabled command is skipped, so a step that does not fit the current state
    // leaves everything as it was.
    if (QAction *a = d.view().command(QString::fromUtf8(command)); a && a->isEnabled())
        a->trigger();
}

// ---------------------------------------------------------------- designer

void place(Driver &d)
{
    // Any class of the palette may be chosen, by an even pick over its entries.
    const auto &palette = launcherPalette();
    d.view().designer().setPendingClass(palette[size_t(d.pick(int(palette.size())))].cls);
    click(d, pointIn(d, anyControl(d)));
    // The pending class is cleared even when the click did not place anything, so later clicks
    // select instead of placing.
    d.view().designer().setPendingClass(nullptr);
}

void select(Driver &d)
{
    // Thirty percent of clicks hold Shift and ten percent use the right button; the two choices
    // are drawn independently.
    click(d, pointIn(d, anyControl(d)), d.chance(30) ? Qt::ShiftModifier : Qt::NoModifier,
          d.chance(10) ? Qt::RightButton : Qt::LeftButton);
}

void band(Driver &d)
{
    // Seventy percent of drags start on the form; a start on a control other than the form adds
    // the Control modifier.
    Control *c = d.chance(70) ? d.view().form() : anyControl(d);
    const QPoint from = pointIn(d, c);
    // The end may be up to 200 pixels away on each axis, so it can fall outside the form.
    drag(d, from, from + randomDelta(d, 200), c == d.view().form() ? Qt::NoModifier : Qt::ControlModifier);
}

void move(Driver &d)
{
    // Alt is held on thirty percent of moves.
    const QPoint from = pointIn(d, anyControl(d));
    drag(d, from, from + randomDelta(d, 60), d.chance(30) ? Qt::AltModifier : Qt::NoModifier);
}

void resize(Driver &d)
{
    FormDesigner &designer = d.view().designer();
    // Handles are looked up only for a single selected control that is not the form; otherwise a
    // click picks one first. That click can land on the form, in which case handles may be empty
    // and the step ends.
    if (designer.selection().size() != 1 || designer.selection().front() == d.view().form())
        click(d, pointIn(d, anyControl(d)));
    const std::vector<QRect> handles = designer.handleRects();
    if (handles.empty())
        return;
    const QRect h = handles[size_t(d.pick(int(handles.size())))];
    // Anywhere on the handle, its outer half included.
    const QPoint from = h.topLeft() + QPoint(d.pick(h.width() + 2) - 1, d.pick(h.height() + 2) - 1);
    drag(d, from, from + randomDelta(d, 40), d.chance(30) ? Qt::AltModifier : Qt::NoModifier);
}

void nudge(Driver &d)
{
    static const int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    // One to three presses of the same arrow key, all with Ctrl or all with Shift.
    const int repeat = 1 + d.pick(3);
    const Qt::KeyboardModifiers mods = d.chance(50) ? Qt::ControlModifier : Qt::ShiftModifier;
    const int k = keys[d.pick(4)];
    for (int i = 0; i < repeat; ++i)
        key(d, k, mods);
}

void layoutCommand(Driver &d)
{
    FormDesigner &designer = d.view().designer();
    // Forty percent of the time one of the eight toolbar captions is triggered; twenty percent of
    // the rest (twelve percent overall) calls sizeSelection; the remaining forty-eight percent
    // calls alignSelection.
    if (d.chance(40)) {
        static const char *const toolbar[] = {"顶部对齐", "底部对齐", "左对齐",   "右对齐",
                                              "水平居中", "垂直居中", "相同宽度", "相同高度"};
        trigger(d, toolbar[d.pick(8)]);
    } else if (d.chance(20)) {
        // The argument is SameWidth plus 0, 1 or 2.
        designer.sizeSelection(layout::SameWidth + d.pick(3));
    } else {
        // The argument is any index from 0 through layout::BringToFront.
        designer.alignSelection(d.pick(layout::BringToFront + 1));
    }
}

// The verb menu's two dialogs: 控件大小修正 and Tab顺序, answered as the operator would.
void sizeAndTabDialogs(Driver &d)
{
    FormDesigner &designer = d.view().designer();
    if (d.chance(50)) {
        // The dialog is built and applied without ever being shown, so no modal event loop runs.
        SizeFixDialog dialog(designer, designer.host());
        dialog.setModes(d.pick(4), d.pick(4));
        // The values include empty, zero, malformed, very large and negative text, so apply meets
        // input it must refuse or clamp.
        static const char *const values[] = {"", "0", "1", "30", "4x", "40000", "-2"};
        dialog.setValues(QString::fromLatin1(values[d.pick(7)]), QString::fromLatin1(values[d.pick(7)]));
        dialog.apply();
        return;
    }
    TabOrderDialog dialog(designer, designer.host());
    // One to four moves, each on a randomly chosen row; the loop stops if the list has no rows.
    for (int i = d.pick(4); i >= 0 && dialog.list()->count() > 0; --i) {
        dialog.list()->setCurrentRow(d.pick(dialog.list()->count()));
        dialog.moveCurrent(d.chance(50) ? 1 : -1);
    }
    // One dialog in five is dropped without applying, so the designer must be left untouched.
    if (d.chance(80))
        dialog.apply();
}

void remove(Driver &d)
{
    static const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
    // Thirty percent of deletes first change the selection, so the delete key also meets fresh
    // selections.
    if (d.chance(30))
        select(d);
    key(d, Qt::Key_Delete, mods[d.pick(3)]);
}

void clipboard(Driver &d)
{
    // V appears twice, so half the keys are paste and a quarter each are copy and cut.
    static const int keys[] = {Qt::Key_C, Qt::Key_X, Qt::Key_V, Qt::Key_V};
    if (d.chance(30))
        select(d); // paste goes into the selected container: the same one or another
    key(d, keys[d.pick(4)], Qt::ControlModifier);
}

void undo(Driver &d)
{
    // One to three undo commands in a row; once the history is at its start the command is
    // disabled and trigger skips it.
    for (int i = 1 + d.pick(3); i > 0; --i)
        trigger(d, "撤销");
}

void redo(Driver &d)
{
    for (int i = 1 + d.pick(3); i > 0; --i)
        trigger(d, "重做");
}

// ---------------------------------------------------------------- layers pane and picker

QTreeWidgetItem *anyRow(Driver &d)
{
    QTreeWidget *tree = d.view().layers().tree();
    // Returns null when the tree has no rows, so callers must check.
    return tree->topLevelItemCount() ? tree->topLevelItem(d.pick(tree->topLevelItemCount())) : nullptr;
}

void layerSelect(Driver &d)
{
    QTreeWidget *tree = d.view().layers().tree();
    // Fifteen percent of steps only clear the selection.
    if (d.chance(15)) {
        tree->clearSelection();
        return;
    }
    QTreeWidgetItem *row = anyRow(d);
    if (!row)
        return;
    // Seventy percent of picks replace the selection and thirty percent add to it.
    if (!d.chance(30))
        tree->clearSelection();
    row->setSelected(true);
}

void layerMark(Driver &d)
{
    if (QTreeWidgetItem *row = anyRow(d)) {
        // Either checkbox column is chosen with equal odds and toggled on the item itself, so the
        // panel hears it as an item change.
        const int column = d.chance(50) ? LayersPanel::HiddenColumn : LayersPanel::LockedColumn;
        row->setCheckState(column, row->checkState(column) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void layerRestack(Driver &d)
{
    QTreeWidget *tree = d.view().layers().tree();
    const int rows = tree->topLevelItemCount();
    // A drop needs at least two rows to have anything to restack.
    if (rows < 2)
        return;
    tree->clearSelection();
    // One to four picks; a row can be picked more than once, so one to four distinct rows end up
    // selected.
    for (int i = d.pick(3); i >= 0; --i)
        tree->topLevelItem(d.pick(rows))->setSelected(true);
    // The drop as the tree hears it at the end of a drag: onto a row, or below the last one.
    QTreeWidgetItem *target = d.chance(80) ? tree->topLevelItem(d.pick(rows)) : nullptr;
    // Without a target the drop point is two pixels above the viewport's bottom edge, below the
    // last row when the rows do not fill the view.
    const QPoint at = target ? tree->visualItemRect(target).center() : QPoint(5, tree->viewport()->height() - 2);
    QMimeData mime;
    // The mime data is empty: the drop is sent straight to the viewport, as the tree receives it
    // at the end of an internal move.
    QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &drop);
}

void layerRename(Driver &d)
{
    QTreeWidgetItem *row = anyRow(d);
    if (!row)
        return;
    QTreeWidget *tree = d.view().layers().tree();
    QString name;
    switch (d.pick(4)) {
    case 0: // a name another component has
        // The picked row can be the same row, which gives it back its own name.
        name = tree->topLevelItem(d.pick(tree->topLevelItemCount()))->text(LayersPanel::NameColumn);
        break;
    case 1:
        // A name that begins with a digit and holds a space.
        name = QStringLiteral("1 bad name");
        break;
    default:
        // Cases 2 and 3 both land here, so half of the renames get Layer0 through Layer49.
        name = QStringLiteral("Layer%1").arg(d.pick(50));
    }
    row->setText(LayersPanel::NameColumn, name);
}

void layerFilter(Driver &d)
{
    // Two of the six entries are empty, so a third of the filter steps clear the filter.
    static const char *const texts[] = {"", "", "Button", "a", "zz", "Lab"};
    d.view().layers().filter()->setText(QString::fromLatin1(texts[d.pick(6)]));
}

// A double click on a row of the 问题 pane: its component (or the form) becomes the selection.
void problemsActivate(Driver &d)
{
    QTreeWidget *tree = d.view().problems().tree();
    if (tree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *item = tree->topLevelItem(d.pick(tree->topLevelItemCount()));
    // The row is scrolled into view first; if its centre still falls outside the viewport, the
    // step ends without clicking.
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    if (!tree->viewport()->rect().contains(at))
        return;
    // As the window system delivers a double click: press, release, double-click press, release.
    QWidget *viewport = tree->viewport();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // The button counts as held for the press and the double-click press, and as up for both
        // releases.
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
}

void pickerChoose(Driver &d)
{
    ComponentPicker &picker = d.view().picker();
    // The signal is emitted directly, as if the operator had chosen the entry in the list.
    if (picker.count() > 0)
        Q_EMIT picker.activated(d.pick(picker.count()));
}

// ---------------------------------------------------------------- inspector

QString anyText(Driver &d, const QString &current)
{
    // Numbers beyond the int range, hexadecimal values, set notation, enum and colour names, a
    // fraction and non-Latin text, so every row type meets values it must take or refuse.
    static const char *const texts[] = {
        "0",     "1",       "-1",       "7",  "100",  "65536",  "-2147483649",     "abc", "",         "True", "False",
        "clRed", "$00FF00", "[fsBold]", "[]", "名字", "Label1", "poDesktopCenter", "2.5", "$FFFFFFFF"};
    // A quarter of the time the current value comes back unchanged, and another 7.5% of the time
    // it comes back with "1" appended.
    if (d.chance(25))
        return current;
    if (d.chance(10))
        return current + QStringLiteral("1");
    return QString::fromUtf8(texts[d.pick(int(std::size(texts)))]);
}

QString anyRowName(Driver &d)
{
    const QStringList rows = d.view().inspector().rowNames();
    // Empty when the inspector shows no rows; callers treat an empty name as having nothing to do.
    return rows.isEmpty() ? QString() : rows[d.pick(int(rows.size()))];
}

void inspectorEdit(Driver &d)
{
    if (d.chance(30))
        select(d);
    PropertyGrid &grid = d.view().inspector();
    const QString row = anyRowName(d);
    // commit hands the text over as the row's new value, whether valid or not.
    if (!row.isEmpty())
        grid.commit(row, anyText(d, grid.valueOf(row)));
}

// Typed into a row and left there: the next save, build, close or tab switch must take it or refuse it.
void inspectorType(Driver &d)
{
    PropertyGrid &grid = d.view().inspector();
    const QString row = anyRowName(d);
    // The editor may be a line edit itself or hold one as a child; other editors are left alone.
    QWidget *editor = row.isEmpty() ? nullptr : grid.editorOf(row);
    auto *line = editor ? qobject_cast<QLineEdit *>(editor) : nullptr;
    if (!line && editor)
        line = editor->findChild<QLineEdit *>();
    // The text is only set and never committed, so it stays pending in the editor.
    if (line && line->isEnabled() && !line->isReadOnly())
        line->setText(anyText(d, line->text()));
}

void inspectorDialog(Driver &d)
{
    if (d.chance(30))
        select(d);
    PropertyGrid &grid = d.view().inspector();
    QStringList withButton;
    // Only rows whose editor holds a tool button can open a dialog.
    for (const QString &row : grid.rowNames())
        if (QWidget *editor = grid.editorOf(row); editor && editor->findChild<QToolButton *>())
            withButton << row;
    if (withButton.isEmpty())
        return;
    const QString row = withButton[d.pick(int(withButton.size()))];
    // The runner takes the place of running the dialog: it changes the dialog's fields and returns
    // whether to accept. The four known dialogs are accepted 85% of the time and any other dialog
    // half the time.
    grid.setDialogRunner([&d](QDialog &dialog) {
        if (auto *font = dynamic_cast<FontDialog *>(&dialog)) {
            if (d.chance(50))
                font->styleList()->setCurrentRow(d.pick(4));
            if (d.chance(40))
                font->familyList()->setCurrentRow(d.pick(std::max(1, font->familyList()->count())));
            if (d.chance(40))
                font->sizeBox()->setEditText(QStringList{"8", "12", "72", "-3", "abc", "9.75"}[d.pick(6)]);
            if (d.chance(30))
                font->underlineBox()->setChecked(!font->underlineBox()->isChecked());
            if (d.chance(30))
                font->colorBox()->setCurrentIndex(d.pick(font->colorBox()->count()));
            return d.chance(85);
        }
        if (auto *colour = dynamic_cast<QColorDialog *>(&dialog)) {
            // Masking keeps the low 24 bits, giving a random RGB colour with the alpha left at
            // QColor's default.
            colour->setCurrentColor(QColor::fromRgb(d.rng().generate() & 0xFFFFFF));
            return d.chance(85);
        }
        if (auto *picture = dynamic_cast<ButtonPictureDialog *>(&dialog)) {
            QString error;
            if (d.chance(30))
                picture->clear();
            else
                picture->loadFile(d.pictureFile(4 + d.pick(40), 4 + d.pick(30)), &error);
            return d.chance(85);
        }
        if (auto *picture = dynamic_cast<PictureEditorDialog *>(&dialog)) {
            if (d.chance(30))
                picture->clear();
            else
                picture->load(d.pictureFile(4 + d.pick(40), 4 + d.pick(30)));
            return d.chance(85);
        }
        return d.chance(50);
    });
    // The editor is fetched again by the row's name, and its button is clicked as the operator
    // would click it.
    if (QWidget *editor = grid.editorOf(row))
        if (auto *button = editor->findChild<QToolButton *>())
            button->click();
}

// ---------------------------------------------------------------- collection editor, pictures

void collection(Driver &d)
{
    FormDesigner &designer = d.view().designer();
    // The editor opens on the form's EmbeddedFiles property; null means it could not be opened,
    // and the step ends.
    CollectionEditor *editor = CollectionEditor::open(&designer, d.view().form(), QStringLiteral("EmbeddedFiles"));
    if (!editor)
        return;
    const int count = editor->list()->topLevelItemCount();
    if (count > 0 && d.chance(70)) {
        std::vector<int> rows;
        // One or two row picks, sorted and deduplicated, so selectRows gets distinct rows in
        // ascending order.
        for (int i = d.pick(2); i >= 0; --i)
            rows.push_back(d.pick(count));
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        editor->selectRows(rows);
    }
    // Cases 0 and 1 both add, so a third of the steps add an item; case 5 drops on a row only when
    // there are at least two items.
    switch (d.pick(6)) {
    case 0:
    case 1:
        editor->addItem();
        break;
    case 2:
        editor->deleteItems();
        break;
    case 3:
        editor->moveUp();
        break;
    case 4:
        editor->moveDown();
        break;
    default:
        if (count > 1)
            editor->dropOn(d.pick(count));
    }
    // One step in five closes the editor; otherwise this step does not close it.
    if (d.chance(20))
        editor->close();
}

void pictureDrop(Driver &d)
{
    static const char *const names[] = {"背景", "开始游戏按钮@hover", "开始游戏按钮@normal", "logo", "关闭按钮@down"};
    QStringList files;
    // One or two files, each copied from a generated picture under a name that may repeat, so the
    // list can hold the same path twice.
    for (int i = d.pick(2); i >= 0; --i) {
        const QString source = d.pictureFile(8 + d.pick(30), 8 + d.pick(20));
        const QString named = d.scratchPath(QString::fromUtf8(names[d.pick(5)]) + QStringLiteral(".png"));
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(named);
        QFile::copy(source, named);
        files << named;
    }
    Control *target = anyControl(d);
    const QRect r = target->boundsRect();
    // On the form, the point is in its client coordinates from 0 through its width and height; on
    // a control, it is offset by the control's bounds.
    QPoint at = target == d.view().form() ? QPoint(d.pick(r.width() + 1), d.pick(r.height() + 1))
                                          : r.topLeft() + QPoint(d.pick(r.width() + 1), d.pick(r.height() + 1));
    // For a control inside a container, the point is drawn over the form's whole client area
    // instead.
    if (target->parent() && target->parent() != d.view().form())
        at = QPoint(d.pick(d.view().form()->clientWidth() + 1), d.pick(d.view().form()->clientHeight() + 1));
    dropPictures(d.view().designer(), files, at);
}

// ---------------------------------------------------------------- files and tabs

void saveAndReopen(Driver &d)
{
    SkinFormView &view = d.view();
    // Three file names are reused, so saves can go back to a name already on disk.
    const QString path = d.scratchPath(QStringLiteral("skin%1.vornskin").arg(d.pick(3)));
    d.answerFiles({path});
    // && binds before ?:, so save is chosen only when the path already matches and the coin comes
    // up; otherwise saveAs takes the answered path. The coin is drawn only when the paths match.
    const bool saved = view.filePath() == path && d.chance(50) ? view.save() : view.saveAs();
    d.answerFiles({});
    if (!saved)
        return; // a value typed into the inspector was refused
    // The dump and the hidden and locked names are taken before reopening, so checkReopened can
    // compare them with what open loads.
    const QString dump = skinDump(view);
    const QStringList hidden = view.layers().hiddenNames(), locked = view.layers().lockedNames();
    d.answerFiles({path});
    view.open();
    d.answerFiles({});
    // Opening starts a new history, so the round trip's starting skin is taken from the reopened
    // one.
    d.historyStarted();
    d.checkReopened(dump, hidden, locked);
}

void closeAndReopen(Driver &d)
{
    // Read before the tab is replaced, so the open callback can go back to the same file.
    const QString before = d.view().filePath();
    const QString path = d.scratchPath(QStringLiteral("closed.vornskin"));
    static const dialogs::Answer answers[] = {dialogs::Answer::Yes, dialogs::Answer::No, dialogs::Answer::Cancel};
    d.answerFiles({path});
    // The closing question is answered Yes, No or Cancel; with Yes, a save can take the answered
    // path. The result is not checked: a refused close keeps the old tab.
    d.replaceTab(int(answers[d.pick(3)]), [&](SkinFormView &view) {
        // Opens the previous file if it exists, otherwise the closed.vornskin save if one was
        // written, otherwise the default skin.
        const QString open = QFileInfo::exists(before) ? before : QFileInfo::exists(path) ? path : QString();
        if (open.isEmpty())
            view.openForm(defaultSkinForm());
        else
            view.loadSkin(open, false);
    });
    d.answerFiles({});
}

void tabSwitch(Driver &d)
{
    // leaving runs what switching to another tab would, including handling any value left typed in
    // the inspector.
    d.view().leaving();
}

// A layered design made in memory: a background and a few named layers.
class MemoryDesign : public design::LayeredDesign {
public:
    design::RgbaImage pixels(int index) const override
    {
        // Every byte of a layer has the same value, 40 + 30 × index. For example, the background
        // (index 0) is 40 and index 4 is 160, with four bytes per pixel.
        const QRect b = layers[size_t(index)].bounds;
        design::RgbaImage img;
        img.width = b.width();
        img.height = b.height();
        img.pixels.assign(size_t(b.width()) * size_t(b.height()) * 4, static_cast<unsigned char>(40 + index * 30));
        return img;
    }
};

void importDesignTab(Driver &d)
{
    MemoryDesign design;
    // The design is 200..599 wide and 150..449 high.
    design.width = 200 + d.pick(400);
    design.height = 150 + d.pick(300);
    static const char *const names[] = {"开始游戏按钮@normal", "开始游戏按钮@hover", "关闭按钮", "logo", "文字"};
    auto layer = [](const QString &name, QRect bounds, bool hidden) {
        design::DesignLayer l;
        l.name = name;
        l.bounds = bounds;
        l.hidden = hidden;
        return l;
    };
    design.layers.push_back(layer(QStringLiteral("背景"), QRect(0, 0, design.width, design.height), false));
    // One to four more layers; names can repeat and bounds can reach past the design's right or
    // bottom edge.
    for (int i = d.pick(4); i >= 0; --i)
        design.layers.push_back(
            layer(QString::fromUtf8(names[d.pick(5)]),
                  QRect(d.pick(design.width - 20), d.pick(design.height - 20), 8 + d.pick(60), 8 + d.pick(40)),
                  d.chance(10)));
    // The closing question is answered No, and the import's report is not looked at.
    d.replaceTab(int(dialogs::Answer::No), [&](SkinFormView &view) {
        design::ImportReport report;
        view.openForm(design::importDesign(design, &report));
    });
}

void newSkin(Driver &d)
{
    // The question is answered No or Cancel with equal odds; the answer list is cleared afterwards
    // so no later box takes it.
    d.answerBoxes({int(d.chance(50) ? dialogs::Answer::No : dialogs::Answer::Cancel)});
    d.view().newSkin();
    d.answerBoxes({});
    // A new skin starts an empty history. 取消 keeps the skin and its history, which may have gained the
    // value left typed in the inspector: 新建 confirms it before it asks.
    if (d.view().document().undoStack()->count() == 0)
        d.historyStarted();
}

void writeScratch(const QString &path, const QByteArray &bytes)
{
    // A failed open or a short write throws a Failure, which ends the run.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw Failure("cannot write the scratch file " + path.toStdString());
}

// 生成登陆器 or 批量生成…, answered at random (a bad channel table row, no folder, 取消 half-way included).
// The build works on a copy of the skin: the skin, its history and the views stay as they were.
void build(Driver &d)
{
    SkinFormView &view = d.view();
    const QString folder = d.scratchPath(QStringLiteral("launchers"));
    QDir().mkpath(folder);
    TOptInfoRec options;
    // One build in ten gets channel 0 instead of 7.
    options.channel = d.chance(90) ? 7 : 0;
    options.gamelsturl = QStringLiteral("http://lists.example/%s.txt");
    options.gamename = QStringLiteral("龙腾");
    writeScratch(d.scratchPath(QStringLiteral("opt.txt")), encodeChannelOptions(options));
    view.build().setPlaces({d.scratchPath(QStringLiteral("opt.txt")), folder});
    // Decided once, so both the save-path question and the batch build's folder chooser get an
    // answer or get none.
    const bool givePath = d.chance(80);
    // The questions answer the config dialog (declined 10% of the time), the save path (empty
    // without givePath), and a message that is ignored.
    view.build().setQuestions({[&d](QWidget *, const GameConfig &shown) {
                                   return d.chance(90) ? std::optional<GameConfig>(shown) : std::nullopt;
                               },
                               [folder, givePath](QWidget *, const QString &suggested) {
                                   return givePath ? QDir(folder).filePath(QFileInfo(suggested).fileName()) : QString();
                               },
                               [](QWidget *, const QString &) {}});
    if (d.chance(50)) {
        view.buildLauncher();
    } else {
        const QString table = d.scratchPath(QStringLiteral("channels.csv"));
        // One table in five has a non-numeric channel in its last row.
        writeScratch(table, d.chance(20) ? QByteArray("gamename,channel\n一区,1\n二区,x\n")
                                         : QByteArray("gamename,channel\n一区,1\n二区,2\n三区,3\n"));
        // Without givePath only the table is answered, so the folder chooser comes back empty.
        d.answerFiles(givePath ? QStringList{table, folder} : QStringList{table});
        view.buildLaunchers();
    }
    if (d.chance(30))
        view.build().cancel();
    // The wait runs up to 120000 ms; a build that has not ended by then is a failure.
    const bool ended = view.build().waitForFinished(120000);
    d.answerFiles({});
    if (!ended)
        throw Failure("the build did not end within two minutes");
}

// An action's name and draw weight, paired with the function that carries it out.
struct Entry {
    Action action;
    void (*run)(Driver &);
};

const std::vector<Entry> &entries()
{
    // A step refers to its action by index into this list, so inserting or reordering entries
    // changes what recorded sequences replay. The weights add up to 114; for example, select is
    // drawn 12 times in 114.
    static const std::vector<Entry> list = {
        {{"place", 6}, place},
        {{"select", 12}, select},
        {{"band", 4}, band},
        {{"move", 8}, move},
        {{"resize", 6}, resize},
        {{"nudge", 5}, nudge},
        {{"layout", 5}, layoutCommand},
        {{"size-tab-dialog", 2}, sizeAndTabDialogs},
        {{"delete", 5}, remove},
        {{"clipboard", 6}, clipboard},
        {{"undo", 8}, undo},
        {{"redo", 5}, redo},
        {{"layer-select", 4}, layerSelect},
        {{"layer-mark", 4}, layerMark},
        {{"layer-restack", 2}, layerRestack},
        {{"layer-rename", 2}, layerRename},
        {{"layer-filter", 1}, layerFilter},
        {{"picker", 2}, pickerChoose},
        {{"problems", 2}, problemsActivate},
        {{"inspect-edit", 7}, inspectorEdit},
        {{"inspect-type", 2}, inspectorType},
        {{"inspect-dialog", 4}, inspectorDialog},
        {{"collection", 3}, collection},
        {{"picture-drop", 2}, pictureDrop},
        {{"save-reopen", 2}, saveAndReopen},
        {{"close-reopen", 1}, closeAndReopen},
        {{"tab-switch", 1}, tabSwitch},
        {{"import", 1}, importDesignTab},
        {{"new", 1}, newSkin},
        {{"build", 1}, build},
    };
    return list;
}

} // namespace

const std::vector<Action> &actions()
{
    // Built once in the same order as entries(), so an index means the same action in both lists.
    static const std::vector<Action> list = [] {
        std::vector<Action> out;
        for (const Entry &e : entries())
            out.push_back(e.action);
        return out;
    }();
    return list;
}

void perform(Driver &driver, int index)
{
    // No range check is made here: the index must be below the number of entries.
    entries()[size_t(index)].run(driver);
}

} // namespace designerfuzz
