/*
 * Builds the skin inspector's property editors: a table of general editors, then the launcher
 * components' rows, each with a fixed display name. A display name is attached either by wrapping
 * a base editor in Named or by a subclass that already derives from Named. The registry is built
 * on first use and then kept. The settings, the row filter and the undo step text use that same
 * registry, so a property's row name and its undo text agree.
 */
#include "propedit/propertygrideditors.h"

#include "framework/control.h"
#include "framework/error.h"
#include "framework/font.h"
#include "framework/form.h"
#include "framework/picture.h"
#include "skin/launchercontrols.h"

namespace vorn {

namespace {

// An editor of a base class that answers with a display name from a table: the text of the property's
// name (compared without case), or the one text for every property it is registered for.
template <class Base> class Named : public Base {
public:
    // The display text is fixed when the factory makes the editor; it does not depend on the
    // property or the inspected objects.
    Named(std::shared_ptr<const EditorTargets> t, const PropInfo &p, const QString &path, QString display)
        : Base(std::move(t), p, path), m_display(std::move(display))
    {
    }
    QString displayName() const override { return m_display; }

private:
    QString m_display;
};

class LinkKindEditor : public Named<EnumEditor> {
public:
    using Named<EnumEditor>::Named;
    QStringList valueTexts() const override { return urlKindTexts(); }
    // The stored integer indexes urlKindTexts(). A value outside 0 to 3 gives an empty text,
    // because QStringList::value returns a default string.
    QString valueText() const override { return urlKindTexts().value(int(value().toInt())); }
    void setValueText(const QString &text) override
    {
        // The text is trimmed and compared without case, and its index becomes the stored kind.
        // For example, the second text in the list stores 1.
        const QStringList texts = urlKindTexts();
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i].compare(text.trimmed(), Qt::CaseInsensitive) == 0)
                return setValue(Value(std::int64_t(i))); // to every selected button, through the setter
        invalid();                                       // an unknown text is refused, not taken as the first kind
    }
};

class LauncherPictureEditor : public Named<PictureEditor> {
public:
    using Named<PictureEditor>::Named;
    QString valueText() const override
    {
        // Only whether picture bytes exist decides the text, so the row shows one of two fixed
        // markers rather than a file name or a size.
        return imageBytes().isEmpty() ? QStringLiteral("(空)") : QStringLiteral("(图片)");
    }
};

// A name belongs to one component: the row is not offered while several are selected (every one but
// the first would clash).
class NameEditor : public StringEditor {
public:
    using StringEditor::StringEditor;
    // Clears only the MultiSelect bit and keeps every other attribute of the string editor.
    int attributes() const override { return StringEditor::attributes() & ~MultiSelect; }
};

class LauncherFontEditor : public Named<ClassEditor> {
public:
    using Named<ClassEditor>::Named;
    QString valueText() const override { return QStringLiteral("(字体)"); }
    // The font row is edited only through its dialog button. Its text cannot be typed, and an
    // empty sub-editor list means the row has no child rows to open.
    int attributes() const override { return Dialog | ReadOnly; }
    InPlaceKind inPlaceKind() const override { return InPlaceKind::Button; }
    DialogKind dialog() const override { return DialogKind::Font; }
    std::vector<std::unique_ptr<PropertyEditor>> subEditors() const override { return {}; }
};

// Use named for a plain editor class: it makes a Named<E>, which adds the display name to that
// class.
template <class E> EditorFactory named(const QString &display)
{
    return [display](std::shared_ptr<const EditorTargets> t, const PropInfo &p, const QString &path) {
        return std::make_unique<Named<E>>(std::move(t), p, path, display);
    };
}
// Use namedExact for a class that already derives from Named. E is built directly and must accept
// the display text as its fourth constructor argument.
template <class E> EditorFactory namedExact(const QString &display)
{
    return [display](std::shared_ptr<const EditorTargets> t, const PropInfo &p, const QString &path) {
        return std::make_unique<E>(std::move(t), p, path, display);
    };
}
// Use plain for an editor that keeps the display name of its base class.
template <class E> EditorFactory plain()
{
    return [](std::shared_ptr<const EditorTargets> t, const PropInfo &p, const QString &path) {
        return std::make_unique<E>(std::move(t), p, path);
    };
}

struct Row {
    const TypeInfo *type;       // or null with typeClass
    const ClassInfo *typeClass; // a class type and its descendants
    const ClassInfo *component; // null: any
    const char *property;       // empty: any
    const char *display;
    EditorFactory (*make)(const QString &);
};

EditorRegistry build()
{
    EditorRegistry r;
    // A null type is registered with an empty type name, and such an entry is matched by typeClass
    // instead.
    auto add = [&](const TypeInfo *type, const ClassInfo *typeClass, const ClassInfo *component, const QString &name,
                   EditorFactory f) {
        r.add({type ? type->name : QString(), typeClass, component, name, std::move(f)});
    };
    // The general editors.
    add(types::TColor(), nullptr, nullptr, {}, plain<ColorEditor>());
    // The general editors carry no component and no property name, so they can serve any property
    // of their type or class.
    add(nullptr, &Font::staticClassInfo(), nullptr, {}, plain<ClassEditor>());
    add(types::TCursor(), nullptr, nullptr, {}, plain<CursorEditor>());
    add(types::TCaption(), nullptr, nullptr, {}, plain<CaptionEditor>());
    add(types::TComponentName(), nullptr, nullptr, {}, plain<NameEditor>());
    add(nullptr, &Picture::staticClassInfo(), nullptr, {}, plain<PictureEditor>());

    // The launcher components' rows, in the order they are registered.
    const ClassInfo *control = &Control::staticClassInfo(), *win = &WinControl::staticClassInfo(),
                    *form = &CustomForm::staticClassInfo(), *image = &TuImage::staticClassInfo(),
                    *link = &TuURLButton::staticClassInfo(), *button = &TuImageButton::staticClassInfo(),
                    *bar = &TuProgressBar::staticClassInfo(), *tree = &TuTreeView::staticClassInfo();
    // The link kind and bar style types come from the classes' own properties, so these rows match
    // whatever type those properties declare.
    const TypeInfo *linkKind = link->findProperty(QStringLiteral("URLKind"))->type;
    const TypeInfo *barStyle = bar->findProperty(QStringLiteral("Style"))->type;
    // The literals are UTF-8 char strings, so they are converted with fromUtf8 to keep the Chinese
    // text intact.
    auto s = [](const char *t) { return QString::fromUtf8(t); };
    add(types::TComponentName(), nullptr, control, s("Name"), named<NameEditor>(s("名称")));
    add(types::TAlign(), nullptr, control, s("Align"), named<EnumEditor>(s("对齐方式")));
    add(types::TCursor(), nullptr, control, s("Cursor"), named<CursorEditor>(s("鼠标样式")));
    add(types::Integer(), nullptr, control, s("Left"), named<IntegerEditor>(s("左边距")));
    add(types::Integer(), nullptr, control, s("Top"), named<IntegerEditor>(s("顶边距")));
    add(types::Integer(), nullptr, control, s("Width"), named<IntegerEditor>(s("宽")));
    add(types::Integer(), nullptr, control, s("Height"), named<IntegerEditor>(s("高")));
    add(types::Boolean(), nullptr, image, s("Center"), named<BoolEditor>(s("居中显示")));
    add(types::Boolean(), nullptr, image, s("Stretch"), named<BoolEditor>(s("拉伸")));
    add(types::Boolean(), nullptr, image, s("Transparent"), named<BoolEditor>(s("透明显示")));
    add(types::Boolean(), nullptr, image, s("AutoSize"), named<BoolEditor>(s("自适应大小")));
    add(linkKind, nullptr, link, s("URLKind"), namedExact<LinkKindEditor>(s("功能链接类型")));
    add(types::String(), nullptr, link, s("URL"), named<StringEditor>(s("网址")));
    add(types::TCaption(), nullptr, &TuLable::staticClassInfo(), s("Caption"), named<CaptionEditor>(s("标签内容")));
    add(types::TCaption(), nullptr, &TuInfLable::staticClassInfo(), s("Caption"), named<CaptionEditor>(s("标签内容")));
    add(types::TBevelCut(), nullptr, win, s("BevelInner"), named<EnumEditor>(s("内斜面样式")));
    add(types::TBevelCut(), nullptr, win, s("BevelOuter"), named<EnumEditor>(s("外斜面样式")));
    add(types::TBevelKind(), nullptr, win, s("BevelKind"), named<EnumEditor>(s("斜面样式")));
    add(types::TColor(), nullptr, win, s("Color"), named<ColorEditor>(s("背景色")));
    add(types::Boolean(), nullptr, form, s("AlphaBlend"), named<BoolEditor>(s("透明显示")));
    add(types::Boolean(), nullptr, form, s("TransparentColor"), named<BoolEditor>(s("对指定颜色透明")));
    add(types::Boolean(), nullptr, form, s("AutoSize"), named<BoolEditor>(s("自适应大小")));
    add(types::TColor(), nullptr, form, s("TransparentColorValue"), named<ColorEditor>(s("透明色")));
    add(types::Byte(), nullptr, form, s("AlphaBlendValue"), named<IntegerEditor>(s("透明度")));
    add(types::TColor(), nullptr, tree, s("Color"), named<ColorEditor>(s("背景色")));
    add(types::TColor(), nullptr, bar, s("BackgroundColor"), named<ColorEditor>(s("背景色")));
    add(types::Boolean(), nullptr, bar, s("Transparent"), named<BoolEditor>(s("透明显示")));
    add(barStyle, nullptr, bar, s("Style"), named<EnumEditor>(s("进度条样式")));
    // These entries repeat the general picture and font entries, with the same class, no component
    // and no name, but add display names. The registry decides which of the two a row receives.
    add(nullptr, &Picture::staticClassInfo(), nullptr, {}, namedExact<LauncherPictureEditor>(s("图片")));
    add(nullptr, &Font::staticClassInfo(), nullptr, {}, namedExact<LauncherFontEditor>(s("字体设置")));
    // Each pair is a property name of the image button and the display name shown for it. All four
    // rows use the ButtonPicture class.
    const char *const pictures[][2] = {{"Picture", "正常状态图片"},
                                       {"PictureHot", "获取焦时显示图片"},
                                       {"PictureDown", "鼠标按下时显示图片"},
                                       {"PictureDisabled", "禁用时显示图片"}};
    for (const auto &p : pictures)
        add(nullptr, &ButtonPicture::staticClassInfo(), button, s(p[0]), namedExact<LauncherPictureEditor>(s(p[1])));
    return r;
}

} // namespace

const EditorRegistry &inspectorRegistry()
{
    // This is a function-local static, so build() runs once, on the first call. The language makes
    // that first initialisation safe across threads.
    static const EditorRegistry registry = build();
    return registry;
}

QString writeStepText(const Persistent &target, const QString &path)
{
    // Only the first dotted part picks the row, so a write to "Font.Size" is named after the Font
    // row.
    const QString head = path.section(u'.', 0, 0);
    if (const PropInfo *prop = target.classInfo().findProperty(head)) {
        // The settings are built once and outlive the temporary targets, which keep only a pointer
        // to them.
        static const EditorSettings settings = inspectorSettings();
        auto targets = std::make_shared<EditorTargets>();
        targets->objects = {const_cast<Persistent *>(&target)}; // only asked for its name, never written
        targets->settings = &settings;
        targets->registry = &inspectorRegistry();
        // A property whose editor's display name is hidden, or which has no registered editor,
        // falls back to the raw path below.
        if (auto editor = inspectorRegistry().make(targets, *prop, target, head);
            editor && inspectorShowsRow(editor->displayName()))
            return QStringLiteral("修改 %1").arg(editor->displayName());
    }
    return QStringLiteral("修改 %1").arg(path);
}

EditorSettings inspectorSettings()
{
    EditorSettings s;
    // Text values are limited to 255 characters. Colours are shown as numbers, not as identifiers.
    s.stringLimit = 255;
    s.colorText = IdentStyle::Numbers;
    // The inspector speaks Chinese; the grid puts the row's name before each message.
    s.invalidValue = QStringLiteral("无效的属性值");
    // Each %1 is replaced by the text the operator typed, and in the range message %1 and %2 are
    // the limits.
    s.notInteger = QStringLiteral("“%1”不是有效的整数。");
    s.outOfRange = QStringLiteral("数值必须在 %1 和 %2 之间");
    s.notFloat = QStringLiteral("“%1”不是有效的数字");
    s.notDate = QStringLiteral("“%1”不是有效的日期");
    s.notTime = QStringLiteral("“%1”不是有效的时间");
    s.notDateTime = QStringLiteral("“%1”不是有效的日期和时间");
    return s;
}

bool inspectorShowsRow(const QString &displayName)
{
    // An empty display name is never shown.
    if (displayName.isEmpty())
        return false;
    const QChar c = displayName.front();
    // Only the first character counts. "Width" is hidden, while "宽" is shown, and so is a name
    // that begins with a digit or punctuation.
    return !((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
}

QStringList urlKindTexts()
{
    // The list position is the stored link kind, starting at 0.
    return {QStringLiteral("自定义网址"), QStringLiteral("访问主页"), QStringLiteral("访问充值页面"),
            QStringLiteral("访问联系页面")};
}

} // namespace vorn
