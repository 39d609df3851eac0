#pragma once
// Shared parsing and reporting of the `vorn` subcommands: positional arguments, options with a value
// (-o FILE), --help, messages on stderr and the exit codes (0 success, 1 failure, 2 usage error).
#include <QHash>
#include <QStringList>
#include <functional>

namespace vorn::cli {

struct Args {
    QStringList positional;
    QHash<QString, QString> values; // by the option's long name without dashes, e.g. "output"
    bool help = false;
    QString error; // a usage error, when not empty
};

struct ValueOption {
    const char *shortName; // "-o", or nullptr
    const char *longName;  // "--output"
};

Args parseArgs(const QStringList &args, std::initializer_list<ValueOption> valueOptions);

// Runs the subcommand of a command group ("vorn skin dump ..."): help, unknown commands and the errors the
// subcommand throws are reported the same way for every group.
using Subcommand = std::function<int(const QStringList &args)>;
int runGroup(const char *group, const QStringList &args, const char *usage,
             std::initializer_list<std::pair<const char *, Subcommand>> commands);

// Checks a command of one skin file (inputs 1) or none (inputs 0) and -o FILE; returns false after
// reporting a usage error into `code`.
bool inputAndOutput(const char *group, const Args &a, int inputs, const char *usage, int *code);
// A command this program does not carry: fails with a message saying which program does.
Subcommand missingCommand(const char *command);

int fail(const char *command, const QString &message, int code = 1);
int usageError(const char *command, const QString &message, const char *usage);
int printUsage(const char *usage);
bool isHelp(const QString &arg);
// A text to print: UTF-8, with the bytes of file names that are not UTF-8 as they are (filenames.h).
QByteArray outputText(const QString &text);
// Writes to stdout; false when the output could not be written.
bool writeStdout(const QByteArray &bytes);

} // namespace vorn::cli
