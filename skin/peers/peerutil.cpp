/*
 * Helpers the launcher peers share: a cursor code map, a picture cache charged to a picture
 * budget, the part of a widget its ancestors let show, the mark for a refused picture, window
 * dragging, and a caption layout kept between paints. DisplayPicture and CaptionLayout both keep
 * the inputs of their last result and redo the work only when one of them differs.
 */
#include "skin/peers/peerutil.h"

#include "framework/form.h"
#include "framework/picture.h"

#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace vorn {

Qt::CursorShape toCursorShape(int cursor)
{
    // Several codes share a shape, and any code not listed, including 0, gives the arrow.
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
    // The bytes are recognised by their data pointer and size, not by content, so the same buffer
    // drawn at the same size, part and budget returns the kept image without decoding.
    if (m_source == bytes.constData() && m_sourceSize == bytes.size() && m_drawn == drawn && m_visible == visible &&
        m_budget == budget)
        return m_image;
    // The old picture goes back to its budget before the new one is decoded, so the two are never
    // charged at once.
    reset();
    m_image = decodeImageForDisplay(bytes, drawn, visible, budget.get(), &m_refused);
    m_budget = budget;
    m_source = bytes.constData();
    m_sourceSize = bytes.size();
    m_drawn = drawn;
    m_visible = visible;
    // Each decode that is refused reports, and reportRefusedPicture passes a report on at most
    // once per budget.
    if (m_refused)
        reportRefusedPicture(budget);
    return m_image;
}

void DisplayPicture::reset()
{
    // The bytes given back are computed from the image held, so a null or refused image gives back
    // the bytes of an empty size.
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
    // The walk stops at `top`, at a window, or at a widget without a parent. Each step clips by
    // the parent's rectangle moved into w's coordinates: a widget 100 wide at x 50 in a parent 120
    // wide keeps x 0 to 69.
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
    // For the form itself, or a control on no form, the clipping runs up to the window.
    ControlPeer *peer = form && form != &control ? form->peer() : nullptr;
    return shownRect(w, peer ? peer->widget() : nullptr);
}

void drawRefusedPicture(QPainter &painter, const QRect &rect)
{
    // Saving and restoring keeps the caller's pen and brush for what it draws next.
    painter.save();
    painter.fillRect(rect, QColor(255, 235, 235));
    painter.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, kPictureTooBig);
    painter.restore();
}

void startSystemMove(QWidget *w)
{
    // A null widget or a window without a native handle does nothing.
    if (QWidget *top = w ? w->window() : nullptr)
        if (QWindow *handle = top->windowHandle())
            handle->startSystemMove();
}

void CaptionLayout::draw(QPainter &p, const QRect &rect, int flags, const QString &text)
{
    const QPaintDevice *device = p.device();
    // The dpi is part of the cache key, since it changes the layout in points; a painter without a
    // device counts as 0.
    const int dpiX = device ? device->logicalDpiX() : 0, dpiY = device ? device->logicalDpiY() : 0;
    if (!m_valid || text != m_text || rect.size() != m_size || flags != m_flags || p.font() != m_font ||
        p.layoutDirection() != m_direction || dpiX != m_dpiX || dpiY != m_dpiY) {
        m_text = text;
        m_size = rect.size();
        m_flags = flags;
        m_font = p.font();
        m_direction = p.layoutDirection();
        m_dpiX = dpiX;
        m_dpiY = dpiY;
        m_valid = true;
        m_own = layOut();
    }
    // Text that layOut() left to drawText is drawn the slow way on every paint.
    if (!m_own) {
        p.drawText(rect, flags, text);
        return;
    }
    for (int i = 0; i < m_layout.lineCount(); ++i)
        m_layout.lineAt(i).draw(&p, rect.topLeft() + m_offsets[size_t(i)]);
}

// Whether this lays the caption out itself (else drawText draws it).
bool CaptionLayout::layOut()
{
    m_layout.clearLayout();
    m_offsets.clear();
    // A painter that leaves the direction to the text takes a paragraph without right-to-left letters as
    // left to right.
    const bool leftToRight =
        m_direction == Qt::LeftToRight || (m_direction == Qt::LayoutDirectionAuto && !m_text.isRightToLeft());
    // Empty text, right-to-left text, text containing U+009C (which drawText takes as a break
    // between length variants) and underlined, overlined or struck-out fonts are left to drawText.
    if (m_text.isEmpty() || !leftToRight || m_text.contains(QChar(0x9c)) || m_font.underline() || m_font.overline() ||
        m_font.strikeOut())
        return false;
    const int horizontal = m_flags & Qt::AlignHorizontal_Mask;
    // Only left, right or horizontal centre alignment, together with top alignment and word wrap,
    // are laid out here; any other flag goes to drawText.
    if ((horizontal != Qt::AlignLeft && horizontal != Qt::AlignRight && horizontal != Qt::AlignHCenter) ||
        (m_flags & ~(Qt::AlignHorizontal_Mask | Qt::AlignTop | Qt::TextWordWrap)) != 0)
        return false;
    // drawText shows a line feed as a line break and a carriage return or a tab as a space.
    QString shown = m_text;
    for (QChar &c : shown) {
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    QTextOption option;
    option.setTextDirection(m_direction);
    option.setAlignment(Qt::AlignLeft); // each line is placed below
    m_layout.setText(shown);
    m_layout.setFont(m_font);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);
    const bool wrap = m_flags & Qt::TextWordWrap;
    // Without wrapping the line width is so large that each line ends only at a line break.
    const qreal lineWidth = wrap ? qMax<qreal>(0, m_size.width()) : 0x01000000;
    const qreal leading = QFontMetricsF(m_font).leading();
    qreal height = -leading;
    m_layout.beginLayout();
    for (;;) {
        QTextLine line = m_layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height = qCeil(height + leading); // lines start on whole pixels
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        // The line that reaches the bottom is kept, since its top part still shows; only the lines
        // after it are left out.
        if (height >= m_size.height()) // the lines below would not show
            break;
    }
    m_layout.endLayout();
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const qreal advance = m_layout.lineAt(i).horizontalAdvance();
        // A 40-pixel line in a 100-pixel box starts at 60 when right-aligned and at 30 when
        // centred.
        const qreal x = (m_flags & Qt::AlignRight)     ? m_size.width() - advance
                        : (m_flags & Qt::AlignHCenter) ? (m_size.width() - advance) / 2
                                                       : 0;
        m_offsets.push_back(QPointF(x, 0));
    }
    return true;
}

} // namespace vorn
