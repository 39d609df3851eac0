#include "app/program.h"

#include "app/application.h"
#include "app/handoff.h"
#include "app/ideconfig.h"
#include "app/mainwindow.h"
#include "app/programdocuments.h"
#include "framework/error.h"
#include "platform/globalhotkey.h"
#include "platform/processtempfolder.h"
#include "platform/singleinstance.h"
#include "skin/defaultskin.h"

#include <QFile>

namespace vorn {

namespace {

// The default skin as a file of its own, so that it opens like any skin. It lives in the process's own
// temporary folder, which goes when the program ends, also by a signal.
class DefaultSkinFile {
public:
    DefaultSkinFile()
    {
        try {
            const QByteArray bytes = defaultSkinBytes();
            const QString path = m_folder.filePath(QStringLiteral("default.vornskin"));
            QFile file(path);
            if (!path.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush())
                m_path = path;
        } catch (const Error &e) {
            qWarning("vorn: no default skin: %s", qPrintable(e.message()));
        }
    }
    QString path() const { return m_path; }

private:
    ProcessTempFolder m_folder;
    QString m_path; // empty when the skin could not be written: the start-up tab then stays empty
};

} // namespace

int runDesktopProgram(Application &app, const QStringList &arguments)
{
    const QString argument = arguments.value(0);

    SingleInstance instance(instanceName());
    if (instance.claim() == SingleInstance::Role::Secondary) {
        // The running program opens the document (when there is one) and comes to the front; this
        // process shows nothing and touches no settings.
        instance.sendToPrimary(handOffData(argument), true);
        return 0;
    }

    DefaultSkinFile defaultSkin;
    IDEConfig config;
    if (const QString problem = config.load(); !problem.isEmpty())
        qWarning("vorn: %s not read: %s", qPrintable(config.filePath()), qPrintable(problem));

    MainWindow window(config, {argument, defaultSkin.path()}, createDocumentHost(), createGlobalHotKey());
    QObject::connect(&instance, &SingleInstance::dataReceived, &window, &MainWindow::receiveHandOff);
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, &MainWindow::bringToFront);
    window.show();
    return app.exec();
}

} // namespace vorn
