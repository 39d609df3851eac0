#include "designer/designcontext.h"

#include "skin/launcherform.h"

#include <QWidget>

namespace vorn {

void DesignContext::selectOnly(Component *c)
{
    // A null component gives an empty list, so selectOnly(nullptr) clears the selection.
    setSelection(c ? std::vector<Component *>{c} : std::vector<Component *>{});
}

void DesignContext::setSelection(const std::vector<Component *> &list)
{
    m_handlesShown = true;
    m_selection.set(list);
}

bool DesignContext::canCopy() const
{
    return !m_selection.isEmpty() && m_selection.front() != m_form;
}

WinControl *DesignContext::containerForNew() const
{
    if (!m_selection.isEmpty()) {
        auto *c = dynamic_cast<Control *>(m_selection.front());
        // A plain control cannot hold children, so the walk starts at its parent. A component that
        // is not a control gives null and falls through to the form.
        if (c && !dynamic_cast<WinControl *>(c))
            c = c->parent();
        for (auto *w = dynamic_cast<WinControl *>(c); w; w = w->parent())
            if (w->acceptsControls())
                return w;
    }
    return m_form;
}

QRect DesignContext::rectInHost(const Control *c) const
{
    auto *self = const_cast<Control *>(c);
    // Without a host or a live widget, the control's own bounds come back unmapped.
    if (!m_host || !self->peer())
        return c->boundsRect();
    QWidget *w = self->peer()->widget();
    // The position comes from the widget, mapped through its parents to the host; the size comes
    // from the control.
    return QRect(w->mapTo(m_host, QPoint(0, 0)), QSize(c->width(), c->height()));
}

ComponentPlaceholder *DesignContext::placeholderOf(const Component *c) const
{
    return m_placeholders ? m_placeholders->find(c) : nullptr;
}

Control *DesignContext::controlFor(Component *c) const
{
    if (auto *control = dynamic_cast<Control *>(c))
        return control;
    return placeholderOf(c);
}

std::vector<Control *> DesignContext::selectedControls() const
{
    std::vector<Control *> out;
    for (Component *c : m_selection.list())
        if (Control *control = controlFor(c); control && control != m_form)
            out.push_back(control);
    return out;
}

void DesignContext::showHandles(bool on)
{
    m_handlesShown = on;
    refreshOverlay();
}

void DesignContext::report(const QString &message) const
{
    if (m_report)
        m_report(message);
}

} // namespace vorn
