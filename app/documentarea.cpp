#include "app/documentarea.h"

#include <QActionGroup>
#include <QEvent>
#include <QLinearGradient>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace vorn {

DocumentArea::DocumentArea(QWidget *parent) : QMdiArea(parent)
{
    setViewMode(QMdiArea::TabbedView);
    setDocumentMode(true);
    setTabsClosable(true);
    setTabsMovable(true);
    setActivationOrder(QMdiArea::ActivationHistoryOrder);
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, QColor(0xE8, 0xEE, 0xF7));
    gradient.setColorAt(1, QColor(0xB9, 0xC9, 0xE0));
    setBackground(gradient);

    m_tabBar = findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly);
    m_listMenu = new QMenu(this);
    m_listButton = new QToolButton(this);
    m_listButton->setObjectName(QStringLiteral("tabListButton"));
    m_listButton->setArrowType(Qt::DownArrow);
    m_listButton->setAutoRaise(true);
    m_listButton->setPopupMode(QToolButton::InstantPopup);
    m_listButton->setMenu(m_listMenu);
    m_listButton->setToolTip(QStringLiteral("所有窗口"));
    m_listButton->hide();
    connect(m_listMenu, &QMenu::aboutToShow, this, &DocumentArea::fillTabList);
    if (m_tabBar) {
        // Tabs as wide as their text, from the left, as in other tabbed programs.
        m_tabBar->setExpanding(false);
        m_tabBar->setElideMode(Qt::ElideMiddle);
        m_tabBar->setUsesScrollButtons(true);
        m_tabBar->installEventFilter(this);
        connect(m_tabBar, &QTabBar::currentChanged, this, &DocumentArea::updateCloseButtons);
    }
    connect(this, &QMdiArea::subWindowActivated, this, [this] {
        // The tab of a new window gets its close button after this signal.
        QTimer::singleShot(0, this, &DocumentArea::updateCloseButtons);
    });
}

void DocumentArea::fillTabList()
{
    m_listMenu->clear();
    delete m_listGroup;
    m_listGroup = new QActionGroup(m_listMenu);
    if (!m_tabBar)
        return;
    // In the order of the tabs, which the operator may have rearranged; choosing one makes it current,
    // and the area activates its window.
    for (int i = 0; i < m_tabBar->count(); ++i) {
        QAction *a = m_listMenu->addAction(m_tabBar->tabText(i));
        a->setCheckable(true);
        m_listGroup->addAction(a);
        a->setChecked(i == m_tabBar->currentIndex());
        connect(a, &QAction::triggered, m_tabBar, [bar = m_tabBar, i] { bar->setCurrentIndex(i); });
    }
}

void DocumentArea::updateCloseButtons()
{
    if (!m_tabBar)
        return;
    const int current = m_tabBar->currentIndex();
    for (int i = 0; i < m_tabBar->count(); ++i)
        for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget *button = m_tabBar->tabButton(i, side))
                button->setVisible(i == current);
}

bool DocumentArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tabBar) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
            placeListButton();
            break;
        case QEvent::Hide:
            m_listButton->hide();
            break;
        default:
            break;
        }
    }
    return QMdiArea::eventFilter(watched, event);
}

// The area lays its tab bar over its whole width; the bar gives up room at its right end for the button.
void DocumentArea::placeListButton()
{
    if (m_placing || !m_tabBar || !m_tabBar->isVisible())
        return;
    m_placing = true;
    const int side = m_tabBar->height();
    const QRect bar = m_tabBar->geometry();
    const int right = viewport()->geometry().right(); // the area's own width, less a scroll bar
    if (bar.right() > right - side)
        m_tabBar->setGeometry(bar.x(), bar.y(), qMax(0, right - side - bar.x() + 1), bar.height());
    m_listButton->setGeometry(right - side + 1, bar.y(), side, side);
    m_listButton->show();
    m_listButton->raise();
    m_placing = false;
}

} // namespace vorn
