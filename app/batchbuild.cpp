#include "app/batchbuild.h"

#include "app/application.h"
#include "framework/error.h"
#include "skin/channeloptions.h"
#include "skin/launcherbuild.h"
#include "skin/launcherform.h"
#include "skin/launchertemplate.h"
#include "widgets/dialogs.h"

#include <QCoreApplication>

namespace vorn {

namespace {

class MessageBoxes : public BuildObserver {
public:
    explicit MessageBoxes(QWidget *parent) : m_parent(parent) {}
    void message(const QString &text) override { dialogs::information(m_parent, text); }

private:
    QWidget *m_parent;
};

} // namespace

BatchBuildPlaces defaultBatchBuildPlaces()
{
    BatchBuildPlaces places;
    places.optionsPath = channelOptionsPath();
    places.outputFolder = QCoreApplication::applicationDirPath();
    return places;
}

bool runBatchBuild(TuForm &form, QWidget *parent, const BatchBuildPlaces &places)
{
    try {
        // Without channel options the channel number stays 0 and the build refuses it with its message.
        TOptInfoRec options;
        if (const std::optional<TOptInfoRec> read = readChannelOptionsFile(places.optionsPath))
            options = *read;
        BuildRequest request;
        request.options = options;
        request.game = fillGameRecord(options);
        request.outputPath = defaultLauncherPath(places.outputFolder, request.game.shortcutName);
        request.templateImage = loadLauncherTemplate();
        request.iconPath = places.iconPath;
        MessageBoxes boxes(parent);
        return buildLauncher(form, request, &boxes).built;
    } catch (const Error &e) {
        Application::showException(e.message());
    } catch (const std::exception &e) {
        Application::showException(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace vorn
