/*
 * Fills the problems tree from the skin check of the designer's form and keeps it current. A
 * document change and the start of a design both restart a zero-interval single-shot timer, so a
 * burst of changes ends in a single checkNow. Removals and whole-document resets act on the rows
 * at once, so no row outlives its component while the check waits. checkNow rebuilds every row
 * from scratch and reports the error and warning counts.
 */
#include "designer/problemspanel.h"

#include "designer/formdesigner.h"
#include "designer/skindocument.h"
#include "skin/launcherform.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vorn {

ProblemsPanel::ProblemsPanel(QWidget *parent) : QWidget(parent)
{
    m_tree = new QTreeWidget;
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({QStringLiteral("级别"), QStringLiteral("组件"), QStringLiteral("问题")});
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Severity and component columns fit their text; the message column takes what is left.
    m_tree->header()->setSectionResizeMode(SeverityColumn, QHeaderView::ResizeToContents);
    m_tree->header()->setSectionResizeMode(ComponentColumn, QHeaderView::ResizeToContents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    // One check per burst of changes: the timer runs once the changes of the current event are done.
    m_recheck.setSingleShot(true);
    m_recheck.setInterval(0);
    connect(&m_recheck, &QTimer::timeout, this, &ProblemsPanel::checkNow);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { activateRow(m_tree->indexOfTopLevelItem(item)); });
}

void ProblemsPanel::setDesigner(FormDesigner *designer)
{
    // Connections to the previous designer are cut first, so its signals can no longer restart
    // this panel's check after a swap.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_designer = designer;
    if (designer) {
        m_connections << connect(designer, &FormDesigner::designBegun, this, [this] { m_recheck.start(); })
                      << connect(&designer->document(), &SkinDocument::changed, this, &ProblemsPanel::documentChanged);
    }
    // Checks at once, so the rows belong to the new designer, or are emptied when it is null.
    checkNow();
}

Component *ProblemsPanel::componentOf(const QTreeWidgetItem *item) const
{
    // A null item, as topLevelItem gives for a row out of range, names no component.
    return item ? item->data(ComponentColumn, Qt::UserRole).value<ComponentRef>().get() : nullptr;
}

void ProblemsPanel::activateRow(int row)
{
    Component *c = componentOf(m_tree->topLevelItem(row));
    if (c && m_designer)
        m_designer->selectOnly(c);
}

void ProblemsPanel::documentChanged(const ChangeEvent &e)
{
    // What goes must leave the rows at once: the check that lists the form without it comes later.
    if (e.kind == ChangeEvent::Removed)
        dropRowsOf(e.component);
    else if (e.kind == ChangeEvent::Reset && !e.component)
        m_tree->clear();
    m_recheck.start();
}

void ProblemsPanel::dropRowsOf(const Component *c)
{
    // Walks backwards so that taking a row does not shift the rows still to visit.
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i)
        if (componentOf(m_tree->topLevelItem(i)) == c)
            delete m_tree->takeTopLevelItem(i);
}

void ProblemsPanel::checkNow()
{
    // Stopping the timer keeps a direct call from being followed by a second, identical check.
    m_recheck.stop();
    m_tree->clear();
    m_problems.clear();
    TuForm *form = m_designer ? m_designer->form() : nullptr;
    if (form)
        m_problems = checkSkin(*form, *form->pictureBudget());
    // Stable, so problems of one severity keep the order the check produced them in.
    std::stable_sort(m_problems.begin(), m_problems.end(),
                     [](const SkinProblem &a, const SkinProblem &b) { return a.severity < b.severity; });
    QList<QTreeWidgetItem *> rows;
    for (const SkinProblem &p : m_problems) {
        auto *item = new QTreeWidgetItem;
        const bool error = p.severity == SkinProblem::Error;
        item->setText(SeverityColumn, error ? QStringLiteral("错误") : QStringLiteral("警告"));
        item->setForeground(SeverityColumn, error ? QColor(Qt::red) : QColor(200, 120, 0));
        item->setText(ComponentColumn, p.component);
        item->setText(MessageColumn, p.message);
        item->setToolTip(MessageColumn, p.message);
        item->setData(ComponentColumn, Qt::UserRole, QVariant::fromValue(p.subject));
        rows << item;
    }
    m_tree->addTopLevelItems(rows);
    const int errors = errorCount(m_problems);
    // Warnings are the problems that are not errors: 5 problems with 2 errors emit (2, 3).
    Q_EMIT countsChanged(errors, int(m_problems.size()) - errors);
}

} // namespace vorn
