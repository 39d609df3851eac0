#include "skin/peers/peerbase.h"

#include "framework/error.h"
#include "skin/peers/peerutil.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

namespace vorn {

// Sees every input event of a peer's widget (and of the widgets inside it) before the widget does.
class InputRouter : public QObject {
public:
    explicit InputRouter(PeerBase &peer) : m_peer(peer) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!isDesignerInput(event->type()))
            return false;
        Control &c = m_peer.control();
        if (c.designing()) {
            CustomForm *form = m_peer.form();
            return form && form->designer() && form->designer()->isDesignEvent(&c, event);
        }
        if (event->type() == QEvent::MouseButtonPress && m_peer.dragsWindow() &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            startSystemMove(m_peer.widget());
            return true;
        }
        return false;
    }

private:
    PeerBase &m_peer;
};

PeerBase::PeerBase(Control &control, QWidget *widget) : m_control(control), m_widget(widget)
{
    m_router = new InputRouter(*this);
    widget->installEventFilter(m_router);
    for (QWidget *inner : widget->findChildren<QWidget *>())
        inner->installEventFilter(m_router);
}

PeerBase::~PeerBase()
{
    delete m_widget.data();
    delete m_router;
}

CustomForm *PeerBase::form() const
{
    return m_control.parentForm();
}

void PeerBase::attached()
{
    applyParent();
    if (auto *w = dynamic_cast<WinControl *>(&m_control))
        for (Control *child : w->controls())
            child->widget();
    apply(QString());
}

void PeerBase::propertyChanged(const QString &name)
{
    if (!m_widget)
        return;
    if (name == QLatin1String("Parent")) {
        applyParent();
        apply(QString());
        return;
    }
    if (name == QLatin1String("ZOrder")) {
        restack();
        return;
    }
    apply(name);
}

void PeerBase::applyParent()
{
    WinControl *parent = m_control.parent();
    QWidget *parentWidget = parent ? parent->widget() : nullptr;
    if (dynamic_cast<CustomForm *>(&m_control) && !parentWidget)
        return; // a form without parent stays a top-level window
    if (m_widget->parentWidget() != parentWidget) {
        m_widget->setParent(parentWidget);
        if (parentWidget && m_control.visible())
            m_widget->show();
    }
    restack();
}

void PeerBase::restack()
{
    // Raising this control and every sibling above it in order puts the widgets in the controls' order;
    // the siblings below are already right. A control added on top (every child while a skin loads)
    // raises only itself.
    WinControl *parent = m_control.parent();
    if (!parent)
        return;
    const std::vector<Control *> &siblings = parent->controls();
    auto it = std::find(siblings.begin(), siblings.end(), &m_control);
    for (; it != siblings.end(); ++it)
        if (ControlPeer *p = (*it)->peer())
            if (QWidget *w = p->widget())
                w->raise();
}

void PeerBase::applyGeometry()
{
    m_widget->setGeometry(m_control.boundsRect());
}

void PeerBase::apply(const QString &name)
{
    const bool all = name.isEmpty();
    if (all || name == QLatin1String("Left") || name == QLatin1String("Top") || name == QLatin1String("Width") ||
        name == QLatin1String("Height")) {
        applyGeometry();
        if (!all)
            return; // moving or resizing repaints what it must; a full update would only add work
    }
    if (all || name == QLatin1String("Designing"))
        applyDesignState();
    if (all || name == QLatin1String("Visible") || name == QLatin1String("Designing"))
        // Hidden controls stay visible while designed, so that the operator can reach them.
        m_widget->setVisible(m_control.visible() || m_control.designing());
    if (all || name == QLatin1String("Enabled"))
        m_widget->setEnabled(m_control.enabled() || m_control.designing());
    if (all || name == QLatin1String("Font"))
        m_widget->setFont(toQFont(*m_control.font()));
    if (all || name == QLatin1String("Cursor") || name == QLatin1String("Designing")) {
        // A designed control shows the arrow: its own cursor (a hand on buttons) would promise a click.
        if (m_control.designing())
            m_widget->setCursor(Qt::ArrowCursor);
        else
            m_widget->setCursor(toCursorShape(m_control.cursor()));
    }
    if (all || name == QLatin1String("Hint"))
        m_widget->setToolTip(m_control.hint());
    if (!all)
        m_widget->update();
}

void PeerBase::applyDesignState()
{
    // Designed widgets take no focus, no input-method text and no drops: the designer has the keyboard,
    // and nothing typed or dropped may change a control behind its back. Mouse tracking lets the
    // designer show the resize cursors over grab handles.
    const bool designing = m_control.designing();
    QList<QWidget *> widgets = m_widget->findChildren<QWidget *>();
    widgets.prepend(m_widget);
    for (QWidget *w : widgets) {
        const char *saved = "vornFocusPolicy";
        if (designing) {
            if (!w->property(saved).isValid())
                w->setProperty(saved, int(w->focusPolicy()));
            w->setFocusPolicy(Qt::NoFocus);
            w->clearFocus();
        } else if (w->property(saved).isValid()) {
            w->setFocusPolicy(Qt::FocusPolicy(w->property(saved).toInt()));
            w->setProperty(saved, QVariant());
        }
        w->setAttribute(Qt::WA_InputMethodEnabled, !designing && w->testAttribute(Qt::WA_InputMethodEnabled));
        w->setAcceptDrops(!designing && w->acceptDrops());
        w->setMouseTracking(designing || w->hasMouseTracking());
    }
}

namespace {

PeerErrorReporter &errorReporter()
{
    static PeerErrorReporter reporter;
    return reporter;
}

void reportError(const QString &message)
{
    if (errorReporter())
        errorReporter()(message);
    else
        qWarning("vorn: %s", qPrintable(message));
}

} // namespace

void reportRefusedPicture(const std::shared_ptr<PictureBudget> &budget)
{
    // Only the desktop program has someone to tell; a render counts the refusals itself. The message waits
    // for the event loop, since the refusal is found while painting.
    if (!errorReporter() || !budget || !budget->reportOnce())
        return;
    const QString message =
        QStringLiteral("%1：这个设计的图片解码后超过 %2 MB 的上限（设置 VORN_PICTURE_BUDGET_BYTES），"
                       "没有显示的图片用红框标出。")
            .arg(kPictureTooBig)
            .arg(budget->limit() / 1000000);
    QTimer::singleShot(0, [message] { reportError(message); });
}

void setPeerErrorReporter(PeerErrorReporter reporter)
{
    errorReporter() = std::move(reporter);
}

void PeerBase::runAction(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &e) {
        reportError(e.message());
    } catch (const std::exception &e) {
        reportError(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace vorn
