/*
 * Implements the shared part of the update tools: choosing the file a download goes to, deciding
 * whether an item needs fetching, mapping an item's path below the client folder, and the download
 * itself. downloadToTarget checks the address against the protocol and streams the transfer into a
 * TargetWriter. It commits only a complete transfer, recording the address, byte count, MD5 and
 * error that the accessors return. CreateTransferUpdateTool picks the subclass from the item's
 * download method.
 */
#include "sources/updatetool.h"

#include "crypto/ciphers.h"
#include "framework/error.h"
#include "platform/ansicodepage.h"
#include "sources/clouddisktools.h"
#include "sources/ftpupdatetool.h"
#include "sources/httpupdatetool.h"
#include "sources/pagescan.h"
#include "sources/targetwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace vorn {

namespace {

QString newTemporaryFile()
{
    // The system's folder, not the process's own: the download test window may keep the file.
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("tmpXXXXXX")));
    // Kept after the QTemporaryFile object goes out of scope; the tool removes it in its
    // destructor, since DeleteTempFile is set exactly when no target was given.
    file.setAutoRemove(false);
    if (!file.open())
        throw Error(file.errorString());
    return file.fileName();
}

QString withBackslash(const QString &folder)
{
    return folder.endsWith(u'\\') ? folder : folder + u'\\';
}

} // namespace

TUpdateTool::TUpdateTool(TUpdateItem *item, const QString &targetFile)
    : Item(item), TempFileName(targetFile.isEmpty() ? newTemporaryFile() : targetFile),
      DeleteTempFile(targetFile.isEmpty())
{
}

TUpdateTool::~TUpdateTool()
{
    if (DeleteTempFile)
        QFile::remove(TempFileName);
}

bool TUpdateTool::NeedsUpdate()
{
    if (OnCheck) {
        // An OnCheck handler decides alone; it receives true and may clear it.
        bool needs = true;
        OnCheck(Item, needs);
        return needs;
    }
    message(QStringLiteral("正在检查：") + Item->fileName());
    QString local = LocalFileName();
#ifndef Q_OS_WIN
    // Item paths use Windows separators, which other systems do not read as such.
    local.replace(u'\\', u'/');
#endif
    if (!QFileInfo(local).isFile())
        return true;
    // The file exists and no MD5 is named: there is nothing to compare, so it is kept.
    if (Item->code().isEmpty())
        return false;
    try {
        return Item->code().compare(FileMd5Text(local), Qt::CaseInsensitive) != 0;
    } catch (const Error &) {
        return true; // unreadable: fetching it again is the way to repair it
    }
}

QString TUpdateTool::LocalFolder() const
{
    QString path = withBackslash(Item->path());
    if (path.startsWith(u'$'))
        path = withBackslash(BaseFolder) + path.mid(1);
    else if (path.startsWith(QLatin1String(".\\")))
        path = path.mid(2);
    path = withBackslash(ClientFolder) + path;
    // Repeated because one pass over three backslashes in a row leaves two.
    while (path.contains(QLatin1String("\\\\")))
        path.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return path;
}

QString TUpdateTool::LocalFileName() const
{
    return LocalFolder() + Item->fileName();
}

sources::TransferRequest TUpdateTool::request(const QString &url, sources::Protocols protocols) const
{
    sources::TransferRequest r;
    r.url = url;
    r.protocols = protocols;
    r.limits = sources::transferLimits();
    // The pointer stays valid for the tool's lifetime, so Cancel on another thread reaches a
    // transfer in progress.
    r.cancel = &m_cancel;
    return r;
}

bool TUpdateTool::HttpGetText(const QString &url, QString *text)
{
    if (!sources::isWebAddress(url)) {
        m_error = QStringLiteral("不是http或https地址：%1").arg(sources::displayAddress(url));
        return false;
    }
    QByteArray page;
    const sources::TransferResult r = sources::fetchPage(request(url, sources::Protocols::Web), &page);
    if (!r.ok) {
        m_error = QStringLiteral("无法读取页面 %1：%2").arg(sources::displayAddress(url), r.error);
        return false;
    }
    *text = ansi::toUnicode(page);
    return true;
}

void TUpdateTool::message(const QString &text)
{
    if (OnMessage)
        OnMessage(Item, text);
}

void TUpdateTool::progress(qint64 total, qint64 done)
{
    if (OnProgress)
        OnProgress(Item, total, done);
}

bool TUpdateTool::fail(const QString &reason)
{
    m_error = reason;
    Succeeded = false;
    message(Item->fileName() + QStringLiteral("下载失败：") + reason);
    return false;
}

bool TUpdateTool::downloadToTarget(const QString &url, sources::Protocols protocols)
{
    // Cleared first, so the accessors never show results from a previous download after this one
    // fails.
    Succeeded = false;
    m_received = 0;
    m_md5.clear();
    m_resolvedUrl = url;
    // Checked before the writer opens, so a wrong address leaves the target untouched.
    const bool fits = protocols == sources::Protocols::Web ? sources::isWebAddress(url) : sources::isFtpAddress(url);
    if (!fits)
        return fail(protocols == sources::Protocols::Web
                        ? QStringLiteral("地址不是http或https地址：%1").arg(sources::displayAddress(url))
                        : QStringLiteral("地址不是ftp地址：%1").arg(sources::displayAddress(url)));
    // On any early return, the writer is destroyed without a commit, which leaves the target as it
    // was.
    sources::TargetWriter writer(TempFileName);
    QString error;
    if (!writer.open(&error))
        return fail(error);
    sources::TransferRequest r = request(url, protocols);
    // Runs on this thread from inside transfer; m_total keeps the last announced total, or -1 when
    // none is known.
    r.progress = [this](qint64 total, qint64 done) {
        m_total = total;
        progress(total, done);
    };
    const sources::TransferResult result =
        sources::transfer(r, [&writer](const char *data, qsizetype size) { return writer.write(data, size); });
    m_received = result.bytes;
    // When the sink failed, the writer's reason, such as a full disk, is appended to the
    // transfer's own message.
    if (!result.ok)
        return fail(writer.writeError().isEmpty() ? result.error
                                                  : QStringLiteral("%1：%2").arg(result.error, writer.writeError()));
    // Taking the MD5 first finishes writing the last block; commit then compares the file with the
    // item's code.
    m_md5 = writer.md5Text();
    if (!writer.commit(Item->code(), &error))
        return fail(error);
    Succeeded = true;
    return true;
}

bool needsImageLibrary(TupDownKind kind)
{
    return kind == TupDownKind::dkAlbum;
}

// The album's tool is made by CreateUpdateTool (albumupdatetool.cpp), so that a program that only calls
// this one links no picture decoding.
std::unique_ptr<TUpdateTool> CreateTransferUpdateTool(TUpdateItem *item, const QString &targetFile)
{
    switch (item->downKind()) {
    case TupDownKind::dkHttp:
        return std::make_unique<THttpUpdateTool>(item, targetFile);
    case TupDownKind::dkBAIDUNetDisk:
        return std::make_unique<TBAIDUStoreUpdateTool>(item, targetFile);
    case TupDownKind::dt360NetDisk:
        return std::make_unique<T360StoreUpdateTool>(item, targetFile);
    case TupDownKind::dkFtp:
        return std::make_unique<TFtpUpdateTool>(item, targetFile);
    case TupDownKind::dkAlbum:
        // The album's tool is not made here, and neither is a tool for any value that names no
        // method: both give null.
        break;
    }
    return nullptr;
}

} // namespace vorn
