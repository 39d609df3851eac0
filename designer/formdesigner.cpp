#include "designer/formdesigner.h"

#include "designer/handleoverlay.h"
#include "designer/layoutrules.h"
#include "skin/launcherform.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace vorn {

FormDesigner::FormDesigner(SkinDocument &document, QObject *parent)
    : QObject(parent), DesignContext(document), m_commands(*this), m_mouse(*this, m_commands),
      m_interface(*this, m_commands)
{
    // The overlay first, so that whoever hears of the change sees the handles where they now are.
    connect(&m_selection, &DesignSelection::changed, this, [this] {
        refreshOverlay();
        Q_EMIT selectionChanged();
    });
    connect(&m_commands, &SelectionCommands::verbMenuAboutToShow, this, &FormDesigner::verbMenuAboutToShow);
    connect(&m_commands, &SelectionCommands::editKeyTyped, this, &FormDesigner::editKeyTyped);
    connect(&m_mouse, &MouseTools::elementSelected, this, &FormDesigner::elementSelected);
    connect(&m_mouse, &MouseTools::componentDoubleClicked, this, &FormDesigner::componentDoubleClicked);
    connect(&m_mouse, &MouseTools::pendingClassChanged, this, &FormDesigner::pendingClassChanged);

    m_doc->setSelectionSource([this] { return selection(); });
    connect(m_doc, &SkinDocument::selectionRestored, this, [this](const std::vector<Component *> &list) {
        setSelection(list.empty() && m_form ? std::vector<Component *>{m_form} : list);
    });
    connect(m_doc, &SkinDocument::changed, this, &FormDesigner::onDocumentChange);
}

FormDesigner::~FormDesigner()
{
    // A form left hooked would offer its input to a designer that no longer exists.
    quitDesign();
    if (m_doc)
        m_doc->setSelectionSource(nullptr);
}

FormDesigner *FormDesigner::from(IDesigner *designer)
{
    auto *adapter = dynamic_cast<DesignerAdapter *>(designer);
    return adapter ? dynamic_cast<FormDesigner *>(&adapter->context()) : nullptr;
}

// ---------------------------------------------------------------- lifecycle

void FormDesigner::beginDesign(QWidget *host)
{
    quitDesign();
    if (!m_doc)
        return;
    m_form = m_doc->form();
    m_host = host;
    m_form->setDesigner(this);
    m_form->setDesigning(true);
    m_overlay = new HandleOverlay(host);
    m_mouse.begin(host);
    m_placeholders = std::make_unique<PlaceholderManager>(*m_form, m_placeholderIcons, m_placeholderFilter);
    m_placeholders->createAll();
    m_selection.setQuietly({m_form});
    refreshOverlay();
    Q_EMIT selectionChanged();
    Q_EMIT designBegun();
}

// Drops everything that points into the form; the caller says what becomes of the form itself.
void FormDesigner::forgetForm()
{
    m_mouse.end();
    m_selection.setQuietly({});
    m_placeholders.reset();
    delete m_overlay.data();
}

void FormDesigner::quitDesign()
{
    if (!m_form)
        return;
    forgetForm();
    if (m_form->designer() == this)
        m_form->setDesigner(nullptr);
    m_form->setDesigning(false);
    m_commands.closeVerbMenu();
    m_form = nullptr;
    m_selection.announce();
    Q_EMIT designQuit();
}

void FormDesigner::onDocumentChange(const ChangeEvent &e)
{
    if (e.kind == ChangeEvent::Reset && !e.component) {
        quitDesign(); // the form is about to be replaced; the host starts designing the new one
        return;
    }
    if (m_placeholders)
        m_placeholders->onDocumentChange(e);
    if (e.kind == ChangeEvent::PropertyChanged || e.kind == ChangeEvent::Reordered || e.kind == ChangeEvent::Renamed)
        refreshOverlay();
}

void FormDesigner::componentNotice(Component *c, Operation op)
{
    if (op != Operation::Remove)
        return;
    if (c == m_form) {
        // The form is being destroyed under the designer: forget it without touching it further (the
        // stand-ins leave it first, while it is whole).
        m_placeholders.reset();
        forgetForm();
        m_form = nullptr;
        m_selection.announce();
        Q_EMIT designQuit();
        return;
    }
    m_mouse.forget(c);
    if (m_placeholders)
        m_placeholders->remove(c);
    m_selection.remove(c);
}

void FormDesigner::paintBackground(QPainter &painter, const QRect &clip)
{
    if (!m_settings.showGrid)
        return;
    // One grey pixel at every grid point inside the clip, from the first multiple of the pitch.
    const int g = layout::usableGrid(m_settings.gridSize);
    const int x0 = (clip.left() + g - 1) / g * g, y0 = (clip.top() + g - 1) / g * g;
    std::vector<QPoint> points;
    for (int y = y0; y <= clip.bottom(); y += g)
        for (int x = x0; x <= clip.right(); x += g)
            points.push_back({x, y});
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawPoints(points.data(), int(points.size()));
}

// ---------------------------------------------------------------- input

bool FormDesigner::isDesignEvent(Control *sender, QEvent *event)
{
    if (!m_form || !isDesignerInput(event->type()))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_mouse.press(sender, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_mouse.doubleClick(sender);
        else
            m_mouse.press(sender, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        m_mouse.move(sender, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        m_mouse.release(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::KeyPress:
        m_commands.keyPress(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::Wheel:
        // The surface scrolls and zooms; the designed control itself never sees the wheel.
        if (m_host && event->spontaneous())
            QCoreApplication::sendEvent(m_host, event);
        break;
    default:
        break;
    }
    // Nothing of the designed controls' own behaviour runs: a click on the launcher's close button must
    // not close anything, a wheel must not change a drop-down, hovering must not swap pictures.
    return true;
}

// ---------------------------------------------------------------- handles and overlay

std::vector<GrabHandle> FormDesigner::handles() const
{
    std::vector<GrabHandle> out;
    const bool single = selection().size() == 1;
    for (Control *c : selectedControls()) {
        const QRect r = toView(rectInHost(c));
        const bool locked = m_settings.locked || isLocked(c) || isLocked(c->designSubject());
        for (int i = 0; i < 8; ++i)
            if (single || layout::isCornerHandle(i))
                out.push_back({layout::handleRect(r, i, m_settings.pointSize), locked});
    }
    return out;
}

std::vector<QRect> FormDesigner::handleRects() const
{
    std::vector<QRect> out;
    for (const GrabHandle &h : handles())
        out.push_back(h.rect);
    return out;
}

std::vector<QLine> FormDesigner::guides() const
{
    if (!hasViewTransform())
        return m_mouse.guides();
    std::vector<QLine> out;
    for (const QLine &g : m_mouse.guides()) {
        const QRect a = toView(QRect(g.p1(), QSize(1, 1))), b = toView(QRect(g.p2(), QSize(1, 1)));
        out.push_back(QLine(a.topLeft(), b.topLeft()));
    }
    return out;
}

QColor FormDesigner::handleColor() const
{
    return selection().size() < 2 ? m_settings.singleColor : m_settings.multiColor;
}

void FormDesigner::refreshOverlay()
{
    if (m_overlay)
        m_overlay->setContent(handlesShown() ? handles() : std::vector<GrabHandle>{}, handleColor(), guides());
}

} // namespace vorn
