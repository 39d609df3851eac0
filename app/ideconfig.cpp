/*
 * Keeps the environment settings. staticClassInfo publishes each field under its element name for
 * the XML storage, and save writes the whole object through an AtomicFile. load and loadXml read
 * into a copy, and that copy replaces the current values only when the whole document was read.
 */
#include "app/ideconfig.h"

#include "framework/classbuilder.h"
#include "framework/error.h"
#include "framework/xmlstorage.h"
#include "platform/atomicfile.h"
#include "platform/inputfile.h"
#include "platform/shortcut.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vorn {

namespace {
// Both the file read and loadXml refuse anything larger than this.
constexpr qint64 kMaxFileSize = 1 << 20; // a settings file is a few hundred bytes
const QString kFileName = QStringLiteral("IDEConfig.xml");
} // namespace

const ClassInfo &IDEConfig::staticClassInfo()
{
    using C = IDEConfig;
    // The integers declare no default, so that they are always written (the boss key as 32887).
    static const ClassInfo ci = ClassBuilder<C>("IDEConfig", &Persistent::staticClassInfo())
                                    .field("ClientPath", types::String(), &C::m_clientPath)
                                    .field("ResourcePath", types::String(), &C::m_resourcePath)
                                    .field("HistroyPath", types::String(), &C::m_historyPath)
                                    .field("HotKey", types::TShortCut(), &C::m_hotKey)
                                    .field("RemoteAddr", types::String(), &C::m_remoteAddr)
                                    .field("RemotePort", types::Integer(), &C::m_remotePort)
                                    .field("RemotePass", types::String(), &C::m_remotePass)
                                    .build();
    return ci;
}

IDEConfig::IDEConfig()
    : m_historyPath(defaultHistoryPath()), m_hotKey(shortcut::kAltF8), m_remoteAddr(QStringLiteral("127.0.0.1"))
{
}

QString IDEConfig::defaultHistoryPath()
{
    return QDir::toNativeSeparators(QStringLiteral("./History/"));
}

QString IDEConfig::filePath() const
{
    if (!m_filePath.isEmpty())
        return m_filePath;
#if defined(Q_OS_WIN)
    // On Windows the result depends on the current folder at the moment of each call.
    return QDir::current().filePath(kFileName);
#else
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(kFileName);
#endif
}

QByteArray IDEConfig::toXml() const
{
    return writeObjectXml(*this);
}

void IDEConfig::save() const
{
    const QString path = filePath();
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));
    AtomicFile file(path);
    const QByteArray bytes = toXml();
    QString error;
    // A short write counts as a failure. When neither open nor commit gave a reason, the device's
    // own write error is reported.
    if (!file.open(&error) || file.device().write(bytes) != bytes.size() || !file.commit(&error))
        throw Error(QStringLiteral("无法写入 %1：%2")
                        .arg(QDir::toNativeSeparators(path),
                             error.isEmpty() ? AtomicFile::writeErrorText(file.device()) : error));
}

QString IDEConfig::load()
{
    // When fileTypeName yields no name for the path, nothing is read and no reason is returned.
    if (fileTypeName(filePath()).isEmpty())
        return {};
    QByteArray bytes;
    QString error;
    // The reader's error text is returned unchanged.
    if (!textfile::readBytes(filePath(), &bytes, &error, kMaxFileSize))
        return error;
    return loadXml(bytes);
}

QString IDEConfig::loadXml(const QByteArray &bytes)
{
    if (bytes.size() > kMaxFileSize)
        return QStringLiteral("the file is larger than %1 bytes").arg(kMaxFileSize);
    // Read into a fresh object and take it over only when the whole document was read.
    IDEConfig fresh;
    // Starting from a copy of the current values is what lets properties the file lacks keep them.
    fresh.assign(*this);
    XmlLimits limits;
    // The limits fit the flat document: nesting depth 2, no collection items, and text length
    // capped at 32 * 1024.
    limits.maxDepth = 2;
    limits.maxTextLength = 32 * 1024;
    limits.maxCollectionItems = 0;
    try {
        readObjectXml(bytes, fresh, nullptr, limits);
    } catch (const Error &e) {
        return e.message();
    }
    assign(fresh);
    return {};
}

QString withTrailingSeparator(const QString &path)
{
    // Both '/' and the native separator count. On Windows "C:/x/" and "C:\x\" come back unchanged,
    // and "C:\x" gets a "\" appended.
    if (path.endsWith(u'/') || path.endsWith(QDir::separator()))
        return path;
    return path + QDir::separator();
}

} // namespace vorn
