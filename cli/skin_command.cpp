#include "cli/skin_command.h"

#include "cli/cliargs.h"
#include "cli/output.h"
#include "cli/skin_diff_command.h"
#include "cli/skin_import_command.h"
#include "framework/error.h"
#include "framework/textform.h"
#include "platform/mappedfile.h"
#include "platform/textfile.h"
#include "skin/defaultskin.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include <QBuffer>

#include <cstdio>

namespace vorn::cli {

namespace {

const char kUsage[] = "usage: vorn skin dump FILE\n"
                      "       vorn skin pack TEXTFILE -o FILE\n"
                      "       vorn skin render SKIN -o FILE.png\n"
                      "       vorn skin default -o FILE\n"
                      "       vorn skin import DESIGN.psd|DESIGN.ora -o SKIN [--json]\n"
                      "       vorn skin images SKIN -o DIR\n"
                      "       vorn skin images SKIN --replace DIR -o NEWSKIN [--resize]\n"
                      "       vorn skin check SKIN [--json] [--strict]\n"
                      "       vorn skin diff A B [--json]\n"
                      "\n"
                      "  dump  prints a skin (.vornskin) in its textual form: nested\n"
                      "        \"object Name: TClass\" ... \"end\" blocks, one property per line.\n"
                      "  pack  writes a skin from such a text (UTF-8), after checking that it reads\n"
                      "        as a launcher form.\n"
                      "  render  draws the skin as the launcher shows it into a PNG (no display needed).\n"
                      "  default writes the default skin the program carries.\n"
                      "  import  makes a skin from a layered design (PSD, OpenRaster).\n"
                      "  images  writes every picture of a skin as COMPONENT.STATE.png, or puts\n"
                      "          edited ones back (--replace).\n"
                      "  check   lists what fails or surprises the launcher's players.\n"
                      "  diff    prints what changed between two skins (exit 0 equal, 1 different).\n"
                      "An output FILE of \"-\" writes to standard output.\n";

const char kDefaultUsage[] = "usage: vorn skin default -o FILE\n"
                             "\n"
                             "Writes the default skin that the program carries to FILE, to start a new design.\n";

const char kDumpUsage[] = "usage: vorn skin dump FILE\n"
                          "\n"
                          "Deciphers and inflates the skin FILE and prints its components as text (UTF-8).\n";

const char kPackUsage[] = "usage: vorn skin pack TEXTFILE -o FILE\n"
                          "\n"
                          "Reads the textual form of a launcher form from TEXTFILE (UTF-8), checks that it\n"
                          "reads as a launcher form (unknown classes and damaged text are refused; unknown\n"
                          "properties are reported and kept), and writes the skin FILE atomically.\n";

int dump(const QStringList &argv)
{
    const Args a = parseArgs(argv, {});
    if (a.help)
        return printUsage(kDumpUsage);
    if (!a.error.isEmpty())
        return usageError("skin", a.error, kDumpUsage);
    if (a.positional.size() != 1)
        return usageError("skin", QStringLiteral("one skin file expected"), kDumpUsage);
    const QByteArray stream = decodeSkinLayers(readFileBounded(a.positional[0], kMaxSkinFileSize));
    // The text goes out as it is made: a skin may hold pictures of hundreds of megabytes.
    writeStreamText(stream, [](QByteArrayView piece) {
        if (std::fwrite(piece.data(), 1, size_t(piece.size()), stdout) != size_t(piece.size()))
            throw Error(QStringLiteral("cannot write the output"));
    });
    if (std::fflush(stdout) != 0)
        return fail("skin", QStringLiteral("cannot write the output"));
    return 0;
}

int pack(const QStringList &argv)
{
    const Args a = parseArgs(argv, {{"-o", "--output"}});
    if (a.help)
        return printUsage(kPackUsage);
    if (!a.error.isEmpty())
        return usageError("skin", a.error, kPackUsage);
    if (a.positional.size() != 1)
        return usageError("skin", QStringLiteral("one text file expected"), kPackUsage);
    const QString output = a.values.value(QStringLiteral("output"));
    if (output.isEmpty())
        return usageError("skin", QStringLiteral("no output file given (-o FILE)"), kPackUsage);

    if (const QString problem = outputOverInput(output, {a.positional[0]}); !problem.isEmpty())
        return fail("skin", problem);
    // The text is mapped and given back as it is read: for a skin with big pictures it is more than twice
    // their size in hex digits, and the stream made from it is as large as they are. Read into memory
    // instead, it would cost that text on top of the stream; the mapping is guarded against the file being
    // cut short meanwhile (see MappedFile), and a text that changed is refused below.
    MappedFile file;
    QString error;
    // The text of the largest stream a skin may hold: hex digits take about 2.3 times the bytes.
    constexpr qint64 kMaxSkinTextSize = qint64(kMaxSkinStreamSize) * 3;
    if (!file.open(a.positional[0], &error, kMaxSkinTextSize))
        return fail("skin", error);
    QByteArrayView text = file.bytes();
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    const qsizetype skipped = file.bytes().size() - text.size();
    const auto release = [&](qsizetype consumed) { file.release(skipped + consumed); };
    QByteArray stream;
    QString parseError;
    bool replacedInvalid = false;
    try {
        stream = utf8TextToStream(text, release, &replacedInvalid);
    } catch (const Error &e) {
        parseError = e.message();
    }
    // A text changed while it was read (cut short under the mapping, or rewritten) is neither the old text nor
    // the new one: whatever was made of it, nothing is written. Asked first, since the change may be what
    // any other error comes from.
    const auto changed = [&] {
        return fail("skin", QStringLiteral("%1 changed while it was read; nothing was written").arg(a.positional[0]));
    };
    if (!file.intact())
        return changed();
    // Decoding turns a damaged byte into U+FFFD, which must not go into the skin without a word. The damage
    // is named before any error it may have led to; the text is gone through again only to find its line.
    if (replacedInvalid || !parseError.isEmpty())
        if (const qsizetype line = textfile::invalidUtf8Line(text, release))
            return file.intact()
                       ? fail("skin", QStringLiteral("%1: line %2 is not valid UTF-8").arg(a.positional[0]).arg(line))
                       : changed();
    if (!parseError.isEmpty())
        return fail("skin", QStringLiteral("%1: %2").arg(a.positional[0], parseError));
    file.close();
    {
        // The stream must read as a launcher form before it becomes a skin. The form goes at the end of
        // this block, before the stream does.
        ReadReport report;
        auto form = newLauncherForm();
        checkComponentStream(stream, *form, &report);
        for (const QString &s : report.skipped)
            fail("skin", QStringLiteral("warning: %1").arg(s), 0);
    }
    if (!writeOutput(output, encodeSkinLayers(std::move(stream)), &error))
        return fail("skin", error);
    return 0;
}

int writeDefault(const QStringList &argv)
{
    const Args a = parseArgs(argv, {{"-o", "--output"}});
    if (a.help)
        return printUsage(kDefaultUsage);
    int code = 0;
    if (!inputAndOutput("skin", a, 0, kDefaultUsage, &code))
        return code;
    QString error;
    if (!writeOutput(a.values.value(QStringLiteral("output")), defaultSkinBytes(), &error))
        return fail("skin", error);
    return 0;
}

} // namespace

int runSkinCommand(const QStringList &args, const Subcommand &render, const Subcommand &images, const Subcommand &check)
{
    return runGroup("skin", args, kUsage,
                    {{"dump", dump},
                     {"pack", pack},
                     {"render", render ? render : missingCommand("skin render")},
                     {"default", writeDefault},
                     {"import", runSkinImport},
                     {"images", images ? images : missingCommand("skin images")},
                     {"diff", runSkinDiff},
                     {"check", check ? check : missingCommand("skin check")}});
}

} // namespace vorn::cli
