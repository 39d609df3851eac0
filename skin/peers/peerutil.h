#pragma once
// Small conversions between the launcher model and Qt: fonts, cursors, colours, pictures.
#include "framework/font.h"
#include "framework/fontsubstitutes.h"
#include "framework/picturebudget.h"

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPainter;
class QWidget;

namespace vorn {

Qt::CursorShape toCursorShape(int cursor);
// A picture decoded when it is drawn, at the size it is drawn at and only as far as it can be seen, and
// charged to its form's picture budget while it is held. Drawing again with the same bytes, size and
// visible part reuses it.
class DisplayPicture {
public:
    DisplayPicture() = default;
    ~DisplayPicture() { reset(); }
    DisplayPicture(const DisplayPicture &) = delete;
    DisplayPicture &operator=(const DisplayPicture &) = delete;

    // The part `visible` (in the coordinates of `drawn`) of the picture in `bytes` drawn at `drawn`'s size;
    // null when there is nothing to draw or it was refused (see refused()).
    const QImage &image(const QByteArray &bytes, QSize drawn, QRect visible,
                        const std::shared_ptr<PictureBudget> &budget);
    // Whether the last request was refused as too large ("图片过大").
    bool refused() const { return m_refused; }
    // Lets go of the decoded picture (and gives its bytes back to the budget).
    void reset();

private:
    QImage m_image;
    std::shared_ptr<PictureBudget> m_budget;
    const char *m_source = nullptr; // the identity of the bytes decoded
    qsizetype m_sourceSize = 0;
    QSize m_drawn;
    QRect m_visible;
    bool m_refused = false;
};

// The caption laid out once and kept: QPainter::drawText(rect, flags, text) shapes and breaks the text
// again on every paint, and a drag over a crowded form repaints hundreds of labels for every mouse move.
// The lines are placed the way drawText places them, so the pixels do not change; text that takes a path
// this does not follow (right to left, decorated fonts, length variants, other flags) is left to drawText.
class CaptionLayout {
public:
    // What p.drawText(rect, flags, text) draws, with the painter's font and pen. Lays the text out again
    // only when the text, the font, the size, the flags or the direction changed.
    void draw(QPainter &p, const QRect &rect, int flags, const QString &text);

private:
    bool layOut();

    QString m_text;
    QSize m_size;
    int m_flags = 0;
    QFont m_font;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    int m_dpiX = 0, m_dpiY = 0;
    bool m_valid = false, m_own = false;
    QTextLayout m_layout;
    std::vector<QPointF> m_offsets; // where each line is drawn, from the rectangle's corner
};

// The part of `w` that its ancestors up to `top` (excluded from clipping when null: the window) let show,
// in w's coordinates. Scrolling a view around `top` does not change it, so a picture is not decoded again
// for every scroll step.
QRect shownRect(const QWidget *w, const QWidget *top);

// The picture budget of the form `control` sits on, and the part of `w` (the control's widget) that the
// form's window lets show; null and the whole widget for a control on no form.
std::shared_ptr<PictureBudget> pictureBudgetOf(class Control &control);
QRect shownOnForm(const QWidget *w, class Control &control);

// Marks where a picture that was refused as too large would be, so a design never just shows a blank, and
// tells the program once per document (see setPeerErrorReporter).
void drawRefusedPicture(QPainter &painter, const QRect &rect);
void reportRefusedPicture(const std::shared_ptr<PictureBudget> &budget);

// Asks the window system to move the top-level window of `w` with the mouse, as a caption drag does.
void startSystemMove(QWidget *w);

} // namespace vorn
