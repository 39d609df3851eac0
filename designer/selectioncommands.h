#pragma once
// The designer's commands on the selection, from the keyboard, the clipboard keys and the right-click
// menu: copy, cut, paste, delete, nudge and resize by one pixel, the layout commands, and making new
// components. Every change is one step on the document's undo stack.
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QKeyEvent;

namespace vorn {

class ClassInfo;
class Component;
class DesignContext;
class WinControl;

class SelectionCommands : public QObject {
    Q_OBJECT
public:
    explicit SelectionCommands(DesignContext &context, QObject *parent = nullptr);
    ~SelectionCommands() override;

    // Keys typed while the design has the keyboard.
    void keyPress(QKeyEvent *event);

    void copySelection();
    void cutSelection();
    bool canPaste() const;
    void pasteSelection();
    void deleteSelection();

    void alignSelection(int code);
    void sizeSelection(int code);

    // Makes a component of `cls` inside `parent` (width and height -1: the class's own) and selects it;
    // null, with the problem reported, when it cannot be placed there.
    Component *createComponent(const ClassInfo &cls, WinControl *parent, int left, int top, int width, int height);
    // Creates a component of `cls` at the mouse position inside the container for new components.
    Component *createComponentAtCursor(const ClassInfo &cls);

    // The right-click menu: the component editor's verbs, then the edit and layout commands.
    void openVerbMenu(QPoint global);
    QMenu *verbMenu() const { return m_menu; }
    void closeVerbMenu();

Q_SIGNALS:
    // The verb menu is about to open: component editors add their verbs at the top.
    void verbMenuAboutToShow(QMenu *menu);
    // A printable character typed on the design, for a property display to take.
    void editKeyTyped(QChar key);

private:
    void nudge(int dx, int dy, bool resize);
    DesignContext &m_context;
    QPointer<QMenu> m_menu;
};

} // namespace vorn
