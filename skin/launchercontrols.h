#pragma once
// The launcher components a skin is made of: labels, images, picture buttons, edits, the server list
// controls, the resolution chooser, the web pane and the progress bars. Their published properties are the
// vocabulary of the skin file and of the property inspector.
#include "framework/collection.h"
#include "framework/control.h"
#include "framework/picture.h"

namespace vorn {

// ---- labels and images (no window of their own) ----

// The label base: a transparent text without a window; both launcher labels derive from it.
class CustomLabel : public Control {
    VORN_CLASS
public:
    explicit CustomLabel(Component *owner = nullptr);
    QString caption() const { return text(); }
    void setCaption(const QString &c) { setText(c); }
    int alignment() const { return m_alignment; }
    bool wordWrap() const { return m_wordWrap; }

protected:
    int m_alignment = 0; // taLeftJustify
    bool m_wordWrap = false;
};

class TuLable : public CustomLabel {
    VORN_CLASS
public:
    using CustomLabel::CustomLabel;
};

class TuInfLable : public CustomLabel {
    VORN_CLASS
public:
    using CustomLabel::CustomLabel;
};

class TuImage : public Control {
    VORN_CLASS
public:
    explicit TuImage(Component *owner = nullptr);
    Picture *picture() const { return m_picture.get(); }
    bool center() const { return m_center; }
    bool stretch() const { return m_stretch; }
    bool proportional() const { return m_proportional; }
    bool incrementalDisplay() const { return m_incrementalDisplay; }
    // A GIF picture animates once the image has been loaded from a stream.
    bool animate() const { return m_animate; }
    void loaded() override;

private:
    std::unique_ptr<Picture> m_picture;
    bool m_center = false, m_stretch = false, m_proportional = false, m_incrementalDisplay = false;
    bool m_animate = false;
};

// ---- picture buttons ----

class TuImageButton : public Control {
    VORN_CLASS
public:
    explicit TuImageButton(Component *owner = nullptr);
    ButtonPicture *picture() const { return m_pictures[0].get(); }
    ButtonPicture *pictureHot() const { return m_pictures[1].get(); }
    ButtonPicture *pictureDown() const { return m_pictures[2].get(); }
    ButtonPicture *pictureDisabled() const { return m_pictures[3].get(); }
    enum State { Normal, Hot, Down, Disabled };
    // The picture shown in a state: the state's own, else the normal one.
    const ButtonPicture *pictureFor(State s) const;

    // A click outside design state: the button's own action (host call, closing, minimising).
    virtual void click() {}

private:
    std::unique_ptr<ButtonPicture> m_pictures[4];
};

class TuStartBtton : public TuImageButton {
    VORN_CLASS
public:
    using TuImageButton::TuImageButton;
    void click() override;
};

class TuMinimizeButton : public TuImageButton {
    VORN_CLASS
public:
    using TuImageButton::TuImageButton;
    void click() override;
};

class TuCloseButton : public TuImageButton {
    VORN_CLASS
public:
    using TuImageButton::TuImageButton;
    void click() override;
};

class TuURLButton : public TuImageButton {
    VORN_CLASS
public:
    using TuImageButton::TuImageButton;
    enum URLKind { ukCustom, ukHomePage, ukPayPage, ukContactPage };
    QString url() const { return m_url; }
    int urlKind() const { return m_urlKind; }
    void click() override;

private:
    QString m_url;
    int m_urlKind = ukCustom;
};

#define VORN_HOST_BUTTON(Cls)                                                                                          \
    class Cls : public TuImageButton {                                                                                 \
        VORN_CLASS                                                                                                     \
    public:                                                                                                            \
        using TuImageButton::TuImageButton;                                                                            \
        void click() override;                                                                                         \
    };
VORN_HOST_BUTTON(TuConfigButton)
VORN_HOST_BUTTON(TuRegisterButton)
VORN_HOST_BUTTON(TuChangePassButton)
VORN_HOST_BUTTON(TuGetBackPassButton)
VORN_HOST_BUTTON(TuRepairButton)
VORN_HOST_BUTTON(TuResolutionButton)
#undef VORN_HOST_BUTTON

// ---- edits ----

class TuEdit : public WinControl {
    VORN_CLASS
public:
    explicit TuEdit(Component *owner = nullptr);
    QChar passwordChar() const { return m_passwordChar; }
    int maxLength() const { return m_maxLength; }

protected:
    QChar m_passwordChar;
    int m_maxLength = 0;
};

class TuIDEdit : public TuEdit {
    VORN_CLASS
public:
    using TuEdit::TuEdit;
};

class TuPWEdit : public TuEdit {
    VORN_CLASS
public:
    explicit TuPWEdit(Component *owner = nullptr);
};

// ---- server list controls ----

class TuTreeView : public WinControl {
    VORN_CLASS
public:
    explicit TuTreeView(Component *owner = nullptr);
    bool readOnly() const { return m_readOnly; }
    bool hideSelection() const { return m_hideSelection; }
    bool showRoot() const { return m_showRoot; }
    int borderStyle() const { return m_borderStyle; }

private:
    bool m_readOnly = false, m_hideSelection = true, m_showRoot = true;
    int m_borderStyle = 1; // bsSingle
};

class TuComboBoxBase : public WinControl {
    VORN_CLASS
public:
    explicit TuComboBoxBase(Component *owner = nullptr);
    int style() const { return m_style; }
    StringList *items() const { return m_items.get(); }
    int itemIndex() const { return m_itemIndex; }
    int dropDownCount() const { return m_dropDownCount; }

protected:
    int m_style = 0; // csDropDown
    std::unique_ptr<StringList> m_items;
    int m_itemIndex = -1;
    int m_dropDownCount = 8;
    int m_itemHeight = 16;
    int m_maxLength = 0;
    int m_charCase = 0;
    bool m_sorted = false, m_autoComplete = true, m_autoDropDown = false;
    QString m_textHint;
};

class TuServerCombobox : public TuComboBoxBase {
    VORN_CLASS
public:
    explicit TuServerCombobox(Component *owner = nullptr);
};

class TuResolutionCombobox : public TuComboBoxBase {
    VORN_CLASS
public:
    explicit TuResolutionCombobox(Component *owner = nullptr);
    // The drop-down button picture drawn over a flat (Ctl3D False) box; empty in the builder.
    Picture *buttonPicture() const { return m_buttonPicture.get(); }

private:
    std::unique_ptr<Picture> m_buttonPicture;
};

// ---- web pane ----

class TuWebBrowser : public WinControl {
    VORN_CLASS
public:
    explicit TuWebBrowser(Component *owner = nullptr);
};

// ---- progress bars ----

// Colours of a custom-style bar. Shown for editing, never written to a skin.
class TW7ProgressBarColors : public Persistent {
    VORN_CLASS
public:
    TW7ProgressBarColors() = default;
    std::int32_t light() const { return m_light; }
    std::int32_t dark() const { return m_dark; }
    std::int32_t frame() const { return m_frame; }

private:
    std::int32_t m_light = 0x00E5A0, m_dark = 0x009C28, m_frame = 0x808080;
};

class TuProgressBar : public Control {
    VORN_CLASS
public:
    explicit TuProgressBar(Component *owner = nullptr);
    enum Style { pbsBlue, pbsRed, pbsGreen, pbsCustom };
    std::int32_t backgroundColor() const { return m_backgroundColor; }
    int style() const { return m_style; }
    TW7ProgressBarColors *colors() const { return m_colors.get(); }
    int position() const { return m_position; }
    int max() const { return m_max; }
    void setPosition(int p);

private:
    std::int32_t m_backgroundColor = 0xFFFFFF;
    int m_style = pbsGreen;
    std::unique_ptr<TW7ProgressBarColors> m_colors;
    int m_min = 0, m_max = 100, m_position = 0;
};

class TuCurProgressBar : public TuProgressBar {
    VORN_CLASS
public:
    using TuProgressBar::TuProgressBar;
};

class TuAllProgressBar : public TuProgressBar {
    VORN_CLASS
public:
    using TuProgressBar::TuProgressBar;
};

} // namespace vorn
