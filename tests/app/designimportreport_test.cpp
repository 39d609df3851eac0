// The design import's report as the program shows it: in Chinese, from the import's structured report,
// with the import's own English texts translated and unknown ones kept; and the box 导入设计稿 ends with.
#include "shelltestutil.h"

#include "app/designimportreport.h"
#include "designfiles.h"
#include "designimport/designimport.h"

using namespace shelltest;
using vorn::design::ImportedLayer;
using vorn::design::ImportReport;

namespace {

// designImportText translates the whole of one of the import's texts and keeps any quoted part (a
// layer, state, class or group name) exactly as it was. The layer name containing %2 checks that
// such a sequence inside a quoted name comes through unchanged instead of being filled in.
TEST(DesignImportReport, TheImportsTextsInChineseAndUnknownOnesAsTheyAre)
{
    // The state case shows the Chinese saying more than the English: it lists the four English
    // state names and also the Chinese ones, which the import accepts too (see 悬停 below).
    const std::pair<const char *, const char *> cases[] = {
        {"hidden", "隐藏"},
        {"a group, not a picture", "图层组，不是图片"},
        {"outside the canvas", "在画布之外"},
        {"the layer \"按钮 %2@normal\" below already gives this picture", "下面的图层“按钮 %2@normal”已给出这张图片"},
        {"\"hov\" is not a state (normal, hover, down, disabled)",
         "“hov”不是状态名，状态名为 normal、hover、down、disabled 或 正常、悬停、按下、禁用"},
        {"\"无此按钮\" is not a launcher class", "“无此按钮”不是登陆器组件的类名或名称"},
        {"TuImage has no state pictures", "TuImage 没有状态图片"},
        {"uCloseButton2 has no normal picture", "uCloseButton2 没有正常状态图片"},
        {"inside the hidden group \"旧版\"", "位于隐藏的图层组“旧版”中"},
        {"blend mode mult shown as normal", "混合模式 mult 按正常模式显示"},
        {"layer mask ignored", "未采用图层蒙版"},
        {"the design has no layers: the skin has no pictures", "设计稿没有图层：皮肤中没有图片"},
        {"no layer of the design is shown (every one is hidden, empty or outside the canvas): the skin has no pictures",
         "设计稿中没有显示出来的图层（全都隐藏、为空或在画布之外）：皮肤中没有图片"},
        // Not the import's: kept, also when it merely starts or ends like one of its texts.
        {"a reason added later", "a reason added later"},
        {"hidden behind the title", "hidden behind the title"},
        {"", ""},
    };
    // The English text is streamed after the check so that a failure names its case.
    for (const auto &[english, chinese] : cases)
        EXPECT_EQ(designImportText(QString::fromUtf8(english)), QString::fromUtf8(chinese)) << english;
}

// designImportReportLines gives the warnings first, each after 警告：, then one canvas line, then one
// indented line per layer in the order of report.layers. The layer count 6 counts skipped layers
// too.
TEST(DesignImportReport, WarningsFirstThenTheCanvasThenALineForEachLayer)
{
    ImportReport report;
    report.width = 800;
    report.height = 500;
    report.components = 3;
    // This is not one of the import's texts, so it stays in English after the prefix.
    report.warnings << QStringLiteral("a warning added later");
    // The name and the reason may hold Chinese, so they are read as UTF-8. The other fields are
    // ASCII identifiers and are read as Latin-1.
    const auto layer = [](const char *name, const char *became, const char *component, const char *cls,
                          const char *state, QRect bounds, const char *reason, QStringList notes) {
        return ImportedLayer{QString::fromUtf8(name),        QString::fromLatin1(became),
                             QString::fromLatin1(component), QString::fromLatin1(cls),
                             QString::fromLatin1(state),     bounds,
                             QString::fromUtf8(reason),      notes};
    };
    // The state decides the wording of a state picture: down gives 鼠标按下, disabled gives 禁用. Each
    // note follows the layer line after ；, translated. A skipped layer shows only 跳过： and its
    // reason, translated when the reason is known.
    report.layers = {
        layer("底图", "background", "Background", "TuImage", "", {0, 0, 800, 500}, "", {}),
        layer("退出按钮@按下", "state", "uCloseButton1", "TuCloseButton", "down", {770, 8, 22, 22}, "",
              {QStringLiteral("uCloseButton1 has no normal picture")}),
        layer("退出按钮@禁用", "state", "uCloseButton1", "TuCloseButton", "disabled", {770, 8, 22, 22}, "", {}),
        layer("光晕", "picture", "Image", "TuImage", "", {10, 20, 30, 40}, "",
              {QStringLiteral("blend mode scrn shown as normal"), QStringLiteral("opacity ignored")}),
        layer("空", "skipped", "", "", "", {}, "no pixels", {}),
        layer("新", "skipped", "", "", "", {}, "some new reason", {}),
    };
    // The bounds print from the QRect as 位置 x,y and 大小 w×h, so {770, 8, 22, 22} becomes 位置
    // 770,8，大小 22×22.
    EXPECT_EQ(
        designImportReportLines(report),
        QStringList({
            QStringLiteral("警告：a warning added later"),
            QStringLiteral("画布 800 × 500，6 个图层，生成 3 个组件"),
            QStringLiteral("  “底图”：背景 Background（TuImage），位置 0,0，大小 800×500"),
            QStringLiteral("  “退出按钮@按下”：uCloseButton1（TuCloseButton）的鼠标按下状态图片，位置 770,8，大小 "
                           "22×22；uCloseButton1 没有正常状态图片"),
            QStringLiteral("  “退出按钮@禁用”：uCloseButton1（TuCloseButton）的禁用状态图片，位置 770,8，大小 22×22"),
            QStringLiteral("  “光晕”：图片 Image（TuImage），位置 10,20，大小 30×40；混合模式 scrn "
                           "按正常模式显示；未采用图层的不透明度"),
            QStringLiteral("  “空”：跳过：没有像素"),
            QStringLiteral("  “新”：跳过：some new reason"),
        }));
}

using DesignImportBox = ShellFixture;

// Through 导入设计稿 as the operator runs it: a design of every kind of layer ends in a box that is Chinese
// from its first line to its last.
TEST_F(DesignImportBox, TheResultBoxSaysWhatEachLayerBecameInChinese)
{
    using testfiles::TestLayer;
    // The third field marks the hidden layer. The layers yield six components: Background,
    // uStartBtton1, logo, normal, x_bogus and normal2. The logo spans 50..70 by -4..6 and is cut
    // to the 64×48 canvas, giving 50,0 and 14×6. Both state lines show the hover layer's 38,29
    // 22×12, which contains the normal layer's 40,30 20×10. The second 开始游戏按钮@normal is skipped
    // because the earlier one, which the text calls the layer below, already gives that picture.
    const std::vector<TestLayer> layers = {
        {QStringLiteral("底图"), {0, 0, 64, 48}},
        {QStringLiteral("开始游戏按钮@normal"), {40, 30, 20, 10}},
        {QStringLiteral("开始游戏按钮@悬停"), {38, 29, 22, 12}},
        {QStringLiteral("旧标志"), {5, 5, 10, 10}, true},
        {QStringLiteral("logo"), {50, -4, 20, 10}},
        {QStringLiteral("图片组件@normal"), {1, 40, 4, 4}},
        {QStringLiteral("x@bogus"), {20, 20, 4, 4}},
        {QStringLiteral("无此按钮@normal"), {30, 20, 4, 4}},
        {QStringLiteral("开始游戏按钮@normal"), {0, 0, 3, 3}},
        {QStringLiteral("远处"), {100, 100, 5, 5}},
    };
    const QString path = dir.filePath(QStringLiteral("login.psd"));
    writeFile(path, testfiles::makePsd(64, 48, layers));
    MainWindow &w = makeWindow(QString(), QString());
    // A null result would mean the import produced no document. The test also requires exactly one
    // box, of the Information kind, whose text has no 警告 line.
    ASSERT_NE(w.importDesignFile(path), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, dialogs::Kind::Information);
    // This is the shared tail of the x@bogus line. It is spliced in with arg so that the expected
    // line stays short.
    const QString notAState = QStringLiteral("状态名为 normal、hover、down、disabled 或 正常、悬停、按下、禁用");
    EXPECT_EQ(
        boxes.shown[0].text.split(u'\n'),
        QStringList({
            QStringLiteral("画布 64 × 48，10 个图层，生成 6 个组件"),
            QStringLiteral("  “底图”：背景 Background（TuImage），位置 0,0，大小 64×48"),
            QStringLiteral(
                "  “开始游戏按钮@normal”：uStartBtton1（TuStartBtton）的正常状态图片，位置 38,29，大小 22×12"),
            QStringLiteral("  “开始游戏按钮@悬停”：uStartBtton1（TuStartBtton）的获取焦点状态图片，位置 38,29，大小 "
                           "22×12"),
            QStringLiteral("  “旧标志”：跳过：隐藏"),
            QStringLiteral("  “logo”：图片 logo（TuImage），位置 50,0，大小 14×6；超出画布的部分已裁去"),
            QStringLiteral("  “图片组件@normal”：图片 normal（TuImage），位置 1,40，大小 4×4（TuImage 没有状态图片）"),
            QStringLiteral("  “x@bogus”：图片 x_bogus（TuImage），位置 20,20，大小 4×4（“bogus”不是状态名，%1）")
                .arg(notAState),
            QStringLiteral("  “无此按钮@normal”：图片 normal2（TuImage），位置 30,20，大小 "
                           "4×4（“无此按钮”不是登陆器组件的类名或名称）"),
            QStringLiteral("  “开始游戏按钮@normal”：跳过：下面的图层“开始游戏按钮@normal”已给出这张图片"),
            QStringLiteral("  “远处”：跳过：在画布之外"),
        }));
}

} // namespace
