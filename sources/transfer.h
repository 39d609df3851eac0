#pragma once
// One synchronous transfer over libcurl, the way every update tool fetches: bounded in time (connect
// timeout, stall limit) and in size, cancellable from another thread, restricted to the protocols that
// the download method uses (also across redirects), failing on HTTP error statuses and short bodies.
#include "sources/sourcesettings.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

namespace vorn::sources {

// The user agent of every request.
const char *userAgent();

enum class Protocols { Web, Ftp }; // http and https; ftp and ftps

struct TransferRequest {
    QString url;
    Protocols protocols = Protocols::Web;
    TransferLimits limits;
    qint64 maxBytes = 0; // the body may not be larger; 0 takes limits.maxFileBytes
    // Progress at most every 100 ms: the expected size (-1 when unknown) and the bytes received.
    std::function<void(qint64 total, qint64 done)> progress;
    const std::atomic_bool *cancel = nullptr; // set from any thread: the transfer stops soon after
};

struct TransferResult {
    bool ok = false;
    bool cancelled = false;
    QString error; // for the operator, when not ok
    qint64 bytes = 0;
};

// Receives the body in pieces; returning false stops the transfer (write error).
using BodySink = std::function<bool(const char *data, qsizetype size)>;

// Runs the transfer; `sink` gets every piece of the body. A body beyond the bound, an HTTP status of 400
// or more, a body shorter than announced, a stall, a redirect loop or a redirect to another protocol
// fail with a message.
TransferResult transfer(const TransferRequest &request, const BodySink &sink);

// Fetches a web page into memory, at most limits.maxPageBytes.
TransferResult fetchPage(TransferRequest request, QByteArray *page);

} // namespace vorn::sources
