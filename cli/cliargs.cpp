/*
 * Parses the words after each subcommand and reports its outcome. parseArgs splits them into
 * positional arguments, value options keyed by long name and a help flag, and stops at the first
 * usage error. runGroup picks the subcommand by its first word and turns a thrown Error into a
 * failure message. Messages go to stderr as "vorn COMMAND: text" through fail; usageError adds the
 * usage text and returns 2, and printUsage writes the usage to stdout and returns 0.
 */
#include "cli/cliargs.h"

#include "framework/error.h"
#include "platform/filenames.h"

#include <cstdio>

namespace vorn::cli {

bool isHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

// A help word anywhere sets help without ending the scan. An option takes the next argument whole,
// even one that starts with '-'. A repeated option keeps its last value, because insert replaces
// the earlier one. A lone "-" is positional, so it can name standard input.
Args parseArgs(const QStringList &args, std::initializer_list<ValueOption> valueOptions)
{
    Args out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (isHelp(arg)) {
            out.help = true;
            continue;
        }
        const ValueOption *option = nullptr;
        // The loop does not stop at a match, so if two options share a name, the later one in the
        // list wins.
        for (const ValueOption &o : valueOptions)
            if ((o.shortName && arg == QLatin1String(o.shortName)) || arg == QLatin1String(o.longName))
                option = &o;
        if (option) {
            // An option that is the last word has nothing to take: for ["-o"], i + 1 = 1 reaches
            // the size, so parsing ends with this error.
            if (i + 1 >= args.size()) {
                out.error = QStringLiteral("%1 needs a value").arg(arg);
                return out;
            }
            // The key drops the two leading dashes of the long name: --output gives "output",
            // which is the key inputAndOutput and the commands look up.
            out.values.insert(QString::fromLatin1(option->longName).mid(2), args[++i]);
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            out.error = QStringLiteral("unknown option %1").arg(arg);
            return out;
        } else {
            out.positional << arg;
        }
    }
    return out;
}

int runGroup(const char *group, const QStringList &args, const char *usage,
             std::initializer_list<std::pair<const char *, Subcommand>> commands)
{
    // An Error thrown by the chosen subcommand is caught here, so every group reports it the same
    // way, with exit code 1 from fail.
    try {
        if (args.isEmpty())
            return usageError(group, QStringLiteral("missing command"), usage);
        const QString &command = args.first();
        if (isHelp(command))
            return printUsage(usage);
        for (const auto &[name, run] : commands)
            if (command == QLatin1String(name))
                return run(args.mid(1));
        return usageError(group, QStringLiteral("unknown command %1").arg(command), usage);
    } catch (const Error &e) {
        return fail(group, e.message());
    }
}

// The checks run in order: parse error, then the count of positional arguments, then -o. The first
// that fails prints its message and the usage and leaves 2 in *code.
bool inputAndOutput(const char *group, const Args &a, int inputs, const char *usage, int *code)
{
    if (!a.error.isEmpty())
        *code = usageError(group, a.error, usage);
    else if (a.positional.size() != inputs)
        *code = usageError(
            group, inputs ? QStringLiteral("one skin file expected") : QStringLiteral("no file expected"), usage);
    else if (a.values.value(QStringLiteral("output")).isEmpty())
        *code = usageError(group, QStringLiteral("no output file given (-o FILE)"), usage);
    else
        return true;
    return false;
}

Subcommand missingCommand(const char *command)
{
    // The name is captured as a pointer, so it must outlive the returned function; a string
    // literal does.
    return [command](const QStringList &) {
        return fail("", QStringLiteral("%1 is carried by the program vorn-full").arg(QLatin1String(command)));
    };
}

int fail(const char *command, const QString &message, int code)
{
    // An empty command name drops it from the prefix, giving "vorn: message".
    if (*command)
        std::fprintf(stderr, "vorn %s: %s\n", command, outputText(message).constData());
    else
        std::fprintf(stderr, "vorn: %s\n", outputText(message).constData());
    return code;
}

int usageError(const char *command, const QString &message, const char *usage)
{
    // The message is written before the usage text, so the reason stands above the usage on
    // stderr.
    fail(command, message, 2);
    std::fputs(usage, stderr);
    return 2;
}

int printUsage(const char *usage)
{
    std::fputs(usage, stdout);
    return 0;
}

QByteArray outputText(const QString &text)
{
    // The escapes that stand for bytes of file names that are not UTF-8 become those bytes again, so a
    // printed path names the file (a script can use it) instead of showing question marks.
    return encodeFileName(text);
}

bool writeStdout(const QByteArray &bytes)
{
    // Both the byte count and the flush are checked, so a full disk or closed pipe that only shows
    // when flushing still reports failure.
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) &&
           std::fflush(stdout) == 0;
}

} // namespace vorn::cli
