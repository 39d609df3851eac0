/*
 * Builds one launcher per row of a channel table from the command line, with no window.
 * runBuildChannels first checks the options and reads the table, then turns each row into a
 * BuildRequest and checks its output path against the inputs. Only after every row has passed does
 * it load the skin, make the output folder and build all requests in one call. A Reporter passes
 * build messages on as warnings, and each launcher's path is printed at the end. It is reached
 * only from build() in build_command.cpp, which has already required exactly one positional skin
 * argument and catches any thrown Error.
 */
#include "cli/build_channels_command.h"

#include "cli/output.h"
#include "framework/error.h"
#include "skin/channeltable.h"
#include "skin/launcherbuild.h"
#include "skin/launcherform.h"
#include "skin/launcherrecords.h"
#include "skin/launchertemplate.h"
#include "skin/skinfile.h"

#include <QDir>
#include <QFileInfo>

namespace vorn::cli {

namespace {

// Forwards both messages and notes to fail with status 0 and ignores the result, so each one is
// printed as a warning rather than ending the run.
class Reporter : public BuildObserver {
public:
    void message(const QString &text) override { fail("build", text, 0); }
    void note(const QString &text) override { fail("build", QStringLiteral("note: %1").arg(text), 0); }
};

} // namespace

int runBuildChannels(const Args &a)
{
    const QString table = a.values.value(QStringLiteral("channels"));
    const QString folder = a.values.value(QStringLiteral("output"));
    // The table names every launcher, so there is no single default output file; a folder is
    // required.
    if (folder.isEmpty())
        return fail("build", QStringLiteral("--channels needs the folder of the launchers (-o DIR)"), 2);
    // The table gives the options and the shortcut name for every row, so --name and --opt are
    // refused rather than silently ignored.
    for (const char *option : {"name", "opt"})
        if (a.values.contains(QLatin1String(option)))
            return fail("build",
                        QStringLiteral("--%1 does not go with --channels: the table gives every channel")
                            .arg(QLatin1String(option)),
                        2);
    if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir())
        return fail("build", QStringLiteral("%1 is not a folder").arg(folder));
    const std::vector<ChannelRow> rows = readChannelTable(table, folder);

    const QString skin = a.positional[0];
    const bool iconGiven = a.values.contains(QStringLiteral("icon"));
    // Resolves the default template path only so that the overlap check below also covers the
    // template the build reads when --template is absent.
    const QString templatePath = a.values.contains(QStringLiteral("template"))
                                     ? a.values.value(QStringLiteral("template"))
                                     : launcherTemplatePath();
    const QByteArray templateImage = loadLauncherTemplate(a.values.value(QStringLiteral("template")));
    std::vector<BuildRequest> requests;
    // All rows are checked before the skin is loaded or anything is written; the first output that
    // collides with an input stops the run and cites the table line it came from.
    for (const ChannelRow &row : rows) {
        const BuildRequest request = channelBuildRequest(
            row, table, templateImage, iconGiven ? a.values.value(QStringLiteral("icon")) : QString());
        if (const QString problem = outputOverInput(request.outputPath, {skin, templatePath, request.iconPath, table});
            !problem.isEmpty())
            return fail("build", QStringLiteral("line %1: %2").arg(row.line).arg(problem));
        requests.push_back(request);
    }

    ReadReport report;
    std::unique_ptr<TuForm> form = loadSkinFile(skin, &report);
    for (const QString &skipped : report.skipped)
        fail("build", QStringLiteral("warning: %1").arg(skipped), 0);
    // The folder is made only after every row has passed, so a refused table leaves no new folder
    // behind.
    if (!QDir().mkpath(folder))
        return fail("build", QStringLiteral("cannot make the folder %1").arg(folder));
    Reporter reporter;
    buildLaunchers(*form, requests, &reporter);
    QByteArray printed;
    // Prints one line per request, in table order, with native separators.
    for (const BuildRequest &request : requests)
        printed += outputText(QDir::toNativeSeparators(request.outputPath)) + '\n';
    return writeStdout(printed) ? 0 : fail("build", QStringLiteral("cannot write the output"));
}

} // namespace vorn::cli
