/*
 * Resolves and downloads one update item of a launcher list with a tool made by FetchTools::make.
 * It then prints the resolved address, the size and the MD5, and compares the MD5 with the item's
 * code. runListFetch checks the arguments and the output name first, loads the list and picks the
 * item by its number, counted from 1. If a handOff is given and the item needs the image library,
 * the whole run passes to the handOff instead. The download goes to the -o file, or else to a file
 * in a temporary folder owned by this process.
 */
#include "cli/list_fetch_command.h"

#include "cli/cliargs.h"
#include "cli/output.h"
#include "framework/error.h"
#include "launcherlist/serverlistfile.h"
#include "platform/processtempfolder.h"
#include "sources/pagescan.h"
#include "sources/updatetool.h"

#include <cstdio>
#include <unistd.h>

namespace vorn::cli {

namespace {

const char kUsage[] = "usage: vorn list fetch LIST --item N [-o FILE]\n"
                      "\n"
                      "Resolves and downloads update item N (counted from 1, in list order) of the launcher list LIST\n"
                      "the way a launcher does: HTTP, FTP, the picture album or a cloud-disk share page. Prints the\n"
                      "resolved address, the size, the MD5 and whether it matches the item's MD5 value. With -o the\n"
                      "file is saved as FILE (replaced only by a complete, checked download); without it the download\n"
                      "is only checked. FILE follows the rules of every output: only a regular file is replaced,\n"
                      "never the list itself. Exit code 1, with a message, on any failure, an MD5 mismatch included.\n"
                      "Hosts and limits: VORN_ALBUM_HOST, VORN_360_HOST, VORN_DOWNLOAD_CONNECT_SECONDS,\n"
                      "VORN_DOWNLOAD_STALL_SECONDS, VORN_DOWNLOAD_DEADLINE_SECONDS, VORN_DOWNLOAD_MIN_RATE,\n"
                      "VORN_DOWNLOAD_MAX_BYTES.\n";

// Writes one line to standard output after converting it with outputText.
void printLine(const QString &line)
{
    const QByteArray bytes = outputText(line + u'\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

int runListFetch(const QStringList &args, const FetchTools &tools)
{
    // Values are looked up by long name without dashes, "output" and "item"; --item has no short
    // form.
    const Args a = parseArgs(args, {{"-o", "--output"}, {nullptr, "--item"}});
    if (a.help)
        return printUsage(kUsage);
    if (!a.error.isEmpty())
        return usageError("list", a.error, kUsage);
    if (a.positional.size() != 1)
        return usageError("list", QStringLiteral("one list file expected"), kUsage);
    bool numeric = false;
    // A missing or non-numeric --item makes toInt fail. That, and any N below 1, is a usage error:
    // "--item 0" and "--item x" are both refused.
    const int number = a.values.value(QStringLiteral("item")).toInt(&numeric);
    if (!numeric || number < 1)
        return usageError("list", QStringLiteral("--item N expected, N counted from 1"), kUsage);

    const QString path = a.positional[0];
    const QString output = a.values.value(QStringLiteral("output"));
    // An -o with an empty name is refused. With no -o at all, the download is only checked.
    if (a.values.contains(QStringLiteral("output")) && output.isEmpty())
        return usageError("list", QStringLiteral("-o needs a file name"), kUsage);
    if (isStdout(output))
        return usageError("list", QStringLiteral("a download is not written to standard output; name a file"), kUsage);
    // The list itself may not be the download target, even under another name.
    if (const QString problem = outputOverInput(output, {path}); !problem.isEmpty())
        return fail("list", problem);
    TServerInfo info;
    try {
        if (!loadListFile(path, info))
            return fail("list", QStringLiteral("%1 holds no launcher list").arg(path));
    } catch (const Error &e) {
        return fail("list", QStringLiteral("%1: %2").arg(path, e.message()));
    }
    // Example: a list with 3 update items accepts --item 1 to 3, and N maps to index N-1; --item 5
    // fails and reports the count.
    const int count = info.updateItems()->count();
    if (number > count)
        return fail("list",
                    QStringLiteral("%1 has %2 update items; there is no item %3").arg(path).arg(count).arg(number));
    TUpdateItem *item = info.updateItems()->item(number - 1);
    // The handoff happens before the temporary folder or any output exists.
    if (tools.handOff && needsImageLibrary(item->downKind()))
        return tools.handOff();

    // Without -o the download only lands in this process's own temporary folder, which goes with it,
    // also when the run is killed (the next run that makes such a folder removes it).
    ProcessTempFolder scratch;
    const QString target = !output.isEmpty() ? output : scratch.filePath(QStringLiteral("download"));
    std::unique_ptr<TUpdateTool> tool = tools.make(item, target);
    if (!tool)
        return fail("list", QStringLiteral("item %1 has a download method without a tool").arg(number));
    // Progress is redrawn on one line only when stderr is a terminal. A negative total prints only
    // the bytes received so far.
    if (isatty(fileno(stderr))) {
        tool->OnProgress = [](TUpdateItem *, qint64 total, qint64 done) {
            if (total >= 0)
                std::fprintf(stderr, "\r%lld / %lld", static_cast<long long>(done), static_cast<long long>(total));
            else
                std::fprintf(stderr, "\r%lld", static_cast<long long>(done));
            std::fflush(stderr);
        };
    }
    // Analyse runs before Download; Download returns whether the file was completed.
    tool->Analyse();
    const bool ok = tool->Download();
    // Ends the progress line so that later messages start on a line of their own.
    if (isatty(fileno(stderr)))
        std::fputs("\n", stderr);
    // The report is printed whenever an MD5 was computed, even for a failed download, and it comes
    // before the failure message.
    if (!tool->Md5Text().isEmpty()) {
        printLine(QStringLiteral("address: %1").arg(sources::displayAddress(tool->ResolvedUrl())));
        printLine(QStringLiteral("size: %1").arg(tool->ReceivedBytes()));
        printLine(QStringLiteral("md5: %1").arg(tool->Md5Text()));
        const QString code = item->code();
        // The item's code is compared with the MD5 ignoring case; an empty code prints "not set".
        printLine(code.isEmpty() ? QStringLiteral("code: not set")
                  : code.compare(tool->Md5Text(), Qt::CaseInsensitive) == 0
                      ? QStringLiteral("code: matches")
                      : QStringLiteral("code: differs (%1)").arg(code));
        // The saved name comes from the tool. It is printed only when a download to a file
        // succeeded.
        if (ok && !output.isEmpty())
            printLine(QStringLiteral("saved: %1").arg(tool->TempFileName));
        std::fflush(stdout);
    }
    if (!ok)
        return fail("list", QStringLiteral("item %1 (%2): %3")
                                .arg(number)
                                .arg(sources::displayAddress(item->url()), tool->ErrorText()));
    return 0;
}

} // namespace vorn::cli
