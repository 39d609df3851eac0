#pragma once
// Picture buttons: four state pictures, the normal one standing in for a missing state; a button without
// any picture shows a dashed outline with its palette caption so that the operator sees it.
#include "skin/peers/peerbase.h"
#include "skin/peers/peerutil.h"

#include <QWidget>

namespace vorn {

class TuImageButton;

class ImageButtonWidget : public QWidget {
public:
    explicit ImageButtonWidget(TuImageButton &button);
    int state() const; // TuImageButton::State shown now
    void reloadPictures();

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    TuImageButton &m_button;
    DisplayPicture m_pictures[4]; // by state, each decoded at the button's size when first shown
    bool m_hover = false, m_pressed = false;
};

class ImageButtonPeer : public PeerBase {
public:
    explicit ImageButtonPeer(TuImageButton &button);

protected:
    void apply(const QString &name) override;
};

} // namespace vorn
