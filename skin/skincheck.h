#pragma once
// The skin check: what makes a launcher fail its players, or look other than the operator meant, found on
// the form itself before anything is built. The command line, the editor's 问题 pane and 生成登陆器 all ask
// here, so the three never disagree.
#include "framework/component.h"

#include <QString>
#include <vector>

namespace vorn {

class TuForm;
class PictureBudget;

struct SkinProblem {
    enum Severity { Error, Warning };
    Severity severity = Warning;
    QString rule;         // a stable id scripts key on, such as "no-start-button"
    QString component;    // the component's name; the form's own name for what concerns the whole form
    QString message;      // Chinese, for the operator
    ComponentRef subject; // the component (or the form) itself, for views; forgets it when it goes

    bool operator==(const SkinProblem &) const = default;
};

// The rule ids, in the order problems are reported for one component.
namespace skinrule {
inline const QString noStartButton = QStringLiteral("no-start-button");
inline const QString noServerList = QStringLiteral("no-server-list");
inline const QString name = QStringLiteral("name");
inline const QString outsideParent = QStringLiteral("outside-parent");
inline const QString overlap = QStringLiteral("overlap");
inline const QString noPicture = QStringLiteral("no-picture");
inline const QString pictureSize = QStringLiteral("picture-size");
inline const QString pictureBudget = QStringLiteral("picture-budget");
inline const QString font = QStringLiteral("font");
inline const QString caption = QStringLiteral("caption");
inline const QString tabOrder = QStringLiteral("tab-order");
inline const QString hidden = QStringLiteral("hidden");
inline const QString embeddedFile = QStringLiteral("embedded-file");
} // namespace skinrule

// Every problem of `form`, form-wide ones first, then per component in the form's order. Pictures are
// measured from their headers, never decoded; their decoded sizes are held against `budget`'s limit.
// Captions are measured only where a QGuiApplication runs: measuring text needs its font database.
std::vector<SkinProblem> checkSkin(const TuForm &form, const PictureBudget &budget);

int errorCount(const std::vector<SkinProblem> &problems);
QString severityName(SkinProblem::Severity s); // "error" or "warning"

} // namespace vorn
