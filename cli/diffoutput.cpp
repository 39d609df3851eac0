#include "cli/diffoutput.h"

#include "cli/cliargs.h"

#include <QJsonDocument>

namespace vorn::cli {

int printDiff(const char *command, const DiffOutput &diff, bool asJson)
{
    QByteArray out;
    if (asJson) {
        QJsonObject json = diff.json;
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
    const auto side = [](const QString &v) { return v.isNull() ? QStringLiteral("(none)") : v; };
    return side(oldValue) + QStringLiteral(" → ") + side(newValue);
}

QJsonValue sideValue(const QString &value)
{
    return value.isNull() ? QJsonValue() : QJsonValue(value);
}

} // namespace vorn::cli
