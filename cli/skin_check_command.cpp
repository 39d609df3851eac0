/*
 * Runs the skin check on one skin file and reports the problems as text lines or as a JSON object.
 * runSkinCheck strips --json and --strict, loads the skin and checks it against a default
 * PictureBudget. The exit code then follows from the problems found.
 */
#include "cli/skin_check_command.h"

#include "cli/cliargs.h"
#include "framework/error.h"
#include "framework/picturebudget.h"
#include "skin/launcherform.h"
#include "skin/skincheck.h"
#include "skin/skinfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vorn::cli {

namespace {

const char kCheckUsage[] =
    "usage: vorn skin check SKIN [--json] [--strict]\n"
    "\n"
    "Checks a skin for what fails or surprises the launcher's players: no start button, no server list,\n"
    "names the launcher cannot address, controls outside their parent, buttons under other buttons,\n"
    "missing or ill-sized button pictures, pictures over the picture budget, fonts without a look-alike,\n"
    "shared tab orders, hidden components and embedded files missing on disk. Prints one problem a line\n"
    "(SEVERITY RULE COMPONENT: MESSAGE), or {\"problems\": [...]} with --json.\n"
    "Exit code 0 without errors, 1 with errors (--strict: warnings count too), 2 when the skin cannot be\n"
    "read or on a usage error. See docs/skin-check.md.\n";

} // namespace

int runSkinCheck(QStringList argv)
{
    // The flags are removed before parseArgs, so they may appear anywhere in the arguments, any
    // number of times.
    const bool json = argv.removeAll(QStringLiteral("--json")) > 0;
    const bool strict = argv.removeAll(QStringLiteral("--strict")) > 0;
    const Args a = parseArgs(argv, {});
    if (a.help)
        return printUsage(kCheckUsage);
    if (!a.error.isEmpty())
        return usageError("skin", a.error, kCheckUsage);
    if (a.positional.size() != 1)
        return usageError("skin", QStringLiteral("expected one skin file"), kCheckUsage);
    std::vector<SkinProblem> problems;
    // An Error from loading or checking means the skin could not be read: exit 2, with nothing
    // printed on standard output.
    try {
        const auto form = loadSkinFile(a.positional[0]);
        problems = checkSkin(*form, PictureBudget());
    } catch (const Error &e) {
        return fail("skin", e.message(), 2);
    }
    QByteArray out;
    if (json) {
        QJsonArray list;
        for (const SkinProblem &p : problems)
            list.append(QJsonObject{{QStringLiteral("severity"), severityName(p.severity)},
                                    {QStringLiteral("rule"), p.rule},
                                    {QStringLiteral("component"), p.component},
                                    {QStringLiteral("message"), p.message}});
        // All problems go into one indented document under "problems".
        out = QJsonDocument(QJsonObject{{QStringLiteral("problems"), list}}).toJson(QJsonDocument::Indented);
    } else {
        for (const SkinProblem &p : problems)
            out += outputText(QStringLiteral("%1 %2 %3: %4\n")
                                  .arg(severityName(p.severity), p.rule,
                                       p.component.isEmpty() ? QStringLiteral("(无名)") : p.component, p.message));
    }
    // A failed write exits with 2, like an unreadable skin.
    if (!writeStdout(out))
        return fail("skin", QStringLiteral("cannot write the problems"), 2);
    const int errors = errorCount(problems);
    // Example: two warnings and no errors give exit 0, or 1 with --strict; one error gives 1
    // either way. With --strict, any problem at all gives 1.
    return errors > 0 || (strict && !problems.empty()) ? 1 : 0;
}

} // namespace vorn::cli
