// The 问题 pane of the skin tab: it follows the document (once per burst of edits), its rows never name
// a component that is gone, a double click selects the row's component, and the status bar counts them.
#include "app/skinformview.h"
#include "designer/formdesigner.h"
#include "designer/problemspanel.h"
#include "designer/skindocument.h"
#include "shelltestutil.h"
#include "skin/defaultskin.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace shelltest;

namespace {

struct SkinProblemsPane : ShellFixture {
    void SetUp() override
    {
        ShellFixture::SetUp();
        view = std::make_unique<SkinFormView>();
        view->resize(1200, 800);
        view->show();
        view->openForm(defaultSkinForm());
        QApplication::processEvents();
    }
    void TearDown() override
    {
        view.reset();
        ShellFixture::TearDown();
    }
    QTreeWidget *tree() const { return view->problems().tree(); }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            out << tree()->topLevelItem(i)->text(ProblemsPanel::ComponentColumn);
        return out;
    }
    TuImageButton *someButton() const
    {
        for (Component *c : view->form()->components())
            if (auto *b = dynamic_cast<TuImageButton *>(c); b && !dynamic_cast<TuStartBtton *>(c))
                return b;
        return nullptr;
    }
    std::unique_ptr<SkinFormView> view;
};

} // namespace

TEST_F(SkinProblemsPane, FollowsTheDocumentOncePerBurst)
{
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_EQ(view->problemCount()->text(), QStringLiteral("没有问题"));

    // Three edits in one go are checked once, when the event loop next runs.
    TuImageButton *button = someButton();
    ASSERT_NE(button, nullptr);
    QSignalSpy checks(&view->problems(), &ProblemsPanel::countsChanged);
    const int width = view->form()->width();
    view->document().setProperty({button}, QStringLiteral("Left"), width + 10);
    view->document().setProperty({button}, QStringLiteral("Top"), 5);
    view->document().setProperty({button}, QStringLiteral("Left"), width - 5);
    EXPECT_EQ(checks.size(), 0);
    QApplication::processEvents();
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(rows(), QStringList{button->name()});
    EXPECT_EQ(view->problemCount()->text(), QStringLiteral("问题: 0 个错误, 1 个警告"));

    // A double click on the row selects its component.
    view->designer().clearSelection();
    const QRect cell = tree()->visualItemRect(tree()->topLevelItem(0));
    ASSERT_TRUE(tree()->viewport()->rect().contains(cell.center())) << tree()->viewport()->height();
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(view->designer().selection(), std::vector<Component *>{button});

    // Deleted: its row goes at once, before the check runs; the missing start button is a warning of the
    // form.
    std::vector<Component *> gone{button};
    for (Component *c : view->form()->components())
        if (dynamic_cast<TuStartBtton *>(c))
            gone.push_back(c);
    view->document().deleteComponents(gone, QStringLiteral("删除"));
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    QApplication::processEvents();
    EXPECT_EQ(rows(), QStringList{view->form()->name()});
    EXPECT_EQ(view->problems().componentOf(tree()->topLevelItem(0)), view->form());
    EXPECT_EQ(view->problemCount()->text(), QStringLiteral("问题: 0 个错误, 1 个警告"));

    // Undone, the skin is sound again.
    view->document().undoStack()->undo();
    QApplication::processEvents();
    EXPECT_EQ(tree()->topLevelItemCount(), 1); // the button outside the form again
    view->document().undoStack()->setIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
}
