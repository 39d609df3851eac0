#pragma once
// The form designer: it takes every input event of the designed launcher form's controls (through the
// form's designer hook), keeps the selection in the order objects were added, moves and resizes controls
// with the mouse and the keyboard, creates, deletes, copies and pastes components, and runs the layout
// commands. Every change it makes is a step on the document's undo stack.
#include "designer/designcontracts.h"
#include "designer/handleoverlay.h"
#include "designer/placeholders.h"
#include "designer/skindocument.h"
#include "framework/form.h"

#include <QColor>
#include <QLine>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRubberBand>
#include <functional>

class QKeyEvent;

class QMouseEvent;
class QWidget;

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

class FormDesigner : public QObject, public DesignerHook, public IDesigner {
    Q_OBJECT
public:
    explicit FormDesigner(SkinDocument &document, QObject *parent = nullptr);
    ~FormDesigner() override;

    SkinDocument &document() const { return *m_doc; }
    DesignerSettings &settings() { return m_settings; }

    // Starts designing the document's form, whose widget sits inside `host`; handles and guides are
    // drawn on an overlay above it in `host`. The form becomes the only selection.
    void beginDesign(QWidget *host);
    void quitDesign();
    TuForm *form() const { return m_form; }
    QWidget *host() const { return m_host; }

    // ---- selection (in the order objects were added) ----
    const std::vector<Component *> &selection() const { return m_selection; }
    void addToSelection(Component *c);
    void removeFromSelection(Component *c);
    void selectOnly(Component *c);
    void setSelection(const std::vector<Component *> &list);
    bool isSelected(const Component *c) const;
    bool canCopy() const;
    // Where new components go: the first selected windowed control accepting controls, walking up the
    // parents; the form when nothing fits.
    WinControl *containerForNew() const;

    // ---- layout ----
    void alignSelection(int code);
    void sizeSelection(int code);

    // Creates a component of `cls` at the mouse position inside the container for new components.
    Component *createComponentAtCursor(const ClassInfo &cls);
    // The class the next mouse press on the form places (the palette's choice), or null. Any press clears
    // it; a left press places one component of it in the container under the mouse.
    void setPendingClass(const ClassInfo *cls);
    const ClassInfo *pendingClass() const { return m_pending; }

    // Keys typed while the design has the keyboard (the surface forwards them).
    void keyPress(QKeyEvent *event);

    // Reports expected problems ("提示" messages); the desktop program installs its dialog service.
    void setMessageReporter(std::function<void(const QString &)> reporter) { m_report = std::move(reporter); }
    void report(const QString &message);
    // Components the designer does not move or size (the layers panel's "锁定"); none unless set.
    void setLockFilter(std::function<bool(const Component *)> locked) { m_locked = std::move(locked); }
    bool isLocked(const Component *c) const { return c && m_locked && m_locked(c); }

    // ---- IDesigner ----
    void modified() override;
    void getSelections(IDesignerSelections &list) const override;
    void selectComponent(Persistent *object) override;
    void setSelections(const IDesignerSelections &list) override;
    void getComponentNames(const ClassInfo &cls, const std::function<void(const QString &)> &proc) const override;
    Component *getComponent(const QString &name) const override;
    QString getComponentName(const Component *c) const override;
    Component *createComponent(const ClassInfo &cls, WinControl *parent, int left, int top, int width,
                               int height) override;
    void copySelection() override;
    void cutSelection() override;
    bool canPaste() const override;
    void pasteSelection() override;
    void deleteSelection() override;
    void clearSelection() override;
    QString uniqueName(const QString &base) const override;
    Component *getRoot() const override;

    // ---- DesignerHook ----
    bool isDesignEvent(Control *sender, QEvent *event) override;
    void componentNotice(Component *c, Operation op) override;
    void paintBackground(QPainter &painter, const QRect &clip) override;

    // How host coordinates of the live form show on screen (a zoomed view draws the form scaled); handles,
    // guides and the rubber band are drawn through it. Identity unless a view sets it.
    void setViewTransform(std::function<QRect(const QRect &)> toView) { m_toView = std::move(toView); }

    // ---- what the overlay draws ----
    bool handlesShown() const { return m_handlesShown; }
    // Bounds of a control in the host's coordinates.
    QRect rectInHost(const Control *c) const;
    // The handles to draw: rectangle and whether it is active (single selection).
    std::vector<QRect> handleRects() const;
    QColor handleColor() const;
    std::vector<QLine> guides() const;
    // The right-click menu while it is open (tests look at it).
    QMenu *verbMenu() const { return m_menu; }
    // The stand-in of a selected component that is not a control, or null.
    ComponentPlaceholder *placeholderOf(const Component *c) const;
    // How stand-ins get their icon, and whether a component gets one at all; set before design begins.
    void setPlaceholderIcons(PlaceholderManager::IconSource icons) { m_placeholderIcons = std::move(icons); }
    void setPlaceholderFilter(PlaceholderManager::CanShow canShow) { m_placeholderFilter = std::move(canShow); }

Q_SIGNALS:
    // The selection changed, in any way (added, removed, cleared, replaced).
    void selectionChanged();
    // A mouse press was handled.
    void elementSelected();
    void designBegun();
    void designQuit();
    // IDesigner::modified was called (a property editor changed something).
    void itemsModified();
    // The verb menu is about to open: component editors add their verbs at the top.
    void verbMenuAboutToShow(QMenu *menu);
    void pendingClassChanged(const vorn::ClassInfo *cls);
    // A component was double-clicked: its component editor runs its default verb.
    void componentDoubleClicked(vorn::Component *component);
    // A printable character typed on the design, for a property display to take.
    void editKeyTyped(QChar key);

private:
    void mousePress(Control *target, QMouseEvent *e);
    void mouseMove(Control *target, QMouseEvent *e);
    void mouseRelease(Control *target, QMouseEvent *e);
    void doubleClick(Control *target);
    Control *designTarget(Control *sender) const;
    void showHandles(bool on);
    void refreshOverlay();
    void updateHoverCursor(Control *target, QPoint global);
    int handleAt(QPoint global) const;
    void startDrag(Control *source, QPoint global);
    void dragTo(QPoint global, bool snap);
    void resizeTo(QPoint global, bool snap);
    void endDrag();
    void nudge(int dx, int dy, bool resize);
    void openVerbMenu(QPoint global);
    // The selection's controls, stand-ins in place of the components they stand for.
    std::vector<Control *> selectedControls() const;
    Control *controlFor(Component *c) const;
    std::vector<QRect> snapTargets(const Control *moving, const std::vector<Control *> &exclude) const;
    void onDocumentChange(const ChangeEvent &e);

    QPointer<SkinDocument> m_doc; // the document may go first: the designer then only forgets it
    DesignerSettings m_settings;
    TuForm *m_form = nullptr;
    QPointer<QWidget> m_host;
    QPointer<DesignOverlay> m_overlay; // both live in the host and may go with it
    QPointer<QRubberBand> m_band;
    QPointer<QMenu> m_menu;
    std::vector<Component *> m_selection;
    bool m_handlesShown = true;
    std::function<void(const QString &)> m_report;
    std::function<bool(const Component *)> m_locked;
    std::unique_ptr<PlaceholderManager> m_placeholders;
    const ClassInfo *m_pending = nullptr;
    PlaceholderManager::IconSource m_placeholderIcons;
    PlaceholderManager::CanShow m_placeholderFilter;

    // a mouse drag of controls, or a resize by handle
    enum class Drag { None, Move, Resize, Band };
    Drag m_drag = Drag::None;
    Control *m_dragSource = nullptr;
    QPoint m_pressGlobal, m_lastGlobal;
    std::vector<BoundsChange> m_moving; // the controls moved and their bounds at the press
    int m_handle = -1;
    QRect m_rawRect;     // the resized bounds before snapping
    QPoint m_bandAnchor; // in the band owner's coordinates
    Control *m_bandOwner = nullptr;
    std::vector<QLine> m_guides;
    std::function<QRect(const QRect &)> m_toView;
    QRect toView(const QRect &r) const { return m_toView ? m_toView(r) : r; }
};

} // namespace vorn
