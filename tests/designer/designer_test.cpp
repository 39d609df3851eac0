// The skin document and the form designer: every edit undoable back to the exact stream, paste that
// cannot damage the form, the checked property API, the layout and handle rules, and the designer driven
// with the mouse and the keyboard.
#include "designer/componentclipboard.h"
#include "designer/componentpicker.h"
#include "designer/designsurface.h"
#include "designer/editcommands.h"
#include "designer/formdesigner.h"
#include "designer/layoutrules.h"
#include "designer/sizetaborderdialogs.h"
#include "designer/skindocument.h"
#include "framework/componentstream.h"
#include "framework/error.h"
#include "framework/propertyaccess.h"
#include "framework/textform.h"
#include "propedit/propertygrideditors.h"
#include "qtprint.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/peers/peerbase.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Builds an 8×8 PNG filled with one colour. Different colours give different bytes, so the paste
// tests can check that each picture was carried over by comparing its data.
QByteArray png(QColor c)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Creates a control owned by `owner` and shown inside `parent`. The two may differ: the edit built
// in fill is owned by the form but sits inside the tree. The bounds are set after the parent.
template <class T> T *place(WinControl &parent, Component &owner, const char *name, QRect r)
{
    auto *c = new T(&owner);
    c->setName(QString::fromLatin1(name));
    c->setParent(&parent);
    c->setBounds(r.x(), r.y(), r.width(), r.height());
    return c;
}

// Writes the form's component stream and turns it into text. The tests compare two of these texts
// to decide that two states of the skin are exactly the same.
QString dump(const Component &form)
{
    return streamToText(writeComponentStream(form));
}

// A small skin: two buttons with pictures, a label the first button refers to, a tree holding an edit.
void fill(TuForm &form)
{
    // The client size of 300×200 is what the canvas tests count from, for example the corner at
    // 300 + 3, 200 + 3.
    form.setClientWidth(300);
    form.setClientHeight(200);
    auto *a = place<TuStartBtton>(form, form, "StartBtn", {10, 10, 40, 20});
    a->picture()->setData(png(Qt::red));
    a->pictureHot()->setData(png(Qt::green));
    auto *b = place<TuCloseButton>(form, form, "CloseBtn", {100, 10, 20, 20});
    b->picture()->setData(png(Qt::blue));
    auto *info = place<TuLable>(form, form, "Info", {10, 50, 80, 16});
    info->setCaption(QStringLiteral("说明"));
    // StartBtn refers to Info through CustomHint. The delete and paste tests check what becomes of
    // this reference.
    a->setProperty(QStringLiteral("CustomHint"), Value(static_cast<Persistent *>(info)));
    auto *tree = place<TuTreeView>(form, form, "Tree", {150, 60, 120, 100});
    // Inner is owned by the form but placed inside Tree. So the picker lists it among the form's
    // components, and a copy of Tree takes Inner along.
    place<TuEdit>(*tree, form, "Inner", {5, 5, 60, 20});
}

// Looks the name up in the form and casts the result to Control. The result is nullptr when no
// component has that name or the component is not a Control, which the delete tests rely on.
Control *find(SkinDocument &doc, const char *name)
{
    return dynamic_cast<Control *>(doc.form()->findComponent(QString::fromLatin1(name)));
}

// Every test that uses this fixture starts from the same filled skin, with nothing on the undo
// stack. The tests that assert a count of 0 depend on that.
struct Doc : ::testing::Test {
    void SetUp() override
    {
        // The launcher classes are registered before the form is filled, and again in each test,
        // so each test sets up the same way whatever order the tests run in.
        registerLauncherClasses();
        fill(*doc.form());
    }
    SkinDocument doc;
};

// The designer on screen: the form on a canvas, offscreen.
struct Designer : Doc {
    // The steps run in this order: peers are installed before the form widget is shown on the
    // canvas, and beginDesign runs after showForm. Snapping is off, so a drag lands on the exact
    // pixel the mouse gives. Only ADragIsOneStepAndSnapsToASibling turns snapping on.
    void SetUp() override
    {
        Doc::SetUp();
        installLauncherPeers();
        canvas = new DesignCanvas;
        designer = std::make_unique<FormDesigner>(doc);
        designer->settings().snapping = false;
        canvas->setDesigner(designer.get());
        canvas->showForm(doc.form()->widget());
        designer->beginDesign(canvas);
        canvas->show();
        // The window must be exposed before any test runs, so that mapToGlobal and mapFromGlobal
        // give real screen positions for the synthetic mouse events.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas));
    }
    void TearDown() override
    {
        // The designer goes before the canvas it was given in beginDesign.
        // DesignerAndFormGoInEitherOrder shows that resetting the designer unhooks the form.
        designer.reset();
        delete canvas;
    }
    // Dereferences the result of find without a check, so the name must exist in the form.
    QWidget *w(const char *name) { return find(doc, name)->widget(); }
    // Sends a mouse event to `widget` at the screen point `global`, as Qt would during a drag.
    void mouse(QEvent::Type type, QWidget *widget, QPoint global, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = {})
    {
        const QPoint local = widget->mapFromGlobal(global);
        // Release events carry no held buttons and move events carry no triggering button, which
        // matches how Qt reports them during a real drag.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // The event gets the widget-local, window-relative and global forms of the same point,
        // because the designer may read any of the three.
        QMouseEvent e(type, local, widget->mapTo(widget->window(), local), global,
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, mods);
        QApplication::sendEvent(widget, &e);
    }
    // Sends a press, a move to the midpoint, a move to the end and a release. The intermediate
    // move means the handlers see more than one move before the release.
    void drag(QWidget *widget, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        mouse(QEvent::MouseButtonPress, widget, from, Qt::LeftButton, mods);
        const QPoint mid = (from + to) / 2;
        mouse(QEvent::MouseMove, widget, mid, Qt::LeftButton, mods);
        mouse(QEvent::MouseMove, widget, to, Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, widget, to, Qt::LeftButton, mods);
    }
    void click(const char *name, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        QWidget *widget = w(name);
        // Presses and releases at (3, 3) inside the widget, the same point both times, so the
        // designer sees a click and not a drag.
        const QPoint g = widget->mapToGlobal(QPoint(3, 3));
        mouse(QEvent::MouseButtonPress, widget, g, button, mods);
        mouse(QEvent::MouseButtonRelease, widget, g, button, mods);
    }
    // Keys go to the canvas, so keyboard handling is tested through the canvas and not by calling
    // the designer directly.
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(canvas, Qt::Key(k), mods); }
    // Keeps the selection's own order, which the tests compare against, for example CloseBtn,
    // StartBtn, Info.
    std::vector<QString> selectedNames()
    {
        std::vector<QString> out;
        for (Component *c : designer->selection())
            out.push_back(c->name());
        return out;
    }
    DesignCanvas *canvas = nullptr;
    std::unique_ptr<FormDesigner> designer;
};

} // namespace

// ---------------------------------------------------------------- the document

TEST_F(Doc, EveryEditUndoesToTheExactStreamAndRedoesToTheEditedOne)
{
    struct Edit {
        const char *what;
        std::function<void()> run;
    };
    // Serialises one named component against the form. The result is the list that the "paste a
    // copy" edit inserts.
    auto list = [&](const char *name) {
        return writeComponentList({doc.form()->findComponent(QString::fromLatin1(name))}, *doc.form());
    };
    // Each edit must change the dumped stream. The bounds edit moves CloseBtn from (100, 10, 20,
    // 20) to (0, 0, 5, 5).
    const Edit edits[] = {
        {"caption", [&] { doc.setProperty({find(doc, "Info")}, QStringLiteral("Caption"), QStringLiteral("新")); }},
        {"font height of two",
         [&] {
             // One write to two objects, the label and the form, must still be exactly one undo
             // step.
             doc.setProperty({find(doc, "Info"), doc.form()}, QStringLiteral("Font.Height"), 20);
         }},
        {"reference",
         [&] {
             // Clearing the reference to a null object is an edit of its own, and undo must
             // restore the link to Info.
             doc.setProperty({find(doc, "StartBtn")}, QStringLiteral("CustomHint"),
                             Value(static_cast<Persistent *>(nullptr)));
         }},
        {"rename", [&] { doc.rename(find(doc, "Info"), QStringLiteral("Help")); }},
        {"bounds",
         [&] {
             doc.applyBounds({{find(doc, "CloseBtn"), {100, 10, 20, 20}, {0, 0, 5, 5}}}, QStringLiteral("m"));
         }},
        {"delete a referenced label", [&] { doc.deleteComponents({find(doc, "Info")}, QStringLiteral("d")); }},
        {"delete a tree with its edit and a button",
         [&] {
             doc.deleteComponents({find(doc, "Tree"), find(doc, "StartBtn")}, QStringLiteral("d"));
         }},
        {"paste a copy", [&] { doc.insertComponents(list("Tree"), doc.form(), QStringLiteral("p")); }},
        {"z-order",
         [&] {
             doc.changeZOrder({find(doc, "StartBtn"), find(doc, "Info")}, true, QStringLiteral("z"));
         }},
    };
    // Each round ends with an undo back to the filled state. So every edit starts from the same
    // stream, with the document not modified.
    for (const Edit &e : edits) {
        const QString before = dump(*doc.form());
        // The index must grow by exactly one, so each edit, even one that touches several
        // components, must be a single step.
        const int steps = doc.undoStack()->index();
        e.run();
        const QString after = dump(*doc.form());
        EXPECT_NE(after, before) << e.what;
        EXPECT_EQ(doc.undoStack()->index(), steps + 1) << e.what;
        EXPECT_TRUE(doc.isModified()) << e.what;
        doc.undoStack()->undo();
        // Undo must give back the byte-for-byte stream as it was before, and redo must give the
        // edited stream, not merely something equivalent.
        EXPECT_EQ(dump(*doc.form()), before) << e.what;
        doc.undoStack()->redo();
        EXPECT_EQ(dump(*doc.form()), after) << e.what;
        doc.undoStack()->undo();
        EXPECT_FALSE(doc.isModified()) << e.what;
    }
}

TEST_F(Doc, ModifiedIsTheCleanStateAndSavingChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.vornskin"));
    // poDefault is set before saving. The file on disk is later read back as poDesktopCenter,
    // while the form in memory must keep poDefault.
    doc.form()->setPosition(CustomForm::poDefault);
    const QString before = dump(*doc.form());
    // Saving marks the current undo state as clean, which is why isModified is false right after.
    doc.save(path);
    EXPECT_EQ(dump(*doc.form()), before); // the file opens centred, the form keeps its own value
    EXPECT_FALSE(doc.isModified());
    doc.setProperty({find(doc, "Info")}, QStringLiteral("Caption"), QStringLiteral("x"));
    EXPECT_TRUE(doc.isModified());
    doc.undoStack()->undo();
    EXPECT_FALSE(doc.isModified());                                                          // back at the saved state
    // Writing the caption the label already has records no step, so the document stays at its
    // clean state.
    doc.setProperty({find(doc, "Info")}, QStringLiteral("Caption"), QStringLiteral("说明")); // no change
    EXPECT_FALSE(doc.isModified());

    SkinDocument other;
    other.load(path);
    EXPECT_EQ(other.form()->position(), CustomForm::poDesktopCenter);
    // Loading a missing file throws Error. The document keeps the path of its last good load.
    EXPECT_THROW(other.load(dir.filePath(QStringLiteral("missing.vornskin"))), Error);
    EXPECT_EQ(other.filePath(), path); // a failed load keeps the document
}

TEST_F(Doc, ConsecutiveWritesOfOnePropertyMergeIntoOneStep)
{
    // Three writes of the same property on the same object merge, so one undo goes straight back
    // to the original caption and not to "ab".
    for (const char *text : {"a", "ab", "abc"})
        doc.setProperty({find(doc, "Info")}, QStringLiteral("Caption"), QString::fromLatin1(text));
    EXPECT_EQ(doc.undoStack()->count(), 1);
    doc.undoStack()->undo();
    EXPECT_EQ(find(doc, "Info")->text(), QStringLiteral("说明"));
}

TEST_F(Doc, AnItemWriteUndoesAndRedoesExactlyThatItem)
{
    TEmbeddedFiles &files = *doc.form()->embeddedFiles();
    // The items are built directly on the collection, not through the document, so they add no
    // undo steps.
    for (int i = 0; i < 4; ++i) {
        files.add()->setPath(QStringLiteral("f%1.dat").arg(i));
        files.item(i)->setFileName(QStringLiteral("src%1").arg(i));
    }
    files.item(3)->setZLib(true);
    // A snapshot is a scratch collection assigned from the live one. It is compared item by item
    // with sameContent after undo and redo.
    const auto copy = [&] {
        auto c = files.makeScratch();
        c->assign(files);
        return c;
    };
    const auto same = [&](const Collection &c) {
        if (c.count() != files.count())
            return false;
        for (int i = 0; i < c.count(); ++i)
            if (!sameContent(*files.item(i), *c.item(i)))
                return false;
        return true;
    };
    const auto original = copy();
    // Keeps the item pointers, so the test can check that undo and redo change the items in place
    // and never replace them.
    std::vector<TEmbeddedFileItem *> objects;
    for (int i = 0; i < files.count(); ++i)
        objects.push_back(files.item(i));
    const QString items = QStringLiteral("EmbeddedFiles");

    // Two writes of Path to the same item merge into one step, following the same merge rule as
    // for component properties.
    doc.setItemProperty(doc.form(), items, {files.item(1)}, QStringLiteral("Path"), Value(QStringLiteral("x.dat")));
    doc.setItemProperty(doc.form(), items, {files.item(1)}, QStringLiteral("Path"), Value(QStringLiteral("xy.dat")));
    EXPECT_EQ(doc.undoStack()->count(), 1); // typing into one item's text is one step
    doc.setItemProperty(doc.form(), items, {files.item(2), files.item(3)}, QStringLiteral("ZLib"), Value(true));
    EXPECT_EQ(doc.undoStack()->count(), 2); // item 3 held the value already: only item 2 is recorded
    const auto edited = copy();
    EXPECT_EQ(files.item(1)->path(), QStringLiteral("xy.dat"));

    doc.undoStack()->undo();
    doc.undoStack()->undo();
    EXPECT_TRUE(same(*original));
    doc.undoStack()->redo();
    doc.undoStack()->redo();
    EXPECT_TRUE(same(*edited));
    for (int i = 0; i < files.count(); ++i)
        EXPECT_EQ(files.item(i), objects[size_t(i)]) << "an open collection editor keeps its items";

    // Refusals change nothing and leave no step: an item of another collection, a value of the wrong kind.
    TEmbeddedFiles other;
    auto *stranger = other.add();
    // The item belongs to another collection, so the whole write is refused, including the part
    // for item 0, which is a valid item.
    EXPECT_THROW(doc.setItemProperty(doc.form(), items, {files.item(0), stranger}, QStringLiteral("Path"),
                                     Value(QStringLiteral("z"))),
                 Error);
    EXPECT_THROW(doc.setItemProperty(doc.form(), items, {files.item(0)}, QStringLiteral("ZLib"),
                                     Value(QStringLiteral("not a flag"))),
                 Error);
    // Both refusals leave the count at 2 and the items as they were after the edits.
    EXPECT_EQ(doc.undoStack()->count(), 2);
    EXPECT_TRUE(same(*edited));
}

TEST_F(Doc, CompoundEditIsOneStepAndAFailureTakesBackWhatItDid)
{
    Control *info = find(doc, "Info"), *start = find(doc, "StartBtn");
    const QString before = dump(*doc.form());
    // The undone Left write leaves a step to redo. The compound edit that follows replaces it, so
    // the count ends where it was.
    doc.setProperty({start}, QStringLiteral("Left"), 12);
    const int steps = doc.undoStack()->count();
    doc.undoStack()->undo(); // a step to redo: the compound edit replaces it

    doc.asOneStep(QStringLiteral("two"), [&] {
        doc.setProperty({info}, QStringLiteral("Caption"), QStringLiteral("x"));
        // A nested asOneStep is folded into the outer one. The whole edit undoes as one step whose
        // text is the outer name.
        doc.asOneStep(QStringLiteral("inner"), [&] { doc.setProperty({start}, QStringLiteral("Left"), 33); });
    });
    EXPECT_EQ(doc.undoStack()->count(), steps);
    EXPECT_EQ(doc.undoStack()->undoText(), QStringLiteral("two"));
    doc.undoStack()->undo();
    EXPECT_EQ(dump(*doc.form()), before);

    // The second write is refused: the first is taken back, nothing is left to undo or redo, the error
    // reaches the caller, and the skin is as unmodified as it was.
    const int at = doc.undoStack()->index();
    EXPECT_THROW(doc.asOneStep(QStringLiteral("fails"),
                               [&] {
                                   doc.setProperty({info}, QStringLiteral("Caption"), QStringLiteral("y"));
                                   // The unknown property throws inside the compound edit. The
                                   // caption written just before must be rolled back, and the
                                   // Error must reach the caller.
                                   doc.setProperty({info}, QStringLiteral("NoSuchProperty"), 1);
                               }),
                 Error);
    EXPECT_EQ(dump(*doc.form()), before);
    EXPECT_EQ(doc.undoStack()->index(), at);
    EXPECT_EQ(doc.undoStack()->count(), at);
    EXPECT_FALSE(doc.undoStack()->canRedo());
    EXPECT_FALSE(doc.isModified());

    // Edits that change nothing leave no step behind.
    doc.asOneStep(QStringLiteral("none"),
                  [&] { doc.setProperty({info}, QStringLiteral("Caption"), QStringLiteral("说明")); });
    EXPECT_EQ(doc.undoStack()->count(), at);
    EXPECT_FALSE(doc.isModified());
}

TEST_F(Doc, DamagedOrForeignListsAddNothingAndChangeNothing)
{
    const QByteArray good = writeComponentList({find(doc, "Tree"), find(doc, "StartBtn")}, *doc.form());
    const QString before = dump(*doc.form());
    // Three hand-made inputs: an empty list, plain text, and a short stream built to fail. Each
    // must be refused.
    std::vector<QByteArray> bad = {QByteArray(), QByteArray("hello"), QByteArray("TPF0\x06TuNope\x01X\0\0\0", 15)};
    // Adds prefixes of a good list at about 40 cut points, with a step of max(1, size / 40). For
    // an 800-byte list the cuts are at 1, 21, 41 and so on. Every prefix must be refused.
    for (qsizetype cut = 1; cut < good.size(); cut += std::max<qsizetype>(1, good.size() / 40))
        bad.push_back(good.left(cut));
    for (const QByteArray &b : bad) {
        // Every bad input must throw and leave the stream unchanged. A partly read list must add
        // nothing.
        EXPECT_THROW(doc.insertComponents(b, doc.form(), QStringLiteral("p")), Error) << b.size();
        EXPECT_EQ(dump(*doc.form()), before) << b.size();
    }
    EXPECT_EQ(doc.undoStack()->count(), 0);
    EXPECT_FALSE(doc.isModified());
}

TEST_F(Doc, PastingRenamesClashesKeepsPicturesAndFollowsRenamedReferences)
{
    const QByteArray list = writeComponentList({find(doc, "StartBtn"), find(doc, "Info")}, *doc.form());
    SkinDocument other;
    // The other document is empty, so no names clash and the names are kept.
    const auto first = other.insertComponents(list, other.form(), QStringLiteral("p"));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->name(), QStringLiteral("StartBtn")); // no clash: names kept
    const auto *copy = static_cast<TuStartBtton *>(first[0]);
    EXPECT_EQ(copy->picture()->data(), png(Qt::red));
    EXPECT_EQ(copy->pictureHot()->data(), png(Qt::green));
    // The pasted button's CustomHint points to the pasted label, not to the label in the source
    // document.
    EXPECT_EQ(copy->property(QStringLiteral("CustomHint")).toObject(), first[1]);

    const auto second = other.insertComponents(list, other.form(), QStringLiteral("p"));
    // When the names clash, each new name is built from the class name without its leading T, plus
    // a number, for example TuStartBtton → uStartBtton1.
    EXPECT_EQ(second[0]->name(), QStringLiteral("uStartBtton1"));
    EXPECT_EQ(second[1]->name(), QStringLiteral("uLable1"));
    // The reference follows the renamed copy: it points to uLable1, the label pasted in this same
    // step.
    EXPECT_EQ(second[0]->property(QStringLiteral("CustomHint")).toObject(), second[1]); // the new label
    // Pasted controls are parented to the target given to insertComponents, here the other form.
    EXPECT_EQ(static_cast<Control *>(second[0])->parent(), other.form());
}

TEST(PropertyAccess, RefusedValuesLeaveTheObjectUnchanged)
{
    registerLauncherClasses();
    auto form = newLauncherForm();
    fill(*form);
    auto *info = form->findComponent(QStringLiteral("Info"));
    auto *btn = form->findComponent(QStringLiteral("StartBtn"));
    struct Case {
        Persistent *target;
        const char *path;
        Value value;
    };
    // Each case is refused for its own reason: a value of the wrong kind, an unknown name at the
    // top or nested, a path into a string, an enum value out of range, a set bit outside the type,
    // 256 for AlphaBlendValue, an event name that is not an identifier, and a null object for
    // Font.
    const Case refused[] = {
        {info, "Left", QStringLiteral("abc")},
        {info, "Nope", 1},
        {info, "Font.Nope", 1},
        {info, "Caption.Length", 1},
        {form.get(), "BorderStyle", 99},
        {form.get(), "BorderIcons", std::int64_t(1) << 10},
        {form.get(), "AlphaBlendValue", 256},
        {btn, "OnClick", QStringLiteral("not a name")},
        {form.get(), "Font", Value(static_cast<Persistent *>(nullptr))},
    };
    // The stream is dumped before and after, so a refused write may not change even part of the
    // object.
    const QString before = dump(*form);
    for (const Case &c : refused)
        EXPECT_THROW(writeProperty(*c.target, QString::fromLatin1(c.path), c.value), Error) << c.path;
    EXPECT_EQ(dump(*form), before);

    // A negative font height is accepted and read back unchanged.
    writeProperty(*info, QStringLiteral("Font.Height"), -20);
    EXPECT_EQ(readProperty(*info, QStringLiteral("Font.Height")).toInt(), -20);
    const TypeInfo &color = *types::TColor();
    // Parsing colour text ignores case, and writing it back gives the canonical spelling. "$FF" is
    // read as hexadecimal 255.
    EXPECT_EQ(valueToText(color, valueFromText(color, QStringLiteral("clred"))), QStringLiteral("clRed"));
    EXPECT_EQ(valueFromText(color, QStringLiteral("$FF")).toInt(), 255);
    // Set text is written back sorted into the declared order, without spaces, so [akTop, akLeft]
    // becomes [akLeft,akTop].
    EXPECT_EQ(valueToText(*types::TAnchors(), valueFromText(*types::TAnchors(), QStringLiteral("[akTop, akLeft]"))),
              QStringLiteral("[akLeft,akTop]"));
    EXPECT_THROW(valueFromText(*types::TAnchors(), QStringLiteral("[akNope]")), Error);
}

TEST(ComponentNames, UniqueNamesAndRenamesCompareWithoutCase)
{
    Component owner;
    auto *a = new Component(&owner);
    a->setName(QStringLiteral("ULABLE1"));
    struct Case {
        const char *base, *expected;
    } cases[] = {{"T", "T1"}, {"TuLable", "uLable2"}, {"tuLable", "uLable2"}, {"Label", "Label1"}, {"T1x", "1x"}};
    for (const Case &c : cases) {
        const QString got = owner.uniqueName(QString::fromLatin1(c.base));
        if (QString::fromLatin1(c.expected) == QStringLiteral("1x"))
            EXPECT_TRUE(Component::isValidIdent(got)) << got.toStdString(); // never a name that is no identifier
        else
            EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.base;
    }
    // Renaming a component to its own name in other letters is allowed, because the only clash
    // found is the component itself.
    a->setName(QStringLiteral("uLable1")); // the same name in other letters is no clash
    EXPECT_EQ(a->name(), QStringLiteral("uLable1"));
    auto *b = new Component(&owner);
    // Another component may not take the same name in other letters. The setName throws Error.
    EXPECT_THROW(b->setName(QStringLiteral("ULable1")), Error);
    b->setName(QStringLiteral("Second"));
    // findComponent also ignores case.
    EXPECT_EQ(owner.findComponent(QStringLiteral("second")), b);
    // Deleting a component removes it from its owner's list, so the name no longer resolves.
    delete a;
    EXPECT_EQ(owner.findComponent(QStringLiteral("uLable1")), nullptr);
}

// ---------------------------------------------------------------- geometry rules

TEST(LayoutRules, AlignCommandsOnRectangles)
{
    using namespace layout;
    auto lefts = [](const std::vector<QRect> &r) {
        std::vector<int> out;
        for (const QRect &q : r)
            out.push_back(q.left());
        return out;
    };
    // The box is 101 wide, an odd width, so the centring cases must round a half: (101 − 20) / 2 =
    // 40.5 gives 40.
    const QSize box(101, 80);
    // Spacing sorts by position: the items between the outermost ones are spread, whatever the order.
    EXPECT_EQ(lefts(align(SpaceEquallyAcross, {{0, 0, 5, 5}, {100, 0, 5, 5}, {50, 0, 5, 5}}, box, 8)),
              (std::vector<int>{0, 100, 50}));
    // Sorted, the lefts are 0, 1, 9, 10. The span of 10 over 3 gaps gives the positions 0, 3, 6,
    // 10. Mapped back to input order, 9 becomes 6 and 1 becomes 3.
    EXPECT_EQ(lefts(align(SpaceEquallyAcross, {{0, 0, 5, 5}, {9, 0, 5, 5}, {1, 0, 5, 5}, {10, 0, 5, 5}}, box, 8)),
              (std::vector<int>{0, 6, 3, 10})); // step Round(10 / 3) = 3
    EXPECT_EQ(lefts(align(CentreAcross, {{10, 0, 20, 5}}, box, 8)), (std::vector<int>{40}));
    // Centring uses the whole group's extent, not the first and last items only.
    EXPECT_EQ(lefts(align(CentreAcross, {{10, 0, 10, 5}, {60, 0, 10, 5}, {30, 0, 10, 5}}, box, 8)),
              (std::vector<int>{20, 70, 40}));
    const auto grid = align(AlignToGrid, {{12, 20, 5, 5}}, box, 8);
    EXPECT_EQ(grid[0].topLeft(), QPoint(16, 16));                                     // 1.5 rounds to 2, 2.5 to 2
    // With the grid counted as 2, 3 / 2 = 1.5 rounds to 2, and times 2 gives 4.
    EXPECT_EQ(align(AlignToGrid, {{3, 3, 5, 5}}, box, 0)[0].topLeft(), QPoint(4, 4)); // a grid below 2 counts as 2
    // The first rectangle sets the right edge: 10 + 40 = 50. The second, 10 wide, moves to left
    // 40.
    EXPECT_EQ(lefts(align(AlignRights, {{10, 0, 40, 5}, {0, 0, 10, 5}}, box, 8)), (std::vector<int>{10, 40}));
    EXPECT_EQ(lefts(align(AlignTops, {{10, 0, 40, 5}}, box, 8)), (std::vector<int>{10})); // too few: nothing
    // The second moves from 30 to 10, right after the first's right edge. The third, at 15, then
    // overlaps 10 to 20 and keeps its place.
    EXPECT_EQ(lefts(align(RemoveHorizontalGaps, {{0, 0, 10, 5}, {30, 0, 10, 5}, {15, 0, 10, 5}}, box, 8)),
              (std::vector<int>{0, 10, 15})); // the third overlaps the moved second: it stays
    // Every rectangle takes the first one's size, 10×20, and keeps its own top-left.
    EXPECT_EQ(size(SameSize, {{0, 0, 10, 20}, {5, 5, 1, 1}})[1], QRect(5, 5, 10, 20));
}

TEST(LayoutRules, HandlePlacesAndResizeSteps)
{
    using namespace layout;
    // A 6-pixel handle is centred on its point. Handle 0 sits on the top-left corner (100, 50),
    // giving 97, 47.
    EXPECT_EQ(handleRect({100, 50, 40, 20}, 0, 6), QRect(97, 47, 6, 6));
    // Handle 4 is centred on the bottom-right corner (140, 70), giving 137, 67.
    EXPECT_EQ(handleRect({100, 50, 40, 20}, 4, 6), QRect(137, 67, 6, 6));
    // Handle 7 is centred on the middle of the left edge (100, 60), giving 97, 57.
    EXPECT_EQ(handleRect({100, 50, 40, 20}, 7, 6), QRect(97, 57, 6, 6));

    // Left-middle handle of a 10-pixel control dragged right by 2: it shrinks to 2, then refuses and the
    // last position stays where the last applied move left it.
    QRect r(0, 0, 10, 10);
    QPoint last(0, 5);
    // Four moves of 2 pixels take the width from 10 to 8, 6, 4 and 2, with the left edge at 8.
    for (int x = 2; x <= 8; x += 2)
        EXPECT_TRUE(applyHandleMove(7, r, last, {x, 5}));
    EXPECT_EQ(r, QRect(8, 0, 2, 10));
    // Moving to 10 would leave a width of 0, so the move is refused. `last` is not advanced, and
    // the next move is measured from (8, 5).
    EXPECT_FALSE(applyHandleMove(7, r, last, {10, 5}));
    EXPECT_EQ(last, QPoint(8, 5));
    // A single move that would go below 2 is refused as a whole.
    QRect s(0, 0, 10, 10);
    QPoint from(0, 5);
    // A move to 9 would leave a width of 1, below 2, so r and `from` stay as they were.
    EXPECT_FALSE(applyHandleMove(7, s, from, {9, 5}));
    EXPECT_EQ(s, QRect(0, 0, 10, 10));
    // One pixel in both directions does nothing until 2 pixels have gathered.
    QRect t(0, 0, 10, 10);
    QPoint at(10, 10);
    // The first pixel is refused, so `at` stays at (10, 10). The next move then measures 2 pixels
    // from there and grows both sides to 12.
    EXPECT_FALSE(applyHandleMove(4, t, at, {11, 11}));
    EXPECT_TRUE(applyHandleMove(4, t, at, {12, 12}));
    EXPECT_EQ(t, QRect(0, 0, 12, 12));
}

TEST(LayoutRules, SnappingFindsTheNearestLineWithinTheDistance)
{
    const std::vector<QRect> targets = {{0, 0, 300, 200}, {100, 50, 40, 20}};
    // The left edge at 143 is 3 pixels from the target's right edge at 140, within the distance of
    // 4, so the offset is −3 with one vertical guide at 140.
    const layout::Snap near = layout::snapMove({143, 80, 10, 10}, {targets[1]}, 4); // left 143 -> right edge 140
    EXPECT_EQ(near.offset, QPoint(-3, 0));
    ASSERT_EQ(near.guides.size(), 1u);
    EXPECT_EQ(near.guides[0].x1(), 140);
    // The left edge at 150 is 10 pixels from 140, beyond 4, so the offset is zero.
    EXPECT_EQ(layout::snapMove({150, 80, 10, 10}, {targets[1]}, 4).offset, QPoint(0, 0));
    // Handle 3 moves the right edge. 10 + 87 = 97 is 3 pixels from the second target's left edge
    // at 100, so the width becomes 90.
    EXPECT_EQ(layout::snapEdges({10, 10, 87, 20}, 3, targets, 4, nullptr), QRect(10, 10, 90, 20)); // right to 100
}

// ---------------------------------------------------------------- the designer on screen

TEST_F(Designer, ClicksSelectAndNeverReachTheLauncherButtons)
{
    bool minimised = false;
    // Records whether the launcher's minimise action ran. The test expects a click in design mode
    // never to run it.
    setMinimizeApplicationHandler([&] { minimised = true; });
    // QPointer turns null if the widget is destroyed. So the check below also catches the case
    // where the close button deleted the form.
    QPointer<QWidget> formWidget = doc.form()->widget();
    click("CloseBtn");
    EXPECT_EQ(selectedNames(), std::vector<QString>{QStringLiteral("CloseBtn")});
    EXPECT_TRUE(designer->handlesShown());
    // One selected control shows 8 handles.
    EXPECT_EQ(designer->handleRects().size(), 8u);
    EXPECT_TRUE(formWidget && formWidget->isVisible()); // the design's close button closed nothing
    EXPECT_FALSE(minimised);
    EXPECT_FALSE(doc.isModified()); // a click is no change
    EXPECT_EQ(w("CloseBtn")->focusPolicy(), Qt::NoFocus);

    click("StartBtn", Qt::LeftButton, Qt::ShiftModifier);
    click("Info", Qt::LeftButton, Qt::ShiftModifier);
    // Three selected controls with four corner handles each give 12.
    EXPECT_EQ(designer->handleRects().size(), 12u); // corners only when several are selected
    // A right-click on a control that is already selected keeps the whole selection and opens the
    // verb menu.
    click("StartBtn", Qt::RightButton);             // keeps the three, in their order
    EXPECT_EQ(selectedNames(),
              (std::vector<QString>{QStringLiteral("CloseBtn"), QStringLiteral("StartBtn"), QStringLiteral("Info")}));
    ASSERT_TRUE(designer->verbMenu());
    designer->verbMenu()->close();
    // The handler captured a local variable, so it is cleared before the test returns.
    setMinimizeApplicationHandler(nullptr);
}

TEST_F(Designer, ADragIsOneStepAndSnapsToASibling)
{
    QWidget *b = w("CloseBtn");
    const QPoint g = b->mapToGlobal(QPoint(5, 5));
    // Snapping is off, so the move is exactly the mouse distance: (100, 10) + (30, 40) = (130,
    // 50).
    drag(b, g, g + QPoint(30, 40));
    EXPECT_EQ(find(doc, "CloseBtn")->boundsRect(), QRect(130, 50, 20, 20));
    // Both moves and the release make a single undo step.
    EXPECT_EQ(doc.undoStack()->count(), 1);
    doc.undoStack()->undo();
    EXPECT_EQ(find(doc, "CloseBtn")->boundsRect(), QRect(100, 10, 20, 20));
    EXPECT_EQ(selectedNames(), std::vector<QString>{QStringLiteral("CloseBtn")});

    designer->settings().snapping = true;
    // The new left edge would be 100 − 48 = 52. StartBtn's right edge is at 10 + 40 = 50, close
    // enough, so the control snaps to 50.
    drag(b, g, g + QPoint(-48, 2)); // left 52: 2 px from StartBtn's right edge at 50
    EXPECT_EQ(find(doc, "CloseBtn")->left(), 50);
    doc.undoStack()->undo();
    drag(b, g, g + QPoint(-48, 2), Qt::AltModifier); // Alt: the pixel the mouse says
    EXPECT_EQ(find(doc, "CloseBtn")->left(), 52);
}

TEST_F(Designer, ASelectionMovesTogetherAsOneStepAndLeavesNoHelperBehind)
{
    QWidget *formWidget = doc.form()->widget();
    // The form's direct children are listed before the drag. After it, the test checks that no
    // helper widget was left on the form.
    const QList<QWidget *> childrenBefore = formWidget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    designer->setSelection({find(doc, "StartBtn"), find(doc, "CloseBtn"), find(doc, "Info")});
    QWidget *b = w("CloseBtn");
    const QPoint g = b->mapToGlobal(QPoint(5, 5));
    mouse(QEvent::MouseButtonPress, b, g);
    // Four moves of (5, 7), with events processed between them, add up to (20, 28). Every selected
    // control must move by exactly that amount.
    for (int step = 1; step <= 4; ++step) {
        mouse(QEvent::MouseMove, b, g + QPoint(5 * step, 7 * step));
        QApplication::processEvents();
    }
    mouse(QEvent::MouseButtonRelease, b, g + QPoint(20, 28));
    const std::vector<std::pair<const char *, QRect>> moved = {
        {"StartBtn", {30, 38, 40, 20}}, {"CloseBtn", {120, 38, 20, 20}}, {"Info", {30, 78, 80, 16}}};
    for (const auto &[name, rect] : moved) {
        EXPECT_EQ(find(doc, name)->boundsRect(), rect) << name;
        // Both the model's bounds and the widget's geometry must show the new place.
        EXPECT_EQ(w(name)->geometry(), rect) << name;
    }
    // Tree was not selected and stays where it was.
    EXPECT_EQ(find(doc, "Tree")->boundsRect(), QRect(150, 60, 120, 100));
    EXPECT_EQ(formWidget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly), childrenBefore);
    EXPECT_EQ(doc.undoStack()->count(), 1);
    doc.undoStack()->undo();
    EXPECT_EQ(find(doc, "StartBtn")->boundsRect(), QRect(10, 10, 40, 20));
    EXPECT_EQ(w("Info")->geometry(), QRect(10, 50, 80, 16));
}

TEST_F(Designer, HandleResizeNudgesAndLayoutAreUndoneStepByStep)
{
    click("CloseBtn");
    // Index 4 is the bottom-right handle, matching handleRect's numbering. The handle is in canvas
    // coordinates and is mapped to global before the drag.
    const QRect r = designer->handleRects()[4]; // bottom-right
    const QPoint g = canvas->mapToGlobal(r.center());
    // The events go to the button's own widget. The press over the handle must still start a
    // resize, which grows the button by (10, 6) to 30×26.
    drag(w("CloseBtn"), g, g + QPoint(10, 6));
    EXPECT_EQ(find(doc, "CloseBtn")->boundsRect(), QRect(100, 10, 30, 26));
    EXPECT_EQ(doc.undoStack()->count(), 1);

    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Right, Qt::ControlModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(find(doc, "CloseBtn")->boundsRect(), QRect(103, 10, 30, 27));
    EXPECT_EQ(doc.undoStack()->count(), 3); // the three moves merged into one step

    click("StartBtn", Qt::LeftButton, Qt::ShiftModifier);
    designer->alignSelection(layout::AlignTops);
    // CloseBtn was selected first, so its width of 30 is given to StartBtn.
    designer->sizeSelection(layout::SameWidth);
    EXPECT_EQ(find(doc, "StartBtn")->boundsRect(), QRect(10, 10, 30, 20));
    EXPECT_EQ(doc.undoStack()->count(), 4); // the tops were equal already: only the size is a step
    // Undoing every step returns to the clean state, which shows that each step was recorded
    // against the filled skin.
    while (doc.undoStack()->canUndo())
        doc.undoStack()->undo();
    EXPECT_EQ(find(doc, "CloseBtn")->boundsRect(), QRect(100, 10, 20, 20));
    EXPECT_FALSE(doc.isModified());
}

TEST_F(Designer, DeleteWithCtrlOrShiftDeletesToo)
{
    for (Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        click("CloseBtn");
        key(Qt::Key_Delete, mods);
        EXPECT_EQ(find(doc, "CloseBtn"), nullptr) << int(mods);
        // The undo brings CloseBtn back, so the next modifier finds it again.
        doc.undoStack()->undo();
    }
}

TEST_F(Designer, DeleteAndUndoBringBackPicturesAndSelection)
{
    const QString before = dump(*doc.form());
    int changes = 0;
    // Counts selectionChanged. The delete must report both the new selection and the removal of
    // the deleted button from it.
    QObject::connect(designer.get(), &FormDesigner::selectionChanged, [&] { ++changes; });
    click("StartBtn");
    key(Qt::Key_Delete);
    EXPECT_EQ(find(doc, "StartBtn"), nullptr);
    EXPECT_EQ(find(doc, "Info")->property(QStringLiteral("CustomHint")).toObject(), nullptr);
    EXPECT_GE(changes, 2); // selected, then the deleted button left the selection
    // After the delete the selection falls back to the form itself.
    EXPECT_EQ(selectedNames(), std::vector<QString>{QStringLiteral("LoginForm")});
    doc.undoStack()->undo();
    EXPECT_EQ(dump(*doc.form()), before);
    // Undo restores the stream exactly, selects the restored button again and shows its widget.
    EXPECT_EQ(selectedNames(), std::vector<QString>{QStringLiteral("StartBtn")});
    EXPECT_TRUE(find(doc, "StartBtn")->widget()->isVisible());
}

TEST_F(Designer, CopyPasteThroughTheClipboardAndTheFormIsNeverCopied)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    // With only the form selected, copying leaves the clipboard text as it was.
    designer->selectOnly(doc.form());
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));

    click("Tree");
    key(Qt::Key_C, Qt::ControlModifier);
    // The clipboard's text holds the text form of the copied component, starting with its object
    // line.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("object Tree: TuTreeView")));
    click("Inner"); // a control inside the tree: pasted controls still land on the form
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(designer->selection().size(), 1u);
    auto *copy = dynamic_cast<TuTreeView *>(designer->selection().front());
    ASSERT_TRUE(copy);
    // Tree is taken, so the copy is named from its class: uTreeView1.
    EXPECT_EQ(copy->name(), QStringLiteral("uTreeView1"));
    EXPECT_EQ(copy->parent(), doc.form());
    // The copy takes Inner along inside it.
    EXPECT_EQ(copy->controlCount(), 1);

    // Damaged bytes on the clipboard: a message, and nothing added.
    QStringList messages;
    designer->setMessageReporter([&](const QString &m) { messages << m; });
    const QString before = dump(*doc.form());
    // The clipboard takes ownership of the mime data. The bytes are put under the component-list
    // format, so paste tries to read them.
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kComponentListMime), QByteArray("TPF0\x0aTuTreeView"));
    QGuiApplication::clipboard()->setMimeData(mime);
    key(Qt::Key_V, Qt::ControlModifier);
    // Exactly one message reports the failed paste, and the stream stays unchanged.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(dump(*doc.form()), before);
}

TEST_F(Designer, PasteStepsAsideOnlyWhereTheCopiesCameFrom)
{
    // Returns the parent and bounds of the single selected control, or an empty pair when there is
    // no selection or it is not a control.
    auto pasted = [&] {
        EXPECT_EQ(designer->selection().size(), 1u);
        auto *c = designer->selection().empty() ? nullptr : dynamic_cast<Control *>(designer->selection().front());
        return c ? std::pair(c->parent(), c->boundsRect()) : std::pair<WinControl *, QRect>();
    };
    click("StartBtn"); // at (10, 10) on the form
    key(Qt::Key_C, Qt::ControlModifier);
    const int steps = doc.undoStack()->count();
    struct Case {
        QRect expected;
    } repeated[] = {{{18, 18, 40, 20}}, {{26, 26, 40, 20}}, {{34, 34, 40, 20}}};
    for (const Case &c : repeated) {
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(pasted(), (std::pair<WinControl *, QRect>(doc.form(), c.expected)));
    }
    EXPECT_EQ(doc.undoStack()->count(), steps + 3); // each paste, moved aside, is one step
    doc.undoStack()->undo();
    // The undo removed the copy at 34, so the next paste takes 34 again instead of 42.
    key(Qt::Key_V, Qt::ControlModifier); // the place the undone copy had is free again
    EXPECT_EQ(pasted().second, QRect(34, 34, 40, 20));

    // Copied from inside the tree, pasted onto the form: another parent, the place kept.
    click("Inner");
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    // Inner was copied from inside Tree and is pasted onto the form, another parent, so it keeps
    // (5, 5) with no offset.
    EXPECT_EQ(pasted(), (std::pair<WinControl *, QRect>(doc.form(), QRect(5, 5, 60, 20))));

    // Another skin holding a button at the same place: the copy keeps its place there too.
    click("StartBtn");
    key(Qt::Key_C, Qt::ControlModifier);
    SkinDocument other;
    fill(*other.form());
    DesignCanvas host;
    host.showForm(other.form()->widget());
    FormDesigner second(other);
    second.beginDesign(&host);
    // The second designer pastes what the first one copied. Its form is another skin, so the copy
    // keeps (10, 10) even though a button already sits there.
    second.pasteSelection();
    ASSERT_EQ(second.selection().size(), 1u);
    EXPECT_EQ(dynamic_cast<Control *>(second.selection().front())->boundsRect(), QRect(10, 10, 40, 20));
}

TEST_F(Designer, RubberBandSelectsTheTouchedChildren)
{
    QWidget *form = doc.form()->widget();
    // The band from (5, 5) to (110, 55) touches StartBtn (10–50), CloseBtn (100–120) and Info (top
    // 50), but not Tree, which starts at 150.
    const QPoint from = form->mapToGlobal(QPoint(5, 5)), to = form->mapToGlobal(QPoint(110, 55));
    drag(form, from, to);
    EXPECT_EQ(selectedNames(),
              (std::vector<QString>{QStringLiteral("StartBtn"), QStringLiteral("CloseBtn"), QStringLiteral("Info")}));
    // The band from (280, 180) to (290, 190) touches no child, so the form itself is selected.
    drag(form, form->mapToGlobal(QPoint(280, 180)), form->mapToGlobal(QPoint(290, 190)));
    EXPECT_EQ(selectedNames(), std::vector<QString>{QStringLiteral("LoginForm")}); // nothing touched: the form
    // Shift-clicking a control while the form is selected adds the control and drops the form from
    // the selection.
    click("Info", Qt::LeftButton, Qt::ShiftModifier); // Shift on a control adds it; the form leaves
    EXPECT_EQ(selectedNames(), std::vector<QString>{QStringLiteral("Info")});
}

TEST_F(Designer, DesignerAndFormGoInEitherOrder)
{
    click("StartBtn");
    key(Qt::Key_Delete);
    // The designer is reset while a deletion is still on the undo stack. The form must end up
    // without a designer and out of design mode.
    designer.reset(); // the designer goes first: the form is no longer hooked
    EXPECT_EQ(doc.form()->designer(), nullptr);
    EXPECT_FALSE(doc.form()->designing());

    auto other = std::make_unique<SkinDocument>();
    fill(*other->form());
    auto *host = new DesignCanvas;
    host->showForm(other->form()->widget());
    FormDesigner second(*other);
    second.beginDesign(host);
    second.selectOnly(other->form()->findComponent(QStringLiteral("Info")));
    // The document, and the form with it, goes first. The second designer must drop the component
    // it had selected, leaving an empty selection.
    other.reset(); // the document and its form go first
    EXPECT_TRUE(second.selection().empty());
    // The canvas is deleted after the designer that was given it.
    delete host;
}

TEST_F(Designer, PickerListsFollowsAndSelects)
{
    ComponentPicker picker;
    picker.setDesigner(designer.get());
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < picker.count(); ++i)
            out << picker.componentAt(i)->name();
        return out.join(u' ');
    };
    // The form comes first, then the components in the order the form owns them. Inner is listed
    // although it sits inside Tree.
    EXPECT_EQ(names(), QStringLiteral("LoginForm StartBtn CloseBtn Info Tree Inner")); // the form, then ownership order
    click("Info");
    EXPECT_EQ(picker.currentText(), QStringLiteral("Info"));
    click("StartBtn", Qt::LeftButton, Qt::ShiftModifier);
    // With two components selected, the picker shows no current item.
    EXPECT_EQ(picker.currentIndex(), -1); // several selected: no current item
    key(Qt::Key_Delete);
    // The list follows deletes, undos and renames without being set up again.
    EXPECT_EQ(names(), QStringLiteral("LoginForm CloseBtn Tree Inner"));
    doc.undoStack()->undo();
    EXPECT_TRUE(names().contains(QStringLiteral("StartBtn")));
    doc.rename(find(doc, "Tree"), QStringLiteral("Servers"));
    EXPECT_TRUE(names().contains(QStringLiteral("Servers")));
    picker.setFocus();
    // Emitting activated directly stands for a user's choice. The component at that index becomes
    // the only selection.
    picker.activated(picker.findText(QStringLiteral("CloseBtn"))); // choosing an item selects its component
    EXPECT_EQ(selectedNames(), std::vector<QString>{QStringLiteral("CloseBtn")});
    picker.activated(0);
    EXPECT_EQ(selectedNames(), std::vector<QString>{QStringLiteral("LoginForm")});
    // With the form selected, no handles are shown.
    EXPECT_TRUE(designer->handleRects().empty());
}

TEST(DesignerDialogs, SizeCorrectionTable)
{
    const std::vector<QRect> three = {{0, 0, 40, 10}, {0, 0, 60, 30}, {0, 0, 50, 20}};
    auto sizes = [](const std::vector<QRect> &r) {
        std::vector<QSize> out;
        for (const QRect &q : r)
            out.push_back(q.size());
        return out;
    };
    // The arguments are a width mode and value, then a height mode and value. Mode 1 takes the
    // smallest (width 40) and mode 2 the largest (height 30).
    EXPECT_EQ(sizes(fixSizes(three, 1, 0, 2, 0)), (std::vector<QSize>{{40, 30}, {40, 30}, {40, 30}}));
    // Mode 0 keeps each width. Mode 1 gives every height the smallest, 10.
    EXPECT_EQ(sizes(fixSizes(three, 0, 0, 1, 0)), (std::vector<QSize>{{40, 10}, {60, 10}, {50, 10}}));
    // Mode 3 gives every width the value 7. The heights stay as they were.
    EXPECT_EQ(sizes(fixSizes(three, 3, 7, 0, 0)), (std::vector<QSize>{{7, 10}, {7, 30}, {7, 20}}));
    EXPECT_TRUE(fixSizes({}, 1, 0, 1, 0).empty());
}

TEST_F(Designer, VerbMenuAndItsDialogsAreUndoableSteps)
{
    click("StartBtn");
    click("CloseBtn", Qt::LeftButton, Qt::ShiftModifier);
    SizeFixDialog size(*designer);
    // StartBtn is 40×20 and CloseBtn is 20×20. The largest width is 40 and the smallest height is
    // 20.
    size.setModes(2, 1); // the largest width, the smallest height
    size.setValues(QString(), QString());
    ASSERT_TRUE(size.apply());
    EXPECT_EQ(find(doc, "StartBtn")->boundsRect().size(), QSize(40, 20));
    EXPECT_EQ(find(doc, "CloseBtn")->boundsRect().size(), QSize(40, 20));
    EXPECT_EQ(doc.undoStack()->count(), 1);
    // A given value that is empty or no number is told in the inspector's words for a bad whole number; a
    // whole number out of range (zero included) with the range. The field is named, and nothing is
    // applied (the width not either).
    QStringList messages;
    designer->setMessageReporter([&](const QString &m) { messages << m; });
    const QString notInteger = inspectorSettings().notInteger, range = QStringLiteral("数值必须在 1 和 32767 之间");
    struct SizeCase {
        const char *width, *height, *field, *typed;
        bool outOfRange;
    } sizeCases[] = {{"30", "", "高", "", false},     {"0", "30", "宽", "0", true},   {"", "", "宽", "", false},
                     {"4x", "30", "宽", "4x", false}, {"-3", "30", "宽", "-3", true}, {"30", "40000", "高", "", true}};
    // Mode 3 for both fields makes the dialog read the two typed values.
    size.setModes(3, 3);
    for (const SizeCase &c : sizeCases) {
        messages.clear();
        size.setValues(QString::fromUtf8(c.width), QString::fromUtf8(c.height));
        EXPECT_FALSE(size.apply()) << c.width << "/" << c.height;
        const QString why = c.outOfRange ? range : notInteger.arg(QString::fromUtf8(c.typed));
        // The message is the field's label, a full-width colon, and the reason.
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.field) + u'：' + why}) << c.width << "/" << c.height;
    }
    EXPECT_EQ(doc.undoStack()->count(), 1);

    // A container: its windowed children whose tab order the skin keeps, numbered; an edit box keeps none,
    // and the dialog says so.
    place<TuServerCombobox>(*static_cast<WinControl *>(find(doc, "Tree")), *doc.form(), "Server", {5, 40, 60, 20});
    designer->selectOnly(find(doc, "Tree"));
    TabOrderDialog tabs(*designer);
    ASSERT_EQ(tabs.list()->count(), 1);
    EXPECT_EQ(tabs.list()->item(0)->text(), QStringLiteral("0:  Server"));
    EXPECT_FALSE(tabs.note()->isHidden());
    EXPECT_TRUE(tabs.note()->text().startsWith(QStringLiteral("Inner "))) << tabs.note()->text().toStdString();
    // A selected child with no children of its own makes the dialog list its container's children.
    designer->selectOnly(find(doc, "Inner")); // a child without children: its container's children
    EXPECT_EQ(tabOrderControls(*designer).size(), 1u);
    designer->selectOnly(find(doc, "Info")); // a control without a window: its container's children
    EXPECT_EQ(tabOrderControls(*designer), std::vector<WinControl *>{static_cast<WinControl *>(find(doc, "Tree"))});

    click("Info", Qt::RightButton);
    ASSERT_TRUE(designer->verbMenu());
    QStringList entries;
    for (QAction *a : designer->verbMenu()->actions())
        entries << a->text();
    EXPECT_EQ(entries.join(u' '), QStringLiteral("编辑 Tab顺序 控件 位置和大小"));
    designer->verbMenu()->close();
    // Waiting one event cycle lets the closed menu go before the next right-click opens a new one.
    QTest::qWait(1);
    // (290, 190) is on the form but outside Tree, which spans 150–270 by 60–160, so the
    // right-click lands on the form itself.
    mouse(QEvent::MouseButtonPress, doc.form()->widget(), doc.form()->widget()->mapToGlobal(QPoint(290, 190)),
          Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, doc.form()->widget(), doc.form()->widget()->mapToGlobal(QPoint(290, 190)),
          Qt::RightButton);
    entries.clear();
    for (QAction *a : designer->verbMenu()->actions())
        entries << a->text();
    EXPECT_EQ(entries.join(u' '), QStringLiteral("编辑 Tab顺序")); // the form itself: no control commands
    designer->verbMenu()->close();
}

TEST_F(Designer, TabOrderAppliesAsOneStepAndTwoControlsGetNoZOrderMenu)
{
    // Account is placed after Tree, so it is listed second.
    place<TuServerCombobox>(*doc.form(), *doc.form(), "Account", {10, 120, 60, 20});
    designer->selectOnly(doc.form());
    TabOrderDialog tabs(*designer);
    auto listed = [&] {
        QStringList out;
        for (int i = 0; i < tabs.list()->count(); ++i)
            out << tabs.list()->item(i)->text();
        return out.join(u'|');
    };
    ASSERT_EQ(listed(), QStringLiteral("0:  Tree|1:  Account"));
    EXPECT_TRUE(tabs.note()->isHidden()); // every child keeps its order
    tabs.list()->setCurrentRow(1);
    // Moves Account up one row. The second call finds it already first and changes nothing.
    tabs.moveCurrent(-1);
    tabs.moveCurrent(-1); // already first: nothing moves
    ASSERT_EQ(listed(), QStringLiteral("0:  Account|1:  Tree"));
    tabs.apply();
    auto order = [&](const char *name) { return static_cast<WinControl *>(find(doc, name))->tabOrder(); };
    // Applying numbers the rows in their list order, as one step.
    EXPECT_EQ(std::vector<int>({order("Account"), order("Tree")}), std::vector<int>({0, 1}));
    EXPECT_EQ(doc.undoStack()->count(), 1);
    doc.undoStack()->undo();
    // Undo gives Account back its -1, the value it had before any order was set.
    EXPECT_EQ(order("Account"), -1); // as it was: never given one

    click("StartBtn");
    click("CloseBtn", Qt::LeftButton, Qt::ShiftModifier);
    click("CloseBtn", Qt::RightButton);
    ASSERT_TRUE(designer->verbMenu());
    QStringList entries;
    for (QAction *a : designer->verbMenu()->actions())
        entries << a->text();
    // With two controls selected, the menu lacks the entry that the single-control menu in the
    // test above has in third place.
    EXPECT_EQ(entries.join(u' '), QStringLiteral("编辑 Tab顺序 位置和大小"));
    designer->verbMenu()->close();
}

TEST_F(Designer, FrameDragResizesTheFormAsOneStepAndRulersMoveIt)
{
    const QPoint o = canvas->origin();
    // The form sits past the rulers with a margin of 8 on each side.
    EXPECT_EQ(o, QPoint(DesignCanvas::kRulerWidth + 8, DesignCanvas::kRulerHeight + 8));
    EXPECT_EQ(doc.form()->widget()->pos(), o);
    // The point is 3 pixels past both the right and the bottom edge, which picks the corner.
    // Dragging it by (40, 10) gives 340×210.
    const QPoint corner = o + QPoint(300 + 3, 200 + 3); // 3 pixels past both edges: the corner
    QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
    QTest::mouseMove(canvas, corner + QPoint(40, 10));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner + QPoint(40, 10));
    EXPECT_EQ(QSize(doc.form()->clientWidth(), doc.form()->clientHeight()), QSize(340, 210));
    EXPECT_EQ(doc.undoStack()->count(), 1);
    // The point is beyond the right edge but above the top, so it is on no edge and the release
    // changes nothing.
    const QPoint above = o + QPoint(300 + 3, -2); // right of the form but above its top: nothing
    QTest::mousePress(canvas, Qt::LeftButton, {}, above);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, above + QPoint(30, 0));
    EXPECT_EQ(doc.form()->clientWidth(), 340);
    doc.undoStack()->undo();
    EXPECT_EQ(doc.form()->clientWidth(), 300);
    canvas->setShowRuler(false);
    // Hiding the rulers leaves only the 8-pixel margin.
    EXPECT_EQ(doc.form()->widget()->pos(), QPoint(8, 8));
    // The form's Left property does not move it on the canvas. The widget stays at (8, 8).
    doc.setProperty({doc.form()}, QStringLiteral("Left"), 100); // where the launcher opens, not on the canvas
    EXPECT_EQ(doc.form()->widget()->pos(), QPoint(8, 8));
    // The drag starts on the right edge and goes past the left edge. The width would drop to 0, so
    // it is held at kMinimumFormSize.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(8 + 300, 8 + 100)); // the right edge
    QTest::mouseMove(canvas, QPoint(8, 8 + 100));                            // past the left edge
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(8, 8 + 100));
    EXPECT_EQ(doc.form()->clientWidth(), DesignCanvas::kMinimumFormSize);
}

TEST_F(Designer, AtTwoHundredPercentADragMovesHalfTheMouseDistance)
{
    canvas->setZoom(200);
    QWidget *view = nullptr;
    // The view is found as the direct child at the origin that is 600 wide, which is the 300-pixel
    // form at 200 %.
    for (QWidget *w : canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != doc.form()->widget() && w->geometry().topLeft() == canvas->origin() && w->width() == 600)
            view = w;
    ASSERT_TRUE(view);
    // CloseBtn sits at (100, 10) on the form: at 200 % its middle shows at (220, 40) of the view.
    const QPoint at(220, 40);
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QTest::mouseMove(view, at + QPoint(20, 10));
    QTest::mouseMove(view, at + QPoint(40, 20));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at + QPoint(40, 20));
    EXPECT_EQ(selectedNames(), std::vector<QString>{QStringLiteral("CloseBtn")});
    // A mouse distance of (40, 20) in the view is (20, 10) on the form, so the button moves from
    // (100, 10) to (120, 20).
    EXPECT_EQ(find(doc, "CloseBtn")->boundsRect().topLeft(), QPoint(120, 20));
    // Handles are drawn where the control shows: at twice its place and size.
    const QRect shown = canvas->toView(designer->rectInHost(find(doc, "CloseBtn")));
    EXPECT_EQ(shown.size(), QSize(40, 40));
    // The first handle is checked against the shown rectangle, grown by 4 on each side.
    EXPECT_TRUE(designer->handleRects().front().intersects(shown.adjusted(-4, -4, 4, 4)));
    // The zoom is set back to 100 before the canvas is destroyed in TearDown.
    canvas->setZoom(100);
    EXPECT_EQ(doc.undoStack()->count(), 1);
}

TEST_F(Doc, ANameForSeveralComponentsIsRefusedAndChangesNothing)
{
    Control *a = find(doc, "StartBtn"), *b = find(doc, "CloseBtn");
    const QString before = dump(*doc.form());
    // The try block checks the exact message that the refusal carries.
    try {
        doc.setProperty({a, b}, QStringLiteral("Name"), QStringLiteral("Both"));
        FAIL() << "a name for two components was taken";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("一个名称只能给一个组件"));
    }
    EXPECT_EQ(dump(*doc.form()), before);
    // The refusal records no step and leaves the stream unchanged.
    EXPECT_EQ(doc.undoStack()->count(), 0);
}
