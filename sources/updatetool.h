#pragma once
// The update tools: each turns an update item of a launcher list into a downloaded file, the way a
// launcher fetches it. A tool first analyses the item's address (fetching and scanning the service's
// pages where the download method needs that), then downloads. Downloads stream into a file beside the
// target that replaces the target only when the download is complete and checked; a tool can be stopped
// from another thread. Events are called on the thread that runs the tool.
#include "launcherlist/serverinfo.h"
#include "sources/transfer.h"

#include <atomic>
#include <functional>
#include <memory>

namespace vorn {

class TUpdateTool {
public:
    // Downloads to `targetFile`, or, when it is empty, to a new empty file "tmp…" in the temporary folder
    // (throws vorn::Error when that cannot be created). A given target is never deleted by the tool.
    explicit TUpdateTool(TUpdateItem *item, const QString &targetFile = {});
    virtual ~TUpdateTool();
    TUpdateTool(const TUpdateTool &) = delete;
    TUpdateTool &operator=(const TUpdateTool &) = delete;

    TUpdateItem *const Item; // not owned
    const QString TempFileName;
    bool Succeeded = false;
    bool DeleteTempFile; // destroying the tool deletes TempFileName (set for the tool's own temporary file)
    QString ClientFolder;
    QString BaseFolder;

    std::function<void(TUpdateItem *)> OnBegin;
    std::function<void(TUpdateItem *)> OnEnd;
    std::function<void(TUpdateItem *, const QString &)> OnMessage;
    // The expected total (bytes, or parts for an album; -1 when unknown) and what has arrived.
    std::function<void(TUpdateItem *, qint64 total, qint64 done)> OnProgress;
    std::function<void(TUpdateItem *, bool &needsUpdate)> OnCheck;

    // The expected size in bytes, or the number of parts of an album; -1 while unknown.
    virtual qint64 GetTotal() const = 0;
    // Resolves the address; on failure the reason is in ErrorText() and Download fails with it.
    virtual void Analyse() {}
    // Downloads; true when the file is complete (and matches the item's Code when one is set).
    virtual bool Download() = 0;

    bool NeedsUpdate();
    // Where the item belongs below ClientFolder (Windows separators, as the launcher uses them).
    QString LocalFolder() const;
    QString LocalFileName() const;

    // Stops a running Analyse or Download soon; callable from any thread.
    void Cancel() { m_cancel = true; }
    bool Cancelled() const { return m_cancel; }

    // After Analyse/Download: the address fetched, the bytes received, the file's MD5 (32 upper-case hex
    // digits, empty until a download completed), and why the last step failed.
    QString ResolvedUrl() const { return m_resolvedUrl; }
    qint64 ReceivedBytes() const { return m_received; }
    QString Md5Text() const { return m_md5; }
    QString ErrorText() const { return m_error; }

protected:
    sources::TransferRequest request(const QString &url, sources::Protocols protocols) const;
    // Fetches a page as text (ANSI code page); false, with ErrorText set, on any failure.
    bool HttpGetText(const QString &url, QString *text);
    void message(const QString &text);
    void progress(qint64 total, qint64 done);
    // Records the reason, reports "<file name>下载失败：<reason>" and returns false.
    bool fail(const QString &reason);
    // Sets the reason without reporting it (Analyse leaves the report to Download).
    void setError(const QString &reason) { m_error = reason; }
    // Streams `url` into the target through a file beside it, then checks and commits it.
    bool downloadToTarget(const QString &url, sources::Protocols protocols);

    QString m_resolvedUrl;
    qint64 m_received = 0;
    qint64 m_total = -1;
    QString m_md5;

private:
    QString m_error;
    std::atomic_bool m_cancel = false;
};

// The tool for the item's download method; none for a value that names no method. The caller owns it.
std::unique_ptr<TUpdateTool> CreateUpdateTool(TUpdateItem *item, const QString &targetFile = {});

// Whether the method's tool decodes a picture (the album hides its file's address in one) and so needs
// the image library.
bool needsImageLibrary(TupDownKind kind);
// CreateUpdateTool for a program that does not load the image library: none for a method that needs it.
std::unique_ptr<TUpdateTool> CreateTransferUpdateTool(TUpdateItem *item, const QString &targetFile = {});

} // namespace vorn
