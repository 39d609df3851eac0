#include "sources/sourcesettings.h"

#include "platform/processtempfolder.h"

#include <QDir>
#include <QMutex>

namespace vorn::sources {

namespace {

struct Configured {
    QMutex mutex;
    QString albumHost, yunpan360Host;
    qint64 maxFileBytes = 0;
};

Configured &configured()
{
    static Configured c;
    return c;
}

QString stringSetting(const char *variable, QString Configured::*field, const char *builtIn)
{
    const QString fromEnvironment = qEnvironmentVariable(variable).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    Configured &c = configured();
    QMutexLocker lock(&c.mutex);
    return (c.*field).isEmpty() ? QString::fromLatin1(builtIn) : c.*field;
}

qint64 positiveNumber(const char *variable)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(variable).trimmed().toLongLong(&ok);
    return ok && value > 0 ? value : 0;
}

} // namespace

QString albumHost()
{
    return stringSetting("VORN_ALBUM_HOST", &Configured::albumHost, "https://xiangce.baidu.com");
}

QString yunpan360Host()
{
    return stringSetting("VORN_360_HOST", &Configured::yunpan360Host, "https://yunpan.360.cn");
}

TransferLimits transferLimits()
{
    TransferLimits limits;
    {
        Configured &c = configured();
        QMutexLocker lock(&c.mutex);
        if (c.maxFileBytes > 0)
            limits.maxFileBytes = c.maxFileBytes;
    }
    if (const qint64 v = positiveNumber("VORN_DOWNLOAD_CONNECT_SECONDS"); v > 0 && v < 3600)
        limits.connectSeconds = long(v);
    if (const qint64 v = positiveNumber("VORN_DOWNLOAD_STALL_SECONDS"); v > 0 && v < 3600)
        limits.stallSeconds = long(v);
    if (const qint64 v = positiveNumber("VORN_DOWNLOAD_DEADLINE_SECONDS"); v > 0 && v <= 30 * 24 * 3600)
        limits.deadlineSeconds = long(v);
    bool ok = false;
    if (const qint64 v = qEnvironmentVariable("VORN_DOWNLOAD_MIN_RATE").trimmed().toLongLong(&ok); ok && v >= 0)
        limits.minAverageBytesPerSecond = v;
    if (const qint64 v = positiveNumber("VORN_DOWNLOAD_MAX_BYTES"))
        limits.maxFileBytes = v;
    return limits;
}

QString scratchFolder()
{
    const QString own = ProcessTempFolder::activePath();
    return own.isEmpty() ? QDir::tempPath() : own;
}

void setAlbumHost(const QString &host)
{
    QMutexLocker lock(&configured().mutex);
    configured().albumHost = host;
}

void setYunpan360Host(const QString &host)
{
    QMutexLocker lock(&configured().mutex);
    configured().yunpan360Host = host;
}

void setMaxFileBytes(qint64 bytes)
{
    QMutexLocker lock(&configured().mutex);
    configured().maxFileBytes = bytes;
}

} // namespace vorn::sources
