#pragma once
// The launcher's progress bars: background colour or transparent, and a glossy bar in blue, red, green or
// the custom colours.
#include "skin/peers/peerbase.h"

namespace vorn {

class TuProgressBar;

class ProgressBarPeer : public PeerBase {
public:
    explicit ProgressBarPeer(TuProgressBar &bar);
};

} // namespace vorn
