#include "designer/placeholders.h"

#include "designer/skindocument.h"
#include "skin/peers/peerbase.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// The raised button face with the class icon in the middle; the icon's bottom-left pixel colour counts as
// transparent, as icons of this kind are drawn on a background colour of their own.
class PlaceholderWidget : public QWidget {
public:
    explicit PlaceholderWidget(ComponentPlaceholder &owner) : m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QPalette &pal = palette();
        // The fill, light top and left edges, and dark right and bottom edges draw a raised bevel;
        // r and b are the last pixel column and row.
        p.fillRect(rect(), pal.color(QPalette::Button));
        const int r = width() - 1, b = height() - 1;
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(0, b, 0, 0);
        p.drawLine(0, 0, r, 0);
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(r, 0, r, b);
        p.drawLine(r, b, 0, b);
        const QPixmap &icon = m_owner.icon();
        if (icon.isNull())
            return;
        // Converting to ARGB32 makes each scanline hold one QRgb per pixel, which the
        // reinterpret_cast below relies on.
        QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
        const QRgb key = image.pixel(0, image.height() - 1);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x] == key)
                    line[x] = 0;
        }
        // Integer halving centres the icon; when the spare space is odd, the extra pixel goes to
        // the right and bottom.
        p.drawImage(QPoint((width() - image.width()) / 2, (height() - image.height()) / 2), image);
    }

private:
    ComponentPlaceholder &m_owner;
};

class PlaceholderPeer : public PeerBase {
public:
    explicit PlaceholderPeer(ComponentPlaceholder &c) : PeerBase(c, new PlaceholderWidget(c)) {}
};

// The name under a stand-in. It is no design target: a press on it selects nothing and starts nothing.
class NameLabel : public QWidget {
public:
    // This attribute, together with the accepting handlers below, stops mouse events at the label,
    // so they never reach the form widget beneath.
    explicit NameLabel(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_NoMousePropagation); }
    void setText(const QString &text)
    {
        // Returns early only when nothing would change. An empty size forces the first sizing,
        // even for an empty text.
        if (text == m_text && !size().isEmpty())
            return;
        m_text = text;
        const QFontMetrics fm(font());
        // At least one pixel wide, so an empty name still gives a label of non-empty size.
        resize(std::max(1, fm.horizontalAdvance(m_text)), fm.height());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::ButtonText));
        // The text sits on a baseline at the font's ascent, so its top lines up with the label's
        // top edge.
        p.drawText(QPoint(0, fontMetrics().ascent()), m_text);
    }
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent *e) override { e->accept(); }

private:
    QString m_text;
};

} // namespace

ComponentPlaceholder::ComponentPlaceholder(Component &subject, WinControl &form, const QPixmap &icon)
    : m_subject(&subject), m_form(form), m_icon(icon)
{
    m_name = subject.name();
    setParent(&form);
    setDesigning(true);
    if (QWidget *formWidget = form.widget()) {
        widget(); // the peer places itself on the form's widget
        m_label = new NameLabel(formWidget);
        static_cast<NameLabel *>(m_label.data())->setText(subject.name());
        m_label->show();
    }
    followSubject();
}

ComponentPlaceholder::~ComponentPlaceholder()
{
    // The QPointer is null if the form widget has already deleted the label, and deleting null
    // does nothing.
    delete m_label.data();
}

void ComponentPlaceholder::setIcon(const QPixmap &icon)
{
    m_icon = icon;
    // Without a peer there is no widget to repaint; the new icon shows at the next paint.
    if (peer())
        peer()->widget()->update();
}

void ComponentPlaceholder::setBounds(int left, int top, int, int)
{
    // Kept on the form: a negative position would be stored as about 65535 and vanish off the form.
    left = std::clamp(left, 0, std::max(0, m_form.width() - kSize));
    top = std::clamp(top, 0, std::max(0, m_form.height() - kSize));
    Control::setBounds(left, top, kSize, kSize);
    // Writes the clamped position back, so the subject stores what the form shows.
    m_subject->setDesignPosition(left, top);
    placeLabel();
    if (parent() && parent()->controls().back() != this)
        parent()->setChildOrder(this, parent()->controlCount() - 1);
    if (m_label)
        m_label->raise();
}

void ComponentPlaceholder::followSubject()
{
    // The size passed here is ignored by setBounds.
    setBounds(m_subject->designLeft(), m_subject->designTop(), kSize, kSize); // places the label too
}

void ComponentPlaceholder::refreshName()
{
    // The label's text, and so its width, may change, which is why the label is placed again to
    // stay centred.
    m_name = m_subject->name();
    if (m_label) {
        static_cast<NameLabel *>(m_label.data())->setText(m_subject->name());
        placeLabel();
        m_label->update();
    }
}

QWidget *ComponentPlaceholder::nameLabel() const
{
    return m_label;
}

QRect ComponentPlaceholder::nameLabelRect() const
{
    if (!m_label)
        return {};
    // Centred below, halves going to the even neighbour.
    const int left = int(std::nearbyint((kSize - m_label->width()) / 2.0)) + this->left();
    return QRect(left, top() + kSize, m_label->width(), m_label->height());
}

void ComponentPlaceholder::placeLabel()
{
    if (m_label)
        m_label->move(nameLabelRect().topLeft());
}

std::unique_ptr<ControlPeer> ComponentPlaceholder::makeOwnPeer()
{
    return std::make_unique<PlaceholderPeer>(*this);
}

// ---------------------------------------------------------------- manager

PlaceholderManager::PlaceholderManager(WinControl &form, IconSource icons, CanShow canShow)
    : m_form(form), m_icons(std::move(icons)), m_canShow(std::move(canShow))
{
}

PlaceholderManager::~PlaceholderManager()
{
    clear();
}

void PlaceholderManager::createAll()
{
    for (Component *c : m_form.components())
        if (!dynamic_cast<Control *>(c))
            create(*c);
}

ComponentPlaceholder *PlaceholderManager::create(Component &c)
{
    if (dynamic_cast<Control *>(&c) || c.owner() != &m_form)
        return nullptr;
    if (auto *existing = find(&c))
        return existing;
    if (m_canShow && !m_canShow(c))
        return nullptr;
    auto item = std::make_unique<ComponentPlaceholder>(c, m_form, m_icons ? m_icons(c) : QPixmap());
    ComponentPlaceholder *raw = item.get();
    m_items[&c] = std::move(item);
    return raw;
}

ComponentPlaceholder *PlaceholderManager::find(const Component *c) const
{
    auto it = m_items.find(c);
    return it == m_items.end() ? nullptr : it->second.get();
}

void PlaceholderManager::remove(const Component *c)
{
    m_items.erase(c);
}

void PlaceholderManager::clear()
{
    m_items.clear();
}

void PlaceholderManager::onDocumentChange(const ChangeEvent &e)
{
    // Any PropertyChanged event is treated as a possible move: followSubject reads the design
    // position again, whichever property changed.
    switch (e.kind) {
    case ChangeEvent::Inserted:
        if (e.component)
            create(*e.component);
        break;
    case ChangeEvent::Removed:
        remove(e.component);
        break;
    case ChangeEvent::Renamed:
        if (auto *p = find(e.component))
            p->refreshName();
        break;
    case ChangeEvent::PropertyChanged:
        if (auto *p = find(e.component))
            p->followSubject();
        break;
    default:
        break;
    }
}

} // namespace vorn
