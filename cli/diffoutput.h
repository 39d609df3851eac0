#pragma once
// What the diff commands share: a change list kept both as lines for people and as JSON for scripts, and
// the exit codes of diff(1): 0 equal, 1 different, 2 trouble.
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace vorn::cli {

struct DiffOutput {
    QStringList lines; // one change per line: "+ …" added, "- …" removed, "~ …" changed
    QJsonObject json;  // the same changes by kind; "equal" is added when printed
    bool different() const { return !lines.isEmpty(); }
};

// Prints the changes (text, or JSON with `asJson`) and returns 0 when there are none, 1 otherwise, 2 when
// the output cannot be written.
int printDiff(const char *command, const DiffOutput &diff, bool asJson);

// "'old' → 'new'" for the text lines; a side without a value shows as "(none)".
QString changeText(const QString &oldValue, const QString &newValue);
// A JSON value for one side: the text, or null when the side has none.
QJsonValue sideValue(const QString &value);

} // namespace vorn::cli
