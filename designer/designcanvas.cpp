/*
 * Shows the designed form's widget inside a white area with a kMargin border on every side. The
 * area keeps itself sized to the form by filtering the form's resize events, and it hands key
 * presses to the designer when one is set.
 */
#include "designer/designcanvas.h"

#include "designer/formdesigner.h"

#include <QEvent>
#include <QKeyEvent>

namespace vorn {

DesignCanvas::DesignCanvas(QWidget *parent) : QWidget(parent)
{
    // Strong focus means a tab or a click gives the canvas the keys, and keyPressEvent passes them
    // on.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
}

void DesignCanvas::showForm(QWidget *formWidget)
{
    if (m_formWidget)
        m_formWidget->removeEventFilter(this);
    m_formWidget = formWidget;
    formWidget->setParent(this);
    formWidget->move(kMargin, kMargin);
    formWidget->show();
    formWidget->installEventFilter(this);
    fitToForm();
}

void DesignCanvas::fitToForm()
{
    // A 300×200 form gives a 324×224 canvas, with 12 pixels on each side.
    if (m_formWidget)
        resize(m_formWidget->width() + 2 * kMargin, m_formWidget->height() + 2 * kMargin);
}

bool DesignCanvas::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_formWidget && event->type() == QEvent::Resize)
        fitToForm();
    // Returning false leaves the form to handle its own resize; the canvas only follows it.
    return false;
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    if (m_designer)
        m_designer->keyPress(event);
    else
        QWidget::keyPressEvent(event);
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

} // namespace vorn
