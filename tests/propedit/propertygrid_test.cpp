// The property inspector: which editor a property gets, the rows an operator sees for every launcher
// class, values refused and kept, pictures, and every edit as an undoable step.
#include "designer/skindocument.h"
#include "framework/colors.h"
#include "framework/error.h"
#include "propedit/buttonpicturedialog.h"
#include "propedit/designtimeeditors.h"
#include "propedit/fontdialog.h"
#include "propedit/propertygrid.h"
#include "propedit/propertygrideditors.h"
#include "qtprint.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/peers/peerbase.h"

#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

template <class T> T *place(TuForm &form, const char *name, QRect r = {10, 10, 40, 20})
{
    auto *c = new T(&form);
    c->setName(QString::fromLatin1(name));
    c->setParent(&form);
    c->setBounds(r.x(), r.y(), r.width(), r.height());
    return c;
}

struct Inspector : ::testing::Test {
    void SetUp() override
    {
        registerLauncherClasses();
        installLauncherPeers();
        grid.setDocument(&doc);
        grid.setMessageReporter([this](const QString &m) { messages << m; });
    }
    SkinDocument doc;
    PropertyGrid grid;
    QStringList messages;
};

} // namespace

// Each case fills a new registry in the listed order and asks it for a label's Left or Font
// editor. The editor's display name tells which registration won, and a null editor reads as
// (hidden). The named case registers lower-case left and still wins for Left, so name matching
// ignores case.
TEST(EditorChooser, ComponentClassNameExactTypeAndLaterRegistrationsWin)
{
    registerLauncherClasses();
    EditorSettings settings = inspectorSettings();
    // tag(t) returns a factory that builds a minimal PropertyEditor subclass whose displayName is
    // t. The chosen registration can therefore be read straight off the editor that make returns.
    auto tag = [](const char *t) {
        return [t](std::shared_ptr<const EditorTargets> targets, const PropInfo &p, const QString &path) {
            struct Tagged : PropertyEditor {
                Tagged(std::shared_ptr<const EditorTargets> t, const PropInfo &p, const QString &path, QString n)
                    : PropertyEditor(std::move(t), p, path), name(std::move(n))
                {
                }
                QString displayName() const override { return name; }
                QString name;
            };
            return std::make_unique<Tagged>(std::move(targets), p, path, QString::fromLatin1(t));
        };
    };
    TuForm form;
    auto *label = place<TuLable>(form, "L");
    const PropInfo &left = *label->classInfo().findProperty(QStringLiteral("Left"));
    const PropInfo &font = *label->classInfo().findProperty(QStringLiteral("Font"));
    // The shared targets hold only the label and the inspector settings. make receives them
    // together with the property and its path, and every factory call shares the same object.
    auto targets = std::make_shared<EditorTargets>(EditorTargets{{label}, &settings, nullptr});
    auto chosen = [&](const EditorRegistry &r, const PropInfo &p) {
        auto e = r.make(targets, p, *label, p.name);
        return e ? e->displayName() : QStringLiteral("(hidden)");
    };
    struct Case {
        const char *what;
        std::vector<EditorRegistry::Registration> regs; // in registration order
        const PropInfo *prop;
        const char *expected;
    };
    // Registrations for Left are keyed by this type-name string. The Font case leaves the name
    // empty and keys by class info instead, so a Persistent entry matches Font as a descendant,
    // but the exact Font entry beats it.
    const QString integer = types::Integer()->name;
    const Case cases[] = {
        {"no registration: the kind's default", {}, &left, "Left"},
        {"for a component class beats an earlier generic one",
         {{integer, nullptr, &Control::staticClassInfo(), {}, tag("class")},
          {integer, nullptr, nullptr, {}, tag("generic")}},
         &left,
         "class"},
        {"the later of two equal ones",
         {{integer, nullptr, nullptr, {}, tag("first")}, {integer, nullptr, nullptr, {}, tag("second")}},
         &left,
         "second"},
        {"named beats unnamed",
         {{integer, nullptr, nullptr, QStringLiteral("left"), tag("named")},
          {integer, nullptr, nullptr, {}, tag("any")}},
         &left,
         "named"},
        {"without editor hides", {{integer, nullptr, nullptr, QStringLiteral("Left"), {}}}, &left, "(hidden)"},
        {"a class type fits its descendants; the exact one wins",
         {{{}, &Persistent::staticClassInfo(), nullptr, {}, tag("persistent")},
          {{}, &Font::staticClassInfo(), nullptr, {}, tag("font")}},
         &font,
         "font"},
    };
    // A fresh registry per case keeps one case's registrations from deciding another's result.
    // c.what labels any mismatch.
    for (const Case &c : cases) {
        EditorRegistry r;
        for (const auto &reg : c.regs)
            r.add(reg);
        EXPECT_EQ(chosen(r, *c.prop), QString::fromUtf8(c.expected)) << c.what;
    }
}

// The same editors run under the inspector and design-time settings. Both refuse 12x with
// identical text and refuse an unknown Align name. The colour 0x0000FF reads as 255 under one and
// as a name under the other, and the Hint length limit is 255 against 2047.
TEST(EditorCore, OneTableUnderBothFamiliesSettings)
{
    registerLauncherClasses();
    SkinDocument doc;
    auto *label = place<TuTreeView>(*doc.form(), "T");
    label->setColor(0x0000FF);
    struct Family {
        const char *name;
        EditorSettings settings;
        const char *notInteger, *color;
        int limit;
    };
    Family families[] = {{"inspector", inspectorSettings(), "“12x”不是有效的整数。", "255", 255},
                         {"design time", designTimeSettings(), "“12x”不是有效的整数。", "clRed", 2047}};
    for (Family &f : families) {
        // Each family's copy gets a write that routes to doc.setProperty. Every value set through
        // an editor therefore becomes an undoable document step, and the undo at the end of the
        // loop can restore it.
        f.settings.write = [&](const std::vector<Persistent *> &t, const QString &path, const Value &v) {
            doc.setProperty(asComponents(t), path, v);
        };
        auto targets = std::make_shared<EditorTargets>(EditorTargets{{label}, &f.settings, nullptr});
        // editor builds a new editor on each call, so valueText after setValueText reads the
        // component's current value, not state kept in an earlier editor. TColor properties get
        // ColorEditor instead of the kind's default.
        auto editor = [&](const char *prop) {
            const PropInfo &p = *label->classInfo().findProperty(QString::fromLatin1(prop));
            auto e = defaultEditor(targets, p, p.name);
            if (p.type == types::TColor())
                e = std::make_unique<ColorEditor>(targets, p, p.name);
            return e;
        };
        // The refusal text itself is compared, which EXPECT_THROW cannot do. Reaching ADD_FAILURE
        // means 12x was accepted.
        try {
            editor("Left")->setValueText(QStringLiteral("12x"));
            ADD_FAILURE() << f.name;
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(f.notInteger)) << f.name;
        }
        EXPECT_THROW(editor("Align")->setValueText(QStringLiteral("alNowhere")), Error) << f.name;
        EXPECT_EQ(editor("Color")->valueText(), QString::fromLatin1(f.color)) << f.name;
        EXPECT_EQ(editor("Hint")->maxLength(), f.limit) << f.name;
        editor("Left")->setValueText(QStringLiteral("-7"));
        EXPECT_EQ(label->left(), -7) << f.name;
        EXPECT_EQ(editor("Left")->valueText(), QStringLiteral("-7")) << f.name;
        // Undo removes the -7 step, and Left returns to 10, place's default x. The second family
        // therefore starts from the same 10 as the first.
        doc.undoStack()->undo();
        EXPECT_EQ(label->left(), 10) << f.name;
    }
}

// The row names, joined by single spaces, must match exactly and in order. control ends in a
// space, so class-specific rows follow directly. pictures has none, which is why the URL button's
// extra rows begin with one.
TEST_F(Inspector, RowsOfEveryLauncherClass)
{
    TuForm &form = *doc.form();
    const QString control = QStringLiteral("名称 左边距 顶边距 宽 高 鼠标样式 ");
    const QString pictures = QStringLiteral("正常状态图片 获取焦时显示图片 鼠标按下时显示图片 禁用时显示图片");
    struct Case {
        Component *object;
        QString rows;
    };
    // The components are placed in order under distinct names, so findComponent can fetch Img and
    // Lab again after the loop.
    const Case cases[] = {
        {place<TuLable>(form, "Lab"), control + QStringLiteral("标签内容 字体设置")},
        {place<TuInfLable>(form, "Inf"), control + QStringLiteral("标签内容 字体设置")},
        {place<TuImage>(form, "Img"), control + QStringLiteral("对齐方式 自适应大小 居中显示 图片 拉伸 透明显示")},
        {place<TuURLButton>(form, "Url"), control + pictures + QStringLiteral(" 网址 功能链接类型")},
        {place<TuStartBtton>(form, "Start"), control + pictures},
        {place<TuCloseButton>(form, "Close"), control + pictures},
        {place<TuEdit>(form, "Ed"), control + QStringLiteral("字体设置")},
        {place<TuPWEdit>(form, "Pw"), control + QStringLiteral("字体设置")},
        {place<TuTreeView>(form, "Tree"), control + QStringLiteral("对齐方式 背景色 字体设置")},
        {place<TuServerCombobox>(form, "Srv"),
         control + QStringLiteral("对齐方式 内斜面样式 斜面样式 外斜面样式 背景色 字体设置")},
        {place<TuWebBrowser>(form, "Web"), control + QStringLiteral("对齐方式")},
        {place<TuCurProgressBar>(form, "Bar"), control + QStringLiteral("背景色 透明显示 进度条样式")},
        {&form, control + QStringLiteral("透明显示 透明度 自适应大小 背景色 字体设置 对指定颜色透明 透明色")},
    };
    for (const Case &c : cases) {
        // Each inspect replaces the previous selection. The class name labels a failing row list.
        grid.inspect({c.object});
        EXPECT_EQ(grid.rowNames().join(u' '), c.rows) << c.object->className().toStdString();
    }
    // Check boxes, drop-downs and texts as the kinds say; fonts cannot be typed into.
    grid.inspect({form.findComponent(QStringLiteral("Img"))});
    // editorOf returns the row's widget itself. A boolean row is a QCheckBox, an enumerated row a
    // QComboBox and an integer row a QLineEdit.
    EXPECT_TRUE(qobject_cast<QCheckBox *>(grid.editorOf(QStringLiteral("拉伸"))));
    EXPECT_TRUE(qobject_cast<QComboBox *>(grid.editorOf(QStringLiteral("对齐方式"))));
    EXPECT_TRUE(qobject_cast<QLineEdit *>(grid.editorOf(QStringLiteral("左边距"))));
    // An empty picture shows the placeholder (空). A font row shows (字体) rather than its fields,
    // which is why it cannot be typed into.
    EXPECT_EQ(grid.valueOf(QStringLiteral("图片")), QStringLiteral("(空)"));
    grid.inspect({form.findComponent(QStringLiteral("Lab"))});
    EXPECT_EQ(grid.valueOf(QStringLiteral("字体设置")), QStringLiteral("(字体)"));
}

// A refused commit returns false and reports exactly one message: the row label, a full-width
// colon, then the reason. The shown value and the document's modified flag stay as they were. The
// name Link is refused because the URL button placed just before already uses it.
TEST_F(Inspector, RefusedValuesKeepTheObjectAndTheModifiedFlag)
{
    // A negative left is accepted at placement and shows as -5, so the 12x case below is refused
    // for its text and not for its range.
    auto *label = place<TuLable>(*doc.form(), "Lab", {-5, 10, 40, 20});
    grid.inspect({label});
    EXPECT_EQ(grid.valueOf(QStringLiteral("左边距")), QStringLiteral("-5"));
    struct Case {
        Component *target;
        const char *row, *text, *message;
    };
    auto *link = place<TuURLButton>(*doc.form(), "Link");
    const Case refused[] = {
        {label, "左边距", "12x", "左边距：“12x”不是有效的整数。"},
        {doc.form(), "透明度", "300", "透明度：数值必须在 0 和 255 之间"},
        {label, "名称", "two words",
         "名称：“two words”不是有效的组件名称（以字母或下划线开头，只含字母、数字和下划线）"},
        {label, "名称", "Link", "名称：已经有名为“Link”的组件"},
        {link, "功能链接类型", "访问别处", "功能链接类型：无效的属性值"},
    };
    for (const Case &c : refused) {
        grid.inspect({c.target});
        const QString before = grid.valueOf(QString::fromUtf8(c.row));
        // Clearing per case means each comparison sees only the message from that case's commit.
        messages.clear();
        EXPECT_FALSE(grid.commit(QString::fromUtf8(c.row), QString::fromUtf8(c.text))) << c.row;
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)}) << c.row;
        EXPECT_EQ(grid.valueOf(QString::fromUtf8(c.row)), before) << c.row;
        EXPECT_FALSE(doc.isModified()) << c.row;
    }
    // After the refusals, a listed choice is accepted. It is stored as its index in the underlying
    // property, so 访问主页 gives URLKind 1.
    grid.inspect({link});
    EXPECT_TRUE(grid.commit(QStringLiteral("功能链接类型"), QStringLiteral("访问主页")));
    EXPECT_EQ(link->property(QStringLiteral("URLKind")).toInt(), 1);
}

TEST_F(Inspector, EditsAreUndoableStepsAndFollowTheDocument)
{
    auto *a = place<TuStartBtton>(*doc.form(), "A", {10, 10, 40, 20});
    auto *b = place<TuCloseButton>(*doc.form(), "B", {60, 30, 20, 20});
    auto *label = place<TuLable>(*doc.form(), "Lab");
    doc.form()->widget();

    grid.inspect({a, b}); // the rows both share; a write goes to both as one step
    EXPECT_EQ(grid.valueOf(QStringLiteral("顶边距")), QString()); // they differ: blank
    // One commit over two selected components writes both.
    EXPECT_TRUE(grid.commit(QStringLiteral("顶边距"), QStringLiteral("5")));
    EXPECT_EQ(a->top(), 5);
    EXPECT_EQ(b->top(), 5);
    EXPECT_EQ(doc.undoStack()->count(), 1);
    doc.undoStack()->undo(); // the grid follows the document
    EXPECT_EQ(grid.valueOf(QStringLiteral("顶边距")), QString());
    // B goes back to its placed top of 30 and A to 10, so the shared row is blank again.
    EXPECT_EQ(b->top(), 30);

    // A caption is written on every keystroke, and the keystrokes make one step.
    grid.inspect({label});
    auto *edit = qobject_cast<QLineEdit *>(grid.editorOf(QStringLiteral("标签内容")));
    ASSERT_TRUE(edit);
    // Three keystrokes write the caption three times. One undo empties both the caption and the
    // editor, and it moves the stack index back by exactly one. index is compared rather than
    // count because merged steps do not add entries.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    EXPECT_EQ(label->caption(), QStringLiteral("abc"));
    const int steps = doc.undoStack()->index();
    doc.undoStack()->undo();
    EXPECT_EQ(label->caption(), QString());
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(doc.undoStack()->index(), steps - 1);

    // A long address is never cut when its row is committed.
    auto *link = place<TuURLButton>(*doc.form(), "Link");
    // The address is 20 + 300 = 320 characters, above the 255 limit the inspector family puts on
    // Hint. Committing the row with Return must store it uncut, so this row's editor imposes no
    // such limit.
    const QString url = QStringLiteral("https://example.com/") + QString(300, u'x');
    doc.setProperty({link}, QStringLiteral("URL"), url);
    grid.inspect({link});
    auto *urlEdit = qobject_cast<QLineEdit *>(grid.editorOf(QStringLiteral("网址")));
    ASSERT_TRUE(urlEdit);
    EXPECT_EQ(urlEdit->text(), url);
    urlEdit->setFocus();
    QTest::keyClick(urlEdit, Qt::Key_Return);
    EXPECT_EQ(link->property(QStringLiteral("URL")).toString(), url);
}

TEST_F(Inspector, PicturesRoundTripThroughTheDialogByteForByte)
{
    QTemporaryDir dir;
    // A 6-by-4 image saved as PNG is the file to load, and a text file is the one to refuse. bytes
    // keeps the PNG exactly as saved, so the stored picture must be the file and not a re-encoding
    // of the image.
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const QString pngPath = dir.filePath(QStringLiteral("a.png")), textPath = dir.filePath(QStringLiteral("a.txt"));
    img.save(pngPath);
    QFile(textPath).open(QIODevice::WriteOnly);
    QFile t(textPath);
    t.open(QIODevice::WriteOnly);
    t.write("not a picture");
    t.close();
    QFile png(pngPath);
    png.open(QIODevice::ReadOnly);
    const QByteArray bytes = png.readAll();

    auto *button = place<TuStartBtton>(*doc.form(), "A");
    grid.inspect({button});
    QString loadError;
    // The runner stands in for showing the dialog. It first tries the text file, which must fail
    // and fill loadError, then loads the PNG and returns that result as OK or Cancel.
    grid.setDialogRunner([&](QDialog &d) {
        auto &dialog = static_cast<ButtonPictureDialog &>(d);
        EXPECT_FALSE(dialog.loadFile(textPath, &loadError));
        return dialog.loadFile(pngPath, &loadError);
    });
    // The row's editor holds a tool button that opens the dialog. When click returns, the runner
    // has already run.
    auto *more = grid.editorOf(QStringLiteral("获取焦时显示图片"))->findChild<QToolButton *>();
    ASSERT_TRUE(more);
    more->click();
    EXPECT_FALSE(loadError.isEmpty()); // the text file was refused, with a message
    EXPECT_EQ(button->pictureHot()->data(), bytes);
    EXPECT_EQ(grid.valueOf(QStringLiteral("获取焦时显示图片")), QStringLiteral("(图片)"));
    EXPECT_TRUE(doc.isModified()); // a dialog edit is an edit
    // Undoing the dialog's single step clears the modified flag again, so the flag follows the
    // undo.
    doc.undoStack()->undo();
    EXPECT_TRUE(button->pictureHot()->data().isEmpty());
    EXPECT_FALSE(doc.isModified());

    grid.setDialogRunner([](QDialog &) { return false; }); // Cancel writes nothing
    more = grid.editorOf(QStringLiteral("获取焦时显示图片"))->findChild<QToolButton *>();
    more->click();
    // With Cancel, count stays 1. The step undone above is still on the stack, and nothing new was
    // pushed.
    EXPECT_EQ(doc.undoStack()->count(), 1);
    EXPECT_FALSE(doc.isModified());
}

TEST_F(Inspector, DeletingTheInspectedComponentMidEditEmptiesTheGrid)
{
    auto *label = place<TuLable>(*doc.form(), "Lab");
    grid.inspect({label});
    auto *edit = qobject_cast<QLineEdit *>(grid.editorOf(QStringLiteral("左边距")));
    ASSERT_TRUE(edit);
    edit->setFocus();
    // The text is typed into the editor without a commit, then the component is deleted while the
    // editor still has focus.
    edit->setText(QStringLiteral("77")); // typed, not yet committed
    doc.deleteComponents({label}, QStringLiteral("d"));
    EXPECT_TRUE(grid.rowNames().isEmpty());
    EXPECT_TRUE(grid.inspected().empty());
    doc.undoStack()->undo();
    // After undoing the delete, the only step is the delete itself. The typed 77 was never written
    // to the label, neither while it was deleted nor after it returned.
    EXPECT_EQ(doc.undoStack()->count(), 1); // nothing was written into the deleted label
}

TEST_F(Inspector, ColourRowsShowSystemColoursAndTheDialogWritesOnlyAChange)
{
    auto *tree = place<TuTreeView>(*doc.form(), "Tree");
    // The system colour is set through the document and the stack is cleared, so later counts
    // measure only what the dialog writes.
    doc.setProperty({tree}, QStringLiteral("Color"), clr::BtnFace);
    doc.undoStack()->clear();
    grid.inspect({tree});
    auto *combo = grid.editorOf(QStringLiteral("背景色"))->findChild<QComboBox *>();
    ASSERT_TRUE(combo);
    auto centreOf = [](const QIcon &icon) { return icon.pixmap(16, 16).toImage().pixelColor(8, 8); };
    // A system colour is shown as its $-prefixed hex code. Item 0 is the current value, and its
    // swatch's centre pixel is drawn in the colour the system gives it.
    EXPECT_EQ(combo->currentText(), QStringLiteral("$FF00000F"));
    EXPECT_EQ(centreOf(combo->itemIcon(0)), QColor(0xF0, 0xF0, 0xF0)); // clBtnFace as Windows draws it
    // The other system entry is found by its text, and its swatch must be white.
    const int window = combo->findText(QStringLiteral("$FF000005"));
    ASSERT_GE(window, 0);
    EXPECT_EQ(centreOf(combo->itemIcon(window)), QColor(Qt::white));

    auto *more = grid.editorOf(QStringLiteral("背景色"))->findChild<QToolButton *>();
    ASSERT_TRUE(more);
    QColor opened;
    // Returning OK on the colour the dialog opened on counts as no change. The system colour is
    // kept, not replaced by its drawn RGB value.
    grid.setDialogRunner([&](QDialog &d) { // OK on the colour it opened on
        opened = static_cast<QColorDialog &>(d).currentColor();
        // A custom colour set while the dialog is open appears in QSettings as #123456 under
        // Custom Colors/ColorA by the time click returns, even though no property was written.
        QColorDialog::setCustomColor(0, QColor(0x12, 0x34, 0x56));
        return true;
    });
    more->click();
    EXPECT_EQ(opened, QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(doc.undoStack()->count(), 0); // nothing written: the system colour stays
    EXPECT_EQ(tree->color(), clr::BtnFace);
    EXPECT_EQ(QSettings().value(QStringLiteral("Custom Colors/ColorA")).toString(), QStringLiteral("#123456"));

    grid.setDialogRunner([&](QDialog &d) {
        static_cast<QColorDialog &>(d).setCurrentColor(QColor(Qt::red));
        return true;
    });
    grid.editorOf(QStringLiteral("背景色"))->findChild<QToolButton *>()->click();
    // Red from the dialog is stored as 0x0000FF, with red in the low byte. This is the same value
    // the editor test shows as 255.
    EXPECT_EQ(tree->color(), 0x0000FF);
    EXPECT_EQ(doc.undoStack()->count(), 1);
    EXPECT_EQ(QColorDialog::customColor(0), QColor(0x12, 0x34, 0x56)); // kept for the next use
}

TEST_F(Inspector, FontDialogWritesWhatChangedAsOneStepAndKeepsAnUninstalledName)
{
    auto *label = place<TuLable>(*doc.form(), "Lab");
    // The name is set to a font present nowhere and the height to -13, then the stack is cleared
    // so every count below measures only the dialog.
    doc.setProperty({label}, QStringLiteral("Font.Name"), QStringLiteral("方正舒体")); // installed nowhere
    doc.setProperty({label}, QStringLiteral("Font.Height"), -13);
    doc.undoStack()->clear();
    grid.inspect({label});
    // open installs a runner that hands the dialog, as a FontDialog, to answer, then clicks the
    // font row's tool button. answer's return is the dialog's OK or Cancel.
    auto open = [&](const std::function<bool(FontDialog &)> &answer) {
        grid.setDialogRunner([&](QDialog &d) { return answer(dynamic_cast<FontDialog &>(d)); });
        grid.editorOf(QStringLiteral("字体设置"))->findChild<QToolButton *>()->click();
    };
    // select picks the item whose data equals v. A value not in the box gives findData's -1, which
    // leaves no item selected.
    auto select = [](QComboBox *box, const QVariant &v) { box->setCurrentIndex(box->findData(v)); };

    open([](FontDialog &d) { // opens on the font as stored; OK with nothing touched
        EXPECT_EQ(d.nameEdit()->text(), QStringLiteral("方正舒体"));
        // The stored name is listed and selected with a suffix marking it uninstalled. Row 1
        // carries a plain family name in its UserRole data, which the last open selects.
        EXPECT_EQ(d.familyList()->currentItem()->text(), QStringLiteral("方正舒体（未安装）"));
        EXPECT_EQ(d.familyList()->item(1)->data(Qt::UserRole).toString(), QStringLiteral("宋体"));
        EXPECT_EQ(d.styleList()->currentItem()->text(), QStringLiteral("常规"));
        // Height -13 opens as 9.75 and a typed 12 later gives -16. Both fit points = pixels × 72 /
        // 96: 13 × 72 / 96 = 9.75 and 12 × 96 / 72 = 16.
        EXPECT_EQ(d.sizeBox()->currentText(), QStringLiteral("9.75"));
        return true;
    });
    // OK with nothing touched writes nothing.
    EXPECT_EQ(doc.undoStack()->count(), 0);

    open([&](FontDialog &d) { // changed, then cancelled
        d.styleList()->setCurrentRow(1);
        return false;
    });
    // A style change that is then cancelled writes nothing either.
    EXPECT_EQ(doc.undoStack()->count(), 0);

    // Style, underline, colour and charset change in one dialog. The combo items are chosen by
    // their data values through select. The result must be a single step named after the font row.
    open([&](FontDialog &d) {
        d.styleList()->setCurrentRow(3); // 粗斜体
        d.underlineBox()->setChecked(true);
        select(d.colorBox(), clr::Red);
        select(d.charsetBox(), 134);
        return true;
    });
    const Font &f = *label->font();
    EXPECT_EQ(f.style(), Font::Bold | Font::Italic | Font::Underline);
    EXPECT_EQ(f.color(), clr::Red);
    EXPECT_EQ(f.charset(), 134);
    EXPECT_EQ(f.name(), QStringLiteral("方正舒体"));
    EXPECT_EQ(f.height(), -13); // the size text was not touched: the height stays exact
    ASSERT_EQ(doc.undoStack()->count(), 1);
    EXPECT_EQ(doc.undoStack()->undoText(), QStringLiteral("修改 字体设置"));
    // One undo restores every part together: no style bits, clr::WindowText and charset 1.
    doc.undoStack()->undo();
    EXPECT_EQ(f.style(), 0);
    EXPECT_EQ(f.color(), clr::WindowText);
    EXPECT_EQ(f.charset(), 1);

    open([&](FontDialog &d) { // a Windows name from the list, and a size in points
        d.familyList()->setCurrentRow(1);
        d.sizeBox()->setEditText(QStringLiteral("12"));
        return true;
    });
    EXPECT_EQ(f.name(), QStringLiteral("宋体"));
    // The typed size replaces the stored height, negative like the -13 it replaces.
    EXPECT_EQ(f.height(), -16);
}

// Two images that differ in Stretch show a partial check. A click checks both as one step, with
// Stretch stored as integer 1. Undo brings the partial state back, and B alone then shows
// unchecked.
TEST_F(Inspector, ACheckBoxShowsAThirdStateWhileTheComponentsDiffer)
{
    auto *a = place<TuImage>(*doc.form(), "A");
    auto *b = place<TuImage>(*doc.form(), "B");
    doc.setProperty({a}, QStringLiteral("Stretch"), true);
    doc.undoStack()->clear();
    grid.inspect({a, b});
    auto *box = qobject_cast<QCheckBox *>(grid.editorOf(QStringLiteral("拉伸")));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    box->click(); // sets both, as one step
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_EQ(b->property(QStringLiteral("Stretch")).toInt(), 1);
    EXPECT_EQ(doc.undoStack()->count(), 1);
    doc.undoStack()->undo();
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    grid.inspect({b});
    EXPECT_EQ(qobject_cast<QCheckBox *>(grid.editorOf(QStringLiteral("拉伸")))->checkState(), Qt::Unchecked);
}

TEST_F(Inspector, UndoStepsNameTheRowTheInspectorShowsFromEitherDock)
{
    auto *label = place<TuLable>(*doc.form(), "Lab");
    auto *image = place<TuImage>(*doc.form(), "Img");
    doc.form()->widget();
    // designTimeSettings bound to the document gives a write that lands on the same undo stack as
    // the grid's commits, so both paths are named by one rule.
    const EditorSettings english = designTimeSettings(&doc, nullptr);
    struct Case {
        Component *target;
        bool inspector; // through the inspector's row, else through the English dock's write
        const char *path, *text, *step;
    } cases[] = {
        {label, true, "宽", "77", "修改 宽"},
        {label, true, "顶边距", "3", "修改 顶边距"},
        {doc.form(), true, "背景色", "$000000FF", "修改 背景色"},
        {image, true, "居中显示", "True", "修改 居中显示"},
        {label, false, "Width", "88", "修改 宽"},
        {label, false, "Font.Height", "-14", "修改 字体设置"}, // a font's part under the font's row
        {label, false, "Hint", "tip", "修改 Hint"},            // no inspector row: the published name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path), text = QString::fromUtf8(c.text);
        if (c.inspector) {
            grid.inspect({c.target});
            ASSERT_TRUE(grid.commit(path, text));
        } else {
            // The dock's write takes a Value, so text is converted by the property's kind. String
            // properties keep the text, and every other kind goes through toLongLong into a 64-bit
            // integer, as with -14 for Font.Height.
            const PropInfo *prop = resolveProperty(*c.target, path).prop;
            english.write({c.target}, path,
                          prop->type->kind == TypeKind::String ? Value(text) : Value(std::int64_t(text.toLongLong())));
        }
        EXPECT_EQ(doc.undoStack()->undoText(), QString::fromUtf8(c.step));
    }
}

// Every label whose text holds & must have a buddy. At least five such labels must exist, so the
// loop cannot pass by finding none.
TEST(FontDialogLabels, EveryMnemonicLabelNamesItsField)
{
    FontChoice choice;
    choice.name = QStringLiteral("宋体");
    FontDialog dialog(choice);
    int mnemonics = 0;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        if (label->text().contains(u'&')) {
            ++mnemonics;
            EXPECT_TRUE(label->buddy()) << label->text().toStdString(); // else the "&" shows as typed
        }
    EXPECT_GE(mnemonics, 5);
}
