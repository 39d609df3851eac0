#include "skin/peers/buttonpeer.h"

#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"

#include <QMouseEvent>
#include <QPainter>

namespace vorn {

ImageButtonWidget::ImageButtonWidget(TuImageButton &button) : m_button(button)
{
    setAttribute(Qt::WA_Hover);
    // The pictures are decoded when the peer applies all properties on attaching, once.
}

void ImageButtonWidget::reloadPictures()
{
    // Decoded when drawn, and only the state shown: three of the four pictures are rarely seen.
    for (DisplayPicture &picture : m_pictures)
        picture.reset();
    update();
}

int ImageButtonWidget::state() const
{
    if (!m_button.enabled())
        return TuImageButton::Disabled;
    if (m_pressed && m_hover)
        return TuImageButton::Down;
    if (m_hover)
        return TuImageButton::Hot;
    return TuImageButton::Normal;
}

void ImageButtonWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int s = state();
    const ButtonPicture *pics[4] = {m_button.picture(), m_button.pictureHot(), m_button.pictureDown(),
                                    m_button.pictureDisabled()};
    const auto budget = pictureBudgetOf(m_button);
    const QRect shown = shownOnForm(this, m_button);
    // The normal picture stands in for a state without one of its own (or with one that cannot be read).
    DisplayPicture *picture = &m_pictures[s];
    const QImage *pic = &picture->image(pics[s]->data(), size(), shown, budget);
    if (pic->isNull() && !picture->refused() && s != TuImageButton::Normal) {
        picture = &m_pictures[TuImageButton::Normal];
        pic = &picture->image(pics[TuImageButton::Normal]->data(), size(), shown, budget);
    }
    if (picture->refused()) {
        drawRefusedPicture(p, rect());
        return;
    }
    if (!pic->isNull()) {
        p.drawImage(shown.topLeft(), *pic);
        return;
    }
    // No picture at all: an outline with the class's caption, so the button can be found and picked.
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill(255, 255, 255, s == TuImageButton::Hot ? 90 : 50);
    p.fillRect(rect().adjusted(0, 0, -1, -1), fill);
    QPen pen(QColor(40, 120, 220), 1, Qt::DashLine);
    p.setPen(pen);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QString caption = m_button.className();
    for (const PaletteEntry &e : launcherPalette())
        if (e.cls == &m_button.classInfo())
            caption = e.caption;
    p.setPen(QColor(20, 60, 140));
    p.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextWordWrap, caption);
}

void ImageButtonWidget::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void ImageButtonWidget::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void ImageButtonWidget::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_hover = rect().contains(e->position().toPoint());
    update();
}

void ImageButtonWidget::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    const bool inside = rect().contains(e->position().toPoint());
    update();
    if (inside && m_button.enabled())
        m_button.click();
}

ImageButtonPeer::ImageButtonPeer(TuImageButton &button) : PeerBase(button, new ImageButtonWidget(button)) {}

void ImageButtonPeer::apply(const QString &name)
{
    PeerBase::apply(name);
    if (name.isEmpty() || name.startsWith(QLatin1String("Picture")))
        static_cast<ImageButtonWidget *>(widget())->reloadPictures();
}

} // namespace vorn
