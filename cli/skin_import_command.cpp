/*
 * Turns a layered design file into a skin. It parses the arguments, refuses an output that would
 * overwrite the input, imports the design, writes the skin bytes and then prints the import
 * report. Import errors arrive as vorn::Error and end the command with a failing exit code.
 * Warnings are printed but leave the exit code at 0.
 */
#include "cli/skin_import_command.h"

#include "cli/cliargs.h"
#include "cli/output.h"
#include "designimport/designimport.h"
#include "framework/error.h"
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

} // namespace

int runSkinImport(QStringList argv)
{
    // --json is taken out before parsing, so parseArgs only sees the output option and the design
    // path.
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
    design::ImportReport report;
    std::unique_ptr<TuForm> form;
    try {
        form = design::importDesignFile(a.positional[0], &report);
    } catch (const Error &e) {
        return fail("skin", e.message());
    }
    QString error;
    // The skin is written before the report, so a failed write stops the command with no report
    // printed.
    if (!writeOutput(output, skinBytes(*form), &error))
        return fail("skin", error);
    // The value that fail returns is dropped here, so each warning is reported without failing the
    // command.
    for (const QString &w : report.warnings)
        fail("skin", QStringLiteral("warning: %1").arg(w), 0);
    // With the skin on standard output, the report goes to the error stream.
    const QByteArray text = json ? design::reportJson(report) : design::reportText(report).toUtf8();
    if (isStdout(output))
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    else if (!writeStdout(text))
        return fail("skin", QStringLiteral("cannot write the report"));
    return 0;
}

} // namespace vorn::cli
