#pragma once
// One transparent layer above the designed form that draws the grab handles and the snap guides it is
// handed. It takes no input: the designer sees every press through the form's controls and tests the
// handles itself.
#include <QColor>
#include <QLine>
#include <QRect>
#include <QWidget>
#include <vector>

namespace vorn {

// A grab handle as drawn: a locked control's handles are hollow, since no press on them sizes anything.
struct GrabHandle {
    QRect rect;
    bool locked = false;
};

class HandleOverlay : public QWidget {
    Q_OBJECT
public:
    explicit HandleOverlay(QWidget *host);

    // What to draw from now on, in the overlay's coordinates. Repaints only the parts that changed: the
    // handles and guides drawn before and the ones to draw now.
    void setContent(std::vector<GrabHandle> handles, const QColor &fill, std::vector<QLine> guides);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRegion currentRegion() const;
    std::vector<GrabHandle> m_handles;
    QColor m_fill;
    std::vector<QLine> m_guides;
    QRegion m_painted;
};

} // namespace vorn
