#include "cli/opt_command.h"

#include "framework/error.h"
#include "launcherlist/channeloptions.h"
#include "platform/textfile.h"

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
                      "          as JSON; FILE defaults to opt.txt beside the vorn program.\n"
                      "  encode  writes an opt.txt from a JSON object in JSONFILE (UTF-8); keys are\n"
                      "          channel, extension, gamelsturl, signkey, gamename (and modlist).\n";

const char kDecodeUsage[] = "usage: vorn opt decode [FILE]\n"
                            "\n"
                            "Prints the channel options of FILE (default: opt.txt beside the vorn program)\n"
                            "as a JSON object with the fields channel, extension, gamelsturl, signkey and\n"
                            "gamename.\n";

const char kEncodeUsage[] = "usage: vorn opt encode JSONFILE -o FILE\n"
                            "\n"
                            "Writes the JSON object in JSONFILE (UTF-8) as a channel options file FILE, the\n"
                            "way the program reads opt.txt. Texts must fit the ANSI code page (default GBK,\n"
                            "see VORN_ANSI_CODEPAGE). The file is replaced atomically.\n";

int fail(const QString &message, int code = 1)
{
    std::fprintf(stderr, "vorn opt: %s\n", message.toLocal8Bit().constData());
    return code;
}

int usageError(const QString &message, const char *usage)
{
    fail(message, 2);
    std::fputs(usage, stderr);
    return 2;
}

bool isHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

int decode(const QStringList &args)
{
    QString path;
    for (const QString &arg : args) {
        if (isHelp(arg)) {
            std::fputs(kDecodeUsage, stdout);
            return 0;
        }
        if (arg.startsWith(u'-') && arg.size() > 1)
            return usageError(QStringLiteral("unknown option %1").arg(arg), kDecodeUsage);
        if (!path.isEmpty())
            return usageError(QStringLiteral("more than one file given"), kDecodeUsage);
        path = arg;
    }
    if (path.isEmpty())
        path = channelOptionsPath();
    const std::optional<TOptInfoRec> options = readChannelOptionsFile(path);
    if (!options) {
        return fail(QFileInfo::exists(path) ? QStringLiteral("%1 holds no channel options").arg(path)
                                            : QStringLiteral("%1 does not exist").arg(path));
    }
    const QByteArray json = channelOptionsJson(*options, true) + '\n';
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : fail(QStringLiteral("cannot write the output"));
}

int encode(const QStringList &args)
{
    QString input, output;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (isHelp(arg)) {
            std::fputs(kEncodeUsage, stdout);
            return 0;
        }
        if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("%1 needs a file name").arg(arg), kEncodeUsage);
            output = args[++i];
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            return usageError(QStringLiteral("unknown option %1").arg(arg), kEncodeUsage);
        } else if (input.isEmpty()) {
            input = arg;
        } else {
            return usageError(QStringLiteral("more than one JSON file given"), kEncodeUsage);
        }
    }
    if (input.isEmpty())
        return usageError(QStringLiteral("no JSON file given"), kEncodeUsage);
    if (output.isEmpty())
        return usageError(QStringLiteral("no output file given (-o FILE)"), kEncodeUsage);

    QByteArray bytes;
    QString error;
    if (!textfile::readBytes(input, &bytes, &error))
        return fail(error);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("%1 is not valid JSON: %2 at offset %3")
                        .arg(input, parseError.errorString())
                        .arg(parseError.offset));
    if (!document.isObject())
        return fail(QStringLiteral("%1 does not hold a JSON object").arg(input));
    if (!textfile::atomicWrite(output, encodeChannelOptionsJson(document.object()), &error))
        return fail(error);
    return 0;
}

} // namespace

int runOptCommand(const QStringList &args)
{
    try {
        if (args.isEmpty())
            return usageError(QStringLiteral("missing command"), kUsage);
        const QString &command = args.first();
        if (isHelp(command)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (command == QLatin1String("decode"))
            return decode(args.mid(1));
        if (command == QLatin1String("encode"))
            return encode(args.mid(1));
        return usageError(QStringLiteral("unknown command %1").arg(command), kUsage);
    } catch (const Error &e) {
        return fail(e.message());
    }
}

} // namespace vorn::cli
