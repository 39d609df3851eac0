// The download test window against loopback servers: the messages it ends with, the saved file and its
// removal, failures that save nothing, and stopping a stalled transfer while the window stays responsive.
#include "envguard.h"
#include "loopbackserver.h"
#include "qtprint.h"

#include "launcherlist/serverinfo.h"
#include "listeditor/downloadtestwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

class DownloadWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(http.running() && ftp.running()); }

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
        form.BtnDownload->click();
        EXPECT_FALSE(form.BtnDownload->isEnabled());
        EXPECT_FALSE(form.BtnClose->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.BtnClose->isEnabled(); }, 30000));
        EXPECT_TRUE(form.BtnDownload->isEnabled());
        EXPECT_FALSE(form.BtnStop->isEnabled());
    }

    QTemporaryDir served;
    LoopbackServer http{"http", served.path()};
    LoopbackServer ftp{"ftp", served.path()};
    TUpdateItems items;
};

TEST_F(DownloadWindow, ACompletedTestNamesItsFileWhichGoesWithTheWindowUnlessKept)
{
    QFile f(served.filePath(QStringLiteral("f.bin")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(70000, 'z'));
    f.close();
    for (bool keep : {false, true}) {
        for (TUpdateItem *i :
             {item(http.url(QStringLiteral("/f.bin"))), item(ftp.url(QStringLiteral("/f.bin")), TupDownKind::dkFtp)}) {
            SCOPED_TRACE(i->url().toStdString());
            QStringList saved;
            {
                TDownloadTestForm form(i);
                EXPECT_EQ(form.windowTitle(), QStringLiteral("更新项测试"));
                form.show();
                runTest(form);
                EXPECT_EQ(form.LabInfo->text(), QStringLiteral("下载完成..."));
                ASSERT_EQ(form.savedFiles().size(), 1);
                saved = form.savedFiles();
                EXPECT_TRUE(form.LabResult->text().contains(saved[0]));
                EXPECT_TRUE(form.LabResult->text().contains(QStringLiteral("70000 字节")));
                EXPECT_EQ(form.ProgressBar->value(), form.ProgressBar->maximum());
                QFile got(saved[0]);
                ASSERT_TRUE(got.open(QIODevice::ReadOnly));
                EXPECT_EQ(got.readAll(), QByteArray(70000, 'z'));
                form.ChkKeep->setChecked(keep);
                form.BtnClose->click();
            }
            EXPECT_EQ(QFile::exists(saved[0]), keep);
            QFile::remove(saved[0]);
        }
    }
}

TEST_F(DownloadWindow, AnUnknownSizeShowsABusyBarUntilTheEnd)
{
    TDownloadTestForm form(item(http.url(QStringLiteral("/slowchunked"))));
    form.show();
    form.BtnDownload->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.ProgressBar->maximum() == 0; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.BtnClose->isEnabled(); }, 10000));
    EXPECT_EQ(form.LabInfo->text(), QStringLiteral("下载完成..."));
    EXPECT_GT(form.ProgressBar->maximum(), 0);
    EXPECT_EQ(form.ProgressBar->value(), form.ProgressBar->maximum());
}

TEST_F(DownloadWindow, FailuresSaveNothingAndStopEndsAStalledTransfer)
{
    {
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
        page.write("<html>nothing</html>");
        page.close();
        TDownloadTestForm form(item(http.url(QStringLiteral("/share.html")), TupDownKind::dkBAIDUNetDisk));
        form.show();
        runTest(form);
        EXPECT_TRUE(form.LabInfo->text().startsWith(QStringLiteral("f.bin下载失败")))
            << form.LabInfo->text().toStdString();
    }
    TDownloadTestForm form(item(http.url(QStringLiteral("/stall"))));
    form.show();
    form.BtnDownload->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.LabInfo->text() == QStringLiteral("开始下载..."); }, 10000));
    // While it runs the window does not close.
    form.reject();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.BtnStop->isEnabled());
    form.BtnStop->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.BtnClose->isEnabled(); }, 10000));
    EXPECT_EQ(form.LabInfo->text(), QStringLiteral("f.bin下载失败：已停止"));
    EXPECT_TRUE(form.savedFiles().isEmpty());
}

} // namespace
