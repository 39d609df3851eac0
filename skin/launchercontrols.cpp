/*
 * Describes each launcher component class to the property system and gives its controls their
 * starting state and click behaviour. Each staticClassInfo builds a ClassBuilder chain once, in a
 * function-local static: the streamed class name, the parent class info, whether the class is
 * creatable, and its published properties with their defaults. Constructors set the starting size
 * and flags and connect each owned sub-object's onChange to changed() with that property's name.
 * Buttons act through the client host when one exists; the start and URL buttons stay disabled
 * while their host call runs.
 */
#include "skin/launchercontrols.h"

#include "framework/classbuilder.h"
#include "framework/colors.h"
#include "skin/clienthost.h"
#include "skin/launcherform.h"

namespace vorn {

namespace {
using CP = Control::Props;
using WP = WinControl::Props;

// Wraps a class info as a property type, so that object-valued properties such as pictures, colors
// and item lists can name their class.
const TypeInfo *classType(const ClassInfo &ci)
{
    return types::makeClassType(&ci);
}

// Runs a host operation with the button disabled, and enables it again also when the operation fails.
template <class F> void disabledDuring(Control &button, F &&operation)
{
    button.setEnabled(false);
    try {
        operation();
    } catch (...) {
        button.setEnabled(true);
        // A bare throw rethrows the same exception object, so the caller still sees the original
        // error type once the button is enabled again.
        throw;
    }
    button.setEnabled(true);
}
} // namespace

// ---------------------------------------------------------------- labels

const ClassInfo &CustomLabel::staticClassInfo()
{
    // Not marked creatable, unlike the two label classes built on it; it adds no published
    // properties of its own.
    static const ClassInfo ci = ClassBuilder<CustomLabel>("TCustomLabel", &Control::staticClassInfo()).build();
    return ci;
}

CustomLabel::CustomLabel(Component *owner) : Control(owner)
{
    // Labels start transparent and not auto-sized, 65 by 17.
    m_autoSize = false;
    m_transparent = true;
    m_width = 65;
    m_height = 17;
}

// Defines staticClassInfo for a label class: #Cls gives the streamed name from the macro argument,
// and the class derives from TCustomLabel and publishes Caption and Font. TuLable and TuInfLable
// share this description and differ only in their names.
#define VORN_LABEL_CLASS(Cls)                                                                                          \
    const ClassInfo &Cls::staticClassInfo()                                                                            \
    {                                                                                                                  \
        static const ClassInfo ci = ClassBuilder<Cls>(#Cls, &CustomLabel::staticClassInfo())                           \
                                        .creatable()                                                                   \
                                        .add(CP::Caption())                                                            \
                                        .add(CP::FontProp())                                                           \
                                        .build();                                                                      \
        return ci;                                                                                                     \
    }
VORN_LABEL_CLASS(TuLable)
VORN_LABEL_CLASS(TuInfLable)
#undef VORN_LABEL_CLASS

// ---------------------------------------------------------------- image

const ClassInfo &TuImage::staticClassInfo()
{
    // The last argument of each field is that property's default, such as false for Center and
    // Stretch; Picture is an object property reached through the picture accessor rather than a
    // plain field.
    static const ClassInfo ci =
        ClassBuilder<TuImage>("TuImage", &Control::staticClassInfo())
            .creatable()
            .add(CP::Align())
            .add(CP::Anchors())
            .add(CP::AutoSize(false))
            .field("Center", types::Boolean(), &TuImage::m_center, false)
            .add(CP::Constraints())
            .add(CP::DragCursor())
            .add(CP::DragKind())
            .add(CP::DragMode())
            .add(CP::Enabled())
            .field("IncrementalDisplay", types::Boolean(), &TuImage::m_incrementalDisplay, false)
            .add(CP::ParentShowHint())
            .object("Picture", classType(Picture::staticClassInfo()), &TuImage::picture)
            .add(CP::PopupMenu())
            .field("Proportional", types::Boolean(), &TuImage::m_proportional, false)
            .add(CP::ShowHint())
            .field("Stretch", types::Boolean(), &TuImage::m_stretch, false)
            .add(CP::Transparent(false))
            .add(CP::Visible())
            .add(CP::Event("OnClick", types::TNotifyEvent()))
            .add(CP::Event("OnDblClick", types::TNotifyEvent()))
            .add(CP::Event("OnMouseDown", types::TMouseEvent()))
            .add(CP::Event("OnMouseMove", types::TMouseMoveEvent()))
            .add(CP::Event("OnMouseUp", types::TMouseEvent()))
            .build();
    return ci;
}

// Starts 105 by 105 with a picture it owns; any change to that picture reports a change of the
// Picture property.
TuImage::TuImage(Component *owner) : Control(owner), m_picture(std::make_unique<Picture>())
{
    m_width = 105;
    m_height = 105;
    m_picture->onChange = [this] { changed(QStringLiteral("Picture")); };
}

void TuImage::loaded()
{
    Control::loaded();
    // Checked after Control::loaded, when Picture holds the graphic read from the stream; only a
    // graphic class of TGIFImage sets the animated flag, and any other class clears it.
    m_animate = m_picture->graphicClass() == QLatin1String("TGIFImage");
}

// ---------------------------------------------------------------- buttons

const ClassInfo &TuImageButton::staticClassInfo()
{
    // One type shared by all four picture properties below.
    static const TypeInfo *pic = classType(ButtonPicture::staticClassInfo());
    // Not marked creatable: only the button classes built on it carry their own creatable class
    // info.
    static const ClassInfo ci = ClassBuilder<TuImageButton>("TuImageButton", &Control::staticClassInfo())
                                    .object("Picture", pic, &TuImageButton::picture)
                                    .object("PictureHot", pic, &TuImageButton::pictureHot)
                                    .object("PictureDown", pic, &TuImageButton::pictureDown)
                                    .object("PictureDisabled", pic, &TuImageButton::pictureDisabled)
                                    .build();
    return ci;
}

TuImageButton::TuImageButton(Component *owner) : Control(owner)
{
    // The i-th picture reports the i-th name, so a change to the hot picture reports PictureHot,
    // not Picture.
    static const char *const names[] = {"Picture", "PictureHot", "PictureDown", "PictureDisabled"};
    for (int i = 0; i < 4; ++i) {
        m_pictures[i] = std::make_unique<ButtonPicture>();
        const QString n = QString::fromLatin1(names[i]);
        m_pictures[i]->onChange = [this, n] { changed(n); };
    }
    m_width = 75;
    m_height = 25;
}

const ButtonPicture *TuImageButton::pictureFor(State s) const
{
    const ButtonPicture *p = m_pictures[s].get();
    // A state with no picture of its own falls back to the Normal picture; for example, a button
    // with only Picture set shows that picture when hot, down and disabled alike.
    return p->isEmpty() ? m_pictures[Normal].get() : p;
}

// Defines staticClassInfo for a button that adds nothing to TuImageButton: creatable under its own
// name, it inherits the four picture properties.
#define VORN_BUTTON_CLASS(Cls)                                                                                         \
    const ClassInfo &Cls::staticClassInfo()                                                                            \
    {                                                                                                                  \
        static const ClassInfo ci = ClassBuilder<Cls>(#Cls, &TuImageButton::staticClassInfo()).creatable().build();    \
        return ci;                                                                                                     \
    }
VORN_BUTTON_CLASS(TuStartBtton)
VORN_BUTTON_CLASS(TuMinimizeButton)
VORN_BUTTON_CLASS(TuCloseButton)
VORN_BUTTON_CLASS(TuConfigButton)
VORN_BUTTON_CLASS(TuRegisterButton)
VORN_BUTTON_CLASS(TuChangePassButton)
VORN_BUTTON_CLASS(TuGetBackPassButton)
VORN_BUTTON_CLASS(TuRepairButton)
VORN_BUTTON_CLASS(TuResolutionButton)
#undef VORN_BUTTON_CLASS

const ClassInfo &TuURLButton::staticClassInfo()
{
    // The URLKind enum type, built once and reused on every call.
    static const TypeInfo *kind =
        types::makeEnum(QStringLiteral("TuURLKind"), {"ukCustom", "ukHomePage", "ukPayPage", "ukContactPage"});
    // URL defaults to an empty string; URLKind is given no default.
    static const ClassInfo ci = ClassBuilder<TuURLButton>("TuURLButton", &TuImageButton::staticClassInfo())
                                    .creatable()
                                    .field("URL", types::String(), &TuURLButton::m_url, QString())
                                    .field("URLKind", kind, &TuURLButton::m_urlKind) // always written
                                    .build();
    return ci;
}

void TuStartBtton::click()
{
    // StartGame runs with the button disabled. Without a client host the click only disables and
    // re-enables the button.
    disabledDuring(*this, [] {
        if (IuClientHost *h = clientHost())
            h->StartGame();
    });
}

void TuURLButton::click()
{
    // Opens m_url exactly as stored, even when it is empty; URLKind plays no part in the click.
    disabledDuring(*this, [this] {
        if (IuClientHost *h = clientHost())
            h->OpenUrl(m_url);
    });
}

void TuCloseButton::click()
{
    // The host is preferred. With no host, the button closes its owner when that owner is a
    // TuCustomForm, and otherwise the click does nothing.
    if (IuClientHost *h = clientHost())
        h->CloseLauncher();
    else if (auto *form = dynamic_cast<TuCustomForm *>(owner()))
        form->close();
}

void TuMinimizeButton::click()
{
    // Minimizes the application rather than the owning form, and needs no client host.
    minimizeApplication();
}

// Defines click for a button whose only action is the host operation op. With no host the click
// does nothing, and unlike the start and URL buttons the button is not disabled during the call.
#define VORN_HOST_CLICK(Cls, op)                                                                                       \
    void Cls::click()                                                                                                  \
    {                                                                                                                  \
        if (IuClientHost *h = clientHost())                                                                            \
            h->op();                                                                                                   \
    }
VORN_HOST_CLICK(TuConfigButton, GameSettings)
VORN_HOST_CLICK(TuRegisterButton, RegisterAccount)
VORN_HOST_CLICK(TuChangePassButton, ChangePassword)
VORN_HOST_CLICK(TuGetBackPassButton, GetBackPassword)
VORN_HOST_CLICK(TuRepairButton, RepairGame)
VORN_HOST_CLICK(TuResolutionButton, SelectResolution)
#undef VORN_HOST_CLICK

// ---------------------------------------------------------------- edits

const ClassInfo &TuEdit::staticClassInfo()
{
    // Creatable in its own right and the base of the account and password edits; TabStop is
    // published with a default of true, matching the constructor.
    static const ClassInfo ci = ClassBuilder<TuEdit>("TuEdit", &WinControl::staticClassInfo())
                                    .creatable()
                                    .add(WP::TabStop(true))
                                    .add(CP::FontProp())
                                    .add(CP::Text())
                                    .build();
    return ci;
}

TuEdit::TuEdit(Component *owner) : WinControl(owner)
{
    // Edits start as tab stops in the system window color, 121 by 21 and not auto-sized.
    m_autoSize = false;
    m_tabStop = true;
    m_color = clr::Window;
    m_width = 121;
    m_height = 21;
}

const ClassInfo &TuIDEdit::staticClassInfo()
{
    // Adds nothing to TuEdit but its class name; TuPWEdit below differs only in its constructor.
    static const ClassInfo ci = ClassBuilder<TuIDEdit>("TuIDEdit", &TuEdit::staticClassInfo()).creatable().build();
    return ci;
}

const ClassInfo &TuPWEdit::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<TuPWEdit>("TuPWEdit", &TuEdit::staticClassInfo()).creatable().build();
    return ci;
}

TuPWEdit::TuPWEdit(Component *owner) : TuEdit(owner)
{
    // The password edit shows each typed character as '*'.
    m_passwordChar = u'*';
}

// ---------------------------------------------------------------- server list controls

const ClassInfo &TuTreeView::staticClassInfo()
{
    // Publishes placement, color, font and tab order, along with four events.
    static const ClassInfo ci = ClassBuilder<TuTreeView>("TuTreeView", &WinControl::staticClassInfo())
                                    .creatable()
                                    .add(CP::Align())
                                    .add(CP::Color(clr::Window))
                                    .add(CP::FontProp())
                                    .add(WP::TabOrder())
                                    .add(CP::Event("OnChange", types::TNotifyEvent()))
                                    .add(CP::Event("OnChanging", types::TNotifyEvent()))
                                    .add(CP::Event("OnAdvancedCustomDrawItem", types::TNotifyEvent()))
                                    .add(CP::Event("OnMouseDown", types::TMouseEvent()))
                                    .build();
    return ci;
}

TuTreeView::TuTreeView(Component *owner) : WinControl(owner)
{
    m_color = clr::Window;
    m_tabStop = true;
    // Starts read-only, without bevels, border or root lines, and keeps its selection shown when
    // it loses focus; 121 by 97.
    m_readOnly = true;
    m_hideSelection = false;
    m_showRoot = false;
    m_bevelInner = 0; // bvNone
    m_bevelOuter = 0;
    m_bevelKind = 0;   // bkNone
    m_borderStyle = 0; // bsNone
    m_width = 121;
    m_height = 97;
}

const ClassInfo &TuComboBoxBase::staticClassInfo()
{
    // Streams under the name TCustomComboBox and is not marked creatable; it is the common parent
    // class info of both combo boxes.
    static const ClassInfo ci = ClassBuilder<TuComboBoxBase>("TCustomComboBox", &WinControl::staticClassInfo()).build();
    return ci;
}

// Owns the item list; any edit to the list reports a change of Items.
TuComboBoxBase::TuComboBoxBase(Component *owner) : WinControl(owner), m_items(std::make_unique<StringList>())
{
    m_color = clr::Window;
    m_tabStop = true;
    m_width = 145;
    m_height = 22;
    m_items->onChange = [this] { changed(QStringLiteral("Items")); };
}

const ClassInfo &TuServerCombobox::staticClassInfo()
{
    // BevelInner and BevelOuter are published here with defaults 2 and 1.
    static const ClassInfo ci = ClassBuilder<TuServerCombobox>("TuServerCombobox", &TuComboBoxBase::staticClassInfo())
                                    .creatable()
                                    .add(CP::Align())
                                    .add(WP::BevelInner(2))
                                    .add(WP::BevelKind())
                                    .add(WP::BevelOuter(1))
                                    .add(CP::Color(clr::Window))
                                    .add(CP::FontProp())
                                    .add(WP::TabOrder())
                                    .build();
    return ci;
}

TuServerCombobox::TuServerCombobox(Component *owner) : TuComboBoxBase(owner)
{
    m_style = 4;
} // csOwnerDrawVariable

const ClassInfo &TuResolutionCombobox::staticClassInfo()
{
    using C = TuResolutionCombobox;
    // Style is declared with a default of 0 while the constructor sets 4, so a fresh combo box
    // does not match its Style default. ItemHeight, like URLKind, is given no default. Items and
    // ButtonPicture are object properties reached through their accessors.
    static const ClassInfo ci = ClassBuilder<C>("TuResolutionCombobox", &TuComboBoxBase::staticClassInfo())
                                    .creatable()
                                    .add(CP::Align())
                                    .field("AutoComplete", types::Boolean(), &C::m_autoComplete, true)
                                    .field("AutoDropDown", types::Boolean(), &C::m_autoDropDown, false)
                                    .add(WP::BevelInner(2))
                                    .add(WP::BevelKind())
                                    .add(WP::BevelOuter(1))
                                    .field("Style", types::TComboBoxStyle(), &C::m_style, 0)
                                    .add(CP::Anchors())
                                    .field("CharCase", types::TEditCharCase(), &C::m_charCase, 0)
                                    .add(CP::Color(clr::Window))
                                    .add(CP::Constraints())
                                    .add(WP::Ctl3D())
                                    .add(WP::DoubleBuffered())
                                    .add(CP::DragCursor())
                                    .add(CP::DragKind())
                                    .add(CP::DragMode())
                                    .field("DropDownCount", types::Integer(), &C::m_dropDownCount, 8)
                                    .add(CP::Enabled())
                                    .add(CP::FontProp())
                                    .field("ItemHeight", types::Integer(), &C::m_itemHeight)
                                    .field("ItemIndex", types::Integer(), &C::m_itemIndex, -1)
                                    .field("MaxLength", types::Integer(), &C::m_maxLength, 0)
                                    .add(CP::ParentColor(false))
                                    .add(WP::ParentCtl3D())
                                    .add(WP::ParentDoubleBuffered())
                                    .add(CP::ParentFont())
                                    .add(CP::ParentShowHint())
                                    .add(CP::PopupMenu())
                                    .add(CP::ShowHint())
                                    .field("Sorted", types::Boolean(), &C::m_sorted, false)
                                    .add(WP::TabOrder())
                                    .add(WP::TabStop(true))
                                    .add(CP::Text())
                                    .field("TextHint", types::String(), &C::m_textHint, QString())
                                    .add(CP::Visible())
                                    .add(CP::Event("OnChange", types::TNotifyEvent()))
                                    .add(CP::Event("OnClick", types::TNotifyEvent()))
                                    .add(CP::Event("OnDropDown", types::TNotifyEvent()))
                                    .add(CP::Event("OnSelect", types::TNotifyEvent()))
                                    .object("Items", classType(StringList::staticClassInfo()), &C::items)
                                    .object("ButtonPicture", classType(Picture::staticClassInfo()), &C::buttonPicture)
                                    .build();
    return ci;
}

TuResolutionCombobox::TuResolutionCombobox(Component *owner)
    : TuComboBoxBase(owner), m_buttonPicture(std::make_unique<Picture>())
{
    m_style = 4; // csOwnerDrawVariable
    // The launcher loads its drop-down bitmap here; the builder carries none, so the picture starts empty.
    m_buttonPicture->onChange = [this] { changed(QStringLiteral("ButtonPicture")); };
}

// ---------------------------------------------------------------- web pane

const ClassInfo &TuWebBrowser::staticClassInfo()
{
    // Publishes placement, drag and hint properties and six navigation events, each typed as
    // TNotifyEvent.
    static const ClassInfo ci = ClassBuilder<TuWebBrowser>("TuWebBrowser", &WinControl::staticClassInfo())
                                    .creatable()
                                    .add(WP::TabStop(true))
                                    .add(CP::Align())
                                    .add(CP::Anchors())
                                    .add(CP::DragCursor())
                                    .add(CP::DragKind())
                                    .add(CP::DragMode())
                                    .add(CP::ParentShowHint())
                                    .add(CP::ShowHint())
                                    .add(WP::TabOrder())
                                    .add(CP::Visible())
                                    .add(CP::Event("OnBeforeNavigate2", types::TNotifyEvent()))
                                    .add(CP::Event("OnNavigateComplete2", types::TNotifyEvent()))
                                    .add(CP::Event("OnDocumentComplete", types::TNotifyEvent()))
                                    .add(CP::Event("OnNewWindow2", types::TNotifyEvent()))
                                    .add(CP::Event("OnTitleChange", types::TNotifyEvent()))
                                    .add(CP::Event("OnStatusTextChange", types::TNotifyEvent()))
                                    .build();
    return ci;
}

TuWebBrowser::TuWebBrowser(Component *owner) : WinControl(owner)
{
    // Starts as a tab stop, 300 by 150.
    m_tabStop = true;
    m_width = 300;
    m_height = 150;
}

// ---------------------------------------------------------------- progress bars

const ClassInfo &TW7ProgressBarColors::staticClassInfo()
{
    using C = TW7ProgressBarColors;
    // Three colors of the bar, none given a default.
    static const ClassInfo ci = ClassBuilder<C>("TW7ProgressBarColors", &Persistent::staticClassInfo())
                                    .field("Light", types::TColor(), &C::m_light)
                                    .field("Dark", types::TColor(), &C::m_dark)
                                    .field("Frame", types::TColor(), &C::m_frame)
                                    .build();
    return ci;
}

const ClassInfo &TuProgressBar::staticClassInfo()
{
    using C = TuProgressBar;
    // The Style enum type, built once and reused on every call.
    static const TypeInfo *style =
        types::makeEnum(QStringLiteral("TW7ProgressBarStyle"), {"pbsBlue", "pbsRed", "pbsGreen", "pbsCustom"});
    // Streams under the name TW7ProgressBar and is not marked creatable; only the current and
    // total bars built on it are. Colors is an object property of type TW7ProgressBarColors.
    static const ClassInfo ci = ClassBuilder<C>("TW7ProgressBar", &Control::staticClassInfo())
                                    .field("BackgroundColor", types::TColor(), &C::m_backgroundColor)
                                    .add(CP::Transparent(false))
                                    .defaultValue(std::nullopt) // always written
                                    .field("Style", style, &C::m_style)
                                    .object("Colors", classType(TW7ProgressBarColors::staticClassInfo()), &C::colors)
                                    .notStored()
                                    .build();
    return ci;
}

// Starts 200 by 16 and owns its color set; any edit to the colors reports a change of Colors.
TuProgressBar::TuProgressBar(Component *owner) : Control(owner), m_colors(std::make_unique<TW7ProgressBarColors>())
{
    m_width = 200;
    m_height = 16;
    m_colors->onChange = [this] { changed(QStringLiteral("Colors")); };
}

void TuProgressBar::setPosition(int p)
{
    // Clamps before comparing: with a range of 0 to 100, a call with 150 stores 100 and reports
    // Position, and a second call with 150 finds 100 already stored and reports nothing.
    p = std::clamp(p, m_min, m_max);
    if (p != m_position) {
        m_position = p;
        changed(QStringLiteral("Position"));
    }
}

const ClassInfo &TuCurProgressBar::staticClassInfo()
{
    // The two update bars differ only in their class names, and both inherit every TW7ProgressBar
    // property.
    static const ClassInfo ci =
        ClassBuilder<TuCurProgressBar>("TuCurProgressBar", &TuProgressBar::staticClassInfo()).creatable().build();
    return ci;
}

const ClassInfo &TuAllProgressBar::staticClassInfo()
{
    static const ClassInfo ci =
        ClassBuilder<TuAllProgressBar>("TuAllProgressBar", &TuProgressBar::staticClassInfo()).creatable().build();
    return ci;
}

} // namespace vorn
