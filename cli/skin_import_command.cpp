#include "cli/skin_import_command.h"

#include "cli/cliargs.h"
#include "cli/output.h"
#include "designimport/designimport.h"
#include "framework/error.h"
#include "platform/mappedfile.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include <cstdio>

namespace vorn::cli {

namespace {

const char kImportUsage[] =
    "usage: vorn skin import DESIGN.psd|DESIGN.ora -o SKIN [--json]\n"
    "\n"
    "Makes a skin from a layered design (Photoshop .psd, 8 or 16 bits per channel; OpenRaster .ora).\n"
    "The canvas gives the window's size, the bottom visible layer the picture \"Background\"; a layer\n"
    "named CLASS@STATE (开始游戏按钮@normal, TuCloseButton@悬停, 退出按钮#2@down, ...) is a state picture\n"
    "of a button; every other visible layer becomes a picture component. Hidden layers are skipped.\n"
    "Prints what each layer became (as JSON with --json). See docs/design-import.md.\n";

// PSD files may be up to 2 GB; the design is mapped, not read into memory.
constexpr qint64 kMaxDesignFileSize = qint64(2) << 30;

} // namespace

int runSkinImport(QStringList argv)
{
    const bool json = argv.removeAll(QStringLiteral("--json")) > 0;
    const Args a = parseArgs(argv, {{"-o", "--output"}});
    if (a.help)
        return printUsage(kImportUsage);
    int code = 0;
    if (!inputAndOutput("skin", a, 1, kImportUsage, &code))
        return code;
    const QString output = a.values.value(QStringLiteral("output"));
    if (const QString problem = outputOverInput(output, {a.positional[0]}); !problem.isEmpty())
        return fail("skin", problem);
    MappedFile file;
    QString error;
    if (!file.open(a.positional[0], &error, kMaxDesignFileSize))
        return fail("skin", error);
    design::ImportReport report;
    std::unique_ptr<TuForm> form;
    try {
        const auto layered = design::readDesign(file.bytes());
        form = design::importDesign(*layered, &report);
    } catch (const Error &e) {
        return fail("skin", QStringLiteral("%1: %2").arg(a.positional[0], e.message()));
    }
    file.close();
    if (!writeOutput(output, skinBytes(*form), &error))
        return fail("skin", error);
    // With the skin on standard output, the report goes to the error stream.
    const QByteArray text = json ? design::reportJson(report) : design::reportText(report).toUtf8();
    if (isStdout(output))
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    else if (!writeStdout(text))
        return fail("skin", QStringLiteral("cannot write the report"));
    return 0;
}

} // namespace vorn::cli
