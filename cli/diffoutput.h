#pragma once
// What the diff commands share: a change list kept both as lines for people and as JSON for scripts, and
// the exit codes of diff(1): 0 equal, 1 different, 2 trouble.
#include "framework/error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <functional>

namespace vorn::cli {

struct DiffOutput {
    QStringList lines; // one change per line: "+ …" added, "- …" removed, "~ …" changed
    QJsonObject json;  // the same changes by kind; "equal" is added when printed
    bool different() const { return !lines.isEmpty(); }
};

// Prints the changes (text, or JSON with `asJson`) and returns 0 when there are none, 1 otherwise, 2 when
// the output cannot be written.
int printDiff(const char *command, const DiffOutput &diff, bool asJson);

// `vorn GROUP diff A B [--json]`: checks the arguments (`what` names the files in the usage message:
// "skin", "list"), runs `compare` on the two paths and prints its changes. An Error from `compare` is
// trouble (exit 2).
int runFileDiff(const char *group, const QStringList &args, const char *usage, const char *what,
                const std::function<DiffOutput(const QString &before, const QString &after)> &compare);

// What `read` returns for `path`; an Error whose message does not name the file gets its name in front.
template <class Read> auto readNamed(const QString &path, Read read) -> decltype(read(path))
{
    try {
        return read(path);
    } catch (const Error &e) {
        throw Error(e.message().contains(path) ? e.message() : QStringLiteral("%1: %2").arg(path, e.message()));
    }
}

// "'old' → 'new'" for the text lines; a side without a value shows as "(none)".
QString changeText(const QString &oldValue, const QString &newValue);
// A JSON value for one side: the text, or null when the side has none.
QJsonValue sideValue(const QString &value);

} // namespace vorn::cli
