/*
 * Implements the control layer: Control is a component with bounds, font, color, margins,
 * constraints, hint and popup-menu references, and a peer that supplies its widget, and WinControl
 * holds child controls in a list whose back is the top. The Props functions build PropInfo entries
 * that ClassBuilder gathers into each class's ClassInfo. Setters store a value and report the
 * property name through changed(), which tells the peer first and then Component. Font and color
 * follow the parent while their Parent flag is set: a parent's change reaches children through
 * passFontToChildren and passColorToChildren, and an explicit set clears the flag.
 */
#include "framework/control.h"

#include "framework/classbuilder.h"
#include "framework/colors.h"
#include "framework/form.h"

#include <algorithm>

namespace vorn {

namespace {
// A function-local static, so the factory exists on first use whatever the order of static
// initialisation; setFactory replaces it for the whole process.
ControlPeer::Factory &peerFactory()
{
    static ControlPeer::Factory f;
    return f;
}

// Makes one class type per name and caches it, so each call with the same name returns the same
// pointer. The type is built from Component's class info, so the name is all that sets it apart,
// and any component fits its setter.
const TypeInfo *componentRefType(const char *name)
{
    static QHash<QString, const TypeInfo *> made;
    const QString key = QString::fromLatin1(name);
    if (!made.contains(key)) {
        // The fresh type is renamed through const_cast before it is cached and handed out.
        auto *t = const_cast<TypeInfo *>(types::makeClassType(&Component::staticClassInfo()));
        t->name = key;
        made.insert(key, t);
    }
    return made.value(key);
}
} // namespace

void ControlPeer::setFactory(Factory factory)
{
    peerFactory() = std::move(factory);
}
const ControlPeer::Factory &ControlPeer::factory()
{
    return peerFactory();
}

const ClassInfo &SizeConstraints::staticClassInfo()
{
    // Built once, on first call; the four size limits are plain integer fields with default 0.
    static const ClassInfo ci = ClassBuilder<SizeConstraints>("TSizeConstraints", &Persistent::staticClassInfo())
                                    .field("MaxHeight", types::Integer(), &SizeConstraints::m_maxHeight, 0)
                                    .field("MaxWidth", types::Integer(), &SizeConstraints::m_maxWidth, 0)
                                    .field("MinHeight", types::Integer(), &SizeConstraints::m_minHeight, 0)
                                    .field("MinWidth", types::Integer(), &SizeConstraints::m_minWidth, 0)
                                    .build();
    return ci;
}

// ---- the control property catalog ----

PropInfo Control::Props::AlignWithMargins()
{
    // Each catalog function returns a fresh PropInfo; the last argument, where given, is the
    // property's default value.
    return fieldProp<Control>("AlignWithMargins", types::Boolean(), &Control::m_alignWithMargins, false);
}
PropInfo Control::Props::Left()
{
    // Left, Top, Width and Height are accessor properties, so reads and writes go through the
    // control's methods rather than the fields.
    return accessorProp<Control>("Left", types::Integer(), &Control::left, &Control::setLeft);
}
PropInfo Control::Props::Top()
{
    return accessorProp<Control>("Top", types::Integer(), &Control::top, &Control::setTop);
}
PropInfo Control::Props::Width()
{
    return accessorProp<Control>("Width", types::Integer(), &Control::width, &Control::setWidth);
}
PropInfo Control::Props::Height()
{
    return accessorProp<Control>("Height", types::Integer(), &Control::height, &Control::setHeight);
}
PropInfo Control::Props::Cursor()
{
    return fieldProp<Control>("Cursor", types::TCursor(), &Control::m_cursor, 0);
}
PropInfo Control::Props::Hint()
{
    return fieldProp<Control>("Hint", types::String(), &Control::m_hint, QString());
}
PropInfo Control::Props::HelpType()
{
    return fieldProp<Control>("HelpType", types::THelpType(), &Control::m_helpType, 1);
}
PropInfo Control::Props::HelpKeyword()
{
    return fieldProp<Control>("HelpKeyword", types::String(), &Control::m_helpKeyword, QString());
}
PropInfo Control::Props::HelpContext()
{
    return fieldProp<Control>("HelpContext", types::THelpContext(), &Control::m_helpContext, 0);
}
PropInfo Control::Props::MarginsProp()
{
    // The Margins class type is made once and shared by every call.
    static const TypeInfo *t = types::makeClassType(&Margins::staticClassInfo());
    return objectProp<Control>("Margins", t, &Control::margins);
}
PropInfo Control::Props::CustomHint()
{
    // The setter goes through setReference, so the hint component gets a free notification link
    // and notification() clears this slot when it is removed.
    return accessorProp<Control>(
        "CustomHint", componentRefType("TCustomHint"), [](const Control &c) { return c.m_customHint; },
        [](Control &c, Component *v) { c.setReference(c.m_customHint, v, "CustomHint"); });
}
PropInfo Control::Props::ParentCustomHint()
{
    return fieldProp<Control>("ParentCustomHint", types::Boolean(), &Control::m_parentCustomHint, true);
}
PropInfo Control::Props::Visible()
{
    return accessorProp<Control>("Visible", types::Boolean(), &Control::visible, &Control::setVisible, true);
}
PropInfo Control::Props::Enabled()
{
    return accessorProp<Control>("Enabled", types::Boolean(), &Control::enabled, &Control::setEnabled, true);
}
PropInfo Control::Props::FontProp()
{
    static const TypeInfo *t = types::makeClassType(&Font::staticClassInfo());
    PropInfo p = objectProp<Control>("Font", t, &Control::font);
    // A font taken from the parent is not stored: the control gets it again from its parent.
    p.stored = [](const Persistent &o) { return !static_cast<const Control &>(o).m_parentFont; };
    return p;
}
PropInfo Control::Props::ParentFont()
{
    return accessorProp<Control>("ParentFont", types::Boolean(), &Control::parentFont, &Control::setParentFont, true);
}
PropInfo Control::Props::Color(std::int32_t def)
{
    // Like Font, Color is not stored while it follows the parent; `def` lets each class pick its
    // own default.
    PropInfo p = accessorProp<Control>("Color", types::TColor(), &Control::color, &Control::setColor, def);
    p.stored = [](const Persistent &o) { return !static_cast<const Control &>(o).m_parentColor; };
    return p;
}
PropInfo Control::Props::ParentColor(bool def)
{
    return accessorProp<Control>("ParentColor", types::Boolean(), &Control::parentColor, &Control::setParentColor, def);
}
PropInfo Control::Props::ShowHint()
{
    return fieldProp<Control>("ShowHint", types::Boolean(), &Control::m_showHint, false);
}
PropInfo Control::Props::ParentShowHint()
{
    return fieldProp<Control>("ParentShowHint", types::Boolean(), &Control::m_parentShowHint, true);
}
PropInfo Control::Props::Align()
{
    return fieldProp<Control>("Align", types::TAlign(), &Control::m_align, 0);
}
PropInfo Control::Props::Anchors()
{
    return fieldProp<Control>("Anchors", types::TAnchors(), &Control::m_anchors, 0b0011);
}
PropInfo Control::Props::Caption()
{
    // Caption and Text are two names for the same text, and setText always reports "Caption",
    // whichever name was used.
    return accessorProp<Control>("Caption", types::TCaption(), &Control::text, &Control::setText);
}
PropInfo Control::Props::Text()
{
    return accessorProp<Control>("Text", types::TCaption(), &Control::text, &Control::setText);
}
PropInfo Control::Props::AutoSize(bool def)
{
    return fieldProp<Control>("AutoSize", types::Boolean(), &Control::m_autoSize, def);
}
PropInfo Control::Props::Transparent(bool def)
{
    return fieldProp<Control>("Transparent", types::Boolean(), &Control::m_transparent, def);
}
PropInfo Control::Props::Constraints()
{
    static const TypeInfo *t = types::makeClassType(&SizeConstraints::staticClassInfo());
    return objectProp<Control>("Constraints", t, &Control::constraints);
}
PropInfo Control::Props::DragCursor()
{
    return fieldProp<Control>("DragCursor", types::TCursor(), &Control::m_dragCursor, -12);
}
PropInfo Control::Props::DragKind()
{
    return fieldProp<Control>("DragKind", types::TDragKind(), &Control::m_dragKind, 0);
}
PropInfo Control::Props::DragMode()
{
    return fieldProp<Control>("DragMode", types::TDragMode(), &Control::m_dragMode, 0);
}
PropInfo Control::Props::PopupMenu()
{
    return accessorProp<Control>(
        "PopupMenu", componentRefType("TPopupMenu"), [](const Control &c) { return c.m_popupMenu; },
        [](Control &c, Component *v) { c.setReference(c.m_popupMenu, v, "PopupMenu"); });
}
PropInfo Control::Props::Event(const char *name, const TypeInfo *type)
{
    return eventProp<Control>(name, type);
}

const ClassInfo &Control::staticClassInfo()
{
    // TControl registers only the first thirteen catalog properties; Visible, Font, Color and the
    // other catalog entries are not in its list.
    static const ClassInfo ci = ClassBuilder<Control>("TControl", &Component::staticClassInfo())
                                    .add(Props::AlignWithMargins())
                                    .add(Props::Left())
                                    .add(Props::Top())
                                    .add(Props::Width())
                                    .add(Props::Height())
                                    .add(Props::Cursor())
                                    .add(Props::Hint())
                                    .add(Props::HelpType())
                                    .add(Props::HelpKeyword())
                                    .add(Props::HelpContext())
                                    .add(Props::MarginsProp())
                                    .add(Props::CustomHint())
                                    .add(Props::ParentCustomHint())
                                    .build();
    return ci;
}

// The font, margins and constraints are owned by the control for its whole life; their onChange
// hooks turn their changes into property changes of the control.
Control::Control(Component *owner)
    : Component(owner), m_font(std::make_unique<Font>()), m_margins(std::make_unique<Margins>()),
      m_constraints(std::make_unique<SizeConstraints>())
{
    m_font->onChange = [this] {
        // Example: code sets the font size while it follows the parent, so the flag is false, the
        // control stops following, "Font" is reported and children that follow this font copy it.
        // When the copy comes from parentFontChanged, the flag keeps the control following.
        if (!m_takingParentFont)
            m_parentFont = false;
        changed(QStringLiteral("Font"));
        passFontToChildren();
    };
    m_margins->onChange = [this] { changed(QStringLiteral("Margins")); };
    m_constraints->onChange = [this] { changed(QStringLiteral("Constraints")); };
}

Control::~Control()
{
    // Widgets go first, then the control leaves its parent, which drops it from the parent's list
    // so ~WinControl will not delete it a second time.
    releasePeer();
    setParent(nullptr);
}

void Control::setBounds(int left, int top, int width, int height)
{
    // Negative sizes clamp to zero. Example: at (10, 20, 0, 30), setBounds(10, 20, -5, 30) clamps
    // the width to 0, finds nothing changed and returns with no notification.
    width = std::max(0, width);
    height = std::max(0, height);
    const bool moved = left != m_left || top != m_top;
    const bool sized = width != m_width || height != m_height;
    if (!moved && !sized)
        return;
    const int oldL = m_left, oldT = m_top, oldW = m_width, oldH = m_height;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    // All four values are stored before any change is reported, so a listener for "Left" already
    // sees the new size too.
    if (left != oldL)
        changed(QStringLiteral("Left"));
    if (top != oldT)
        changed(QStringLiteral("Top"));
    if (width != oldW)
        changed(QStringLiteral("Width"));
    if (height != oldH)
        changed(QStringLiteral("Height"));
}

void Control::setParent(WinControl *parent)
{
    if (parent == m_parent)
        return;
    // Walks up from the new parent; meeting this control there would make a cycle, so the call is
    // ignored.
    for (WinControl *p = parent; p; p = p->parent())
        if (p == this)
            return; // a control cannot be placed on itself or its own children
    if (m_parent)
        m_parent->removeControl(this);
    m_parent = parent;
    if (parent) {
        parent->insertControl(this);
        // On joining a parent, a control that follows its parent's font or color takes the new
        // parent's values at once.
        if (m_parentFont)
            parentFontChanged();
        if (m_parentColor)
            parentColorChanged();
    }
    // Also reported when the control is taken off its parent.
    changed(QStringLiteral("Parent"));
}

void Control::setVisible(bool v)
{
    if (v != m_visible) {
        m_visible = v;
        changed(QStringLiteral("Visible"));
    }
}

void Control::setEnabled(bool v)
{
    if (v != m_enabled) {
        m_enabled = v;
        changed(QStringLiteral("Enabled"));
    }
}

void Control::setParentFont(bool v)
{
    if (v == m_parentFont)
        return;
    m_parentFont = v;
    if (v)
        parentFontChanged();
    changed(QStringLiteral("ParentFont"));
}

void Control::ownedObjectStreamed(Persistent &owned)
{
    // Written only while the font is the control's own; with it in the stream the font no longer follows
    // the parent's, also when every value streamed happens to equal the parent's.
    if (&owned == m_font.get() && m_parentFont) {
        // Reported so listeners see that the font no longer follows the parent.
        m_parentFont = false;
        changed(QStringLiteral("ParentFont"));
    }
}

void Control::setColor(std::int32_t v)
{
    // While the color follows the parent, even setting the same value goes through: the flag is
    // cleared and "Color" reported. Example: following a parent color of 5, setColor(5) ends the
    // following.
    if (v == m_color && !m_parentColor)
        return;
    m_color = v;
    m_parentColor = false;
    changed(QStringLiteral("Color"));
    passColorToChildren();
}

void Control::setParentColor(bool v)
{
    if (v == m_parentColor)
        return;
    m_parentColor = v;
    // Turning following on copies the parent's color right away; turning it off keeps the current
    // value.
    if (v)
        parentColorChanged();
    changed(QStringLiteral("ParentColor"));
}

void Control::setText(const QString &v)
{
    if (v != m_text) {
        m_text = v;
        changed(QStringLiteral("Caption"));
    }
}

void Control::parentFontChanged()
{
    if (!m_parent || !m_parentFont)
        return;
    // Any onChange the assign fires sees the flag and leaves m_parentFont set, while "Font" is
    // still reported and passed on to children.
    m_takingParentFont = true;
    m_font->assign(*m_parent->font());
    m_takingParentFont = false;
}

void Control::parentColorChanged()
{
    // Returns when the color already matches, so the walk down the tree stops at the first child
    // whose color is already the parent's.
    if (!m_parent || !m_parentColor || m_color == m_parent->color())
        return;
    m_color = m_parent->color();
    changed(QStringLiteral("Color"));
    passColorToChildren();
}

void Control::changed(const QString &propertyName)
{
    // The peer hears of a change before Component's own handling.
    if (m_peer)
        m_peer->propertyChanged(propertyName);
    Component::changed(propertyName);
}

void Control::setDesigning(bool on, bool recursive)
{
    const bool was = designing();
    Component::setDesigning(on, recursive);
    // The peer is told only when the designing state of this control actually flips.
    if (was != on && m_peer)
        m_peer->propertyChanged(QStringLiteral("Designing"));
}

void Control::setStreamParent(Component *parent)
{
    // A stream parent that is not a WinControl is ignored and the control stays without parent.
    if (auto *w = dynamic_cast<WinControl *>(parent))
        setParent(w);
}

void Control::notification(Component *component, Operation op)
{
    Component::notification(component, op);
    // Clears the references to a component that is going away, reporting the property as changed.
    if (op == Operation::Remove) {
        if (component == m_customHint)
            setReference(m_customHint, nullptr, "CustomHint");
        if (component == m_popupMenu)
            setReference(m_popupMenu, nullptr, "PopupMenu");
    }
}

void Control::setReference(Component *&slot, Component *value, const char *prop)
{
    // Moves the free-notification link from the old component to the new one; a null value only
    // clears the slot.
    if (slot == value)
        return;
    if (slot)
        slot->removeFreeNotification(this);
    slot = value;
    if (value)
        value->freeNotification(this);
    changed(QString::fromLatin1(prop));
}

QWidget *Control::widget()
{
    // The peer is made on first call: the control's own peer if it has one, else the process-wide
    // factory's; attached() runs once after creation. With neither, this returns null and the next
    // call tries again.
    if (!m_peer) {
        m_peer = makeOwnPeer();
        if (!m_peer && ControlPeer::factory())
            m_peer = ControlPeer::factory()(*this);
        if (m_peer)
            m_peer->attached();
    }
    return m_peer ? m_peer->widget() : nullptr;
}

void Control::releasePeer()
{
    // Children's widgets live inside this one: they go first, through their own peers.
    if (auto *w = dynamic_cast<WinControl *>(this))
        for (Control *c : w->controls())
            c->releasePeer();
    // Dropping the peer after the children's peers are gone.
    m_peer.reset();
}

CustomForm *Control::parentForm()
{
    // Starts from this control, so a form returns itself; otherwise the nearest form up the parent
    // chain, or null.
    for (Control *c = this; c; c = c->parent())
        if (auto *f = dynamic_cast<CustomForm *>(c))
            return f;
    return nullptr;
}

// ---- WinControl ----

PropInfo WinControl::Props::TabOrder()
{
    return fieldProp<WinControl>("TabOrder", types::Integer(), &WinControl::m_tabOrder, -1);
}
PropInfo WinControl::Props::TabStop(bool def)
{
    return fieldProp<WinControl>("TabStop", types::Boolean(), &WinControl::m_tabStop, def);
}
PropInfo WinControl::Props::Ctl3D()
{
    PropInfo p = accessorProp<WinControl>("Ctl3D", types::Boolean(), &WinControl::ctl3D, &WinControl::setCtl3D);
    // Ctl3D is not stored while it follows the parent.
    p.stored = [](const Persistent &o) { return !static_cast<const WinControl &>(o).m_parentCtl3D; };
    return p;
}
PropInfo WinControl::Props::ParentCtl3D()
{
    return fieldProp<WinControl>("ParentCtl3D", types::Boolean(), &WinControl::m_parentCtl3D, true);
}
PropInfo WinControl::Props::BevelInner(int def)
{
    return fieldProp<WinControl>("BevelInner", types::TBevelCut(), &WinControl::m_bevelInner, def);
}
PropInfo WinControl::Props::BevelOuter(int def)
{
    return fieldProp<WinControl>("BevelOuter", types::TBevelCut(), &WinControl::m_bevelOuter, def);
}
PropInfo WinControl::Props::BevelKind()
{
    return fieldProp<WinControl>("BevelKind", types::TBevelKind(), &WinControl::m_bevelKind, 0);
}
PropInfo WinControl::Props::BevelWidth()
{
    return fieldProp<WinControl>("BevelWidth", types::Integer(), &WinControl::m_bevelWidth, 1);
}
PropInfo WinControl::Props::DoubleBuffered()
{
    return fieldProp<WinControl>("DoubleBuffered", types::Boolean(), &WinControl::m_doubleBuffered, false);
}
PropInfo WinControl::Props::ParentDoubleBuffered()
{
    return fieldProp<WinControl>("ParentDoubleBuffered", types::Boolean(), &WinControl::m_parentDoubleBuffered, true);
}

const ClassInfo &WinControl::staticClassInfo()
{
    // TWinControl adds no properties of its own to TControl's.
    static const ClassInfo ci = ClassBuilder<WinControl>("TWinControl", &Control::staticClassInfo()).build();
    return ci;
}

WinControl::WinControl(Component *owner) : Control(owner) {}

// Each delete runs ~Control, whose setParent(nullptr) removes the child from m_controls, so the
// loop shrinks the list until it is empty.
WinControl::~WinControl()
{
    // Children go with their parent, whoever owns them.
    while (!m_controls.empty())
        delete m_controls.back();
}

void WinControl::insertControl(Control *c)
{
    // New children go to the back, which is the top of the order.
    m_controls.push_back(c);
}

void WinControl::removeControl(Control *c)
{
    // Children mostly leave from the top (destruction, undo of a paste): search from there.
    auto it = std::find(m_controls.rbegin(), m_controls.rend(), c);
    // std::next(it).base() turns the reverse iterator into a forward one at the same element.
    if (it != m_controls.rend())
        m_controls.erase(std::next(it).base());
}

void WinControl::setChildOrder(Control *child, int index)
{
    // A control that is not a child here is ignored.
    auto it = std::find(m_controls.begin(), m_controls.end(), child);
    if (it == m_controls.end())
        return;
    m_controls.erase(it);
    // The index is clamped after the child is taken out. Example: [a, b, c] with setChildOrder(a,
    // 10) gives [b, c], clamps 10 to 2 and ends as [b, c, a].
    index = std::clamp(index, 0, int(m_controls.size()));
    m_controls.insert(m_controls.begin() + index, child);
    child->changed(QStringLiteral("ZOrder"));
}

void WinControl::setCtl3D(bool v)
{
    const bool was = m_ctl3D;
    m_ctl3D = v;
    // The parent flag is always cleared, even when the value is the same; only a real change is
    // reported.
    m_parentCtl3D = false;
    if (was != v)
        changed(QStringLiteral("Ctl3D"));
}

// Only children owned by `root` count, in list order; a child owned by another component is not
// written as this control's child.
std::vector<Component *> WinControl::streamChildren(const Component *root) const
{
    std::vector<Component *> out;
    for (Control *c : m_controls)
        if (c->owner() == root)
            out.push_back(c);
    return out;
}

void WinControl::passFontToChildren()
{
    // Each child decides through its own ParentFont flag whether to copy the font.
    for (Control *c : m_controls)
        c->parentFontChanged();
}

void WinControl::passColorToChildren()
{
    for (Control *c : m_controls)
        c->parentColorChanged();
}

} // namespace vorn
