// The update tools against loopback HTTP and FTP servers: what counts as a download, what is refused, the
// cloud-disk and album analyses, album pictures, local folders and the MD5 check.
#include "envguard.h"
#include "loopbackserver.h"
#include "qtprint.h"

#include "crypto/ciphers.h"
#include "framework/error.h"
#include "sources/albumpicture.h"
#include "sources/albumupdatetool.h"
#include "sources/clouddisktools.h"
#include "sources/pagescan.h"
#include "sources/updatetool.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <thread>

using namespace vorn;

namespace {

// Creates any missing parent folders first. An ASSERT inside this void helper ends only the
// helper, so a failed open is reported but the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A file that cannot be opened reads as an empty array, so comparing with QByteArray() checks that
// nothing was saved.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Upper-case hex. Tests that pass the lower-case form check that the tools compare codes without
// regard to case.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Deterministic filler. The seed is mixed into the state, and each byte is the top 8 bits of the
// state after one step of x = x * a + c. The same size and seed always give the same bytes, and
// different seeds give different ones.
QByteArray sampleBytes(int size, int seed = 1)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (char &c : b) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return b;
}

// A picture that carries `payload` in its pixels; `lengthField` overrides the stored length.
QImage albumPicture(const QByteArray &payload, int width, int height, qint64 lengthField = -1)
{
    // The first six bytes are the header: a little-endian 32-bit length, then two zero bytes. The
    // payload follows directly after them.
    QByteArray bytes(6, '\0');
    qToLittleEndian<quint32>(quint32(lengthField >= 0 ? lengthField : payload.size()), bytes.data());
    bytes += payload;
    // Three bytes per pixel, so a 10-pixel row carries 30 bytes: the header takes 6 of the top row
    // and leaves 24 for payload.
    QImage image(width, height, QImage::Format_BGR888);
    image.fill(Qt::black);
    const int rowBytes = width * 3;
    // Rows are filled top down until the bytes run out, the last one possibly partial, and
    // everything after stays black. For 6 + 100 bytes at width 10, rows 0 to 2 are full and row 3
    // gets 16 bytes.
    for (int row = 0; row < height && row * rowBytes < bytes.size(); ++row)
        memcpy(image.scanLine(row), bytes.constData() + row * rowBytes,
               size_t(std::min<qsizetype>(rowBytes, bytes.size() - row * rowBytes)));
    return image;
}

// What one fetch returned: Download's result, the tool's error text and every OnMessage text in
// order.
struct Outcome {
    bool ok;
    QString error;
    QStringList messages;
};

// Both servers serve the same served folder, so a file written there can be fetched over HTTP or
// FTP.
class Sources : public ::testing::Test {
protected:
    // Without listening servers every case would fail for reasons that have nothing to do with the
    // tools.
    void SetUp() override
    {
        ASSERT_TRUE(http.running());
        ASSERT_TRUE(ftp.running());
    }

    // Every item is named x.dat, which is why the expected messages begin with "x.dat".
    TUpdateItem *item(const QString &url, TupDownKind kind = TupDownKind::dkHttp, const QString &code = {})
    {
        TUpdateItem *i = list.updateItems()->add();
        i->setUrl(url);
        i->setDownKind(kind);
        i->setFileName(QStringLiteral("x.dat"));
        i->setCode(code);
        return i;
    }

    // Analyses and downloads into `target` (beside which nothing else may stay behind).
    Outcome fetch(TUpdateItem *i, const QString &target)
    {
        std::unique_ptr<TUpdateTool> tool = CreateUpdateTool(i, target);
        Outcome run{false, {}, {}};
        tool->OnMessage = [&](TUpdateItem *, const QString &text) { run.messages << text; };
        tool->Analyse();
        run.ok = tool->Download();
        run.error = tool->ErrorText();
        EXPECT_EQ(tool->Succeeded, run.ok);
        return run;
    }

    // QDir::Files alone leaves hidden files out; the trickle test adds QDir::Hidden to see those
    // too.
    QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files); }

    // Declared before the servers, so both folders exist when the servers are built from
    // served.path(). Members are initialised in declaration order.
    QTemporaryDir served, out;
    LoopbackServer http{"http", served.path()};
    LoopbackServer ftp{"ftp", served.path()};
    // Holds the item list that item() adds to, for the whole test.
    TServerInfo list;
};

TEST_F(Sources, HttpDownloadsStreamToTheTargetAndCheckTheMd5)
{
    // Several of the writer's blocks and part of one more.
    const QByteArray body = sampleBytes((9 << 20) + 12345);
    writeFile(served.filePath(QStringLiteral("files/data.bin")), body);
    const QString target = out.filePath(QStringLiteral("data.bin"));
    struct Case {
        const char *name;
        QString code;
        bool ok;
    };
    // A code matches regardless of case; a wrong one fails and saves nothing.
    const Case cases[] = {{"no code", QString(), true},
                          {"code in lower case", md5Of(body).toLower(), true},
                          {"other code", md5Of("other"), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so a file left by an earlier case cannot pass for this one.
        QFile::remove(target);
        const Outcome run =
            fetch(item(http.url(QStringLiteral("/files/data.bin")), TupDownKind::dkHttp, c.code), target);
        EXPECT_EQ(run.ok, c.ok) << run.error.toStdString();
        EXPECT_EQ(readFile(target), c.ok ? body : QByteArray());
        EXPECT_EQ(filesIn(out.path()), c.ok ? QStringList{QStringLiteral("data.bin")} : QStringList());
        if (!c.ok) {
            // The error names the code of the bytes actually received, in upper case. The first
            // message is the item's name, the failure text and that error.
            EXPECT_TRUE(run.error.contains(md5Of(body))) << run.error.toStdString();
            EXPECT_EQ(run.messages.value(0), QStringLiteral("x.dat下载失败：") + run.error);
        }
    }

    // Without a target the tool's own temporary file receives it and goes with the tool; a length the
    // server does not announce shows as -1 until the end.
    TUpdateItem *chunked = item(http.url(QStringLiteral("/chunked")));
    QString temp;
    QList<qint64> totals;
    {
        // The inner scope destroys the tool at its closing brace, which must take its temporary
        // file with it; the check follows the scope.
        std::unique_ptr<TUpdateTool> tool = CreateUpdateTool(chunked);
        temp = tool->TempFileName;
        EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(QStringLiteral("tmp")));
        tool->OnProgress = [&](TUpdateItem *, qint64 total, qint64) { totals << total; };
        ASSERT_TRUE(tool->Download()) << tool->ErrorText().toStdString();
        EXPECT_EQ(readFile(temp), QByteArray(5000, 'c'));
        EXPECT_EQ(tool->ReceivedBytes(), 5000);
    }
    EXPECT_FALSE(QFile::exists(temp));
    ASSERT_FALSE(totals.isEmpty());
    // /chunked announces no length, so early progress reports a total of -1 and the last report
    // gives the 5000 bytes received.
    EXPECT_EQ(totals.first(), -1);
    EXPECT_EQ(totals.last(), 5000);
}

TEST_F(Sources, FailuresSaveNothingAndSayWhy)
{
    // A cap of 1000000 bytes, which /big must exceed.
    EnvGuard maxBytes("VORN_DOWNLOAD_MAX_BYTES", "1000000");
    writeFile(served.filePath(QStringLiteral("empty.bin")), QByteArray());
    const QString target = out.filePath(QStringLiteral("keep.bin"));
    struct Case {
        QString url;
        const char *reason;
    };
    // The reasons in order: HTTP status, incomplete data, too many redirects, a redirect to a
    // disallowed scheme, a non-web address, the size cap, an empty body, and a file absent from
    // served.
    const Case cases[] = {
        {http.url(QStringLiteral("/status/404")), "HTTP 404"},
        {http.url(QStringLiteral("/status/500")), "HTTP 500"},
        {http.url(QStringLiteral("/short")), "数据不完整"},
        {http.url(QStringLiteral("/loop")), "重定向次数过多"},
        {http.url(QStringLiteral("/tofile")), "不允许的地址协议"},
        {QStringLiteral("file:///etc/passwd"), "不是http或https地址"},
        {http.url(QStringLiteral("/big")), "大小上限"},
        {http.url(QStringLiteral("/empty.bin")), "空的"},
        {http.url(QStringLiteral("/missing.bin")), "HTTP 404"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // Each case starts from an old file holding "previous". After the failure it must be
        // untouched and alone in the folder, so no partial or temporary file may remain.
        writeFile(target, "previous");
        const Outcome run = fetch(item(c.url), target);
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.error.contains(QString::fromUtf8(c.reason))) << run.error.toStdString();
        EXPECT_EQ(readFile(target), QByteArray("previous"));
        EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("keep.bin")});
    }
}

TEST_F(Sources, AStallFailsAtTheLimitAndStopEndsARunningTransfer)
{
    {
        // A body that stops, and an FTP server that never greets.
        EnvGuard stall("VORN_DOWNLOAD_STALL_SECONDS", "2");
        // This server accepts connections but never greets, so the FTP login waits until the
        // 2-second stall limit.
        LoopbackServer silent("silent", served.path());
        ASSERT_TRUE(silent.running());
        const QString ftpSilent = QStringLiteral("ftp://127.0.0.1:%1/f.bin").arg(silent.port());
        for (TUpdateItem *i : {item(http.url(QStringLiteral("/stall"))), item(ftpSilent, TupDownKind::dkFtp)}) {
            const Outcome run = fetch(i, out.filePath(QStringLiteral("s.bin")));
            EXPECT_FALSE(run.ok);
            EXPECT_TRUE(run.error.contains(QStringLiteral("超时"))) << run.error.toStdString();
        }
    }
    std::unique_ptr<TUpdateTool> tool =
        CreateUpdateTool(item(http.url(QStringLiteral("/stall"))), out.filePath(QStringLiteral("s.bin")));
    // Set on the worker thread and read on this one, hence atomic.
    std::atomic_bool started = false;
    tool->OnProgress = [&](TUpdateItem *, qint64, qint64 done) {
        if (done > 0)
            started = true;
    };
    bool ok = true;
    // ok is written by the worker and read only after join, which orders the two.
    std::thread worker([&] { ok = tool->Download(); });
    // Cancel is called only once bytes have arrived, so it stops a transfer in progress rather
    // than one not yet begun.
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tool->Cancel();
    worker.join();
    EXPECT_FALSE(ok);
    // A cancelled download reports "stopped". Like the failures, it leaves no file in out, not
    // even s.bin.
    EXPECT_EQ(tool->ErrorText(), QStringLiteral("已停止"));
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
}

TEST_F(Sources, ATrickleFailsByItsAverageRateAndEveryTransferByTheDeadline)
{
    // 2 bytes a second never trip the stall rule; 4000 a second pass the rate but not a 2-second deadline.
    struct Case {
        const char *path;
        const char *deadline;
        const char *reason;
    } cases[] = {
        {"/trickle?rate=2", "600", "超时：传输太慢，平均每秒不到 1024 字节"},
        {"/trickle?rate=4000", "2", "超时：下载超过 2 秒仍未完成"},
    };
    EnvGuard stall("VORN_DOWNLOAD_STALL_SECONDS", "2");
    const QString target = out.filePath(QStringLiteral("t.bin"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // The first case gets a 600-second deadline, so only the rate rule can end it; the second
        // case gets 2 seconds.
        EnvGuard deadline("VORN_DOWNLOAD_DEADLINE_SECONDS", c.deadline);
        writeFile(target, "previous");
        const Outcome run = fetch(item(http.url(QString::fromLatin1(c.path))), target);
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.error.contains(QString::fromUtf8(c.reason))) << run.error.toStdString();
        EXPECT_EQ(readFile(target), QByteArray("previous"));
        // Hidden files are listed too, so a hidden partial file would also show.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("t.bin")});
    }
    // Turned off, the same trickle runs on until the deadline.
    EnvGuard noRate("VORN_DOWNLOAD_MIN_RATE", "0");
    EnvGuard deadline("VORN_DOWNLOAD_DEADLINE_SECONDS", "3");
    const Outcome run = fetch(item(http.url(QStringLiteral("/trickle?rate=2"))), target);
    EXPECT_TRUE(run.error.contains(QStringLiteral("超时：下载超过 3 秒"))) << run.error.toStdString();
}

TEST_F(Sources, FtpGivesTheSameBytesAndReportsAMissingFile)
{
    const QByteArray body = sampleBytes(200000, 7);
    writeFile(served.filePath(QStringLiteral("pub/patch.bin")), body);
    const QString target = out.filePath(QStringLiteral("patch.bin"));
    // The item carries the body's MD5, so the FTP path is checked against the code as well.
    Outcome run = fetch(item(ftp.url(QStringLiteral("/pub/patch.bin")), TupDownKind::dkFtp, md5Of(body)), target);
    EXPECT_TRUE(run.ok) << run.error.toStdString();
    EXPECT_EQ(readFile(target), body);

    run = fetch(item(ftp.url(QStringLiteral("/pub/none.bin")), TupDownKind::dkFtp), out.filePath(QStringLiteral("n")));
    EXPECT_FALSE(run.ok);
    // A missing FTP file is reported as no such file.
    EXPECT_TRUE(run.error.contains(QStringLiteral("没有这个文件"))) << run.error.toStdString();
    // An FTP item with a web address, and the other way round, is refused before anything is fetched.
    EXPECT_FALSE(
        fetch(item(http.url(QStringLiteral("/pub/patch.bin")), TupDownKind::dkFtp), out.filePath(QStringLiteral("n")))
            .ok);
    EXPECT_FALSE(fetch(item(ftp.url(QStringLiteral("/pub/patch.bin"))), out.filePath(QStringLiteral("n"))).ok);
}

TEST_F(Sources, CloudDiskPagesResolveTheirDirectAddress)
{
    // Points the 360 service's requests at the loopback server.
    EnvGuard host("VORN_360_HOST", http.url().toUtf8());
    const QByteArray body = sampleBytes(5000, 3);
    writeFile(served.filePath(QStringLiteral("d/file.bin")), body);
    // The Baidu page escapes the link twice: once as JSON, once as the script string that holds it.
    const QString link = http.url(QStringLiteral("/redirect?to=/d/file.bin&x=1"));
    QString escaped = link;
    escaped.replace(QStringLiteral("/"), QStringLiteral("\\\\/"))
        .replace(QStringLiteral("&"), QStringLiteral("\\\\u0026"));
    writeFile(served.filePath(QStringLiteral("baidu.html")),
              ("<script>var d = \"{\\\"dlink\\\":\\\"" + escaped + "\\\",\\\"size\\\":5000}\";</script>").toUtf8());
    writeFile(served.filePath(QStringLiteral("baidu-bare.html")), "<html>no link here</html>");

    const QString target = out.filePath(QStringLiteral("c.bin"));
    {
        std::unique_ptr<TUpdateTool> tool =
            CreateUpdateTool(item(http.url(QStringLiteral("/baidu.html")), TupDownKind::dkBAIDUNetDisk), target);
        tool->Analyse();
        ASSERT_TRUE(tool->Download()) << tool->ErrorText().toStdString();
        // The resolved address is the decoded dlink itself; the server's redirect then leads to
        // d/file.bin.
        EXPECT_EQ(tool->ResolvedUrl(), link);
        EXPECT_EQ(readFile(target), body);
    }
    Outcome run = fetch(item(http.url(QStringLiteral("/baidu-bare.html")), TupDownKind::dkBAIDUNetDisk), target);
    EXPECT_FALSE(run.ok);
    // A page without dlink fails with a message saying the share page has no download address.
    EXPECT_EQ(run.messages.value(0), QStringLiteral("x.dat下载失败：分享页面中找不到下载地址（dlink）"));

    // 360: the page gives the short address and file number; the service's answer gives the address,
    // here an echo of the query the tool sent (values percent-encoded).
    writeFile(served.filePath(QStringLiteral("360.html")), "var c = { surl : 'a&b c', nid : '42',\n};");
    writeFile(served.filePath(QStringLiteral("360-half.html")), "var c = { surl : 'abc', };");
    run = fetch(item(http.url(QStringLiteral("/360.html")), TupDownKind::dt360NetDisk), target);
    EXPECT_TRUE(run.ok) << run.error.toStdString();
    // The service echoes the query, so the saved file shows what was sent: nid, and surl sent as
    // shorturl, with & as %26 and the space as %20.
    EXPECT_EQ(readFile(target), QByteArray("nid=42&shorturl=a%26b%20c"));
    run = fetch(item(http.url(QStringLiteral("/360-half.html")), TupDownKind::dt360NetDisk), target);
    EXPECT_FALSE(run.ok);
    // A page without nid fails, and the error names surl.
    EXPECT_TRUE(run.error.contains(QStringLiteral("surl"))) << run.error.toStdString();
}

TEST_F(Sources, AlbumPartsAreJoinedInNameOrderAndBadPartsFail)
{
    // Album page and detail requests go to the loopback server.
    EnvGuard host("VORN_ALBUM_HOST", http.url().toUtf8());
    const QByteArray a = sampleBytes(100, 1), b = sampleBytes(50, 2), c = sampleBytes(70, 3);
    const auto savePicture = [&](const char *name, const QImage &picture) {
        QDir().mkpath(served.filePath(QStringLiteral("pics")));
        ASSERT_TRUE(picture.save(served.filePath(QStringLiteral("pics/%1.bmp").arg(QLatin1String(name))), "BMP"));
    };
    // Capacities at width 10 are 24 plus 30 per further row: 114, 54 and 84 bytes. Each is above
    // the part it carries (100, 50 and 70).
    savePicture("a", albumPicture(a, 10, 4));
    savePicture("b", albumPicture(b, 10, 2));
    savePicture("c", albumPicture(c, 10, 3));
    savePicture("huge", albumPicture(c, 10, 3, 1000)); // claims more than 84 bytes
    // A file under a picture name that is not an image.
    writeFile(served.filePath(QStringLiteral("pics/text.bmp")), "no picture");
    // One list entry. Slashes in the address are escaped as \/, the way JSON may write them.
    const auto entry = [&](const char *name, const char *file) {
        return QStringLiteral("{\"picture_name\":\"%1\",\"img_src_ac\":\"%2\"}")
            .arg(
                QLatin1String(name),
                http.url(QStringLiteral("/pics/%1.bmp").arg(QLatin1String(file))).replace(u'/', QStringLiteral("\\/")));
    };
    // Writes the album page holding picSign and the detail list at picture/detail/<sign>, then
    // returns an album item for the page.
    const auto album = [&](const char *sign, const QStringList &entries) {
        writeFile(served.filePath(QStringLiteral("album-%1.html").arg(QLatin1String(sign))),
                  QStringLiteral("var p = { picSign: '%1' };").arg(QLatin1String(sign)).toUtf8());
        writeFile(served.filePath(QStringLiteral("picture/detail/%1").arg(QLatin1String(sign))),
                  ("{\"list\":[" + entries.join(u',') + "]}").toUtf8());
        return item(http.url(QStringLiteral("/album-%1.html").arg(QLatin1String(sign))), TupDownKind::dkAlbum);
    };
    const QString target = out.filePath(QStringLiteral("album.bin"));

    // Listed as b, A, c but joined as a + b + c, in name order.
    TUpdateItem *good = album("good", {entry("b", "b"), entry("A", "a"), entry("c", "c")});
    std::unique_ptr<TUpdateTool> tool = CreateUpdateTool(good, target);
    QStringList events;
    tool->OnBegin = [&](TUpdateItem *) { events << QStringLiteral("begin"); };
    tool->OnEnd = [&](TUpdateItem *) { events << QStringLiteral("end"); };
    tool->OnProgress = [&](TUpdateItem *, qint64 total, qint64 done) {
        events << QStringLiteral("%1/%2").arg(done).arg(total);
    };
    tool->Analyse();
    EXPECT_EQ(tool->GetTotal(), 3);
    ASSERT_TRUE(tool->Download()) << tool->ErrorText().toStdString();
    // One progress step per part, between begin and end.
    EXPECT_EQ(events, (QStringList{"begin", "1/3", "2/3", "3/3", "end"}));
    EXPECT_EQ(readFile(target), a + b + c);
    // The first tool is destroyed before the failure cases reuse the same target.
    tool.reset();

    struct Bad {
        TUpdateItem *item;
        const char *reason;
    };
    // The failures: a part that returns 404, a length field larger than the picture holds, a part
    // that is not a readable picture, three names against two addresses, and a file: address.
    const Bad bad[] = {
        {album("missing", {entry("a", "a"), entry("b", "nothere")}), "HTTP 404"},
        {album("over", {entry("a", "a"), entry("b", "huge")}), "超过图片能容纳"},
        {album("notbmp", {entry("a", "text")}), "不是可读的图片"},
        {album("unpaired", {entry("a", "a"), entry("b", "b"), QStringLiteral("{\"picture_name\":\"c\"}")}),
         "3 个图片名称"},
        {album("local", {QStringLiteral("{\"picture_name\":\"a\",\"img_src_ac\":\"file:\\/\\/\\/etc\\/passwd\"}")}),
         "不是http或https地址"},
    };
    for (const Bad &x : bad) {
        SCOPED_TRACE(x.reason);
        writeFile(target, "previous");
        const Outcome run = fetch(x.item, target);
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.error.contains(QString::fromUtf8(x.reason))) << run.error.toStdString();
        EXPECT_EQ(readFile(target), QByteArray("previous"));
    }
}

TEST(AlbumPicture, PayloadRunsFromTheSeventhByteThroughFollowingRows)
{
    // 84 bytes is the most a 10-pixel-wide, 3-row picture holds.
    const QByteArray payload = sampleBytes(24 + 30 + 30);
    struct Case {
        qsizetype length;
        int height;
        bool ok;
    };
    // 10 pixels wide: 24 payload bytes in the top row, 30 in each further row.
    const Case cases[] = {{0, 1, true},  {24, 1, true}, {25, 1, false}, {54, 2, true},
                          {60, 3, true}, {84, 3, true}, {85, 3, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        QString error;
        // The length field is c.length, while at most 84 bytes are written. So 85 claims one byte
        // more than exists, and 25 at height 1 claims one more than the top row's 24.
        const std::optional<QByteArray> got = sources::albumPayload(
            albumPicture(payload.left(std::min<qsizetype>(c.length, payload.size())), 10, c.height, c.length), &error);
        ASSERT_EQ(got.has_value(), c.ok) << error.toStdString();
        if (got) {
            // A picture that fits gives back exactly the first length bytes.
            EXPECT_EQ(*got, payload.left(c.length));
        }
    }
    QString error;
    EXPECT_FALSE(sources::albumPayload(QImage(1, 5, QImage::Format_RGB32), &error)); // no room for the length
}

TEST(PageScan, MarkersAndJsonEscapes)
{
    QString value;
    qsizetype at = 0;
    // Passing at continues the search after the previous match: the first call gives 1, the second
    // 2, and the third finds nothing more.
    EXPECT_TRUE(
        sources::TextBetween(QStringLiteral("a[1]b[2]"), QStringLiteral("["), QStringLiteral("]"), &value, &at));
    EXPECT_EQ(value, QStringLiteral("1"));
    EXPECT_TRUE(
        sources::TextBetween(QStringLiteral("a[1]b[2]"), QStringLiteral("["), QStringLiteral("]"), &value, &at));
    EXPECT_EQ(value, QStringLiteral("2"));
    EXPECT_FALSE(
        sources::TextBetween(QStringLiteral("a[1]b[2]"), QStringLiteral("["), QStringLiteral("]"), &value, &at));
    // An opening marker without a closing one is not a match.
    EXPECT_FALSE(sources::TextBetween(QStringLiteral("a[1"), QStringLiteral("["), QStringLiteral("]"), &value));

    const std::pair<const char *, const char *> cases[] = {
        {"http:\\/\\/h\\/f?a=1\\u0026b=2", "http://h/f?a=1&b=2"},
        {"\\\"q\\\" \\\\ \\t", "\"q\" \\ \t"},
        {"\\u4e2d\\u6587", "中文"},
        {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
        {"\\ud83d x", " x"},              // an unpaired surrogate names nothing
        {"\\x \\u12 \\", "\\x \\u12 \\"}, // not escapes: kept
    };
    for (const auto &[in, want] : cases)
        EXPECT_EQ(sources::decodeJsonText(QString::fromUtf8(in)), QString::fromUtf8(want)) << in;

    // Only http and https count; file:, javascript: and a relative path do not.
    EXPECT_TRUE(sources::isWebAddress(QStringLiteral("https://h/x")));
    EXPECT_FALSE(sources::isWebAddress(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(sources::isWebAddress(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(sources::isWebAddress(QStringLiteral("/relative")));
    // The password is masked, while user, host, port and path are kept.
    EXPECT_EQ(sources::displayAddress(QStringLiteral("ftp://user:pa55@h:21/f.zip")),
              QStringLiteral("ftp://user:***@h:21/f.zip"));
}

TEST(UpdateTool, LocalFoldersAndTheMd5Check)
{
    TUpdateItems items;
    TUpdateItem *i = items.add();
    i->setFileName(QStringLiteral("x.dat"));
    auto tool = CreateUpdateTool(i);
    tool->ClientFolder = QStringLiteral("C:\\Game");
    tool->BaseFolder = QStringLiteral("Res");
    const std::pair<const char *, const char *> cases[] = {
        {"$data", "C:\\Game\\Res\\data\\x.dat"},
        {".\\data", "C:\\Game\\data\\x.dat"},
        {"data\\\\sub", "C:\\Game\\data\\sub\\x.dat"},
        {"", "C:\\Game\\x.dat"},
    };
    for (const auto &[path, want] : cases) {
        i->setPath(QString::fromUtf8(path));
        EXPECT_EQ(tool->LocalFileName(), QString::fromUtf8(want)) << path;
    }

    QTemporaryDir dir;
    tool->ClientFolder = dir.path();
    i->setPath(QString());
    QStringList messages;
    tool->OnMessage = [&](TUpdateItem *, const QString &text) { messages << text; };
    // The check reports "checking: x.dat" first.
    EXPECT_TRUE(tool->NeedsUpdate()); // missing
    EXPECT_EQ(messages.value(0), QStringLiteral("正在检查：x.dat"));
    writeFile(dir.filePath(QStringLiteral("x.dat")), "content");
    EXPECT_FALSE(tool->NeedsUpdate()); // present, no code
    // A matching code in lower case still counts as up to date; a different code means an update
    // is needed.
    i->setCode(md5Of("content").toLower());
    EXPECT_FALSE(tool->NeedsUpdate());
    i->setCode(md5Of("other"));
    EXPECT_TRUE(tool->NeedsUpdate());
    // OnCheck has the last word and can turn a needed update into none.
    tool->OnCheck = [](TUpdateItem *, bool &needs) { needs = false; };
    EXPECT_FALSE(tool->NeedsUpdate());
}

} // namespace
