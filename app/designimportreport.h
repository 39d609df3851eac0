#pragma once
// What a design import made of each layer, in the program's words. The command line prints the import's
// own English report; the program shows this one after 登陆器 › 导入设计稿.
#include <QStringList>

namespace vorn::design {
struct ImportReport;
}

namespace vorn {

// The warnings about the design as a whole first ("警告：…"), so that they survive a report cut short,
// then "画布 800 × 500，4 个图层，生成 5 个组件" and a line for each layer, bottom first.
QStringList designImportReportLines(const design::ImportReport &report);

// A reason, note or warning of the import in Chinese; a text the table does not know is left as it is.
QString designImportText(const QString &text);

} // namespace vorn
