// The download test window against loopback servers: what it names as under test, the messages it ends
// with (the MD5 verdict among them), the saved file and its removal, failures that save nothing, and
// stopping a stalled transfer while the window stays responsive.
#include "envguard.h"
#include "loopbackserver.h"
#include "qtprint.h"

#include "launcherlist/serverinfo.h"
#include "listeditor/downloadtestwindow.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// One served directory backs both loopback servers, so a file written into it can be fetched over
// HTTP and over FTP by the same path.
class DownloadWindow : public ::testing::Test {
protected:
    // Each test stops at once if either server failed to start.
    void SetUp() override { ASSERT_TRUE(http.running() && ftp.running()); }

    // Adds a row to the shared items with file name f.bin. The row's place in items is the number
    // the window shows for it.
    TUpdateItem *item(const QString &url, TupDownKind kind = TupDownKind::dkHttp)
    {
        TUpdateItem *i = items.add();
        i->setUrl(url);
        i->setDownKind(kind);
        i->setFileName(QStringLiteral("f.bin"));
        return i;
    }
    // Presses "下载" and waits until both buttons are back.
    void runTest(TDownloadTestForm &form)
    {
        // While the transfer runs, Download and Close are both disabled, so no second run can
        // start and the window cannot close mid-transfer.
        form.BtnDownload->click();
        EXPECT_FALSE(form.BtnDownload->isEnabled());
        EXPECT_FALSE(form.BtnClose->isEnabled());
        // Close turning enabled again marks the end of the test run; the wait allows up to 30
        // seconds. After that Download is back and Stop is off.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.BtnClose->isEnabled(); }, 30000));
        EXPECT_TRUE(form.BtnDownload->isEnabled());
        EXPECT_FALSE(form.BtnStop->isEnabled());
    }

    // Members are built in declaration order, so served exists before the two servers that are
    // given its path.
    QTemporaryDir served;
    LoopbackServer http{"http", served.path()};
    LoopbackServer ftp{"ftp", served.path()};
    TUpdateItems items;
};

TEST_F(DownloadWindow, ACompletedTestNamesItsFileWhichGoesWithTheWindowUnlessKept)
{
    QFile f(served.filePath(QStringLiteral("f.bin")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 70000 bytes of one letter make the saved content and the reported byte count easy to check
    // exactly.
    f.write(QByteArray(70000, 'z'));
    f.close();
    // Each protocol runs twice: first with ChkKeep off, then with it on.
    for (bool keep : {false, true}) {
        for (TUpdateItem *i :
             {item(http.url(QStringLiteral("/f.bin"))), item(ftp.url(QStringLiteral("/f.bin")), TupDownKind::dkFtp)}) {
            SCOPED_TRACE(i->url().toStdString());
            QStringList saved;
            {
                // The braces scope the form, so its destructor runs at the closing brace. The
                // check after it then sees whether closing removed the download.
                TDownloadTestForm form(i);
                EXPECT_EQ(form.windowTitle(), QStringLiteral("更新项测试"));
                form.show();
                runTest(form);
                // The item has no code, so the final message says the file was not verified.
                EXPECT_EQ(form.LabInfo->text(), QStringLiteral("下载完成。列表中没有填写 MD5 值，文件未经校验。"));
                ASSERT_EQ(form.savedFiles().size(), 1);
                saved = form.savedFiles();
                EXPECT_TRUE(form.LabResult->text().contains(saved[0]));
                EXPECT_TRUE(form.LabResult->text().contains(QStringLiteral("70000 字节")));
                // A completed transfer of known size leaves the bar full.
                EXPECT_EQ(form.ProgressBar->value(), form.ProgressBar->maximum());
                QFile got(saved[0]);
                ASSERT_TRUE(got.open(QIODevice::ReadOnly));
                EXPECT_EQ(got.readAll(), QByteArray(70000, 'z'));
                form.ChkKeep->setChecked(keep);
                form.BtnClose->click();
            }
            // The saved file outlives the window only when ChkKeep was checked. It is removed by
            // hand so the next pass starts clean.
            EXPECT_EQ(QFile::exists(saved[0]), keep);
            QFile::remove(saved[0]);
        }
    }
}

TEST_F(DownloadWindow, TheWindowNamesTheItemAndItsAddressAndSaysWhetherTheMd5Matched)
{
    const QByteArray body(5000, 'm');
    QFile f(served.filePath(QStringLiteral("f.bin")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
    f.close();
    // The expected MD5 is upper-case hex, the form in which the window reports a mismatch.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex().toUpper());
    // A Baidu share page resolves to another address, which the window shows beside the item's.
    const QString direct = http.url(QStringLiteral("/f.bin"));
    QString escaped = direct;
    escaped.replace(QStringLiteral("/"), QStringLiteral("\\\\/"));
    QFile page(served.filePath(QStringLiteral("share.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The script holds an escaped JSON object with dlink and a size of 5000, matching the body
    // served at that address.
    page.write(("<script>var d = \"{\\\"dlink\\\":\\\"" + escaped + "\\\",\\\"size\\\":5000}\";</script>").toUtf8());
    page.close();
    // A first row is added so the tested item is row 2 in the window's label.
    items.add();
    TUpdateItem *tested = items.add(); // the second row

    struct Case {
        const char *what;
        QString url;
        TupDownKind kind;
        QString code;
        QString info;     // LabInfo at the end
        QString resolved; // the second address shown, empty when none is
        bool saved;
    };
    const QString ftpUrl = ftp.url(QStringLiteral("/f.bin"));
    QString ftpWithPassword = ftpUrl;
    ftpWithPassword.replace(QStringLiteral("ftp://"), QStringLiteral("ftp://op:secret@"));
    const Case cases[] = {
        {"no MD5", direct, TupDownKind::dkHttp, QString(),
         QStringLiteral("下载完成。列表中没有填写 MD5 值，文件未经校验。"), QString(), true},
        {"matching MD5", direct, TupDownKind::dkHttp, md5, QStringLiteral("下载完成，文件的 MD5 值与列表中的一致。"),
         QString(), true},
        {"matching MD5 in lower case", direct, TupDownKind::dkHttp, md5.toLower(),
         QStringLiteral("下载完成，文件的 MD5 值与列表中的一致。"), QString(), true},
        {"another MD5", direct, TupDownKind::dkHttp, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"),
         QStringLiteral("f.bin下载失败：文件的MD5值 %1 与列表中的 0123456789ABCDEF0123456789ABCDEF 不符").arg(md5),
         QString(), false},
        {"a share page", http.url(QStringLiteral("/share.html")), TupDownKind::dkBAIDUNetDisk, md5,
         QStringLiteral("下载完成，文件的 MD5 值与列表中的一致。"), direct, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tested->setUrl(c.url);
        tested->setDownKind(c.kind);
        tested->setPath(QStringLiteral("Data\\"));
        tested->setFileName(QStringLiteral("f.bin"));
        tested->setCode(c.code);
        TDownloadTestForm form(tested);
        form.show();
        // The label names the kind: HTTP, or the net-disk text for a share page.
        const QString method = c.kind == TupDownKind::dkHttp ? QStringLiteral("HTTP") : QStringLiteral("百度网盘");
        EXPECT_EQ(form.LabItem->text(), QStringLiteral("测试第 2 项“Data\\f.bin”（%1）").arg(method));
        EXPECT_EQ(form.EdtUrl->text(), c.url);
        // The resolved-address field stays hidden until a run has resolved something.
        EXPECT_FALSE(form.EdtResolved->isVisible());
        runTest(form);
        EXPECT_EQ(form.LabInfo->text(), c.info);
        EXPECT_EQ(form.savedFiles().size(), c.saved ? 1 : 0);
        // The field appears only when a share page led to another address, and then it shows that
        // address.
        EXPECT_EQ(form.EdtResolved->isVisible(), !c.resolved.isEmpty());
        if (!c.resolved.isEmpty()) {
            EXPECT_EQ(form.EdtResolved->text(), c.resolved);
        }
    }

    // A password in the address is not shown.
    TUpdateItem *withPassword = item(ftpWithPassword, TupDownKind::dkFtp);
    TDownloadTestForm form(withPassword);
    // This row is third, after the two added above, and it has no path, so the label shows only
    // the file name.
    EXPECT_EQ(form.LabItem->text(), QStringLiteral("测试第 3 项“f.bin”（FTP）"));
    EXPECT_FALSE(form.EdtUrl->text().contains(QStringLiteral("secret"))) << form.EdtUrl->text().toStdString();
    // The user name is kept and the password is replaced by asterisks.
    EXPECT_TRUE(form.EdtUrl->text().contains(QStringLiteral("op:***@"))) << form.EdtUrl->text().toStdString();
}

TEST_F(DownloadWindow, AnUnknownSizeShowsABusyBarUntilTheEnd)
{
    // The transfer's size is not known in advance: the bar shows busy mode (maximum 0) until the
    // end, then gets a positive maximum and fills.
    TDownloadTestForm form(item(http.url(QStringLiteral("/slowchunked"))));
    form.show();
    form.BtnDownload->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.ProgressBar->maximum() == 0; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.BtnClose->isEnabled(); }, 10000));
    EXPECT_TRUE(form.LabInfo->text().startsWith(QStringLiteral("下载完成"))) << form.LabInfo->text().toStdString();
    EXPECT_GT(form.ProgressBar->maximum(), 0);
    EXPECT_EQ(form.ProgressBar->value(), form.ProgressBar->maximum());
}

TEST_F(DownloadWindow, FailuresSaveNothingAndStopEndsAStalledTransfer)
{
    {
        // An HTTP error ends the run with the status in the message, saves nothing and leaves the
        // result label empty.
        TDownloadTestForm form(item(http.url(QStringLiteral("/status/404"))));
        form.show();
        runTest(form);
        EXPECT_EQ(form.LabInfo->text(), QStringLiteral("f.bin下载失败：服务器返回错误 HTTP 404"));
        EXPECT_TRUE(form.savedFiles().isEmpty());
        EXPECT_TRUE(form.LabResult->text().isEmpty());
    }
    {
        // A Baidu share page without the direct link.
        QFile page(served.filePath(QStringLiteral("share.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        // A share page without a dlink entry fails the run.
        page.write("<html>nothing</html>");
        page.close();
        TDownloadTestForm form(item(http.url(QStringLiteral("/share.html")), TupDownKind::dkBAIDUNetDisk));
        form.show();
        runTest(form);
        EXPECT_TRUE(form.LabInfo->text().startsWith(QStringLiteral("f.bin下载失败")))
            << form.LabInfo->text().toStdString();
    }
    // The /stall address starts the transfer but does not finish it, so the run stays open until
    // Stop is pressed.
    TDownloadTestForm form(item(http.url(QStringLiteral("/stall"))));
    form.show();
    form.BtnDownload->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.LabInfo->text() == QStringLiteral("开始下载..."); }, 10000));
    // While it runs the window does not close.
    form.reject();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.BtnStop->isEnabled());
    // Stop ends the run as a failure and saves nothing.
    form.BtnStop->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.BtnClose->isEnabled(); }, 10000));
    EXPECT_EQ(form.LabInfo->text(), QStringLiteral("f.bin下载失败：已停止"));
    EXPECT_TRUE(form.savedFiles().isEmpty());
}

} // namespace
