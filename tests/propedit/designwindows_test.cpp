// The windows of the design-time editors: component editors' verbs in the right-click menu, the collection
// editor on the form's embedded files (every change one undo step, seen by `vorn skin dump`), the toolbar
// sizes of design windows, and the picture and colour dialogs that write only when confirmed.
#include "designer/designsurface.h"
#include "designer/formdesigner.h"
#include "designer/skindocument.h"
#include "framework/colors.h"
#include "framework/picture.h"
#include "framework/propertyaccess.h"
#include "propedit/collectioneditor.h"
#include "propedit/componenteditors.h"
#include "propedit/designertools.h"
#include "propedit/designtimeeditors.h"
#include "propedit/editordialogs.h"
#include "propedit/editorservices.h"
#include "propedit/fontdialog.h"
#include "propedit/pictureeditor.h"
#include "propedit/propertytree.h"
#include "propedit/verbmenu.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/peers/peerbase.h"

#include <QApplication>
#include <QBuffer>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Encodes a solid red w by h image as PNG bytes in memory, so a test can write a real picture file
// without shipping one; the picture dialog test writes a 20 by 10 one as its loadable file.
QByteArray png(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A label editor with two verbs, the second checked by PrepareMenuItem.
struct LabelVerbs : ComponentEditor {
    using ComponentEditor::ComponentEditor;
    // Records the index of each verb run, in order, and is shared by every LabelVerbs instance; a
    // test clears it before triggering, so the expectation holds only the verbs that test ran.
    static inline std::vector<int> ran;
    int verbCount() const override { return 2; }
    QString verbCaption(int i) const override { return i == 0 ? QStringLiteral("甲") : QStringLiteral("乙"); }
    // Verb 0 is left uncheckable, so its action reports not checked, while verb 1 becomes
    // checkable and checked; the menu test reads both states back.
    void prepareMenuItem(int i, QAction *item) override
    {
        item->setCheckable(i == 1);
        item->setChecked(i == 1);
    }
    // Runs nothing but the record, so a triggered action can be traced back to the verb index it
    // carries.
    void executeVerb(int i) override { ran.push_back(i); }
};

// Fixture with a form holding a label named Info and a button named StartBtn, shown on a design
// canvas under a FormDesigner; editor reports go into reports so tests can count messages.
class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        installLauncherPeers();
        auto *label = new TuLable(doc.form());
        label->setName(QStringLiteral("Info"));
        label->setParent(doc.form());
        label->setBounds(10, 10, 80, 16);
        auto *button = new TuStartBtton(doc.form());
        button->setName(QStringLiteral("StartBtn"));
        button->setParent(doc.form());
        button->setBounds(10, 40, 40, 20);
        canvas = new DesignCanvas;
        designer = std::make_unique<FormDesigner>(doc);
        canvas->setDesigner(designer.get());
        canvas->showForm(doc.form()->widget());
        // Design begins only after the canvas holds both the designer and the form's widget.
        designer->beginDesign(canvas);
        verbs = new VerbMenu(*designer, canvas);
        // The form's collection verb reaches CollectionEditor through this opener, which turns the
        // IDesigner back into its FormDesigner and opens a window for the owner and property;
        // openFiles and the double-click step depend on it.
        setCollectionOpener([](IDesigner *d, Component *owner, const QString &property) {
            CollectionEditor::open(FormDesigner::from(d), owner, property);
        });
        // Every message an editor reports is appended to reports instead of being shown, so a test
        // can count refusals, such as the single one for a non-picture file.
        editorServices().report = [this](QWidget *, const QString &text) { reports << text; };
        canvas->show();
        // Mouse events and menu positions need a window on screen, so setup fails here if the
        // canvas is never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas));
    }
    void TearDown() override
    {
        // Resetting the services drops the report hook, which captures this fixture, before the
        // fixture goes away.
        editorServices() = {};
        designer.reset(); // closes the collection editors of the designer
        // Events queued by closing the designer's windows are handled while the canvas still
        // exists.
        QApplication::processEvents();
        delete canvas;
    }
    // Sends a right-button press and release at a point in widget coordinates, with matching
    // window and global positions, then reads the verb menu the designer built: each action's
    // text, or "-" for a separator. No menu gives an empty list.
    QStringList menuEntries(QWidget *widget, QPoint at)
    {
        const QPoint g = widget->mapToGlobal(at);
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The press carries RightButton among the held buttons and the release carries none,
            // as a real click would.
            QMouseEvent e(type, at, widget->mapTo(widget->window(), at), g, Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, {});
            QApplication::sendEvent(widget, &e);
        }
        QStringList out;
        if (!designer->verbMenu())
            return out;
        for (QAction *a : designer->verbMenu()->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    // Closes the open verb menu and waits one millisecond so the close is processed before the
    // next right-click builds a new menu.
    void closeMenu()
    {
        designer->verbMenu()->close();
        QTest::qWait(1);
    }
    // Selects only the form and runs verb 0 of the form's component editor, which opens the
    // EmbeddedFiles collection editor; returns the newest open editor, or null when none is open.
    CollectionEditor *openFiles()
    {
        designer->selectOnly(doc.form());
        componentEditors().editorFor(doc.form(), designer->designerInterface())->executeVerb(0);
        return CollectionEditor::openEditors().empty() ? nullptr : CollectionEditor::openEditors().back();
    }
    // Saves the document into a temporary directory and runs the built executable as "skin dump"
    // on it, returning its standard output; it waits at most 30 seconds, and a run that fails or
    // is cut short yields whatever output was read.
    QString dump()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.vornskin"));
        doc.save(path);
        QProcess p;
        p.start(QStringLiteral(VORN_EXE), {QStringLiteral("skin"), QStringLiteral("dump"), path});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    SkinDocument doc;
    DesignCanvas *canvas = nullptr;
    std::unique_ptr<FormDesigner> designer;
    VerbMenu *verbs = nullptr;
    QStringList reports;
};

// Lists each item's path in collection order, casting every item to TEmbeddedFileItem, since these
// tests fill only the form's embedded files.
QStringList paths(const Collection &c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << static_cast<TEmbeddedFileItem *>(c.item(i))->path();
    return out;
}

} // namespace

TEST_F(Windows, ComponentEditorVerbsComeFirstInTheMenu)
{
    // Registers LabelVerbs for TuLable, so the label's menu gains its two verbs while the form and
    // the button keep their own.
    componentEditors().add(&TuLable::staticClassInfo(),
                           [](Component *c, IDesigner *d) { return std::make_unique<LabelVerbs>(c, d); });
    QWidget *form = doc.form()->widget();
    // The point 290,190 is on the form outside both controls; the form's menu opens with its
    // collection verb, then a separator, then the fixed commands.
    EXPECT_EQ(menuEntries(form, {290, 190}).join(u' '), QStringLiteral("编辑 EmbeddedFiles... - 编辑 Tab顺序"));
    closeMenu();
    QWidget *info = dynamic_cast<Control *>(doc.form()->findComponent(QStringLiteral("Info")))->widget();
    // The label's two verbs come first, then a separator, then the fixed commands, which for a
    // control include more entries than for the form.
    EXPECT_EQ(menuEntries(info, {3, 3}).join(u' '), QStringLiteral("甲 乙 - 编辑 Tab顺序 控件 位置和大小"));
    const auto actions = designer->verbMenu()->actions();
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isChecked());
    EXPECT_EQ(actions[1]->data().toInt(), 256); // verbs are tagged from 255
    LabelVerbs::ran.clear();
    // Triggering the action must call executeVerb with the index it carries, 1, and with nothing
    // else.
    actions[1]->trigger();
    EXPECT_EQ(LabelVerbs::ran, std::vector<int>{1});
    closeMenu();
    // A button has no editor of its own and no collection: nothing above the fixed commands.
    QWidget *button = dynamic_cast<Control *>(doc.form()->findComponent(QStringLiteral("StartBtn")))->widget();
    EXPECT_EQ(menuEntries(button, {3, 3}).front(), QStringLiteral("编辑"));
    closeMenu();
    // A double click runs the default verb: the form's opens its embedded files.
    QTest::mouseDClick(form, Qt::LeftButton, {}, QPoint(290, 190));
    // Exactly one collection editor must be open, and it must edit EmbeddedFiles.
    ASSERT_EQ(CollectionEditor::openEditors().size(), 1u);
    EXPECT_EQ(CollectionEditor::openEditors().front()->property(), QStringLiteral("EmbeddedFiles"));
}

TEST_F(Windows, CollectionEditorEditsTheEmbeddedFilesOneUndoStepEach)
{
    CollectionEditor *editor = openFiles();
    ASSERT_TRUE(editor);
    // The title names the owner and the property it edits.
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("编辑 LoginForm.EmbeddedFiles"));
    EXPECT_EQ(openFiles(), editor); // one window per property
    Collection &files = *doc.form()->embeddedFiles();
    for (const char *path : {"a.dat", "b.dat"}) {
        // Each new item is selected alone, and its path is committed through the editor's property
        // tree.
        editor->addItem();
        ASSERT_EQ(editor->selectedItems().size(), 1u);
        ASSERT_TRUE(editor->properties()->commit(QStringLiteral("Path"), QString::fromLatin1(path)));
    }
    // Typed into the row's own editor, as the operator does.
    editor->addItem();
    QTreeWidget *rows = editor->properties()->tree();
    rows->setCurrentItem(rows->topLevelItem(0));
    auto *typing = rows->itemWidget(rows->topLevelItem(0), 1)->findChild<QLineEdit *>();
    ASSERT_TRUE(typing);
    QTest::keyClicks(typing, QStringLiteral("c.dat"));
    QTest::keyClick(typing, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(editor->properties()->valueOf(QStringLiteral("Path")), QStringLiteral("c.dat"));
    // Six steps: three adds and three path commits, each its own step.
    EXPECT_EQ(doc.undoStack()->count(), 6);
    editor->selectRows({0}); // another item's text is a step of its own
    ASSERT_TRUE(editor->properties()->commit(QStringLiteral("FileName"), QStringLiteral("x")));
    editor->selectRows({1});
    ASSERT_TRUE(editor->properties()->commit(QStringLiteral("FileName"), QStringLiteral("y")));
    // The two FileName commits on different items add two more steps, giving eight.
    EXPECT_EQ(doc.undoStack()->count(), 8);
    doc.undoStack()->undo();
    doc.undoStack()->undo();
    // Undoing both commits restores item 1's row text to its index and path.
    EXPECT_EQ(editor->list()->topLevelItem(1)->text(0), QStringLiteral("1 - b.dat"));
    EXPECT_EQ(designer->selection(), std::vector<Component *>{doc.form()}); // the owner stays selected

    editor->selectRows({2});
    // Moving row 2, c.dat, up one swaps it with b.dat: a, b, c becomes a, c, b.
    editor->moveUp();
    EXPECT_EQ(paths(files), (QStringList{"a.dat", "c.dat", "b.dat"}));
    editor->selectRows({0, 1});
    editor->moveUp(); // a block holding the first item stays at the top
    EXPECT_EQ(paths(files), (QStringList{"a.dat", "c.dat", "b.dat"}));
    // Moving rows 0 and 1 down by one puts b.dat from row 2 above them: a, c, b becomes b, a, c.
    editor->moveDown();
    EXPECT_EQ(paths(files), (QStringList{"b.dat", "a.dat", "c.dat"}));
    editor->selectRows({2});
    // Dropping the selected row 2, c.dat, on row 0 puts it before b.dat: b, a, c becomes c, b, a.
    editor->dropOn(0);
    EXPECT_EQ(paths(files), (QStringList{"c.dat", "b.dat", "a.dat"}));
    // The saved document's dump shows the quoted paths in the new order, so the reorder reached
    // the saved file and not only the list.
    const QString text = dump();
    const int c = text.indexOf(QStringLiteral("'c.dat'")), b = text.indexOf(QStringLiteral("'b.dat'")),
              a = text.indexOf(QStringLiteral("'a.dat'"));
    EXPECT_TRUE(c > 0 && c < b && b < a) << text.toStdString();

    editor->selectRows({1});
    const int steps = doc.undoStack()->index();
    // Deleting row 1, b.dat, is one undo step, and the selection moves to the item that took its
    // place, a.dat.
    editor->deleteItems();
    EXPECT_EQ(paths(files), (QStringList{"c.dat", "a.dat"}));
    EXPECT_EQ(editor->selectedItems(), std::vector<CollectionItem *>{files.item(1)}); // the next one
    EXPECT_EQ(doc.undoStack()->index(), steps + 1);
    EXPECT_FALSE(dump().contains(QStringLiteral("b.dat")));
    // One undo puts b.dat back at its old position, and the editor's list regains its row.
    doc.undoStack()->undo();
    EXPECT_EQ(paths(files), (QStringList{"c.dat", "b.dat", "a.dat"}));
    EXPECT_EQ(editor->list()->topLevelItemCount(), 3);
    // Undoing everything empties the collection, and the editor's list follows it.
    while (doc.undoStack()->canUndo())
        doc.undoStack()->undo();
    EXPECT_EQ(files.count(), 0);
    EXPECT_EQ(editor->list()->topLevelItemCount(), 0);
    // With no rows, select-all selects nothing, so the delete adds no step and redo stays
    // possible.
    editor->selectAllCmd()->trigger();
    editor->deleteItems(); // nothing selected, nothing happens
    EXPECT_EQ(doc.undoStack()->canRedo(), true);

    // Quitting the design closes the window.
    QPointer<CollectionEditor> alive(editor);
    designer->quitDesign();
    QApplication::processEvents();
    QTest::qWait(1);
    EXPECT_TRUE(!alive || !alive->isVisible());
}

TEST_F(Windows, DeletingEveryItemClearsInOneStep)
{
    Collection &files = *doc.form()->embeddedFiles();
    CollectionEditor *editor = openFiles();
    // Four adds make four steps before the whole list is selected.
    for (int i = 0; i < 4; ++i)
        editor->addItem();
    editor->selectAllCmd()->trigger();
    const int steps = doc.undoStack()->index();
    // Deleting every selected item is one step, not four, and leaves nothing selected.
    editor->deleteItems();
    EXPECT_EQ(files.count(), 0);
    EXPECT_TRUE(editor->selectedItems().empty());
    EXPECT_EQ(doc.undoStack()->index(), steps + 1);
}

TEST(ToolbarDesignWindow, SplitterSnapsBetweenSmallAndLargeToolbars)
{
    struct Case {
        int current, requested, result;
    };
    // Each case is current height, requested height, result. From 30 a request of 44 or more gives
    // 44 and 43 stays 30; from 44 a request of 31 stays 44, while 30 or less gives 30.
    for (const Case &c :
         {Case{30, 44, 44}, Case{30, 60, 44}, Case{30, 43, 30}, Case{44, 31, 44}, Case{44, 30, 30}, Case{44, 10, 30}})
        EXPECT_EQ(ToolbarDesignWindow::snapToolbarHeight(c.current, c.requested), c.result)
            << c.current << " " << c.requested;
    ToolbarDesignWindow w;
    auto *a = w.toolBar()->addAction(QStringLiteral("Add"));
    a->setToolTip(QStringLiteral("Add New"));
    auto *wide = w.toolBar()->addAction(QStringLiteral("全部移到最后"));
    // Large buttons switch on text under the icons, and the bar grows to at least 44.
    w.setLargeButtons(true);
    EXPECT_TRUE(w.textLabelsCmd()->isChecked());
    EXPECT_EQ(w.toolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_GE(w.toolbarHeight(), 44);
    // No caption is cut: every button is at least as big as its icon and caption need, and the bar holds it.
    for (QAction *action : {a, wide}) {
        QWidget *b = w.toolBar()->widgetForAction(action);
        ASSERT_TRUE(b);
        EXPECT_GE(b->width(), b->sizeHint().width()) << action->text().toStdString();
        EXPECT_GE(b->height(), b->sizeHint().height()) << action->text().toStdString();
        EXPECT_GE(w.toolbarHeight(), b->height());
    }
    // Switching text labels off through its command also clears large buttons and returns the bar
    // to 30.
    w.textLabelsCmd()->trigger();
    EXPECT_FALSE(w.largeButtons());
    EXPECT_EQ(w.toolbarHeight(), 30);
}

TEST(PictureEditorDialog, LargePicturesScaleByTheSmallerRatio)
{
    // 1000 by 500 into 300 by 200: the width ratio 0.3 is smaller than the height ratio 0.4,
    // giving 300 by 150 at the top left.
    EXPECT_EQ(PictureEditorDialog::placement({1000, 500}, {300, 200}), QRect(0, 0, 300, 150));
    EXPECT_EQ(PictureEditorDialog::placement({500, 1000}, {300, 200}), QRect(0, 0, 100, 200));
    // Ratios 0.3 and 0.222; the smaller gives 1000 times 0.222, so 222, by 200.
    EXPECT_EQ(PictureEditorDialog::placement({1000, 900}, {300, 200}), QRect(0, 0, 222, 200)); // fits both ways
    // A picture that already fits is not scaled but centred: (300-100)/2 = 100 and (200-50)/2 =
    // 75.
    EXPECT_EQ(PictureEditorDialog::placement({100, 50}, {300, 200}), QRect(100, 75, 100, 50));
}

TEST_F(Windows, PictureAndColourDialogsWriteOnlyWhenConfirmed)
{
    auto *image = new TuImage(doc.form());
    image->setName(QStringLiteral("Img"));
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("p.png")), bad = dir.filePath(QStringLiteral("p.txt"));
    {
        QFile f(good);
        f.open(QIODevice::WriteOnly);
        f.write(png(20, 10));
        QFile t(bad);
        t.open(QIODevice::WriteOnly);
        t.write("no picture");
    }
    // editorOf walks all properties of one component with these design-time settings and takes the
    // editor whose property has the given name, or returns empty when none matches.
    const EditorSettings s = designTimeSettings(&doc, designer->designerInterface());
    auto editorOf = [&](Component *c, const char *name) {
        for (auto &e : componentProperties(std::vector<Persistent *>{c}, KindFilter::All, s))
            if (e->prop().name == QLatin1String(name))
                return std::move(e);
        return std::unique_ptr<PropertyEditor>();
    };
    auto picture = editorOf(image, "Picture");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->valueText(), QStringLiteral("(None)"));
    bool confirm = false;
    // The hook replaces the modal run: the text file must fail with one report and leave the
    // dialog's picture empty, the PNG must then load, and confirm becomes the dialog's result.
    editorServices().runDialog = [&](QDialog &d) {
        auto &dialog = dynamic_cast<PictureEditorDialog &>(d);
        EXPECT_FALSE(dialog.load(bad)); // refused with a message; the copy stays
        EXPECT_EQ(reports.size(), 1);
        EXPECT_TRUE(dialog.picture().isEmpty());
        EXPECT_TRUE(dialog.load(good));
        return confirm;
    };
    runDesignDialog(*picture, canvas, designer.get());
    EXPECT_EQ(doc.undoStack()->count(), 0); // cancelled after a load: nothing written
    confirm = true;
    reports.clear();
    runDesignDialog(*picture, canvas, designer.get());
    // Confirmed, the loaded PNG is written as one step, and the value text names its image class.
    EXPECT_EQ(doc.undoStack()->count(), 1);
    EXPECT_EQ(picture->valueText(), QStringLiteral("(TPngImage)"));
    picture->setValueText(QStringLiteral("anything")); // only the empty text does something
    EXPECT_EQ(doc.undoStack()->count(), 1);
    // An empty text clears the picture back to "(None)".
    picture->setValueText(QString());
    EXPECT_EQ(picture->valueText(), QStringLiteral("(None)"));

    // The colour dialog: Cancel writes nothing, OK writes the chosen colour.
    auto color = editorOf(doc.form(), "Color");
    ASSERT_TRUE(color);
    const QString before = color->valueText();
    const int steps = doc.undoStack()->count();
    // The hook picks pure blue and returns confirm; the property shows clBlue only after a
    // confirmed run.
    editorServices().runDialog = [&](QDialog &d) {
        dynamic_cast<QColorDialog &>(d).setCurrentColor(QColor(0, 0, 255));
        return confirm;
    };
    confirm = false;
    runDesignDialog(*color, canvas, designer.get());
    EXPECT_EQ(color->valueText(), before);
    EXPECT_EQ(doc.undoStack()->count(), steps);
    confirm = true;
    runDesignDialog(*color, canvas, designer.get());
    EXPECT_EQ(color->valueText(), QStringLiteral("clBlue"));
}

TEST_F(Windows, TheEnglishDocksFontDialogWritesOnlyWhatChangedToEverySelectedComponent)
{
    auto *a = new TuLable(doc.form());
    a->setName(QStringLiteral("A"));
    auto *b = new TuLable(doc.form());
    b->setName(QStringLiteral("B"));
    // B gets its own font name, and the stack is cleared so that step counts start at zero.
    doc.setProperty({b}, QStringLiteral("Font.Name"), QStringLiteral("Tahoma"));
    doc.undoStack()->clear();
    const EditorSettings s = designTimeSettings(&doc, designer->designerInterface());
    std::unique_ptr<PropertyEditor> font;
    // One Font editor is built for both labels, so a single dialog run edits both.
    for (auto &e : componentProperties(std::vector<Persistent *>{a, b}, KindFilter::All, s))
        if (e->prop().name == QLatin1String("Font"))
            font = std::move(e);
    ASSERT_TRUE(font);
    // change acts on the dialog before OK is returned; it starts empty, to confirm with no edits.
    std::function<void(FontDialog &)> change = [](FontDialog &) {};
    editorServices().runDialog = [&](QDialog &d) {
        change(dynamic_cast<FontDialog &>(d));
        return true;
    };
    runDesignDialog(*font, canvas, designer.get()); // OK, nothing changed
    EXPECT_EQ(doc.undoStack()->count(), 0);
    // Size 12 typed into the size box; both labels end with height -16 from one step.
    change = [](FontDialog &d) { d.sizeBox()->setEditText(QStringLiteral("12")); };
    runDesignDialog(*font, canvas, designer.get());
    EXPECT_EQ(doc.undoStack()->count(), 1);
    EXPECT_EQ(a->font()->height(), -16);
    EXPECT_EQ(b->font()->height(), -16);
    EXPECT_EQ(b->font()->name(), QStringLiteral("Tahoma")); // the name was not touched: each keeps its own
    // The hook captures this test's locals, so it is cleared before they go away.
    editorServices().runDialog = {};
}

TEST_F(Windows, TheEnglishDockFollowsTheSelectionAndStartsHidden)
{
    auto *editors = new DesignEditors(*designer, canvas);
    QAction *toggle = editors->dockAction();
    EXPECT_EQ(toggle->text(), QStringLiteral("属性(英文)"));
    // The dock action starts unchecked, and no dock is shown until it is triggered.
    EXPECT_FALSE(toggle->isChecked());
    Component *info = doc.form()->findComponent(QStringLiteral("Info"));
    designer->selectOnly(info);
    // The action builds the dock on first use, shows it with the selection made before, and follows it.
    toggle->trigger();
    PropertiesDock &dock = editors->dock();
    EXPECT_TRUE(dock.isVisible());
    EXPECT_TRUE(toggle->isChecked());
    // Closing the dock unchecks its action, so the action mirrors the dock's visibility.
    dock.close();
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_TRUE(dock.isVisible());
    PropertyTree *rows = dock.page(PropertiesManager::Properties);
    EXPECT_EQ(rows->valueOf(QStringLiteral("Name")), QStringLiteral("Info"));
    // A Caption committed on the Properties page is written straight to the selected label.
    EXPECT_TRUE(rows->commit(QStringLiteral("Caption"), QStringLiteral("说明")));
    EXPECT_EQ(readProperty(*info, QStringLiteral("Caption")).toString(), QStringLiteral("说明"));
    EXPECT_TRUE(dock.page(PropertiesManager::Events)->tree()->topLevelItemCount() > 0);

    // Ctrl+click on a reference row selects the component it names; a plain click does not.
    Component *button = doc.form()->findComponent(QStringLiteral("StartBtn"));
    // Points the button's CustomHint at the label, so its row is a reference row.
    writeProperty(*button, QStringLiteral("CustomHint"), Value(static_cast<Persistent *>(info)));
    designer->selectOnly(button);
    QTreeWidget *tree = rows->tree();
    QTreeWidgetItem *hint = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == QLatin1String("CustomHint"))
            hint = tree->topLevelItem(i);
    ASSERT_TRUE(hint);
    const QPoint at = tree->visualItemRect(hint).center() - QPoint(tree->columnWidth(0) / 2, 0);
    // A plain click first, then a Ctrl+click: the selection stays on the button, then moves to the
    // label the row names.
    for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, mods, at);
        QApplication::processEvents();
        ASSERT_EQ(designer->selection().size(), 1u);
        EXPECT_EQ(designer->selection().front(), mods ? info : button) << int(mods);
    }
    // The component goes: the dock lets go of it before anything reads it.
    designer->deleteSelection();
    EXPECT_TRUE(dock.manager().selection().empty() ||
                dock.manager().selection().front() != static_cast<Persistent *>(info));
    // Undo restores the label before the editors are deleted.
    doc.undoStack()->undo();
    delete editors;
}
