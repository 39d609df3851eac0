/*
 * Draws the launcher window of a skin file into a PNG file. The skin is loaded, rendered to an
 * image and encoded as PNG into a memory buffer, and only then written out. Builds without
 * VORN_HAVE_GUI still parse and check the arguments, then fail with a message.
 */
#include "cli/skin_render_command.h"

#include "cli/cliargs.h"
#include "cli/output.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include <QBuffer>
#include <QImage>
#ifdef VORN_HAVE_GUI
#include "skin/skinrender.h"
#endif

namespace vorn::cli {

namespace {

const char kRenderUsage[] = "usage: vorn skin render SKIN -o FILE.png\n"
                            "\n"
                            "Draws the launcher window of the skin SKIN, as a launcher shows it, into the PNG\n"
                            "file FILE.png. See-through colours become transparent. Needs no display.\n";

} // namespace

int runSkinRender(const QStringList &argv)
{
    const Args a = parseArgs(argv, {{"-o", "--output"}});
    if (a.help)
        return printUsage(kRenderUsage);
    int code = 0;
    if (!inputAndOutput("skin", a, 1, kRenderUsage, &code))
        return code;
#ifdef VORN_HAVE_GUI
    const QString output = a.values.value(QStringLiteral("output"));
    // This check runs before the skin is loaded, so an output that names the skin itself is
    // refused before anything is read.
    if (const QString problem = outputOverInput(output, {a.positional[0]}); !problem.isEmpty())
        return fail("skin", problem);
    auto form = loadSkinFile(a.positional[0]);
    const QImage image = renderLauncherForm(*form);
    QByteArray png;
    // Because the PNG is encoded into memory first, a failed encoding returns before writeOutput
    // is called, and writeOutput only ever receives finished PNG bytes.
    QBuffer buffer(&png);
    QString error;
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return fail("skin", QStringLiteral("cannot draw the skin as a PNG picture"));
    if (!writeOutput(output, png, &error))
        return fail("skin", error);
    return 0;
#else
    return fail("skin", QStringLiteral("this build of vorn has no widget library to draw with"));
#endif
}

} // namespace vorn::cli
