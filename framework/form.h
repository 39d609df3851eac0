#pragma once
// The form: a top-level windowed control that owns the components placed on it.
#include "framework/control.h"
#include "framework/picture.h"
#include "framework/picturebudget.h"

#include <memory>

class QEvent;
class QPainter;
class QRect;

namespace vorn {

class CustomForm;

// The designer attached to a form in design state. Every input event of a design-state control of the
// form is offered here first; returning true swallows it.
class DesignerHook {
public:
    virtual ~DesignerHook() = default;
    virtual bool isDesignEvent(Control *sender, QEvent *event) = 0;
    virtual void modified() {}
    // A component joined or left the form's owned components.
    virtual void componentNotice(Component *, Operation) {}
    // Draws what the designer shows on the form's own background (the dot grid), under its controls.
    virtual void paintBackground(QPainter &, const QRect &) {}
};

// The events a designer takes from the controls of the form it designs (mouse, keys, wheel, hovering).
bool isDesignerInput(int eventType);

class CustomForm : public WinControl {
    VORN_CLASS
public:
    explicit CustomForm(Component *owner = nullptr);
    ~CustomForm() override;

    enum BorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
    enum Position {
        poDesigned,
        poDefault,
        poDefaultPosOnly,
        poDefaultSizeOnly,
        poScreenCenter,
        poDesktopCenter,
        poMainFormCenter,
        poOwnerFormCenter
    };

    QString caption() const { return text(); }
    void setCaption(const QString &c) { setText(c); }
    int clientWidth() const { return width(); }
    int clientHeight() const { return height(); }
    void setClientWidth(int v) { setWidth(v); }
    void setClientHeight(int v) { setHeight(v); }
    int borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int v);
    int position() const { return m_position; }
    void setPosition(int v);
    bool alphaBlend() const { return m_alphaBlend; }
    int alphaBlendValue() const { return m_alphaBlendValue; }
    bool transparentColor() const { return m_transparentColor; }
    std::int32_t transparentColorValue() const { return m_transparentColorValue; }
    Icon *icon() const { return m_icon.get(); }
    // What the pictures of this document may take once decoded for display. Shared, because the peers
    // that hold decoded pictures may be released after the form's own members are gone.
    const std::shared_ptr<PictureBudget> &pictureBudget() const { return m_pictureBudget; }

    std::vector<Component *> streamChildren(const Component *root) const override;

    void notification(Component *component, Operation op) override;

    DesignerHook *designer() const { return m_designer; }
    void setDesigner(DesignerHook *d) { m_designer = d; }

    // Called by the form's window after every change of window position, when attached.
    std::function<void()> onPositionChanged;
    // Called after the form's window was closed.
    std::function<void()> onClosed;

protected:
    int m_borderStyle = bsSizeable;
    int m_borderIcons = 0b0111; // [biSystemMenu, biMinimize, biMaximize]
    int m_position = poDefaultPosOnly;
    int m_formStyle = 0;
    int m_windowState = 0;
    bool m_alphaBlend = false;
    int m_alphaBlendValue = 255;
    bool m_transparentColor = false;
    std::int32_t m_transparentColorValue = 0;
    bool m_keyPreview = false;
    std::unique_ptr<Icon> m_icon;
    std::shared_ptr<PictureBudget> m_pictureBudget = std::make_shared<PictureBudget>();
    DesignerHook *m_designer = nullptr;
};

} // namespace vorn
