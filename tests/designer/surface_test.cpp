// The design surface's scrolling and the stand-ins of components that are not controls: where they sit,
// what a drag stores, that they are selected, deleted and undone in their component's place.
#include "designer/designsurface.h"
#include "designer/formdesigner.h"
#include "designer/layerspanel.h"
#include "designer/placeholders.h"
#include "designer/skindocument.h"
#include "framework/classbuilder.h"
#include "framework/componentstream.h"
#include "framework/textform.h"
#include "qtprint.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/peers/peerbase.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// The launcher palette has no component without an area: this one exists for these tests only.
class TTestTicker : public Component {
    VORN_CLASS
public:
    explicit TTestTicker(Component *owner = nullptr) : Component(owner) {}
};

const ClassInfo &TTestTicker::staticClassInfo()
{
    static const ClassInfo ci =
        ClassBuilder<TTestTicker>("TTestTicker", &Component::staticClassInfo()).creatable().build();
    return ci;
}

struct Surface : ::testing::Test {
    void SetUp() override
    {
        registerLauncherClasses();
        ClassRegistry::instance().add(&TTestTicker::staticClassInfo());
        installLauncherPeers();
        TuForm &form = *doc.form();
        form.setClientWidth(300);
        form.setClientHeight(200);
        auto *button = new TuStartBtton(&form);
        button->setName(QStringLiteral("StartBtn"));
        button->setParent(&form);
        button->setBounds(10, 10, 40, 20);
        ticker = new TTestTicker(&form);
        ticker->setName(QStringLiteral("Ticker1"));
        ticker->setDesignInfo(50u | (100u << 16));
        surface.resize(600, 400);
        designer.settings().snapping = false;
        canvas = new DesignCanvas;
        canvas->setDesigner(&designer);
        canvas->showForm(form.widget());
        surface.setCanvas(canvas);
        designer.beginDesign(canvas);
        surface.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    }
    // A mouse event at the screen point `global`, as Qt sends it to the widget that has the mouse.
    void mouseAt(QEvent::Type type, QWidget *widget, QPoint global, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint local = widget->mapFromGlobal(global);
        QMouseEvent e(type, local, widget->mapTo(widget->window(), local), global,
                      type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), {});
        QApplication::sendEvent(widget, &e);
    }
    void mouse(QEvent::Type type, QWidget *widget, QPoint local) { mouseAt(type, widget, widget->mapToGlobal(local)); }
    // A drag by `delta` starting at `at` of `widget` (which may move under the mouse).
    void drag(QWidget *widget, QPoint at, QPoint delta)
    {
        const QPoint from = widget->mapToGlobal(at);
        mouseAt(QEvent::MouseButtonPress, widget, from);
        mouseAt(QEvent::MouseMove, widget, from + delta / 2);
        mouseAt(QEvent::MouseMove, widget, from + delta);
        mouseAt(QEvent::MouseButtonRelease, widget, from + delta);
    }
    QWidget *stand() { return designer.placeholderOf(ticker)->widget(); }

    SkinDocument doc;
    FormDesigner designer{doc};
    DesignSurface surface;
    DesignCanvas *canvas = nullptr;
    Component *ticker = nullptr;
};

} // namespace

TEST_F(Surface, ExactFitNeedsNoBarsAndScrollingMovesByTheStatedSteps)
{
    TuForm &form = *doc.form();
    const QPoint o = canvas->origin();
    const int fit = surface.viewport()->width() - o.x() - DesignCanvas::kMargin;
    form.setClientWidth(fit);
    EXPECT_EQ(surface.scrollExtent().x(), 0);
    EXPECT_EQ(surface.horizontalScrollBar()->maximum(), 0);
    form.setClientWidth(fit + 1);
    EXPECT_EQ(surface.scrollExtent().x(), 1);
    EXPECT_EQ(surface.horizontalScrollBar()->maximum(), 1);

    form.setClientHeight(1000);
    QScrollBar *v = surface.verticalScrollBar();
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(surface.scrollPosition().y(), 10);
    v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(surface.scrollPosition().y(), 11);
    EXPECT_EQ(canvas->pos(), QPoint(0, -11)); // rulers and form scroll together
    surface.scrollTo(0, 1 << 20);
    EXPECT_EQ(surface.scrollPosition().y(), surface.scrollExtent().y()); // clamped to the extent
    EXPECT_EQ(surface.scrollExtent().y(), o.y() + 1000 + DesignCanvas::kMargin - surface.viewport()->height());

    canvas->setShowRuler(false); // the form moves up and left, and scrolling starts again at the top
    EXPECT_EQ(surface.scrollPosition(), QPoint(0, 0));
    EXPECT_EQ(form.widget()->pos(), QPoint(8, 8));
    // Without the frame the form sits at the corner and no room is kept for the frame; the form's edge
    // still resizes it.
    const QSize framed = canvas->contentSize();
    canvas->setShowFrame(false);
    EXPECT_EQ(form.widget()->pos(), QPoint(0, 0));
    EXPECT_EQ(canvas->contentSize(), framed - QSize(8, 8));
    canvas->setShowRuler(true);
    EXPECT_EQ(form.widget()->pos(), QPoint(DesignCanvas::kRulerWidth, DesignCanvas::kRulerHeight));
    canvas->setShowFrame(true);
    EXPECT_EQ(form.widget()->pos(), QPoint(DesignCanvas::kRulerWidth + 8, DesignCanvas::kRulerHeight + 8));
}

TEST_F(Surface, AStandInSitsAtTheDesignPositionAndADragStoresItsPlace)
{
    ComponentPlaceholder *p = designer.placeholderOf(ticker);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->boundsRect(), QRect(50, 100, 28, 28));
    const QRect label = p->nameLabelRect();
    EXPECT_EQ(label.top(), 128);
    EXPECT_LE(std::abs(label.center().x() - p->boundsRect().center().x()), 1); // centred below

    drag(stand(), QPoint(5, 5), QPoint(-40, -80));                     // to (10, 20)
    EXPECT_EQ(designer.selection(), std::vector<Component *>{ticker}); // the component, not its stand-in
    EXPECT_EQ(ticker->designInfo(), 10u | (20u << 16));
    EXPECT_EQ(doc.undoStack()->count(), 1);
    drag(stand(), QPoint(5, 5), QPoint(-60, -60)); // past the form's edge: kept on the form
    EXPECT_EQ(ticker->designInfo(), 0u);
    doc.undoStack()->undo();
    EXPECT_EQ(p->boundsRect().topLeft(), QPoint(10, 20));

    // The place travels with the skin, and a stored position off the form comes back on it.
    const QString text = streamToText(writeComponentStream(*doc.form()));
    EXPECT_TRUE(text.contains(QStringLiteral("Left = 10"))) << text.toStdString();
    SkinDocument other;
    readComponentStream(writeComponentStream(*doc.form()), *other.form());
    auto *copy = other.form()->findComponent(QStringLiteral("Ticker1"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->designInfo(), 10u | (20u << 16));
    copy->setDesignPosition(-5, 70000);
    EXPECT_EQ(copy->designInfo(), 0xFFFFu << 16);
    FormDesigner second(other);
    DesignCanvas host;
    host.showForm(other.form()->widget());
    second.beginDesign(&host);
    EXPECT_EQ(second.placeholderOf(copy)->boundsRect().topLeft(), QPoint(0, 200 - 28));
}

TEST_F(Surface, StandInsAreDeletedRenamedAndUndoneWithTheirComponent)
{
    ComponentPlaceholder *p = designer.placeholderOf(ticker);
    mouse(QEvent::MouseButtonPress, p->nameLabel(), QPoint(2, 2)); // the label is no design target
    mouse(QEvent::MouseButtonRelease, p->nameLabel(), QPoint(2, 2));
    EXPECT_EQ(designer.selection(), std::vector<Component *>{doc.form()});

    doc.rename(ticker, QStringLiteral("Clock"));
    EXPECT_EQ(p->nameLabel()->width(), QFontMetrics(p->nameLabel()->font()).horizontalAdvance(QStringLiteral("Clock")));

    mouse(QEvent::MouseButtonPress, stand(), QPoint(3, 3));
    mouse(QEvent::MouseButtonRelease, stand(), QPoint(3, 3));
    designer.deleteSelection();
    EXPECT_EQ(doc.form()->findComponent(QStringLiteral("Clock")), nullptr);
    EXPECT_EQ(doc.form()->controlCount(), 1); // the stand-in went with it
    doc.undoStack()->undo();
    Component *back = doc.form()->findComponent(QStringLiteral("Clock"));
    ASSERT_TRUE(back);
    ASSERT_TRUE(designer.placeholderOf(back));
    EXPECT_EQ(designer.placeholderOf(back)->boundsRect().topLeft(), QPoint(50, 100));

    // A filter that refuses leaves the component without a stand-in: nothing on the form selects it.
    designer.quitDesign();
    designer.setPlaceholderFilter([](const Component &c) { return c.name() != QLatin1String("Clock"); });
    designer.beginDesign(canvas);
    EXPECT_EQ(designer.placeholderOf(back), nullptr);
}

namespace {
QString writePicture(const QTemporaryDir &dir, const QString &name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

void dropOn(DesignCanvas *canvas, const QStringList &paths, QPoint formPoint)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    const QPointF at = canvas->formToView(formPoint);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &drop);
    delete data;
}
} // namespace

// Files dropped on the form: NAME@STATE files make one button, others pictures, as one undo step; one file
// on a button sets the state of the quarter it fell on.
TEST_F(Surface, DroppedPicturesBecomeComponentsInOneStep)
{
    QTemporaryDir dir;
    const QStringList files = {writePicture(dir, QStringLiteral("退出按钮@normal.png"), {20, 10}, Qt::red),
                               writePicture(dir, QStringLiteral("退出按钮@悬停.png"), {24, 12}, Qt::blue),
                               writePicture(dir, QStringLiteral("top logo.png"), {30, 8}, Qt::green)};
    const int steps = doc.undoStack()->count();
    const size_t before = doc.form()->components().size();
    dropOn(canvas, files, {100, 60});
    EXPECT_EQ(doc.undoStack()->count(), steps + 1);
    ASSERT_EQ(doc.form()->components().size(), before + 2);
    auto *close = dynamic_cast<TuCloseButton *>(doc.form()->findComponent(QStringLiteral("uCloseButton1")));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->boundsRect(), QRect(100, 60, 24, 12));
    EXPECT_FALSE(close->picture()->isEmpty());
    EXPECT_FALSE(close->pictureHot()->isEmpty());
    auto *logo = dynamic_cast<TuImage *>(doc.form()->findComponent(QStringLiteral("top_logo")));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->boundsRect().size(), QSize(30, 8));
    doc.undoStack()->undo();
    EXPECT_EQ(doc.form()->components().size(), before);

    // StartBtn lies at 10,10 40x20: its bottom right quarter is the disabled state.
    auto *start = static_cast<TuStartBtton *>(doc.form()->findComponent(QStringLiteral("StartBtn")));
    dropOn(canvas, {files[2]}, {45, 27});
    EXPECT_FALSE(start->pictureDisabled()->isEmpty());
    EXPECT_TRUE(start->picture()->isEmpty());
    dropOn(canvas, {files[2]}, {12, 12});
    EXPECT_FALSE(start->picture()->isEmpty());
}

// The layers panel: rows front first, selection both ways, restacking as one step, renaming, the filter
// and the lock the designer honours.
TEST_F(Surface, LayersPanelFollowsAndEditsTheStackingOrder)
{
    auto *logo = new TuImage(doc.form());
    logo->setName(QStringLiteral("Logo"));
    logo->setParent(doc.form());
    logo->setBounds(100, 100, 20, 20);
    LayersPanel panel;
    panel.setDesigner(&designer);
    QTreeWidget *tree = panel.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Logo"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("StartBtn"));

    auto *start = static_cast<Control *>(doc.form()->findComponent(QStringLiteral("StartBtn")));
    designer.selectOnly(start);
    EXPECT_TRUE(tree->topLevelItem(1)->isSelected());
    tree->clearSelection();
    tree->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(designer.isSelected(logo));

    const int steps = doc.undoStack()->count();
    panel.restack({start, logo});
    EXPECT_EQ(doc.undoStack()->count(), steps + 1);
    EXPECT_EQ(doc.form()->controls().back(), start);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("StartBtn"));
    doc.undoStack()->undo();
    EXPECT_EQ(doc.form()->controls().back(), logo);

    tree->topLevelItem(0)->setText(0, QStringLiteral("Emblem"));
    EXPECT_EQ(logo->name(), QStringLiteral("Emblem"));
    panel.filter()->setText(QStringLiteral("start"));
    EXPECT_TRUE(tree->topLevelItem(0)->isHidden());
    EXPECT_FALSE(tree->topLevelItem(1)->isHidden());

    // Locked: keyboard nudges leave it where it is; the mark never reaches the skin.
    const QByteArray skinBefore = writeComponentStream(*doc.form());
    int marks = 0;
    QObject::connect(&panel, &LayersPanel::marksChanged, [&] { ++marks; });
    designer.setLockFilter([&](const Component *c) { return panel.isLocked(c); });
    tree->topLevelItem(1)->setCheckState(LayersPanel::LockedColumn, Qt::Checked);
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(panel.lockedNames(), QStringList{QStringLiteral("StartBtn")});
    designer.selectOnly(start);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    designer.keyPress(&right);
    EXPECT_EQ(start->left(), 10);
    EXPECT_EQ(writeComponentStream(*doc.form()), skinBefore);
}
