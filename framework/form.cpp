/*
 * Gives the form its class description, its defaults and its designer wiring. The constructor
 * overrides the control defaults, and the border style and position setters report only real
 * changes. Notifications reach the attached designer after the base class has handled them.
 * Streaming lists the form's non-visual components ahead of its controls.
 */
#include "framework/form.h"

#include "framework/classbuilder.h"
#include "framework/colors.h"

#include <QEvent>

namespace vorn {

// Button, move, double-click, key, wheel, context-menu, enter/leave and hover events count; any
// other type, such as paint or resize, gives false.
bool isDesignerInput(int eventType)
{
    switch (QEvent::Type(eventType)) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        return true;
    default:
        return false;
    }
}

const ClassInfo &CustomForm::staticClassInfo()
{
    static const TypeInfo *iconType = types::makeClassType(&Icon::staticClassInfo());
    using C = CustomForm;
    using P = Control::Props;
    // Visible defaults to false, matching the constructor. Width and Height stay readable but are
    // not stored; ClientWidth and ClientHeight, which read and write the same width and height,
    // are stored instead, so the size appears once in a stream. Font is always stored, whatever
    // its value.
    static const ClassInfo ci =
        ClassBuilder<C>("TCustomForm", &WinControl::staticClassInfo())
            .add(P::Visible())
            .defaultValue(false)
            .prop("Width", types::Integer(), &C::width, &C::setWidth)
            .notStored() // the client size is stored instead
            .prop("Height", types::Integer(), &C::height, &C::setHeight)
            .notStored()
            .field("AlphaBlend", types::Boolean(), &C::m_alphaBlend, false)
            .field("AlphaBlendValue", types::Byte(), &C::m_alphaBlendValue, 255)
            .add(P::AutoSize(false))
            .field("BorderIcons", types::TBorderIcons(), &C::m_borderIcons, 0b0111)
            .prop("BorderStyle", types::TFormBorderStyle(), &C::borderStyle, &C::setBorderStyle, int(bsSizeable))
            .add(P::Caption())
            .prop("ClientHeight", types::Integer(), &C::clientHeight, &C::setClientHeight)
            .prop("ClientWidth", types::Integer(), &C::clientWidth, &C::setClientWidth)
            .add(P::Color(clr::BtnFace))
            .add(P::ParentColor(false))
            .add(P::FontProp())
            .stored([](const C &) { return true; })
            .field("FormStyle", types::TFormStyle(), &C::m_formStyle, 0)
            .object("Icon", iconType, &C::icon)
            .field("KeyPreview", types::Boolean(), &C::m_keyPreview, false)
            .prop("Position", types::TPosition(), &C::position, &C::setPosition, int(poDefaultPosOnly))
            .add(P::ShowHint())
            .field("TransparentColor", types::Boolean(), &C::m_transparentColor, false)
            .field("TransparentColorValue", types::TColor(), &C::m_transparentColorValue, 0)
            .field("WindowState", types::TWindowState(), &C::m_windowState, 0)
            .add(P::Event("OnCreate", types::TNotifyEvent()))
            .add(P::Event("OnShow", types::TNotifyEvent()))
            .add(P::Event("OnClose", types::TNotifyEvent()))
            .build();
    return ci;
}

CustomForm::CustomForm(Component *owner) : WinControl(owner), m_icon(std::make_unique<Icon>())
{
    // A form starts hidden, uses its own font rather than its parent's, accepts child controls,
    // and is 320 by 240.
    m_visible = false;
    m_parentFont = false;
    m_acceptsControls = true;
    m_width = 320;
    m_height = 240;
    // A change of the icon is reported as the form's own Icon property.
    m_icon->onChange = [this] { changed(QStringLiteral("Icon")); };
}

CustomForm::~CustomForm()
{
    // A designer still attached forgets the form now, while it is whole.
    if (DesignerHook *d = m_designer) {
        // Cleared before the notice, so that while the designer handles it, and afterwards, the
        // form no longer reports to it.
        m_designer = nullptr;
        d->componentNotice(this, Operation::Remove);
    }
}

void CustomForm::setBorderStyle(int v)
{
    if (v != m_borderStyle) {
        m_borderStyle = v;
        changed(QStringLiteral("BorderStyle"));
    }
}

void CustomForm::setPosition(int v)
{
    if (v != m_position) {
        m_position = v;
        changed(QStringLiteral("Position"));
    }
}

void CustomForm::notification(Component *component, Operation op)
{
    WinControl::notification(component, op);
    // Only components this form owns are passed on; the base class sees every notification first.
    if (m_designer && component->owner() == this)
        m_designer->componentNotice(component, op);
}

std::vector<Component *> CustomForm::streamChildren(const Component *root) const
{
    // Non-visual components first, then the controls in stacking order.
    std::vector<Component *> out;
    // This applies only to the form streamed as root: a component A that is not a control and a
    // control B give [A, B].
    if (root == this)
        for (Component *c : components())
            if (!dynamic_cast<Control *>(c))
                out.push_back(c);
    for (Component *c : WinControl::streamChildren(root))
        out.push_back(c);
    return out;
}

} // namespace vorn
