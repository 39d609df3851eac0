/*
 * Runs `vorn build`: it parses the arguments, hands the --channels form to runBuildChannels and
 * otherwise builds a single launcher. The single-launcher path resolves the channel options, from
 * the named file or the search paths, and fills the game record, letting --name override the
 * shortcut name. It then resolves the output, template and icon paths and refuses an output that
 * would overwrite an input. The argument checks and the overlap check all come before the skin is
 * read. The skin is then loaded and buildLauncher is called with a Reporter that adds the options'
 * origin to a refused channel number. runBuildCommand turns any thrown Error, including one raised
 * on the channel path, into a failure message and status.
 */
#include "cli/build_command.h"

#include "cli/build_channels_command.h"
#include "cli/cliargs.h"
#include "cli/output.h"
#include "framework/error.h"
#include "skin/channeloptions.h"
#include "skin/launcherbuild.h"
#include "skin/launcherform.h"
#include "skin/launchertemplate.h"
#include "skin/skinfile.h"

#include <QDir>
#include <QFileInfo>

namespace vorn::cli {

namespace {

// Printed for --help and appended to every usage error.
const char kUsage[] =
    "usage: vorn build SKIN [-o OUT.exe] [--name NAME] [--template EXE] [--icon ICO] [--opt FILE]\n"
    "       vorn build SKIN --channels FILE.csv -o DIR [--template EXE] [--icon ICO]\n"
    "\n"
    "Builds the launcher of the skin SKIN (.vornskin) without a window.\n"
    "  -o, --output OUT.exe  the launcher to write; default: the shortcut name with \".exe\" appended,\n"
    "                        in the current folder\n"
    "  --name NAME           the desktop shortcut name (trimmed, at most 20 characters); default: the\n"
    "                        game name of the channel options, else \"Torvik合击\"\n"
    "  --template EXE        the launcher template; default: VORN_LAUNCHER_TEMPLATE when set, else the\n"
    "                        template the program carries\n"
    "  --icon ICO            the launcher's icon; default: ICON.ico in the current folder when it exists\n"
    "  --opt FILE            the channel options; default: opt.txt beside the vorn program, else\n"
    "                        $XDG_CONFIG_HOME/vorn/opt.txt (~/.config/vorn/opt.txt)\n"
    "  --channels FILE.csv   one launcher per row, written to DIR as its shortcut name + \".exe\": a\n"
    "                        header line names the columns (gamename and channel, optionally extension,\n"
    "                        gamelsturl, signkey, icon); every row is checked before anything is written\n"
    "\n"
    "Messages and warnings go to stderr; on success the launcher's path is printed. A failed build\n"
    "leaves no output file behind, and an existing file stays as it was.\n";

// Holds the origin text from channelOptionsOrigin and attaches it only to the exact message
// buildtext::channelRefused. Every other message or note goes to fail with status 0 as a warning.
class Reporter : public BuildObserver {
public:
    explicit Reporter(QString origin) : m_origin(std::move(origin)) {}
    void message(const QString &text) override
    {
        // A refused channel number says which file gave it, or where none was found.
        fail("build", text == buildtext::channelRefused ? QStringLiteral("%1 (%2)").arg(text, m_origin) : text, 0);
    }
    void note(const QString &text) override { fail("build", QStringLiteral("note: %1").arg(text), 0); }

private:
    QString m_origin;
};

int build(const QStringList &argv)
{
    // Each pair is a short and a long spelling of an option; values are looked up later by the
    // long name without dashes, as in "output" for -o/--output.
    const Args a = parseArgs(argv, {{"-o", "--output"},
                                    {nullptr, "--name"},
                                    {nullptr, "--template"},
                                    {nullptr, "--icon"},
                                    {nullptr, "--opt"},
                                    {nullptr, "--channels"}});
    // Help is checked before the parse error, so --help prints the usage even when other arguments
    // were bad.
    if (a.help)
        return printUsage(kUsage);
    if (!a.error.isEmpty())
        return usageError("build", a.error, kUsage);
    // Exactly one skin is required; runBuildChannels relies on this when it reads positional[0].
    if (a.positional.size() != 1)
        return usageError("build", QStringLiteral("one skin file expected"), kUsage);
    // The channel form is dispatched before any options lookup, because the table supplies the
    // options for every row.
    if (a.values.contains(QStringLiteral("channels")))
        return runBuildChannels(a);

    // Channel options: a file named with --opt must hold them; without it the first opt.txt of the search
    // paths counts, and none (or an empty one) leaves them empty: the build then refuses the channel number
    // 0 as the desktop program does.
    const bool optGiven = a.values.contains(QStringLiteral("opt"));
    const ChannelOptionsLookup lookup = lookUpChannelOptions(
        optGiven ? QStringList{a.values.value(QStringLiteral("opt"))} : channelOptionsSearchPaths());
    const QString optPath = lookup.path;
    const QString origin = channelOptionsOrigin(lookup);
    TOptInfoRec options;
    if (lookup.options) {
        options = *lookup.options;
    } else {
        // When --opt named a file that gave no options, the origin text becomes the error itself.
        // Without --opt it is only a note, and the build goes on with a default TOptInfoRec.
        if (optGiven)
            return fail("build", origin);
        fail("build", QStringLiteral("note: %1").arg(origin), 0);
    }
    GameRecord game = fillGameRecord(options);
    if (a.values.contains(QStringLiteral("name"))) {
        // An override that confirmedShortcutName reduces to nothing, such as a name made only of
        // spaces since the usage says names are trimmed, is a usage error.
        game.shortcutName = confirmedShortcutName(a.values.value(QStringLiteral("name")));
        if (game.shortcutName.isEmpty())
            return usageError("build", QStringLiteral("--name needs a name"), kUsage);
    }

    const QString output = a.values.value(QStringLiteral("output"));
    // A launcher is written with seeks (entry lengths are filled in afterwards): it cannot be a stream.
    if (isStdout(output))
        return usageError("build", QStringLiteral("a launcher cannot be written to standard output; name a file"),
                          kUsage);
    // Without -o, the file name follows the shortcut name, so --name also decides where the
    // launcher goes.
    const QString outputPath = !output.isEmpty() ? output : defaultLauncherPath(QDir::currentPath(), game.shortcutName);
    // The inputs named by default count as much as the named ones: the template of VORN_LAUNCHER_TEMPLATE
    // and ICON.ico in the current folder are read by the build as well.
    const QString templatePath = a.values.contains(QStringLiteral("template"))
                                     ? a.values.value(QStringLiteral("template"))
                                     : launcherTemplatePath();
    const QString iconPath =
        a.values.contains(QStringLiteral("icon")) ? a.values.value(QStringLiteral("icon")) : BuildRequest().iconPath;
    // optPath comes from the lookup and may be empty when no opt.txt was found.
    const QStringList inputs{a.positional[0], templatePath, iconPath, optPath};
    if (const QString problem = outputOverInput(outputPath, inputs); !problem.isEmpty())
        return fail("build", problem);

    // Parts of the skin that could not be read are reported as warnings; they do not stop the
    // build.
    ReadReport report;
    std::unique_ptr<TuForm> form = loadSkinFile(a.positional[0], &report);
    for (const QString &skipped : report.skipped)
        fail("build", QStringLiteral("warning: %1").arg(skipped), 0);

    BuildRequest request;
    request.game = game;
    request.options = options;
    request.outputPath = outputPath;
    // Passes the raw --template value, which is empty when the option is absent; templatePath
    // above serves only the overlap check.
    request.templateImage = loadLauncherTemplate(a.values.value(QStringLiteral("template")));
    // Only an icon named on the command line is required; the default icon keeps BuildRequest's
    // own setting.
    if (a.values.contains(QStringLiteral("icon"))) {
        request.iconPath = a.values.value(QStringLiteral("icon"));
        request.iconRequired = true;
    }

    request.optionsPath = optPath;
    Reporter reporter(origin);
    const BuildResult result = buildLauncher(*form, request, &reporter);
    // The reasons for a failed build have already gone out through the reporter, so this only adds
    // the final refusal and its status.
    if (!result.built)
        return fail("build", QStringLiteral("no launcher was built"));
    // The exit status is 0 only if the launcher's path could also be written to standard output.
    return writeStdout(outputText(QDir::toNativeSeparators(request.outputPath)) + '\n')
               ? 0
               : fail("build", QStringLiteral("cannot write the output"));
}

} // namespace

int runBuildCommand(const QStringList &args)
{
    // An Error thrown from any step, including runBuildChannels, becomes a failure message and its
    // status.
    try {
        return build(args);
    } catch (const Error &e) {
        return fail("build", e.message());
    }
}

} // namespace vorn::cli
