/*
 * Ties a tool window to a form designer and turns the designer's document and selection notices
 * into a few virtual hooks that subclasses override. DesignWindow sorts each notice into item
 * deleted, item inserted, selection changed or design closed. It also tracks activation so that
 * activated runs once each time the window becomes active. ToolbarDesignWindow stacks a toolbar
 * over a content area in a vertical splitter. A splitter drag snaps the toolbar to one of two
 * heights, and the taller one switches the buttons to captions under their icons.
 */
#include "propedit/designwindow.h"

#include "designer/formdesigner.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

DesignWindow::DesignWindow(QWidget *parent) : QWidget(parent, Qt::Tool) {}

void DesignWindow::setDesigner(FormDesigner *designer)
{
    m_link.follow(
        designer, this, [this](const ChangeEvent &e) { onDocumentChange(e); }, [this] { onSelectionChange(); });
}

void DesignWindow::onDocumentChange(const ChangeEvent &e)
{
    // Only these three cases reach a hook; a Reset that names a component, and any other kind, is
    // ignored here.
    if (e.kind == ChangeEvent::Removed)
        itemDeleted(e.component);
    else if (e.kind == ChangeEvent::Inserted)
        itemInserted(e.component);
    else if (e.kind == ChangeEvent::Reset && !e.component)
        designerClosed(); // the form itself is replaced
}

void DesignWindow::onSelectionChange()
{
    // A designer without a form has ended its design: the selection it empties is the last word.
    if (FormDesigner *d = designer(); d && !d->form())
        designerClosed();
    else
        selectionChanged();
}

void DesignWindow::changeEvent(QEvent *event)
{
    // activated fires only on the step from inactive to active; m_active then follows the new
    // state either way, so losing activation arms it for the next time.
    if (event->type() == QEvent::ActivationChange) {
        const bool now = isActiveWindow();
        if (now && !m_active) {
            m_active = true;
            activated();
        }
        m_active = now;
    }
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------- ToolbarDesignWindow

ToolbarDesignWindow::ToolbarDesignWindow(QWidget *parent) : DesignWindow(parent)
{
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_toolBar = new QToolBar;
    m_toolBar->setMovable(false);
    m_content = new QWidget;
    m_splitter->addWidget(m_toolBar);
    m_splitter->addWidget(m_content);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    m_toolbarCmd = new QAction(QStringLiteral("工具栏(&T)"), this);
    m_toolbarCmd->setCheckable(true);
    m_toolbarCmd->setChecked(true);
    connect(m_toolbarCmd, &QAction::toggled, m_toolBar, &QWidget::setVisible);
    m_textLabelsCmd = new QAction(QStringLiteral("显示文字(&L)"), this);
    m_textLabelsCmd->setCheckable(true);
    connect(m_textLabelsCmd, &QAction::toggled, this, &ToolbarDesignWindow::setLargeButtons);
    auto *menu = new QMenu(this);
    menu->addAction(m_toolbarCmd);
    menu->addAction(m_textLabelsCmd);
    m_toolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_toolBar, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &pos) { menu->popup(m_toolBar->mapToGlobal(pos)); });
    // The drag is snapped from the height last set (m_height), not from the splitter's live
    // position, so it always ends on one of the two heights.
    connect(m_splitter, &QSplitter::splitterMoved, this,
            [this](int pos, int) { applyHeight(snapToolbarHeight(m_height, pos, m_sizes)); });
    setLargeButtons(false);
}

int ToolbarDesignWindow::snapToolbarHeight(int current, int requested, const ToolbarSizes &s)
{
    // From a small toolbar (below largeThreshold, 44) it grows to 44 only when dragged to at least
    // 44: 30 to 40 falls back to 30, 30 to 50 gives 44. From a large one, any request above
    // smallToolbarHeight (30) gives 44 and only 30 or less shrinks it: 35 gives 44, 25 gives 30.
    if (current < s.largeThreshold)
        return requested >= s.largeThreshold ? s.largeThreshold : s.smallToolbarHeight;
    return requested > s.smallToolbarHeight ? s.largeThreshold : s.smallToolbarHeight;
}

void ToolbarDesignWindow::applyHeight(int height)
{
    const bool large = height >= m_sizes.largeThreshold;
    if (large != m_large)
        return setLargeButtons(large); // which sets the height the buttons need
    if (large)                         // the captions keep the room they need
        height = std::max(height, m_height);
    m_height = height;
    m_splitter->setSizes({height, std::max(1, m_splitter->height() - height)});
}

void ToolbarDesignWindow::setLargeButtons(bool large)
{
    m_large = large;
    const qreal dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    auto scaled = [dpi](int v) { return int(v * dpi / 96.0 + 0.5); };
    m_toolBar->setUpdatesEnabled(false); // one repaint for all the size changes
    int height;
    if (large) {
        // Only the 13-pixel text part scales: at 96 dpi this is 13 + 23 = 36, at 120 dpi 16 + 23 =
        // 39. The toolbar adds 8, giving 44 at 96 dpi, which is exactly largeThreshold.
        int buttonHeight = scaled(13) + (m_sizes.largeButtonHeightBase - 13);
        m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        const QList<QToolButton *> buttons = m_toolBar->findChildren<QToolButton *>();
        // The sizes are the least a button gets: a caption in a taller font or a longer word gets the room
        // it needs instead of being cut.
        for (auto *b : buttons) {
            b->setMinimumSize(0, 0);
            b->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            buttonHeight = std::max(buttonHeight, b->sizeHint().height());
        }
        // The first pass finds the tallest button and the second gives every button that height,
        // so the row stays even.
        for (auto *b : buttons) {
            b->setFixedSize(std::max(scaled(m_sizes.largeButtonWidth), b->sizeHint().width()), buttonHeight);
            b->setToolTip(QString()); // the caption says it
        }
        height = buttonHeight + 8;
    } else {
        m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        for (auto *b : m_toolBar->findChildren<QToolButton *>()) {
            // Small buttons get the unscaled fixed size back, and they get their action's tooltip
            // back, which the large style cleared.
            b->setFixedSize(m_sizes.smallButtonWidth, m_sizes.smallButtonHeight);
            if (b->defaultAction())
                b->setToolTip(b->defaultAction()->toolTip());
        }
        height = m_sizes.smallToolbarHeight;
    }
    m_toolBar->setMinimumHeight(m_sizes.smallToolbarHeight);
    m_height = height;
    m_splitter->setSizes({height, std::max(1, m_splitter->height() - height)});
    m_toolBar->setUpdatesEnabled(true);
    // Blocked because toggling this command calls setLargeButtons again.
    const QSignalBlocker block(m_textLabelsCmd);
    m_textLabelsCmd->setChecked(large);
}

} // namespace vorn
