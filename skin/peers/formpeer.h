#pragma once
// The launcher window: borderless, coloured, optionally translucent or with one colour see-through.
#include "skin/peers/peerbase.h"

namespace vorn {

class TuCustomForm;

class FormPeer : public PeerBase {
public:
    explicit FormPeer(TuCustomForm &form);
    ~FormPeer() override;

    // Places a top-level form as its Position says (desktop or screen centre, or Left/Top).
    void placeOnScreen();
    // Recomputes the see-through region of a form with TransparentColor.
    void updateTransparency();

protected:
    void apply(const QString &name) override;
    bool dragsWindow() const override { return true; }

private:
    QTimer *m_maskTimer = nullptr;
};

} // namespace vorn
