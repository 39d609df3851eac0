/*
 * Shows a launcher form as a Qt widget and keeps the widget in step with the form's properties.
 * FormWidget paints the form's colour and lets the designer paint over it while designing. It also
 * reports accepted closes and window moves back through the form's callbacks. FormPeer::apply maps
 * one named property, or all of them when the name is empty, onto the widget, then restarts a
 * single-shot timer whose timeout rebuilds the window mask from the transparent colour. The peer
 * gives the form a close callback in its constructor and clears it in its destructor.
 */
#include "skin/peers/formpeer.h"

#include "framework/colors.h"
#include "skin/launcherform.h"
#include "skin/peers/peerutil.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace vorn {

namespace {

class FormWidget : public QWidget {
public:
    explicit FormWidget(TuCustomForm &form) : m_form(form) {}

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.fillRect(rect(), toQColor(m_form.color()));
        if (m_form.designing() && m_form.designer())
            m_form.designer()->paintBackground(p, e->rect());
    }
    void closeEvent(QCloseEvent *e) override
    {
        QWidget::closeEvent(e);
        if (e->isAccepted() && m_form.onClosed)
            m_form.onClosed();
    }
    void moveEvent(QMoveEvent *e) override
    {
        QWidget::moveEvent(e);
        if (isWindow() && m_form.onPositionChanged)
            m_form.onPositionChanged();
    }

private:
    TuCustomForm &m_form;
};

} // namespace

FormPeer::FormPeer(TuCustomForm &form) : PeerBase(form, new FormWidget(form))
{
    // The callback captures this, which is why the destructor clears it; the widget check covers a
    // peer whose widget is already gone.
    form.onCloseRequest = [this] {
        if (widget())
            widget()->close();
    };
    // Parented to the widget, the timer is deleted with it. Every apply restarts it, so a burst of
    // property changes within 50 milliseconds leads to one mask update.
    m_maskTimer = new QTimer(widget());
    m_maskTimer->setSingleShot(true);
    m_maskTimer->setInterval(50);
    QObject::connect(m_maskTimer, &QTimer::timeout, widget(), [this] { updateTransparency(); });
}

FormPeer::~FormPeer()
{
    static_cast<TuCustomForm &>(control()).onCloseRequest = nullptr;
}

void FormPeer::apply(const QString &name)
{
    auto &form = static_cast<TuCustomForm &>(control());
    QWidget *w = widget();
    const bool all = name.isEmpty();
    if (all || name == QLatin1String("BorderStyle")) {
        if (w->isWindow()) {
            // Changing the window flags of a shown window hides it, so a window that was visible
            // is shown again.
            const bool visible = w->isVisible();
            w->setWindowFlag(Qt::FramelessWindowHint, form.borderStyle() == CustomForm::bsNone);
            if (visible)
                w->show();
        }
    }
    // A top-level form's visibility is the window's own business (show, close), not the Visible property.
    if (w->isWindow()) {
        if (all || name == QLatin1String("Width") || name == QLatin1String("Height"))
            w->resize(form.clientWidth(), form.clientHeight());
        // Placing reacts only to these three names, so a full apply does not move the window.
        if (name == QLatin1String("Left") || name == QLatin1String("Top") || name == QLatin1String("Position"))
            placeOnScreen();
        if (all || name == QLatin1String("Font"))
            w->setFont(toQFont(*form.font()));
        if (all || name == QLatin1String("Cursor"))
            w->setCursor(toCursorShape(form.cursor()));
    } else {
        PeerBase::apply(name);
    }
    if (all || name == QLatin1String("Caption"))
        w->setWindowTitle(form.caption());
    if (all || name == QLatin1String("Icon")) {
        // A window icon is never shown larger than 256 pixels a side; a bigger picture is decoded at that.
        const QByteArray &bytes = form.icon()->data();
        // Example: a 512 by 256 picture is decoded at 256 by 128, while smaller pictures keep
        // their own size.
        QSize size = imageFileSize(bytes);
        if (size.width() > 256 || size.height() > 256)
            size.scale(256, 256, Qt::KeepAspectRatio);
        bool refused = false;
        const QImage icon = decodeImageForDisplay(bytes, size, QRect(QPoint(0, 0), size), nullptr, &refused);
        w->setWindowIcon(icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon)));
    }
    // A form of a solid colour covers all of itself, so what lies under it need not be painted first.
    if (all || name == QLatin1String("Color"))
        w->setAttribute(Qt::WA_OpaquePaintEvent, toQColor(form.color()).alpha() == 255);
    // Dividing by 255 maps AlphaBlendValue 128 to an opacity of about 0.5; without AlphaBlend the
    // window is fully opaque.
    if (all || name == QLatin1String("AlphaBlend") || name == QLatin1String("AlphaBlendValue"))
        w->setWindowOpacity(form.alphaBlend() ? form.alphaBlendValue() / 255.0 : 1.0);
    w->update();
    m_maskTimer->start();
}

void FormPeer::placeOnScreen()
{
    auto &form = static_cast<TuCustomForm &>(control());
    QWidget *w = widget();
    if (!w->isWindow())
        return;
    const int pos = form.position();
    if (pos == CustomForm::poDesktopCenter || pos == CustomForm::poScreenCenter ||
        pos == CustomForm::poMainFormCenter || pos == CustomForm::poOwnerFormCenter) {
        // Desktop centring uses the virtual geometry across all screens, and the other three use
        // the available area of the window's screen. Example: an area of 1920 by 1080 at the
        // origin has its centre at (959, 539), since QRect's centre rounds down, so an 800 by 600
        // client goes to (559, 239).
        QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
        const QRect area =
            screen ? (pos == CustomForm::poDesktopCenter ? screen->virtualGeometry() : screen->availableGeometry())
                   : QRect(0, 0, 1024, 768);
        w->move(area.center() - QPoint(form.clientWidth() / 2, form.clientHeight() / 2));
    } else {
        w->move(form.left(), form.top());
    }
}

void FormPeer::updateTransparency()
{
    auto &form = static_cast<TuCustomForm &>(control());
    QWidget *w = widget();
    if (!w)
        return;
    // A designed form shows everything: the operator must see and reach what the launcher will cut out.
    if (!form.transparentColor() || form.designing()) {
        w->clearMask();
        return;
    }
    // Pixels of the transparent colour are cut out of the window: see-through and click-through.
    const QColor key = toQColor(form.transparentColorValue());
    // Converting to RGB32 gives every pixel full alpha, so a pixel matches only when its colour
    // equals the key's rgb() exactly.
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The mask comes from what is painted at this moment, so it follows later changes only when an
    // apply restarts the timer.
    const QBitmap mask = QBitmap::fromImage(image.createMaskFromColor(key.rgb(), Qt::MaskOutColor));
    w->setMask(QRegion(mask));
}

} // namespace vorn
