#pragma once
// Controls keep their whole visible state themselves, the way a framework control keeps its properties
// while its native window may not exist yet. A widget peer (made only by the widget library) reflects that
// state on screen and is told of every change.
#include "framework/component.h"
#include "framework/font.h"

#include <QRect>
#include <memory>

class QWidget;

namespace vorn {

class Control;
class WinControl;

// The on-screen side of a control. The widget library installs a factory; headless programs never do,
// and then controls have no peer.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual QWidget *widget() = 0;
    virtual void propertyChanged(const QString &name) = 0;
    // Called once the control holds this peer, so that the peer can reach its parent's and children's.
    virtual void attached() {}
    using Factory = std::function<std::unique_ptr<ControlPeer>(Control &)>;
    static void setFactory(Factory factory);
    static const Factory &factory();
};

// Size limits of a control; zero means no limit.
class SizeConstraints : public Persistent {
    VORN_CLASS
public:
    SizeConstraints() = default;
    int maxHeight() const { return m_maxHeight; }
    int maxWidth() const { return m_maxWidth; }
    int minHeight() const { return m_minHeight; }
    int minWidth() const { return m_minWidth; }

private:
    int m_maxHeight = 0, m_maxWidth = 0, m_minHeight = 0, m_minWidth = 0;
};

class Control : public Component {
    VORN_CLASS
public:
    explicit Control(Component *owner = nullptr);
    ~Control() override;

    int left() const { return m_left; }
    int top() const { return m_top; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    QRect boundsRect() const { return {m_left, m_top, m_width, m_height}; }
    void setLeft(int v) { setBounds(v, m_top, m_width, m_height); }
    void setTop(int v) { setBounds(m_left, v, m_width, m_height); }
    void setWidth(int v) { setBounds(m_left, m_top, v, m_height); }
    void setHeight(int v) { setBounds(m_left, m_top, m_width, v); }
    virtual void setBounds(int left, int top, int width, int height);

    WinControl *parent() const { return m_parent; }
    // Places the control on `parent` at the top of its stacking order; null removes it from its parent.
    virtual void setParent(WinControl *parent);

    bool visible() const { return m_visible; }
    void setVisible(bool v);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool v);

    Font *font() const { return m_font.get(); }
    bool parentFont() const { return m_parentFont; }
    void setParentFont(bool v);
    // A streamed font is the control's own.
    void ownedObjectStreamed(Persistent &owned) override;
    std::int32_t color() const { return m_color; }
    void setColor(std::int32_t v);
    bool parentColor() const { return m_parentColor; }
    void setParentColor(bool v);

    int cursor() const { return m_cursor; }
    QString hint() const { return m_hint; }
    bool showHint() const { return m_showHint; }
    int align() const { return m_align; }
    int anchors() const { return m_anchors; }
    Margins *margins() const { return m_margins.get(); }
    SizeConstraints *constraints() const { return m_constraints.get(); }
    QString text() const { return m_text; } // caption of labels and forms, text of edits
    void setText(const QString &v);
    bool autoSize() const { return m_autoSize; }
    bool transparent() const { return m_transparent; }

    // Reports a change to the peer and to the holder of the control.
    void changed(const QString &propertyName) override;
    void setDesigning(bool on, bool recursive = true) override;
    void setStreamParent(Component *parent) override;
    void notification(Component *component, Operation op) override;

    // The widget of this control, created on demand; null where no widget library is present.
    QWidget *widget();
    ControlPeer *peer() const { return m_peer.get(); }
    // Destroys the peer (its widget goes with it); the control's state stays.
    void releasePeer();
    // The component a designer selects when this control is pressed: itself, except for a stand-in of a
    // component that has no area of its own on the form.
    virtual Component *designSubject() { return this; }
    // The form this control sits on (itself for a form), or null.
    class CustomForm *parentForm();

    // Catalog of the control properties that classes publish (each class picks its own set and order).
    struct Props {
        static PropInfo AlignWithMargins(), Left(), Top(), Width(), Height(), Cursor(), Hint(), HelpType(),
            HelpKeyword(), HelpContext(), MarginsProp(), CustomHint(), ParentCustomHint(), Visible(), Enabled(),
            FontProp(), ParentFont(), Color(std::int32_t def), ParentColor(bool def), ShowHint(), ParentShowHint(),
            Align(), Anchors(), Caption(), Text(), AutoSize(bool def), Transparent(bool def), Constraints(),
            DragCursor(), DragKind(), DragMode(), PopupMenu(), Event(const char *name, const TypeInfo *type);
    };

protected:
    friend class WinControl;
    // A control that draws itself outside the widget library's catalogue makes its own peer.
    virtual std::unique_ptr<ControlPeer> makeOwnPeer() { return nullptr; }
    // A font or colour inherited from the parent changed.
    virtual void parentFontChanged();
    virtual void parentColorChanged();
    // This control's font or colour changed: children that inherit it follow.
    virtual void passFontToChildren() {}
    virtual void passColorToChildren() {}

    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    bool m_visible = true, m_enabled = true;
    std::unique_ptr<Font> m_font;
    bool m_parentFont = true;
    std::int32_t m_color = std::int32_t(0xFF00000F); // clBtnFace
    bool m_parentColor = false;
    int m_cursor = 0;
    QString m_hint;
    bool m_showHint = false, m_parentShowHint = true;
    int m_align = 0;        // alNone
    int m_anchors = 0b0011; // [akLeft, akTop]
    std::unique_ptr<Margins> m_margins;
    std::unique_ptr<SizeConstraints> m_constraints;
    bool m_alignWithMargins = false;
    int m_helpType = 1; // htContext
    QString m_helpKeyword;
    int m_helpContext = 0;
    Component *m_customHint = nullptr;
    bool m_parentCustomHint = true;
    QString m_text;
    bool m_autoSize = false;
    bool m_transparent = false;
    int m_dragCursor = -12; // crDrag
    int m_dragKind = 0, m_dragMode = 0;
    Component *m_popupMenu = nullptr;

private:
    void setReference(Component *&slot, Component *value, const char *prop);
    WinControl *m_parent = nullptr;
    std::unique_ptr<ControlPeer> m_peer;
    bool m_takingParentFont = false;
};

class WinControl : public Control {
    VORN_CLASS
public:
    explicit WinControl(Component *owner = nullptr);
    ~WinControl() override;

    // Child controls in stacking order, bottom first.
    const std::vector<Control *> &controls() const { return m_controls; }
    int controlCount() const { return int(m_controls.size()); }
    // Moves a child within the stacking order (bringToFront: to the end).
    void setChildOrder(Control *child, int index);
    bool acceptsControls() const { return m_acceptsControls; }

    int tabOrder() const { return m_tabOrder; }
    bool tabStop() const { return m_tabStop; }
    bool ctl3D() const { return m_ctl3D; }
    void setCtl3D(bool v);
    int bevelInner() const { return m_bevelInner; }
    int bevelOuter() const { return m_bevelOuter; }
    int bevelKind() const { return m_bevelKind; }

    std::vector<Component *> streamChildren(const Component *root) const override;

    struct Props {
        static PropInfo TabOrder(), TabStop(bool def), Ctl3D(), ParentCtl3D(), BevelInner(int def), BevelOuter(int def),
            BevelKind(), BevelWidth(), DoubleBuffered(), ParentDoubleBuffered();
    };

protected:
    friend class Control;
    void passFontToChildren() override;
    void passColorToChildren() override;
    void insertControl(Control *c);
    void removeControl(Control *c);

    std::vector<Control *> m_controls;
    bool m_acceptsControls = false;
    int m_tabOrder = -1;
    bool m_tabStop = false;
    bool m_ctl3D = true, m_parentCtl3D = true;
    int m_bevelInner = 2; // bvRaised
    int m_bevelOuter = 1; // bvLowered
    int m_bevelKind = 0;  // bkNone
    int m_bevelWidth = 1;
    bool m_doubleBuffered = false, m_parentDoubleBuffered = true;
};

} // namespace vorn
