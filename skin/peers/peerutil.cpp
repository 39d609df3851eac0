#include "skin/peers/peerutil.h"

#include "framework/fontsubstitutes.h"
#include "framework/form.h"
#include "framework/picture.h"

#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace vorn {

QFont toQFont(const Font &font)
{
    // Every skin font is drawn here: a Windows font that is not installed is drawn by its look-alike.
    QFont f = drawingFont(font.name());
    // Negative heights are character heights in pixels, positive ones cell heights; both map to pixels.
    f.setPixelSize(std::max(1, font.pixelSize()));
    f.setBold(font.style() & Font::Bold);
    f.setItalic(font.style() & Font::Italic);
    f.setUnderline(font.style() & Font::Underline);
    f.setStrikeOut(font.style() & Font::StrikeOut);
    return f;
}

Qt::CursorShape toCursorShape(int cursor)
{
    switch (cursor) {
    case -1:
        return Qt::BlankCursor;
    case -3:
        return Qt::CrossCursor;
    case -4:
        return Qt::IBeamCursor;
    case -6:
        return Qt::SizeBDiagCursor;
    case -7:
        return Qt::SizeVerCursor;
    case -8:
        return Qt::SizeFDiagCursor;
    case -9:
        return Qt::SizeHorCursor;
    case -10:
        return Qt::UpArrowCursor;
    case -11:
    case -17:
        return Qt::WaitCursor;
    case -12:
    case -16:
        return Qt::DragMoveCursor;
    case -13:
    case -18:
        return Qt::ForbiddenCursor;
    case -14:
        return Qt::SplitHCursor;
    case -15:
        return Qt::SplitVCursor;
    case -19:
        return Qt::BusyCursor;
    case -20:
        return Qt::WhatsThisCursor;
    case -21:
        return Qt::PointingHandCursor;
    case -22:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

const QImage &DisplayPicture::image(const QByteArray &bytes, QSize drawn, QRect visible,
                                    const std::shared_ptr<PictureBudget> &budget)
{
    if (m_source == bytes.constData() && m_sourceSize == bytes.size() && m_drawn == drawn && m_visible == visible &&
        m_budget == budget)
        return m_image;
    reset();
    m_image = decodeImageForDisplay(bytes, drawn, visible, budget.get(), &m_refused);
    m_budget = budget;
    m_source = bytes.constData();
    m_sourceSize = bytes.size();
    m_drawn = drawn;
    m_visible = visible;
    if (m_refused)
        reportRefusedPicture(budget);
    return m_image;
}

void DisplayPicture::reset()
{
    if (m_budget)
        m_budget->give(decodedBytes(m_image.size()));
    m_image = QImage();
    m_budget.reset();
    m_source = nullptr;
    m_sourceSize = 0;
    m_refused = false;
}

QRect shownRect(const QWidget *w, const QWidget *top)
{
    QRect shown = w->rect();
    QPoint offset(0, 0);
    for (const QWidget *c = w; c != top && !c->isWindow() && c->parentWidget(); c = c->parentWidget()) {
        offset += c->pos();
        shown &= c->parentWidget()->rect().translated(-offset);
    }
    return shown;
}

std::shared_ptr<PictureBudget> pictureBudgetOf(Control &control)
{
    CustomForm *form = control.parentForm();
    return form ? form->pictureBudget() : nullptr;
}

QRect shownOnForm(const QWidget *w, Control &control)
{
    CustomForm *form = control.parentForm();
    ControlPeer *peer = form && form != &control ? form->peer() : nullptr;
    return shownRect(w, peer ? peer->widget() : nullptr);
}

void drawRefusedPicture(QPainter &painter, const QRect &rect)
{
    painter.save();
    painter.fillRect(rect, QColor(255, 235, 235));
    painter.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, kPictureTooBig);
    painter.restore();
}

void startSystemMove(QWidget *w)
{
    if (QWidget *top = w ? w->window() : nullptr)
        if (QWindow *handle = top->windowHandle())
            handle->startSystemMove();
}

} // namespace vorn
