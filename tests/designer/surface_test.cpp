// The design surface's scrolling and the stand-ins of components that are not controls: where they sit,
// what a drag stores, that they are selected, deleted and undone in their component's place.
#include "designer/designsurface.h"
#include "designer/formdesigner.h"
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
#include <QScrollBar>
#include <QTest>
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
