/*
 * Runs the diff commands and prints their result. runFileDiff checks the arguments, calls the
 * comparison and hands its DiffOutput to printDiff. printDiff writes text lines or JSON and maps
 * the outcome to exit codes 0, 1 or 2. changeText and sideValue format one side of a change, with
 * a null string meaning the side has none.
 */
#include "cli/diffoutput.h"

#include "cli/cliargs.h"

#include <QJsonDocument>

namespace vorn::cli {

int runFileDiff(const char *group, const QStringList &args, const char *usage, const char *what,
                const std::function<DiffOutput(const QString &before, const QString &after)> &compare)
{
    QStringList argv = args;
    // --json is removed before parsing because parseArgs would reject it as an unknown option;
    // removeAll drops it wherever and however often it appears.
    const bool json = argv.removeAll(QStringLiteral("--json")) > 0;
    const Args a = parseArgs(argv, {});
    if (a.help)
        return printUsage(usage);
    if (!a.error.isEmpty())
        return usageError(group, a.error, usage);
    if (a.positional.size() != 2)
        return usageError(group, QStringLiteral("two %1 files expected").arg(QLatin1String(what)), usage);
    DiffOutput diff;
    try {
        diff = compare(a.positional[0], a.positional[1]);
    } catch (const Error &e) {
        // A read failure exits with 2, not fail's default of 1, because 1 means "different" here.
        return fail(group, e.message(), 2);
    }
    return printDiff(group, diff, json);
}

int printDiff(const char *command, const DiffOutput &diff, bool asJson)
{
    QByteArray out;
    if (asJson) {
        QJsonObject json = diff.json;
        // "equal" is added to a copy, so the DiffOutput keeps only the changes.
        json.insert(QStringLiteral("equal"), !diff.different());
        out = QJsonDocument(json).toJson(QJsonDocument::Indented);
    } else {
        for (const QString &line : diff.lines)
            out += outputText(line) + '\n';
    }
    if (!writeStdout(out))
        return fail(command, QStringLiteral("cannot write the output"), 2);
    return diff.different() ? 1 : 0;
}

QString changeText(const QString &oldValue, const QString &newValue)
{
    // Only a null string counts as missing; an empty but non-null value prints as empty, not as
    // "(none)".
    const auto side = [](const QString &v) { return v.isNull() ? QStringLiteral("(none)") : v; };
    return side(oldValue) + QStringLiteral(" → ") + side(newValue);
}

QJsonValue sideValue(const QString &value)
{
    return value.isNull() ? QJsonValue() : QJsonValue(value);
}

} // namespace vorn::cli
