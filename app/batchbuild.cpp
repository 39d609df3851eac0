/*
 * Runs one launcher build with no questions asked. runBatchBuild reads the channel options afresh,
 * turns them into a BuildRequest (game record, output path, template, icon) and hands it to
 * buildLauncher with a MessageBoxes observer. That observer shows each build message in an
 * information box, adding the channel's origin text to a refused channel number. Any Error or
 * std::exception is shown through Application::showException, and the function returns false.
 */
#include "app/batchbuild.h"

#include "app/application.h"
#include "app/channelfile.h"
#include "framework/error.h"
#include "skin/launcherbuild.h"
#include "skin/launcherform.h"
#include "skin/launchertemplate.h"
#include "widgets/dialogs.h"

#include <QCoreApplication>

namespace vorn {

namespace {

class MessageBoxes : public BuildObserver {
public:
    MessageBoxes(QWidget *parent, QString channelOrigin) : m_parent(parent), m_channelOrigin(std::move(channelOrigin))
    {
    }
    void message(const QString &text) override
    {
        // A refused channel number says which file gave it, or where none was found.
        dialogs::information(
            m_parent, text == buildtext::channelRefused ? text + QStringLiteral("\n\n") + m_channelOrigin : text);
    }

private:
    QWidget *m_parent;
    // The origin text of the channel that was read, fixed when the observer is made.
    QString m_channelOrigin;
};

} // namespace

BatchBuildPlaces defaultBatchBuildPlaces()
{
    BatchBuildPlaces places;
    // The options path stays empty, so the channel file is found by the program's usual search.
    places.outputFolder = QCoreApplication::applicationDirPath();
    return places;
}

bool runBatchBuild(TuForm &form, QWidget *parent, const BatchBuildPlaces &places)
{
    try {
        // Without channel options the channel number stays 0 and the build refuses it with its message.
        const DesktopChannel channel =
            readDesktopChannel(places.optionsPath.isEmpty() ? QStringList() : QStringList{places.optionsPath});
        // A found but unusable file becomes an Error, caught below and shown in the error dialog.
        if (!channel.error.isEmpty())
            throw Error(channel.error);
        const TOptInfoRec options = channel.options();
        BuildRequest request;
        request.options = options;
        request.optionsPath = channel.lookup.path;
        // The game record must be filled before the output path, which is named from its shortcut
        // name.
        request.game = fillGameRecord(options);
        request.outputPath = defaultLauncherPath(places.outputFolder, request.game.shortcutName);
        request.templateImage = loadLauncherTemplate();
        request.iconPath = places.iconPath;
        // The observer lives on this frame, only for the duration of buildLauncher.
        MessageBoxes boxes(parent, channel.originText());
        return buildLauncher(form, request, &boxes).built;
    } catch (const Error &e) {
        Application::showException(e.message());
    } catch (const std::exception &e) {
        Application::showException(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace vorn
