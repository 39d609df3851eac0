#include "app/designimportreport.h"

#include "designimport/designimport.h"

#include <QRegularExpression>

namespace vorn {

namespace {

struct Phrase {
    const char *english; // a whole text; at most one "(.+)", which %1 of `chinese` takes
    const char *chinese;
};

// The reasons, notes and warnings the import writes. The import keeps its English for the command line and
// scripts; a text it gains later shows in English until it is added here.
const Phrase kPhrases[] = {
    // Why a layer was skipped, or placed as a picture although its name has an '@'.
    {"a group, not a picture", "图层组，不是图片"},
    {"hidden", "隐藏"},
    {"no pixels", "没有像素"},
    {"no pixel data in the file", "文件中没有像素数据"},
    {"outside the canvas", "在画布之外"},
    {"the layer \"(.+)\" below already gives this picture", "下面的图层“%1”已给出这张图片"},
    {"\"(.+)\" is not a state \\(normal, hover, down, disabled\\)",
     "“%1”不是状态名，状态名为 normal、hover、down、disabled 或 正常、悬停、按下、禁用"},
    {"\"(.+)\" is not a launcher class", "“%1”不是登陆器组件的类名或名称"},
    {"(.+) has no state pictures", "%1 没有状态图片"},
    // Notes: what a launcher picture cannot show, and what was changed to fit.
    {"cut to the canvas", "超出画布的部分已裁去"},
    {"(.+) has no normal picture", "%1 没有正常状态图片"},
    {"inside a hidden group", "位于隐藏的图层组中"},
    {"inside the hidden group \"(.+)\"", "位于隐藏的图层组“%1”中"},
    {"opacity ignored", "未采用图层的不透明度"},
    {"blend mode (.+) shown as normal", "混合模式 %1 按正常模式显示"},
    {"clipping to the layer below ignored", "未采用对下方图层的剪贴"},
    {"layer mask ignored", "未采用图层蒙版"},
    // Warnings about the design as a whole.
    {"the design has no layers: the skin has no pictures", "设计稿没有图层：皮肤中没有图片"},
    {"no layer of the design is shown \\(every one is hidden, empty or outside the canvas\\): the skin has no "
     "pictures",
     "设计稿中没有显示出来的图层（全都隐藏、为空或在画布之外）：皮肤中没有图片"},
};

struct CompiledPhrase {
    QRegularExpression english;
    QString chinese;
};

const std::vector<CompiledPhrase> &phrases()
{
    static const std::vector<CompiledPhrase> compiled = [] {
        std::vector<CompiledPhrase> out;
        for (const Phrase &p : kPhrases)
            out.push_back({QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(p.english))),
                           QString::fromUtf8(p.chinese)});
        return out;
    }();
    return compiled;
}

// The picture of each state, as the inspector's rows name them.
QString statePicture(const QString &state)
{
    if (state == QLatin1String("normal"))
        return QStringLiteral("正常状态图片");
    if (state == QLatin1String("hover"))
        return QStringLiteral("获取焦点状态图片");
    if (state == QLatin1String("down"))
        return QStringLiteral("鼠标按下状态图片");
    if (state == QLatin1String("disabled"))
        return QStringLiteral("禁用状态图片");
    return state + QStringLiteral(" 状态图片");
}

QString layerLine(const design::ImportedLayer &l)
{
    QString line = QStringLiteral("“%1”：").arg(l.name);
    const QString where = QStringLiteral("位置 %1,%2，大小 %3×%4")
                              .arg(l.bounds.x())
                              .arg(l.bounds.y())
                              .arg(l.bounds.width())
                              .arg(l.bounds.height());
    const bool skipped = l.became == QLatin1String("skipped");
    if (skipped)
        line += QStringLiteral("跳过：%1").arg(designImportText(l.reason));
    else if (l.became == QLatin1String("state"))
        line += QStringLiteral("%1（%2）的%3，%4").arg(l.component, l.className, statePicture(l.state), where);
    else if (l.became == QLatin1String("background"))
        line += QStringLiteral("背景 %1（%2），%3").arg(l.component, l.className, where);
    else if (l.became == QLatin1String("picture"))
        line += QStringLiteral("图片 %1（%2），%3").arg(l.component, l.className, where);
    else
        line += QStringLiteral("%1 %2（%3），%4").arg(l.became, l.component, l.className, where);
    if (!skipped && !l.reason.isEmpty())
        line += QStringLiteral("（%1）").arg(designImportText(l.reason));
    for (const QString &note : l.notes)
        line += QStringLiteral("；%1").arg(designImportText(note));
    return line;
}

} // namespace

QString designImportText(const QString &text)
{
    for (const CompiledPhrase &p : phrases()) {
        const QRegularExpressionMatch m = p.english.match(text);
        if (!m.hasMatch())
            continue;
        // One argument: a layer name holding "%2" stays as it is.
        return p.english.captureCount() > 0 ? p.chinese.arg(m.captured(1)) : p.chinese;
    }
    return text;
}

QStringList designImportReportLines(const design::ImportReport &report)
{
    QStringList lines;
    for (const QString &w : report.warnings)
        lines << QStringLiteral("警告：%1").arg(designImportText(w));
    lines << QStringLiteral("画布 %1 × %2，%3 个图层，生成 %4 个组件")
                 .arg(report.width)
                 .arg(report.height)
                 .arg(report.layers.size())
                 .arg(report.components);
    for (const design::ImportedLayer &l : report.layers)
        lines << QStringLiteral("  ") + layerLine(l);
    return lines;
}

} // namespace vorn
