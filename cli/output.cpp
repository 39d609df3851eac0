/*
 * Chooses between standard output and an atomically replaced file by whether the name is "-", and
 * refuses an output that is one of the inputs.
 */
#include "cli/output.h"

#include "cli/cliargs.h"
#include "platform/inputfile.h"
#include "platform/textfile.h"

namespace vorn::cli {

bool isStdout(const QString &output)
{
    return output == QLatin1String("-");
}

QString outputOverInput(const QString &output, const QStringList &inputs)
{
    // Standard output never overlaps an input, and inputs named "-" are skipped.
    if (isStdout(output))
        return {};
    for (const QString &input : inputs)
        if (!isStdout(input) && isSameFile(output, input))
            return QStringLiteral("the output %1 is the input %2; writing it would destroy the input")
                .arg(output, input);
    return {};
}

bool writeOutput(const QString &output, const QByteArray &bytes, QString *error)
{
    if (!isStdout(output))
        return textfile::atomicWrite(output, bytes, error);
    // Only the standard-output path sets *error here; for a file, atomicWrite sets it.
    if (writeStdout(bytes))
        return true;
    *error = QStringLiteral("cannot write to standard output");
    return false;
}

} // namespace vorn::cli
