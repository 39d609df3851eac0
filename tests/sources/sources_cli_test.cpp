// `vorn list fetch` against the loopback servers: what it prints, and that failures exit 1 with a message.
#include "loopbackserver.h"
#include "qtprint.h"

#include "launcherlist/serverlistfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

struct Result {
    int code;
    QString out, err;
};

Result vorn(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORN_DOWNLOAD_STALL_SECONDS"), QStringLiteral("2"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VORN_EXE), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(ListFetch, DownloadsOverHttpAndFtpAndFailsCleanly)
{
    QTemporaryDir served, out;
    LoopbackServer http("http", served.path());
    LoopbackServer ftp("ftp", served.path());
    ASSERT_TRUE(http.running() && ftp.running());
    const QByteArray body(123456, 'p');
    {
        QFile f(served.filePath(QStringLiteral("patch.bin")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex().toUpper());

    TServerInfo info;
    const auto add = [&](const QString &url, TupDownKind kind, const QString &code) {
        TUpdateItem *i = info.updateItems()->add();
        i->setUrl(url);
        i->setDownKind(kind);
        i->setFileName(QStringLiteral("patch.bin"));
        i->setCode(code);
    };
    add(http.url(QStringLiteral("/patch.bin")), TupDownKind::dkHttp, md5);
    add(ftp.url(QStringLiteral("/patch.bin")), TupDownKind::dkFtp, QString());
    add(http.url(QStringLiteral("/status/404")), TupDownKind::dkHttp, QString());
    add(http.url(QStringLiteral("/stall")), TupDownKind::dkHttp, QString());
    add(http.url(QStringLiteral("/patch.bin")), TupDownKind::dkHttp,
        QStringLiteral("00000000000000000000000000000000"));
    const QString list = out.filePath(QStringLiteral("list.txt"));
    saveListFile(info, list);

    const QString saved = out.filePath(QStringLiteral("saved.bin"));
    Result r = vorn({QStringLiteral("list"), QStringLiteral("fetch"), list, QStringLiteral("--item"),
                     QStringLiteral("1"), QStringLiteral("-o"), saved});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("address: %1\nsize: 123456\nmd5: %2\ncode: matches\nsaved: %3\n")
                         .arg(http.url(QStringLiteral("/patch.bin")), md5, saved));
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), body);

    r = vorn({QStringLiteral("list"), QStringLiteral("fetch"), list, QStringLiteral("--item"), QStringLiteral("2")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("md5: ") + md5 + QStringLiteral("\ncode: not set\n")))
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("saved:")));

    struct Failure {
        const char *item;
        const char *message;
    };
    const Failure failures[] = {{"3", "HTTP 404"}, {"4", "超时"}, {"5", "不符"}, {"6", "there is no item 6"}};
    for (const Failure &x : failures) {
        SCOPED_TRACE(x.item);
        r = vorn({QStringLiteral("list"), QStringLiteral("fetch"), list, QStringLiteral("--item"),
                  QLatin1String(x.item), QStringLiteral("-o"), out.filePath(QStringLiteral("failed.bin"))});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(x.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("failed.bin"))));
    }
    // A mismatch still says what arrived.
    r = vorn({QStringLiteral("list"), QStringLiteral("fetch"), list, QStringLiteral("--item"), QStringLiteral("5")});
    EXPECT_TRUE(r.out.contains(QStringLiteral("md5: %1\ncode: differs (00000000000000000000000000000000)").arg(md5)))
        << r.out.toStdString();
    r = vorn({QStringLiteral("list"), QStringLiteral("fetch"), list, QStringLiteral("--item"), QStringLiteral("0")});
    EXPECT_EQ(r.code, 2);
}

} // namespace
