#pragma once
// Windowed launcher parts: account and password edits, the server tree and drop-down, the resolution
// chooser and the web pane.
#include "skin/peers/peerbase.h"

namespace vorn {

class TuEdit;
class TuTreeView;
class TuComboBoxBase;
class TuWebBrowser;

class EditPeer : public PeerBase {
public:
    explicit EditPeer(TuEdit &edit);

protected:
    void apply(const QString &name) override;
};

class TreeViewPeer : public PeerBase {
public:
    explicit TreeViewPeer(TuTreeView &tree);

protected:
    void apply(const QString &name) override;
};

class ComboBoxPeer : public PeerBase {
public:
    explicit ComboBoxPeer(TuComboBoxBase &combo);

protected:
    void apply(const QString &name) override;
};

class WebBrowserPeer : public PeerBase {
public:
    explicit WebBrowserPeer(TuWebBrowser &web);
};

} // namespace vorn
