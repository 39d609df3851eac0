#pragma once
// Labels and images: windowless parts of the launcher that the player drags the window by.
#include "skin/peers/peerbase.h"

class QMovie;

namespace vorn {

class CustomLabel;
class TuImage;

class LabelPeer : public PeerBase {
public:
    explicit LabelPeer(CustomLabel &label);

protected:
    void apply(const QString &name) override;
    bool dragsWindow() const override { return true; }
};

class ImagePeer : public PeerBase {
public:
    explicit ImagePeer(TuImage &image);

protected:
    void apply(const QString &name) override;
    bool dragsWindow() const override { return true; }
};

} // namespace vorn
