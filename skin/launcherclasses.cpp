/*
 * Lists the component classes an operator can place on a launcher form, each with the caption the
 * palette shows for it, and registers them with the class registry. registerLauncherClasses walks
 * that same list, so adding a class to the palette also registers it. It then adds the
 * image-button and edit bases and the form, which the palette does not offer.
 */
#include "skin/launcherclasses.h"

#include "skin/launchercontrols.h"
#include "skin/launcherform.h"

#include <mutex>

namespace vorn {

const std::vector<PaletteEntry> &launcherPalette()
{
    // Built on first use and kept for the program's life; the order of entries is the order the
    // palette offers them.
    static const std::vector<PaletteEntry> palette = {
        {&TuLable::staticClassInfo(), QStringLiteral("标签组件")},
        {&TuImage::staticClassInfo(), QStringLiteral("图片组件")},
        {&TuStartBtton::staticClassInfo(), QStringLiteral("开始游戏按钮")},
        {&TuMinimizeButton::staticClassInfo(), QStringLiteral("最小化按钮")},
        {&TuCloseButton::staticClassInfo(), QStringLiteral("退出按钮")},
        {&TuURLButton::staticClassInfo(), QStringLiteral("超链接按钮")},
        {&TuConfigButton::staticClassInfo(), QStringLiteral("游戏设置按钮")},
        {&TuRegisterButton::staticClassInfo(), QStringLiteral("注册账号按钮")},
        {&TuChangePassButton::staticClassInfo(), QStringLiteral("修改密码按钮")},
        {&TuWebBrowser::staticClassInfo(), QStringLiteral("浏览器组件")},
        {&TuTreeView::staticClassInfo(), QStringLiteral("游戏列表组件")},
        {&TuServerCombobox::staticClassInfo(), QStringLiteral("下拉游戏列表组件")},
        {&TuInfLable::staticClassInfo(), QStringLiteral("信息标签")},
        {&TuCurProgressBar::staticClassInfo(), QStringLiteral("更新进度条")},
        {&TuAllProgressBar::staticClassInfo(), QStringLiteral("更新总进度条")},
        {&TuGetBackPassButton::staticClassInfo(), QStringLiteral("找回密码按钮")},
        {&TuResolutionCombobox::staticClassInfo(), QStringLiteral("分辨率组件")},
        {&TuResolutionButton::staticClassInfo(), QStringLiteral("分辨率下拉按钮")},
        {&TuRepairButton::staticClassInfo(), QStringLiteral("修复游戏按钮")},
        {&TuIDEdit::staticClassInfo(), QStringLiteral("账号输入框")},
        {&TuPWEdit::staticClassInfo(), QStringLiteral("密码输入框")},
    };
    return palette;
}

void registerLauncherClasses()
{
    static std::once_flag once;
    // call_once runs the body a single time even under repeated or concurrent calls, so each class
    // is added to the registry once.
    std::call_once(once, [] {
        auto &reg = ClassRegistry::instance();
        for (const PaletteEntry &e : launcherPalette())
            reg.add(e.cls);
        // These three are registered although the palette does not list them.
        reg.add(&TuImageButton::staticClassInfo());
        reg.add(&TuEdit::staticClassInfo());
        reg.add(&TuForm::staticClassInfo());
    });
}

} // namespace vorn
