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
#include "skin/launcherform.h"

#include <QTimer>

namespace vorn {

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

    // Nothing of this start goes to the temporary folder, but what crashed runs left there still goes.
    ProcessTempFolder::removeLeftovers();
    IDEConfig config;
    if (const QString problem = config.load(); !problem.isEmpty())
        qWarning("vorn: %s not read: %s", qPrintable(config.filePath()), qPrintable(problem));

    // The default skin is read from memory: a start writes nothing to disk.
    MainWindow window(config, {argument, defaultSkinForm}, createDocumentHost(), createGlobalHotKey());
    QObject::connect(&instance, &SingleInstance::dataReceived, &window, &MainWindow::receiveHandOff);
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, &MainWindow::bringToFront);
    window.show();
    // For measuring the start (bench/startup_bench.cpp): end once the first window is up and the events
    // its showing posted are handled, without the questions and the settings write of closing it.
    if (qEnvironmentVariableIsSet("VORN_QUIT_WHEN_SHOWN"))
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}

} // namespace vorn
