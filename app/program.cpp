#include "app/program.h"

#include "app/application.h"
#include "app/handoff.h"
#include "app/ideconfig.h"
#include "app/mainwindow.h"
#include "app/programdocuments.h"
#include "framework/error.h"
#include "platform/filenames.h"
#include "platform/globalhotkey.h"
#include "platform/processtempfolder.h"
#include "platform/singleinstance.h"
#include "skin/defaultskin.h"
#include "skin/launcherform.h"

#include <QEvent>

#include <cstdio>

namespace vorn {

namespace {

// Ends the event loop once the window it watches has painted for the first time.
class QuitOnFirstPaint : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QCoreApplication::exit(0); // the loop ends when this paint is done
        return false;
    }
};

// How long a second start waits for the running program to take its document: longer than the running
// program takes to drop senders that fall silent (30 s), which may be what it is waiting behind. The setting
// VORN_HANDOFF_SECONDS changes it.
int handOffWaitSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("VORN_HANDOFF_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 60;
}

} // namespace

int runDesktopProgram(Application &app, const QStringList &arguments)
{
    const QString argument = arguments.value(0);

    SingleInstance instance(instanceName());
    if (instance.claim() == SingleInstance::Role::Secondary) {
        // The running program opens the document (when there is one) and comes to the front; this
        // process shows nothing and touches no settings. A document it could not hand over is not lost
        // without a word.
        if (instance.sendToPrimary(handOffData(argument), true, handOffWaitSeconds() * 1000))
            return 0;
        std::fprintf(stderr, "vornbuilder: the running program did not take %s within %d s\n",
                     argument.isEmpty() ? "the request to come to the front" : encodeFileName(argument).constData(),
                     handOffWaitSeconds());
        return 1;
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
    // For measuring the start (bench/startup_bench.cpp): end as soon as the first window has painted,
    // without the questions and the settings write of closing it.
    QuitOnFirstPaint quitWhenShown;
    if (qEnvironmentVariableIsSet("VORN_QUIT_WHEN_SHOWN"))
        window.installEventFilter(&quitWhenShown);
    window.show();
    return app.exec();
}

} // namespace vorn
