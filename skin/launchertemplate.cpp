/*
 * Finds the launcher executable that a build starts from and reads it into memory.
 * loadLauncherTemplate tries, in turn, the path it is given, the environment variable, the path
 * stored by setLauncherTemplatePath and finally the resource built into the program. It accepts
 * the bytes only when they begin with "MZ".
 */
#include "skin/launchertemplate.h"

#include "framework/error.h"
#include "skin/skinfile.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

// The template's resource sits in a static library; naming its initialiser keeps the linker from dropping it.
static void initTemplateResource()
{
    Q_INIT_RESOURCE(launcher_template);
}

namespace vorn {

namespace {

QMutex &settingMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &configuredPath()
{
    static QString path;
    return path;
}

} // namespace

QString launcherTemplatePath()
{
    const QString fromEnvironment = qEnvironmentVariable("VORN_LAUNCHER_TEMPLATE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // The lock guards only the stored path; the environment variable is read without it.
    QMutexLocker lock(&settingMutex());
    return configuredPath();
}

void setLauncherTemplatePath(const QString &path)
{
    QMutexLocker lock(&settingMutex());
    configuredPath() = path;
}

QByteArray carriedLauncherTemplate()
{
    // A function-local static is initialised once even when several threads arrive together, so
    // the resource is registered a single time before the first open.
    static const bool initialised = (initTemplateResource(), true);
    (void)initialised;
    QFile file(QStringLiteral(":/CLI_LOGIN_EXE"));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The program carries no launcher template (resource CLI_LOGIN_EXE)."));
    return file.readAll();
}

QByteArray loadLauncherTemplate(const QString &path)
{
    const QString file = path.isEmpty() ? launcherTemplatePath() : path;
    const QByteArray bytes = file.isEmpty() ? carriedLauncherTemplate() : readFileBounded(file, kMaxTemplateSize);
    if (!bytes.startsWith("MZ"))
        throw Error(QStringLiteral("The launcher template %1 is not a Windows executable.")
                        .arg(file.isEmpty() ? QStringLiteral("CLI_LOGIN_EXE") : file));
    return bytes;
}

} // namespace vorn
