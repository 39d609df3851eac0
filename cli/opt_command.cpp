/*
 * Dispatches `vorn opt decode` and `vorn opt encode` through runGroup. decode finds a channel
 * options file and prints its fields as JSON on standard output. encode reads a JSON object from a
 * UTF-8 file and writes it, through encodeChannelOptionsJson, to an atomically replaced file or to
 * standard output for "-".
 */
#include "cli/opt_command.h"

#include "cli/cliargs.h"
#include "cli/output.h"
#include "framework/error.h"
#include "platform/textfile.h"
#include "skin/channeloptions.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstdio>

namespace vorn::cli {

namespace {

const char kUsage[] = "usage: vorn opt decode [FILE]\n"
                      "       vorn opt encode JSONFILE -o FILE\n"
                      "\n"
                      "Reads or writes the channel options file opt.txt.\n"
                      "  decode  prints the five fields (channel, extension, gamelsturl, signkey, gamename)\n"
                      "          as JSON; FILE defaults to opt.txt beside the vorn program, else\n"
                      "          $XDG_CONFIG_HOME/vorn/opt.txt (~/.config/vorn/opt.txt).\n"
                      "  encode  writes an opt.txt from a JSON object in JSONFILE (UTF-8); keys are\n"
                      "          channel, extension, gamelsturl, signkey, gamename (and modlist).\n";

const char kDecodeUsage[] = "usage: vorn opt decode [FILE]\n"
                            "\n"
                            "Prints the channel options of FILE as a JSON object with the fields channel,\n"
                            "extension, gamelsturl, signkey and gamename. Without FILE: opt.txt beside the\n"
                            "vorn program, else $XDG_CONFIG_HOME/vorn/opt.txt (default ~/.config/vorn/opt.txt).\n";

const char kEncodeUsage[] = "usage: vorn opt encode JSONFILE -o FILE\n"
                            "\n"
                            "Writes the JSON object in JSONFILE (UTF-8) as a channel options file FILE, the\n"
                            "way the program reads opt.txt. Texts must fit the ANSI code page (default GBK,\n"
                            "see VORN_ANSI_CODEPAGE). The file is replaced atomically; \"-\" writes to standard\n"
                            "output.\n";

int decode(const QStringList &argv)
{
    // decode takes no options of its own, only help and at most one file.
    const Args a = parseArgs(argv, {});
    if (a.help)
        return printUsage(kDecodeUsage);
    if (!a.error.isEmpty())
        return usageError("opt", a.error, kDecodeUsage);
    if (a.positional.size() > 1)
        return usageError("opt", QStringLiteral("more than one file given"), kDecodeUsage);
    // With no FILE the standard search paths are tried in turn; a FILE that is given is looked up
    // alone.
    const ChannelOptionsLookup lookup =
        lookUpChannelOptions(a.positional.isEmpty() ? channelOptionsSearchPaths() : a.positional);
    // When no options are found, the lookup's own account of what it tried becomes the error
    // message.
    if (!lookup.options)
        return fail("opt", channelOptionsOrigin(lookup));
    // The JSON is followed by a newline. A failed write to standard output counts as a failure,
    // exit 1.
    return writeStdout(channelOptionsJson(*lookup.options, true) + '\n')
               ? 0
               : fail("opt", QStringLiteral("cannot write the output"));
}

int encode(const QStringList &argv)
{
    const Args a = parseArgs(argv, {{"-o", "--output"}});
    if (a.help)
        return printUsage(kEncodeUsage);
    if (!a.error.isEmpty())
        return usageError("opt", a.error, kEncodeUsage);
    if (a.positional.size() != 1)
        return usageError("opt", QStringLiteral("one JSON file expected"), kEncodeUsage);
    const QString input = a.positional[0];
    const QString output = a.values.value(QStringLiteral("output"));
    // -o is required; "-" is accepted here and means standard output.
    if (output.isEmpty())
        return usageError("opt", QStringLiteral("no output file given (-o FILE)"), kEncodeUsage);

    // The check runs before the input is read, so an output that names the input leaves the input
    // untouched.
    if (const QString problem = outputOverInput(output, {input}); !problem.isEmpty())
        return fail("opt", problem);
    QByteArray bytes;
    QString error;
    if (!textfile::readBytes(input, &bytes, &error))
        return fail("opt", error);
    // A leading UTF-8 byte order mark is dropped before parsing.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // A parse error message includes the byte offset where the parser stopped.
    if (parseError.error != QJsonParseError::NoError)
        return fail("opt", QStringLiteral("%1 is not valid JSON: %2 at offset %3")
                               .arg(input, parseError.errorString())
                               .arg(parseError.offset));
    // Valid JSON that is an array or a single value is refused.
    if (!document.isObject())
        return fail("opt", QStringLiteral("%1 does not hold a JSON object").arg(input));
    // writeOutput picks the file or standard output from the name.
    if (!writeOutput(output, encodeChannelOptionsJson(document.object()), &error))
        return fail("opt", error);
    return 0;
}

} // namespace

int runOptCommand(const QStringList &args)
{
    // runGroup handles an unknown or missing subcommand.
    return runGroup("opt", args, kUsage, {{"decode", decode}, {"encode", encode}});
}

} // namespace vorn::cli
