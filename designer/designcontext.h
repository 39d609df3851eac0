#pragma once
// What the designer's tools share while a form is designed: the document, the designed form and the
// widget hosting it, the settings, the selection, the stand-ins of components without an area, and how
// host coordinates show on screen. The mouse tools, the selection commands and the designer interface
// each work on this and on nothing of one another's.
#include "designer/designselection.h"
#include "designer/placeholders.h"
#include "designer/skindocument.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

namespace vorn {

class TuForm;

struct DesignerSettings {
    bool locked = false; // refuse moving and resizing with the mouse
    bool showGrid = true;
    int gridSize = 8;  // also the step of align-to-grid; below 2 counts as 2
    int pointSize = 6; // side of a grab handle
    QColor singleColor = Qt::red;
    QColor multiColor = QColor(0xAB, 0xAB, 0xAB);
    bool showPopupEditor = true; // the right-click menu
    bool snapping = true;        // snap to sibling and form edges while dragging (Alt turns it off)
    int snapDistance = 4;
};

class DesignContext {
public:
    explicit DesignContext(SkinDocument &document) : m_doc(&document) {}
    virtual ~DesignContext() = default;
    DesignContext(const DesignContext &) = delete;
    DesignContext &operator=(const DesignContext &) = delete;

    // The document may go first: the designer then only forgets it.
    SkinDocument &document() const { return *m_doc; }
    bool hasDocument() const { return !m_doc.isNull(); }
    DesignerSettings &settings() { return m_settings; }
    const DesignerSettings &settings() const { return m_settings; }
    TuForm *form() const { return m_form; }
    QWidget *host() const { return m_host; }

    // ---- selection (in the order objects were added) ----
    DesignSelection &selectionModel() { return m_selection; }
    const std::vector<Component *> &selection() const { return m_selection.list(); }
    void addToSelection(Component *c) { m_selection.add(c); }
    void removeFromSelection(Component *c) { m_selection.remove(c); }
    void selectOnly(Component *c);
    // Also shows the grab handles again, should a drag have hidden them.
    void setSelection(const std::vector<Component *> &list);
    void clearSelection() { setSelection({}); }
    bool isSelected(const Component *c) const { return m_selection.contains(c); }
    // Something other than the form itself is selected.
    bool canCopy() const;
    // Where new components go: the first selected windowed control accepting controls, walking up the
    // parents; the form when nothing fits.
    WinControl *containerForNew() const;

    // ---- geometry ----
    // Bounds of a control in the host's coordinates.
    QRect rectInHost(const Control *c) const;
    // How host coordinates of the live form show on screen (a zoomed view draws the form scaled); handles,
    // guides and the rubber band are drawn through it. Identity unless a view sets it.
    void setViewTransform(std::function<QRect(const QRect &)> toView) { m_toView = std::move(toView); }
    bool hasViewTransform() const { return bool(m_toView); }
    QRect toView(const QRect &r) const { return m_toView ? m_toView(r) : r; }

    // ---- stand-ins ----
    // The stand-in of a selected component that is not a control, or null.
    ComponentPlaceholder *placeholderOf(const Component *c) const;
    // How stand-ins get their icon, and whether a component gets one at all; set before design begins.
    void setPlaceholderIcons(PlaceholderManager::IconSource icons) { m_placeholderIcons = std::move(icons); }
    void setPlaceholderFilter(PlaceholderManager::CanShow canShow) { m_placeholderFilter = std::move(canShow); }
    // The control standing for a component: itself, or its stand-in.
    Control *controlFor(Component *c) const;
    // The selection's controls, stand-ins in place of the components they stand for, without the form.
    std::vector<Control *> selectedControls() const;

    // ---- handles ----
    bool handlesShown() const { return m_handlesShown; }
    void showHandles(bool on);
    // Draws the handles and guides anew after something moved.
    virtual void refreshOverlay() = 0;

    // Reports expected problems ("提示" messages); the desktop program installs its dialog service.
    void setMessageReporter(std::function<void(const QString &)> reporter) { m_report = std::move(reporter); }
    void report(const QString &message) const;

protected:
    QPointer<SkinDocument> m_doc;
    DesignerSettings m_settings;
    TuForm *m_form = nullptr;
    QPointer<QWidget> m_host;
    DesignSelection m_selection;
    std::unique_ptr<PlaceholderManager> m_placeholders;
    PlaceholderManager::IconSource m_placeholderIcons;
    PlaceholderManager::CanShow m_placeholderFilter;

private:
    bool m_handlesShown = true;
    std::function<void(const QString &)> m_report;
    std::function<QRect(const QRect &)> m_toView;
};

} // namespace vorn
