#pragma once
// The common part of every launcher widget peer: it owns its widget, mirrors the control's bounds,
// visibility, enabled state, font, cursor and hint, keeps child widgets in the control's stacking order,
// and routes input through the control first (a design-state control offers it to the form's designer).
#include "framework/control.h"
#include "framework/form.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vorn {

class PeerBase : public ControlPeer {
public:
    PeerBase(Control &control, QWidget *widget);
    ~PeerBase() override;

    QWidget *widget() override { return m_widget; }
    void propertyChanged(const QString &name) override;
    void attached() override;

    Control &control() const { return m_control; }
    // The form the control sits on (itself for a form), or null.
    CustomForm *form() const;

protected:
    // Applies one changed property; an empty name means everything.
    virtual void apply(const QString &name);
    // A press on this control's background moves the launcher window when not designing.
    virtual bool dragsWindow() const { return false; }
    // Runs a control's action outside design state and reports what it throws in the application's way.
    void runAction(const std::function<void()> &action);

    void applyGeometry();
    void applyDesignState();
    void applyParent();
    void restack();

private:
    friend class InputRouter;
    Control &m_control;
    QPointer<QWidget> m_widget;
    QObject *m_router = nullptr;
};

// Installs the peer factory for every launcher class; the desktop program and the renderer call it once.
void installLauncherPeers();

// Shows an unexpected failure of a control's action (the desktop program installs its error dialog; without
// a reporter the message goes to the log). Peers sit below the program and cannot call it themselves.
using PeerErrorReporter = std::function<void(const QString &message)>;
void setPeerErrorReporter(PeerErrorReporter reporter);

} // namespace vorn
