/*
 * Maps each launcher control class to the widget peer that shows it, and registers that mapping as
 * the factory ControlPeer uses for every control. The factory tries the classes in a fixed order
 * and returns null for a control of any other class.
 */
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/peers/buttonpeer.h"
#include "skin/peers/formpeer.h"
#include "skin/peers/inputpeers.h"
#include "skin/peers/labelpeers.h"
#include "skin/peers/progresspeer.h"

namespace vorn {

namespace {
// The first matching test wins, so a control that passes several of them gets the peer of the
// earliest one.
std::unique_ptr<ControlPeer> makePeer(Control &c)
{
    if (auto *f = dynamic_cast<TuCustomForm *>(&c))
        return std::make_unique<FormPeer>(*f);
    if (auto *b = dynamic_cast<TuImageButton *>(&c))
        return std::make_unique<ImageButtonPeer>(*b);
    if (auto *l = dynamic_cast<CustomLabel *>(&c))
        return std::make_unique<LabelPeer>(*l);
    if (auto *i = dynamic_cast<TuImage *>(&c))
        return std::make_unique<ImagePeer>(*i);
    if (auto *e = dynamic_cast<TuEdit *>(&c))
        return std::make_unique<EditPeer>(*e);
    if (auto *t = dynamic_cast<TuTreeView *>(&c))
        return std::make_unique<TreeViewPeer>(*t);
    if (auto *cb = dynamic_cast<TuComboBoxBase *>(&c))
        return std::make_unique<ComboBoxPeer>(*cb);
    if (auto *w = dynamic_cast<TuWebBrowser *>(&c))
        return std::make_unique<WebBrowserPeer>(*w);
    if (auto *p = dynamic_cast<TuProgressBar *>(&c))
        return std::make_unique<ProgressBarPeer>(*p);
    return nullptr;
}
} // namespace

void installLauncherPeers()
{
    ControlPeer::setFactory(makePeer);
}

} // namespace vorn
