#pragma once
// The form designer: it takes every input event of the designed launcher form's controls (through the
// form's designer hook) and hands it to the part whose job it is: the mouse tools (select, drag, resize,
// rubber band, palette placement), the selection commands (keys, clipboard, layout, the right-click
// menu), and the designer interface the property editors see. It shares the design context with them,
// follows the document, and hands the handle overlay what to draw. Every change is a step on the
// document's undo stack.
#include "designer/designcontext.h"
#include "designer/designeradapter.h"
#include "designer/handleoverlay.h"
#include "designer/mousetools.h"
#include "designer/selectioncommands.h"
#include "framework/form.h"

#include <QLine>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

namespace vorn {

class HandleOverlay;
class TuForm;

class FormDesigner : public QObject, public DesignerHook, public DesignContext {
    Q_OBJECT
public:
    explicit FormDesigner(SkinDocument &document, QObject *parent = nullptr);
    ~FormDesigner() override;

    // The designer as property and component editors see it.
    IDesigner *designerInterface() { return &m_interface; }
    // The designer behind an interface handed out by designerInterface(), or null.
    static FormDesigner *from(IDesigner *designer);

    // Starts designing the document's form, whose widget sits inside `host`; handles and guides are
    // drawn on an overlay above it in `host`. The form becomes the only selection.
    void beginDesign(QWidget *host);
    void quitDesign();

    // ---- commands ----
    SelectionCommands &commands() { return m_commands; }
    void alignSelection(int code) { m_commands.alignSelection(code); }
    void sizeSelection(int code) { m_commands.sizeSelection(code); }
    void copySelection() { m_commands.copySelection(); }
    void cutSelection() { m_commands.cutSelection(); }
    bool canPaste() const { return m_commands.canPaste(); }
    void pasteSelection() { m_commands.pasteSelection(); }
    void deleteSelection() { m_commands.deleteSelection(); }
    Component *createComponent(const ClassInfo &cls, WinControl *parent, int left, int top, int width, int height)
    {
        return m_commands.createComponent(cls, parent, left, top, width, height);
    }
    Component *createComponentAtCursor(const ClassInfo &cls) { return m_commands.createComponentAtCursor(cls); }
    // Keys typed while the design has the keyboard (the surface forwards them).
    void keyPress(QKeyEvent *event) { m_commands.keyPress(event); }
    // The right-click menu while it is open (tests look at it).
    QMenu *verbMenu() const { return m_commands.verbMenu(); }

    // The class the next mouse press on the form places (the palette's choice), or null.
    void setPendingClass(const ClassInfo *cls) { m_mouse.setPendingClass(cls); }
    const ClassInfo *pendingClass() const { return m_mouse.pendingClass(); }

    // ---- DesignerHook ----
    bool isDesignEvent(Control *sender, QEvent *event) override;
    void componentNotice(Component *c, Operation op) override;
    void paintBackground(QPainter &painter, const QRect &clip) override;

    // ---- what the overlay draws ----
    // The handles to draw, in view coordinates, with whether their control is locked.
    std::vector<GrabHandle> handles() const;
    std::vector<QRect> handleRects() const;
    QColor handleColor() const;
    // The snap guides of the drag in progress, in view coordinates.
    std::vector<QLine> guides() const;
    void refreshOverlay() override;

Q_SIGNALS:
    // The selection changed, in any way (added, removed, cleared, replaced).
    void selectionChanged();
    // A mouse press was handled.
    void elementSelected();
    void designBegun();
    void designQuit();
    // The verb menu is about to open: component editors add their verbs at the top.
    void verbMenuAboutToShow(QMenu *menu);
    void pendingClassChanged(const vorn::ClassInfo *cls);
    // A component was double-clicked: its component editor runs its default verb.
    void componentDoubleClicked(vorn::Component *component);
    // A printable character typed on the design, for a property display to take.
    void editKeyTyped(QChar key);

private:
    void onDocumentChange(const ChangeEvent &e);
    void forgetForm();

    SelectionCommands m_commands;
    MouseTools m_mouse;
    DesignerAdapter m_interface;
    QPointer<HandleOverlay> m_overlay; // lives in the host and may go with it
};

} // namespace vorn
