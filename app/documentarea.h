#pragma once
// The tabbed document area of the main window: each document is a tab, the active tab alone shows a close
// button, and a drop-down button at the right end of the tab row lists every tab.
#include <QMdiArea>

class QActionGroup;
class QMenu;
class QTabBar;
class QToolButton;

namespace vorn {

class DocumentArea : public QMdiArea {
    Q_OBJECT
public:
    explicit DocumentArea(QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabBar; }
    QToolButton *tabListButton() const { return m_listButton; }
    // The drop-down's entries: one per tab, in tab order, the active one checked.
    QMenu *tabListMenu() const { return m_listMenu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillTabList();
    void updateCloseButtons();
    void placeListButton();

    QTabBar *m_tabBar = nullptr;
    QToolButton *m_listButton = nullptr;
    QMenu *m_listMenu = nullptr;
    QActionGroup *m_listGroup = nullptr;
    bool m_placing = false;
};

} // namespace vorn
