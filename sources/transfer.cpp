/*
 * Runs one blocking libcurl transfer and turns its outcome into a TransferResult with a Chinese
 * message for the operator. transfer sets up the easy handle from the request and its limits, then
 * passes one Context to both the data and progress callbacks. When those callbacks stop the
 * transfer, they record why in the Context's flags. describe reads the flags before libcurl's
 * code, so a stop made by the callbacks is reported by its own reason. fetchPage is transfer with
 * a sink that appends to a byte array.
 */
#include "sources/transfer.h"

#include "sources/curllibrary.h"

#include <QElapsedTimer>
#include <QUrl>

namespace vorn::sources {

namespace {

// State shared by onData and onProgress for one transfer; maxBytes is the bound in force, and
// received counts only bytes the sink accepted.
struct Context {
    const TransferRequest *request;
    const BodySink *sink;
    qint64 maxBytes;
    qint64 received = 0;
    bool tooLarge = false;
    bool sinkFailed = false;
    QElapsedTimer sinceProgress;
    QElapsedTimer sinceStart;
    bool pastDeadline = false; // limits.deadlineSeconds passed
    bool tooSlow = false;      // the average rate fell below limits.minAverageBytesPerSecond
};

// The overall deadline and the minimum average rate; false (with the reason set) stops the transfer.
bool withinTimeLimits(Context *c, curl_off_t done)
{
    const TransferLimits &limits = c->request->limits;
    const qint64 elapsedMs = c->sinceStart.elapsed();
    if (limits.deadlineSeconds > 0 && elapsedMs > qint64(limits.deadlineSeconds) * 1000) {
        // A deadline of 0 means none; the product is formed in 64 bits, so a large deadline does
        // not overflow.
        c->pastDeadline = true;
        return false;
    }
    // Judged only after the stall time, so that connecting and the first bytes are not held against it.
    if (limits.minAverageBytesPerSecond > 0 && elapsedMs >= qint64(limits.stallSeconds) * 1000 &&
        double(done) * 1000.0 < double(limits.minAverageBytesPerSecond) * double(elapsedMs)) {
        // Reached when done*1000 < rate*elapsedMs, which is the average rate without a division:
        // at 1000 bytes/s after 20,000 ms with 15,000 bytes done, 15,000,000 < 20,000,000.
        c->tooSlow = true;
        return false;
    }
    return true;
}

size_t onData(char *data, size_t size, size_t count, void *userData)
{
    auto *c = static_cast<Context *>(userData);
    const size_t bytes = size * count;
    // Checked before the sink sees the piece, so the sink never gets bytes past the bound;
    // returning a count other than the piece's size makes libcurl end with a write error, which
    // describe reports through the tooLarge or sinkFailed flag.
    if (c->received + qint64(bytes) > c->maxBytes) {
        c->tooLarge = true;
        return 0;
    }
    if (!(*c->sink)(data, qsizetype(bytes))) {
        c->sinkFailed = true;
        return 0;
    }
    c->received += qint64(bytes);
    return bytes;
}

int onProgress(void *userData, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
{
    auto *c = static_cast<Context *>(userData);
    // Any non-zero return aborts with CURLE_ABORTED_BY_CALLBACK; cancelling is the one such stop
    // that sets no flag, which is how transfer tells a cancellation apart.
    if (c->request->cancel && c->request->cancel->load())
        return 1;
    if (total > c->maxBytes) { // announced size beyond the bound: stop before receiving it
        c->tooLarge = true;
        return 1;
    }
    if (!withinTimeLimits(c, done))
        return 1;
    // The first call reports at once, since the timer has not started yet; later calls report only
    // once 100 ms have passed. A total of 0, which libcurl gives while the size is unknown, is
    // reported as -1.
    if (c->request->progress && (!c->sinceProgress.isValid() || c->sinceProgress.elapsed() >= 100)) {
        c->sinceProgress.start();
        c->request->progress(total > 0 ? qint64(total) : -1, qint64(done));
    }
    return 0;
}

QString describe(const CurlLibrary &lib, CURLcode code, const Context &c, CURL *curl, const char *errorBuffer,
                 const TransferLimits &limits)
{
    // libcurl's own message when it filled the buffer, else the generic text for the code.
    const QString detail = QString::fromLocal8Bit(*errorBuffer ? errorBuffer : lib.easyStrerror(code));
    // The callbacks' own stops come first: when onData refuses a piece, libcurl's code is only a
    // write error, and the flag holds the real reason.
    if (c.tooLarge)
        return QStringLiteral("文件超过大小上限（%1 字节）").arg(c.maxBytes);
    if (c.pastDeadline)
        return QStringLiteral("超时：下载超过 %1 秒仍未完成").arg(limits.deadlineSeconds);
    if (c.tooSlow)
        return QStringLiteral("超时：传输太慢，平均每秒不到 %1 字节").arg(limits.minAverageBytesPerSecond);
    switch (code) {
    case CURLE_HTTP_RETURNED_ERROR: {
        long status = 0;
        lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return QStringLiteral("服务器返回错误 HTTP %1").arg(status);
    }
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("超时：连接超过 %1 秒或传输停顿超过 %2 秒（%3）")
            .arg(limits.connectSeconds)
            .arg(limits.stallSeconds)
            .arg(detail);
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("数据不完整：连接在文件结束前断开（%1）").arg(detail);
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("重定向次数过多（%1）").arg(detail);
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("不允许的地址协议（%1）").arg(detail);
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QStringLiteral("服务器上没有这个文件（%1）").arg(detail);
    case CURLE_FILESIZE_EXCEEDED:
        return QStringLiteral("文件超过大小上限（%1 字节）").arg(c.maxBytes);
    case CURLE_WRITE_ERROR:
        // A write error without sinkFailed falls through to the generic message.
        if (c.sinkFailed)
            return QStringLiteral("无法写入下载的文件");
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("找不到服务器，请检查地址（%1）").arg(detail);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("无法连接服务器（%1）").arg(detail);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("服务器拒绝登录，请检查账号和密码（%1）").arg(detail);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("无法建立安全连接（%1）").arg(detail);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return QStringLiteral("连接中断（%1）").arg(detail);
    default:
        break;
    }
    // Any other failure: a Chinese sentence, then libcurl's own detail for whoever looks into it.
    return QStringLiteral("传输失败（%1）").arg(detail);
}

} // namespace

const char *userAgent()
{
    return "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";
}

TransferResult transfer(const TransferRequest &request, const BodySink &sink)
{
    TransferResult result;
    const CurlLibrary *lib = curlLibrary(&result.error);
    if (!lib)
        return result;
    CURL *curl = lib->easyInit();
    if (!curl) {
        result.error = QStringLiteral("无法开始传输");
        return result;
    }
    // The size bound is the request's own when set, else the limits' file bound; the values follow
    // the order of Context's fields.
    Context c{
        &request, &sink, request.maxBytes > 0 ? request.maxBytes : request.limits.maxFileBytes, 0, false, false, {}, {},
        false,    false};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Addresses typed by operators may hold spaces or Chinese file names: send them percent-encoded.
    const QByteArray url = QUrl(request.url, QUrl::TolerantMode).toEncoded();
    const bool web = request.protocols == Protocols::Web;
    lib->easySetopt(curl, CURLOPT_URL, url.constData());
    // The allowed protocols come from the download method; redirects may only lead to http or
    // https and are followed only for web transfers, so an FTP transfer never leaves its address.
    lib->easySetopt(curl, CURLOPT_PROTOCOLS_STR, web ? "http,https" : "ftp,ftps");
    lib->easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->easySetopt(curl, CURLOPT_FOLLOWLOCATION, web ? 1L : 0L);
    lib->easySetopt(curl, CURLOPT_MAXREDIRS, long(request.limits.maxRedirects));
    lib->easySetopt(curl, CURLOPT_USERAGENT, userAgent());
    // HTTP statuses of 400 and above end the transfer with an error instead of handing the error
    // page to the sink.
    lib->easySetopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its timeouts, which a transfer run off the main thread
    // needs.
    lib->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, request.limits.connectSeconds);
    // libcurl aborts with a timeout when fewer than stallBytesPerSecond arrive for stallSeconds in
    // a row.
    lib->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, request.limits.stallBytesPerSecond);
    lib->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, request.limits.stallSeconds);
    // An FTP server that accepts the connection but never answers is a stall too.
    lib->easySetopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, request.limits.stallSeconds);
    // libcurl refuses a body whose announced size is larger, before receiving it.
    lib->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(c.maxBytes));
    lib->easySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Large pieces: fewer calls into the writer and the hashing thread on big files.
    lib->easySetopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024);
    lib->easySetopt(curl, CURLOPT_WRITEFUNCTION, onData);
    lib->easySetopt(curl, CURLOPT_WRITEDATA, &c);
    lib->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib->easySetopt(curl, CURLOPT_XFERINFODATA, &c);
    // Started just before the transfer, so the deadline and the average rate count connecting too.
    c.sinceStart.start();
    const CURLcode code = lib->easyPerform(curl);
    result.bytes = c.received;
    if (code == CURLE_OK) {
        // A body that ended early without the connection saying so: compare with the announced size.
        curl_off_t announced = -1;
        lib->easyGetinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // -1 means no size was announced, and then any length is accepted.
        if (announced >= 0 && announced != c.received) {
            result.error =
                QStringLiteral("数据不完整：收到 %1 字节，应为 %2 字节").arg(c.received).arg(qint64(announced));
        } else {
            result.ok = true;
            // A last report after success, regardless of the 100 ms spacing, with the received
            // count as the total when none was announced.
            if (request.progress)
                request.progress(announced >= 0 ? qint64(announced) : c.received, c.received);
        }
    } else if (code == CURLE_ABORTED_BY_CALLBACK && !c.tooLarge && !c.pastDeadline && !c.tooSlow) {
        // Aborted by a callback with no reason flag set: only the cancel flag stops a transfer
        // that way.
        result.cancelled = true;
        result.error = QStringLiteral("已停止");
    } else {
        result.error = describe(*lib, code, c, curl, errorBuffer, request.limits);
    }
    // The handle is freed on every path after easyInit succeeded; errorBuffer and c live on this
    // stack until then.
    lib->easyCleanup(curl);
    return result;
}

TransferResult fetchPage(TransferRequest request, QByteArray *page)
{
    // The request is taken by value, so the page bound can replace its size bound without touching
    // the caller's request; the page is cleared first, and after a failure it holds what arrived.
    request.maxBytes = request.limits.maxPageBytes;
    page->clear();
    return transfer(request, [page](const char *data, qsizetype size) {
        page->append(data, size);
        return true;
    });
}

} // namespace vorn::sources
