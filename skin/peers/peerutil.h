#pragma once
// Small conversions between the launcher model and Qt: fonts, cursors, colours, pictures.
#include "framework/font.h"

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPixmap>

class QWidget;

namespace vorn {

QFont toQFont(const Font &font);
Qt::CursorShape toCursorShape(int cursor);
// Decodes image file bytes; a null pixmap for empty or undecodable bytes.
QPixmap decodePixmap(const QByteArray &bytes);
// Asks the window system to move the top-level window of `w` with the mouse, as a caption drag does.
void startSystemMove(QWidget *w);

} // namespace vorn
