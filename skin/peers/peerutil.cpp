#include "skin/peers/peerutil.h"

#include "framework/fontsubstitutes.h"
#include "framework/picture.h"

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

QPixmap decodePixmap(const QByteArray &bytes)
{
    return QPixmap::fromImage(decodeImage(bytes));
}

void startSystemMove(QWidget *w)
{
    if (QWidget *top = w ? w->window() : nullptr)
        if (QWindow *handle = top->windowHandle())
            handle->startSystemMove();
}

} // namespace vorn
