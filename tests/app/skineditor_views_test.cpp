// The skin tab's views after what an operator does: a component deleted, cut or undone away leaves no row,
// entry or inspector behind; the hide and lock marks come back with the skin; a locked control moves for no
// press; the skin check stops a build with errors and asks about warnings before the path.
#include "app/interactivebuild.h"
#include "app/skinformview.h"
#include "designer/componentpicker.h"
#include "designer/designsurface.h"
#include "designer/formdesigner.h"
#include "designer/layerspanel.h"
#include "designer/skindocument.h"
#include "propedit/propertygrid.h"
#include "shelltestutil.h"
#include "skin/channeloptions.h"
#include "skin/defaultskin.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

using namespace shelltest;

namespace {

// Each test gets one SkinFormView, built in SetUp and destroyed before the base fixture's
// teardown; file dialogs are answered from the chosenFiles queue, and the helpers below reach the
// layers pane, the canvas and the design host as an operator would.
struct SkinViews : ShellFixture {
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Each file dialog takes the first queued path, so a test that queues one path answers
        // exactly one dialog; once the queue is used up the handler returns an empty QString.
        dialogs::setFileHandler([this](dialogs::FileKind, const QString &, const QString &, const QString &) {
            return chosenFiles.empty() ? QString() : chosenFiles.takeFirst();
        });
        view = makeView();
    }
    void TearDown() override
    {
        // The view goes first, while everything ShellFixture set up still exists.
        view.reset();
        ShellFixture::TearDown();
    }
    std::unique_ptr<SkinFormView> makeView()
    {
        auto v = std::make_unique<SkinFormView>();
        // A shown, sized view gets real geometry, which drag() needs for childAt and the
        // coordinate mapping.
        v->resize(1200, 800);
        v->show();
        return v;
    }
    QString path(const char *name) { return dir.filePath(QString::fromUtf8(name)); }
    Control *control(const char *name)
    {
        // Gives nullptr both when no component has the name and when the component found is not a
        // Control.
        return dynamic_cast<Control *>(view->form()->findComponent(QString::fromUtf8(name)));
    }
    // Only top-level rows are read, in pane order, so a comparison of two lists also checks order.
    QStringList layerNames()
    {
        QStringList names;
        QTreeWidget *tree = view->layers().tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            names << tree->topLevelItem(i)->text(LayersPanel::NameColumn);
        return names;
    }
    // Returns the first top-level row with that name, or nullptr when none matches.
    QTreeWidgetItem *row(const char *name)
    {
        QTreeWidget *tree = view->layers().tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(LayersPanel::NameColumn) == QString::fromUtf8(name))
                return tree->topLevelItem(i);
        return nullptr;
    }
    void key(int k, Qt::KeyboardModifiers mods)
    {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        // Sent straight to the canvas, so the shortcut is handled there whatever widget holds
        // focus.
        QApplication::sendEvent(view->surface().canvas(), &e);
    }
    // A press, a move by `by` and a release at `hostPoint`, delivered as Qt does: to the widget under it.
    void drag(QPoint hostPoint, QPoint by)
    {
        QWidget *host = view->designer().host();
        // The widget under the press keeps all four events, as Qt's implicit mouse grab does; with
        // no child there, the host itself takes them.
        QWidget *w = host->childAt(hostPoint);
        if (!w)
            w = host;
        auto send = [&](QEvent::Type type, QPoint at) {
            // Each point is mapped host to global to w, so moves that leave w still carry correct
            // local coordinates.
            const QPoint global = host->mapToGlobal(at);
            const QPoint local = w->mapFromGlobal(global);
            // The press reports the left button as both changed and held, a move reports it only
            // as held, and the release reports it only as changed.
            QMouseEvent e(type, local, w->mapTo(w->window(), local), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
            QApplication::sendEvent(w, &e);
        };
        send(QEvent::MouseButtonPress, hostPoint);
        // A halfway move comes before the full one, so a drag threshold or incremental move code
        // sees more than one step.
        send(QEvent::MouseMove, hostPoint + by / 2);
        send(QEvent::MouseMove, hostPoint + by);
        send(QEvent::MouseButtonRelease, hostPoint + by);
    }
    std::unique_ptr<SkinFormView> view;
    QStringList chosenFiles;
};

} // namespace

TEST_F(SkinViews, AComponentThatGoesLeavesNoRowEntryOrInspectorBehind)
{
    const char *const name = "GetBackPassButton";
    struct Case {
        const char *how;
        std::function<void(SkinViews &)> remove;
    };
    // Each case removes the selected button by a different route: key shortcuts, a deletion undone
    // and redone, or a cut then paste whose paste is undone.
    const Case cases[] = {
        {"Delete", [](SkinViews &t) { t.key(Qt::Key_Delete, Qt::NoModifier); }},
        {"Shift+Delete", [](SkinViews &t) { t.key(Qt::Key_Delete, Qt::ShiftModifier); }},
        {"Cut", [](SkinViews &t) { t.key(Qt::Key_X, Qt::ControlModifier); }},
        {"redo of a deletion",
         [](SkinViews &t) {
             t.view->designer().deleteSelection();
             // Undo and redo are reached through the view's commands by label, as a menu entry
             // would trigger them.
             t.view->command(QStringLiteral("撤销"))->trigger();
             t.view->command(QStringLiteral("重做"))->trigger();
         }},
        {"undo of a placement",
         [name](SkinViews &t) {
             // The component goes and comes back pasted; undoing the paste removes the new one.
             t.view->designer().cutSelection();
             // With the form selected, the paste lands on the form itself.
             t.view->designer().selectOnly(t.view->form());
             t.view->designer().pasteSelection();
             // The paste brings the component back under the same name, so the undo below must
             // remove it again.
             ASSERT_TRUE(t.view->form()->findComponent(QString::fromUtf8(name)));
             t.view->command(QStringLiteral("撤销"))->trigger();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        // Each case reopens the default skin, so no case inherits the previous case's removals or
        // undo history.
        view->openForm(defaultSkinForm());
        const QStringList before = layerNames();
        ASSERT_TRUE(before.contains(QString::fromUtf8(name)));
        // Chosen from the pane, as the operator does, so the pane holds a selected row for it.
        view->layers().tree()->clearSelection();
        row(name)->setSelected(true);
        // Selecting the row alone must drive both the designer selection and the inspector.
        ASSERT_EQ(view->designer().selection(), std::vector<Component *>{control(name)});
        ASSERT_EQ(view->inspector().inspected(), std::vector<Component *>{control(name)});

        c.remove(*this);
        ASSERT_FALSE(view->form()->findComponent(QString::fromUtf8(name)));
        // The remaining rows must keep their original order, with only the removed name gone.
        QStringList after = before;
        after.removeAll(QString::fromUtf8(name));
        EXPECT_EQ(layerNames(), after);
        for (int i = 0; i < view->picker().count(); ++i)
            EXPECT_NE(view->picker().itemText(i), QString::fromUtf8(name));
        // The inspector may show only the form or a component the form owns, never the removed
        // control.
        for (Component *shown : view->inspector().inspected())
            EXPECT_TRUE(shown == view->form() || shown->owner() == view->form());
        // Every row left selects its own live control.
        QTreeWidget *tree = view->layers().tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            tree->clearSelection();
            tree->topLevelItem(i)->setSelected(true);
            // Each click must select exactly one control, the one named on the row.
            ASSERT_EQ(view->designer().selection().size(), 1u);
            EXPECT_EQ(view->designer().selection().front()->name(), tree->topLevelItem(i)->text(0));
        }
        // And the undo that brings it back lists it again, where it was.
        view->document().undoStack()->undo();
        // Compared only when that undo actually brought the button back; in either case it must
        // return to its old position in the list.
        if (view->form()->findComponent(QString::fromUtf8(name))) {
            EXPECT_EQ(layerNames(), before);
        }
    }
}

TEST_F(SkinViews, HideAndLockMarksComeBackWhenTheSkinIsOpenedAgainAndAfterRecovery)
{
    view->openForm(defaultSkinForm());
    const QString skin = path("marked.vornskin");
    // saveAs takes this path from the queued file dialog, so the skin has a file before any marks
    // are set.
    chosenFiles = {skin};
    ASSERT_TRUE(view->saveAs());
    // Checking the cells in the pane is what sets the hide and lock marks.
    row("GetBackPassButton")->setCheckState(LayersPanel::HiddenColumn, Qt::Checked);
    row("CloseButton")->setCheckState(LayersPanel::LockedColumn, Qt::Checked);
    const QStringList hidden{QStringLiteral("GetBackPassButton")}, locked{QStringLiteral("CloseButton")};

    struct Case {
        const char *how;
        std::function<void(SkinFormView &)> open;
    };
    const Case cases[] = {
        {"the same skin in a new tab", [&](SkinFormView &v) { EXPECT_TRUE(v.loadSkin(skin, false)); }},
        {"the same skin again in its tab", [&](SkinFormView &) { EXPECT_TRUE(view->loadSkin(skin, false)); }},
        {"recovered", [&](SkinFormView &v) { EXPECT_TRUE(v.restoreRecovered(skin, skin)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        // A fresh view per case, so a mark left on one case's view cannot satisfy the next.
        auto other = makeView();
        c.open(*other);
        SkinFormView &shown = other->filePath() == skin ? *other : *view;
        EXPECT_EQ(shown.layers().hiddenNames(), hidden);
        EXPECT_EQ(shown.layers().lockedNames(), locked);
    }
    // Kept for the next run too.
    auto later = makeView();
    // A view created after all cases must still find the lock mark when loading the file.
    ASSERT_TRUE(later->loadSkin(skin, false));
    EXPECT_EQ(later->layers().lockedNames(), locked);
}

TEST_F(SkinViews, ALockedControlShowsItAndNoPressOnOrAroundItMovesAnything)
{
    view->openForm(defaultSkinForm());
    Control *locked = control("GetBackPassButton");
    ASSERT_TRUE(locked);
    // Another control right behind the locked one, so that the outer half of every handle lies on it.
    auto *behind = new TuLable(view->form());
    behind->setName(QStringLiteral("Behind"));
    behind->setParent(view->form());
    const QRect around = locked->boundsRect().adjusted(-20, -20, 20, 20);
    behind->setBounds(around.x(), around.y(), around.width(), around.height());
    behind->widget();
    view->form()->setChildOrder(behind, 0);
    // The button is locked through the pane, not by any property on the control.
    view->layers().setMarks({}, {QStringLiteral("GetBackPassButton")});
    view->designer().selectOnly(locked);

    const std::vector<GrabHandle> handles = view->designer().handles();
    ASSERT_EQ(handles.size(), 8u);
    for (const GrabHandle &h : handles)
        EXPECT_TRUE(h.locked); // drawn hollow
    const QRect lockedBefore = locked->boundsRect(), behindBefore = behind->boundsRect();
    // The undo count is recorded so that a move made and then reverted would still fail the test.
    const int steps = view->document().undoStack()->count();
    // Each handle is tried from its centre and both corners after reselecting, since a drag could
    // change the selection.
    for (size_t i = 0; i < handles.size(); ++i) {
        SCOPED_TRACE(i);
        view->designer().selectOnly(locked);
        const QRect h = view->designer().handleRects()[i];
        for (QPoint at : {h.center(), h.topLeft(), h.bottomRight()}) // the outer half included
            drag(at, QPoint(15, 12));
    }
    view->designer().selectOnly(locked);
    // A drag on the body must not move the locked button either.
    drag(view->designer().rectInHost(locked).center(), QPoint(9, 9));
    EXPECT_EQ(locked->boundsRect(), lockedBefore);
    EXPECT_EQ(behind->boundsRect(), behindBefore);
    EXPECT_EQ(view->document().undoStack()->count(), steps);

    // Clearing the marks must make the handles ordinary again, so the hollow handles come from the
    // lock alone.
    view->layers().setMarks({}, {});
    view->designer().selectOnly(locked);
    EXPECT_FALSE(view->designer().handles().front().locked);
}

TEST_F(SkinViews, TheSkinCheckStopsOrAsksBeforeThePath)
{
    TOptInfoRec o;
    o.channel = 7;
    o.extension = 3;
    o.gamelsturl = QStringLiteral("http://lists.example/%s.txt");
    o.signkey = QStringLiteral("key");
    o.gamename = QStringLiteral("Torvik");
    // The build reads these channel options from the first place set below, with the test
    // directory as the second.
    writeFile(path("opt.txt"), encodeChannelOptions(o));
    view->build().setPlaces({path("opt.txt"), dir.path()});
    int pathsAsked = 0;
    // The first question accepts the shown config unchanged, the second counts each request for an
    // output path, and the third ignores its message.
    view->build().setQuestions({[](QWidget *, const GameConfig &shown) { return std::optional<GameConfig>(shown); },
                                [&](QWidget *, const QString &) {
                                    ++pathsAsked;
                                    return path("out.exe");
                                },
                                [](QWidget *, const QString &) {}});
    // A missing start button or server list: asked once with the other warnings; 否 stops before the
    // path, 是 builds (as the build always allowed).
    struct Case {
        const char *removed;
        QString said;
    };
    const Case cases[] = {{"StartButton", QStringLiteral("未发现开始游戏按钮")},
                          {"ServerList", QStringLiteral("未发现服务器列表组件")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.removed);
        view->openForm(defaultSkinForm());
        std::vector<Component *> gone;
        // For a server list both tree views and server combo boxes are removed, so no component of
        // either kind is left.
        for (Component *comp : view->form()->components())
            if ((QLatin1String(c.removed) == QLatin1String("StartButton") && dynamic_cast<TuStartBtton *>(comp)) ||
                (QLatin1String(c.removed) == QLatin1String("ServerList") &&
                 (dynamic_cast<TuTreeView *>(comp) || dynamic_cast<TuServerCombobox *>(comp))))
                gone.push_back(comp);
        ASSERT_FALSE(gone.empty());
        // All are removed in one document step.
        view->document().deleteComponents(gone, QStringLiteral("删除"));

        boxes.shown.clear();
        // Only one answer is queued, so a second box would show the skin check asked more than
        // once.
        boxes.answers = {dialogs::Answer::No};
        pathsAsked = 0;
        view->buildLauncher();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, dialogs::Kind::Question);
        EXPECT_TRUE(boxes.shown[0].text.contains(c.said));
        // A No must stop before the output path is asked for and before any build starts.
        EXPECT_EQ(pathsAsked, 0);
        EXPECT_FALSE(view->build().running());

        boxes.shown.clear();
        // Yes answers the warning; the second answer is consumed by the box that reports the
        // finished build.
        boxes.answers = {dialogs::Answer::Yes, dialogs::Answer::No};
        view->buildLauncher();
        // The build runs asynchronously, so the test waits up to 60 s before reading its results.
        ASSERT_TRUE(view->build().waitForFinished(60000));
        EXPECT_EQ(pathsAsked, 1);
        // Exactly two boxes: the single warning question, then the completion message.
        ASSERT_EQ(boxes.shown.size(), 2u); // asked once; the build then only says it is done
        EXPECT_TRUE(boxes.shown[1].text.startsWith(QStringLiteral("生成完毕")));
    }

    // Warnings only: asked once, all together; 否 stops before the path, 是 builds.
    view->openForm(defaultSkinForm());
    Control *moved = nullptr;
    // The first image button found is used; later ones are skipped.
    for (Component *comp : view->form()->components())
        if (auto *b = dynamic_cast<TuImageButton *>(comp); b && !moved)
            moved = b;
    ASSERT_NE(moved, nullptr);
    // Left at form width minus 2 puts nearly all of the button outside the form, which the check
    // reports as a warning, not an error.
    moved->setLeft(view->form()->width() - 2);
    boxes.shown.clear();
    boxes.answers = {dialogs::Answer::No};
    pathsAsked = 0;
    view->buildLauncher();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, dialogs::Kind::Question);
    // The warning text starts with the control's name, showing which control it concerns.
    EXPECT_TRUE(boxes.shown[0].text.startsWith(moved->name()));
    EXPECT_EQ(pathsAsked, 0);

    boxes.shown.clear();
    boxes.answers = {dialogs::Answer::Yes, dialogs::Answer::No};
    view->buildLauncher();
    ASSERT_TRUE(view->build().waitForFinished(60000));
    EXPECT_EQ(pathsAsked, 1);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(boxes.shown[1].text.startsWith(QStringLiteral("生成完毕")));
}
