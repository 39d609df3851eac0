/*
 * Builds a modal dialog that test-downloads one TUpdateItem with a TUpdateTool made for it and
 * reports the address, progress, MD5 check and saved file. A click on download creates the tool,
 * wires its callbacks and starts a QThread that runs NeedsUpdate, Analyse and Download. Every
 * callback and the final result are posted back through queued invokeMethod calls guarded by a
 * QPointer, so widgets are touched only on the window's thread and nothing runs once the window is
 * gone. finished joins and deletes the thread and releases the tool; done refuses to close while
 * m_thread is set and removes saved files unless the keep box is ticked.
 */
#include "listeditor/downloadtestwindow.h"

#include "framework/error.h"
#include "sources/pagescan.h"
#include "sources/updatetool.h"

#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace vorn {

namespace {

// "测试第 2 项“Data\\f.bin”（HTTP）": the row of the list, where the file goes and how it is fetched.
QString itemText(const TUpdateItem *item)
{
    // The two are joined with no separator added, so a path "Data\\" and a name "f.bin" give
    // "Data\\f.bin".
    const QString file = item->path() + item->fileName();
    // A download kind with no entry in the texts list falls back to the unknown-method text.
    const QString method = downKindTexts().value(int(item->downKind()), QStringLiteral("未知下载方式"));
    // An item outside a collection has no row number, so the index part is left out.
    if (!item->collection())
        return QStringLiteral("测试“%1”（%2）").arg(file, method);
    // index() counts from zero and the operator counts from one, so index 1 shows as 第 2 项.
    return QStringLiteral("测试第 %1 项“%2”（%3）").arg(item->index() + 1).arg(file, method);
}

// An address in a read-only field: it can be long and has no spaces to wrap at, and the operator may want
// to copy it.
QLineEdit *addressField(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    // Taken by a click only: the focus stays on the buttons, also when they are disabled during a test.
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

} // namespace

TDownloadTestForm::TDownloadTestForm(TUpdateItem *item, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_item(item)
{
    setObjectName(QStringLiteral("TDownloadTestForm"));
    setWindowTitle(QStringLiteral("更新项测试"));
    auto *layout = new QVBoxLayout(this);
    LabItem = new QLabel(this);
    LabItem->setObjectName(QStringLiteral("LabItem"));
    // The labels and the bar share one fixed width, which gives word wrap a width to break at
    // under the fixed-size layout.
    LabItem->setFixedWidth(427);
    LabItem->setWordWrap(true);
    LabItem->setTextFormat(Qt::PlainText);
    LabItem->setText(itemText(item));
    auto *addresses = m_addresses = new QFormLayout;
    EdtUrl = addressField(this, "EdtUrl");
    EdtUrl->setText(sources::displayAddress(item->url()));
    // Cursor position 0 shows the start of a long address rather than its end.
    EdtUrl->setCursorPosition(0);
    addresses->addRow(QStringLiteral("地址"), EdtUrl);
    EdtResolved = addressField(this, "EdtResolved");
    addresses->addRow(QStringLiteral("实际下载"), EdtResolved);
    // The row stays hidden until finished finds a resolved address that differs from the item's.
    addresses->setRowVisible(EdtResolved, false);
    LabInfo = new QLabel(this);
    LabInfo->setObjectName(QStringLiteral("LabInfo"));
    LabInfo->setFixedWidth(427);
    LabInfo->setWordWrap(true);
    // Reserving one line here (two for LabResult) keeps the space even while the label is empty.
    LabInfo->setMinimumHeight(LabInfo->fontMetrics().height());
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFixedWidth(427);
    ProgressBar->setTextVisible(false);
    LabResult = new QLabel(this);
    LabResult->setObjectName(QStringLiteral("LabResult"));
    LabResult->setFixedWidth(427);
    LabResult->setWordWrap(true);
    LabResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabResult->setMinimumHeight(LabResult->fontMetrics().height() * 2);
    layout->addWidget(LabItem);
    layout->addLayout(addresses);
    layout->addWidget(LabInfo);
    layout->addWidget(ProgressBar);
    layout->addWidget(LabResult);

    auto *buttons = new QHBoxLayout;
    ChkKeep = new QCheckBox(QStringLiteral("保留下载的文件"), this);
    ChkKeep->setObjectName(QStringLiteral("ChkKeep"));
    BtnDownload = new QPushButton(QStringLiteral("下载"), this);
    BtnDownload->setObjectName(QStringLiteral("BtnDownload"));
    BtnStop = new QPushButton(QStringLiteral("停止"), this);
    BtnStop->setObjectName(QStringLiteral("BtnStop"));
    BtnStop->setEnabled(false);
    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    // Close is the default, and download and stop are kept from becoming default when they get
    // focus, so Enter goes to Close.
    BtnClose->setDefault(true);
    BtnDownload->setAutoDefault(false);
    BtnStop->setAutoDefault(false);
    buttons->addWidget(ChkKeep);
    buttons->addStretch();
    buttons->addWidget(BtnDownload);
    buttons->addWidget(BtnStop);
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);
    setTabOrder(BtnDownload, BtnStop);
    setTabOrder(BtnStop, BtnClose);
    // SetFixedSize sizes the dialog to its contents and keeps the operator from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtnDownload, &QPushButton::clicked, this, &TDownloadTestForm::BtnDownloadClick);
    connect(BtnStop, &QPushButton::clicked, this, &TDownloadTestForm::BtnStopClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TDownloadTestForm::~TDownloadTestForm()
{
    // If a test is still running, the tool is cancelled and the thread joined before either is
    // destroyed; without the wait, the worker would go on using a deleted tool.
    if (m_thread) {
        m_tool->Cancel();
        m_thread->wait();
        delete m_thread;
    }
}

void TDownloadTestForm::testItem(QWidget *parent, TUpdateItem *item)
{
    // The form lives on the stack, and exec blocks until the dialog closes, which done allows only
    // while no test runs.
    TDownloadTestForm form(item, parent);
    form.exec();
}

void TDownloadTestForm::setRunning(bool running)
{
    BtnDownload->setEnabled(!running);
    BtnClose->setEnabled(!running);
    BtnStop->setEnabled(running);
}

void TDownloadTestForm::BtnDownloadClick()
{
    // A click while a thread exists is ignored, so only one test runs at a time.
    if (m_thread)
        return;
    LabResult->clear();
    try {
        // An Error from CreateUpdateTool is shown in LabInfo and the window stays idle.
        m_tool = CreateUpdateTool(m_item);
    } catch (const Error &e) {
        LabInfo->setText(QStringLiteral("下载出错：") + e.message());
        return;
    }
    // A null tool leaves the window idle without a message.
    if (!m_tool)
        return;
    setRunning(true);
    LabInfo->setText(QStringLiteral("开始测试下载..."));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);

    // Everything the tool reports is handed to this window's thread, in order.
    QPointer<TDownloadTestForm> self(this);
    // This runs on the worker thread; total and done are copied into the queued lambda, which runs
    // on the window's thread.
    m_tool->OnProgress = [self](TUpdateItem *, qint64 total, qint64 done) {
        QMetaObject::invokeMethod(
            self,
            [self, total, done] {
                if (self)
                    self->showProgress(total, done);
            },
            Qt::QueuedConnection);
    };
    const auto show = [self](const QString &text) {
        QMetaObject::invokeMethod(
            self,
            [self, text] {
                if (self)
                    self->LabInfo->setText(text);
            },
            Qt::QueuedConnection);
    };
    m_tool->OnMessage = [show](TUpdateItem *, const QString &text) { show(text); };
    // The check always answers that an update is needed, so NeedsUpdate does not end the test
    // before the download.
    m_tool->OnCheck = [](TUpdateItem *, bool &needsUpdate) { needsUpdate = true; };
    // The temporary file is kept while the test runs; finished decides whether it is deleted.
    m_tool->DeleteTempFile = false;

    // The worker gets a raw pointer. m_tool lives until finished or the destructor, and both join
    // the thread first.
    TUpdateTool *tool = m_tool.get();
    m_thread = QThread::create([self, tool, show] {
        bool ok = false;
        QString error;
        try {
            // NeedsUpdate, Analyse and Download run in that order; a throw at any step skips the
            // rest and becomes the error text.
            tool->NeedsUpdate();
            show(QStringLiteral("开始解析..."));
            tool->Analyse();
            show(QStringLiteral("开始下载..."));
            ok = tool->Download();
        } catch (const Error &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        // The result is posted after an Error or std::exception too, so the window leaves the
        // running state in those cases as well.
        QMetaObject::invokeMethod(
            self,
            [self, ok, error] {
                if (self)
                    self->finished(ok, error);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

void TDownloadTestForm::BtnStopClick()
{
    if (m_tool)
        m_tool->Cancel();
}

void TDownloadTestForm::showProgress(qint64 total, qint64 done)
{
    if (total < 0) { // size unknown: a busy indicator rather than a bar that means nothing
        ProgressBar->setRange(0, 0);
        return;
    }
    // The bar counts in ints; files and totals are 64-bit, so show thousandths.
    ProgressBar->setRange(0, 1000);
    // For example, done 1,500,000,000 of a total of 3,000,000,000 gives 500 thousandths; a done
    // past the total is capped at 1000, and a zero total shows 0.
    ProgressBar->setValue(total > 0 ? int(std::min<qint64>(done, total) * 1000 / total) : 0);
}

void TDownloadTestForm::finished(bool ok, const QString &error)
{
    // The queued finish arrives as the thread function ends, so wait returns quickly. The thread
    // is then deleted and m_thread cleared, which lets done close the window again.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // Where the test went: an album or a share page resolves to another address than the item's.
    const QString resolved = sources::displayAddress(m_tool->ResolvedUrl());
    EdtResolved->setText(resolved);
    EdtResolved->setCursorPosition(0);
    // Both addresses pass through displayAddress, so they are compared in the same shown form.
    m_addresses->setRowVisible(EdtResolved, !resolved.isEmpty() && resolved != EdtUrl->text());
    if (!error.isEmpty()) {
        LabInfo->setText(QStringLiteral("下载出错：") + error);
    } else if (ok) {
        // A download only completes when its MD5 matches the item's value, if the item gives one.
        const QString code = m_item->code();
        if (code.isEmpty())
            LabInfo->setText(QStringLiteral("下载完成。列表中没有填写 MD5 值，文件未经校验。"));
        else if (m_tool->Md5Text().compare(code, Qt::CaseInsensitive) == 0)
            LabInfo->setText(QStringLiteral("下载完成，文件的 MD5 值与列表中的一致。"));
        else
            LabInfo->setText(QStringLiteral("下载完成，但文件的 MD5 值与列表中的 %1 不符。").arg(code));
        ProgressBar->setRange(0, 1000);
        ProgressBar->setValue(1000);
        // Only successful downloads are recorded for removal at close.
        m_savedFiles << m_tool->TempFileName;
        LabResult->setText(
            QStringLiteral("已保存：%1（%2 字节，MD5 %3）")
                .arg(m_tool->TempFileName, QLocale::c().toString(m_tool->ReceivedBytes()), m_tool->Md5Text()));
    }
    if (ProgressBar->maximum() == 0) // a busy indicator must not go on after the end
        ProgressBar->setRange(0, 100);
    // A failed test leaves nothing behind.
    m_tool->DeleteTempFile = !ok;
    m_tool.reset();
    setRunning(false);
}

void TDownloadTestForm::done(int result)
{
    if (m_thread)
        return; // a test is running: "停止" ends it first
    // Unless the keep box is ticked, every file saved by a completed test is removed as the dialog
    // closes, whether by accept or reject, since both end in done.
    if (!ChkKeep->isChecked()) {
        for (const QString &file : std::as_const(m_savedFiles))
            QFile::remove(file);
        m_savedFiles.clear();
    }
    QDialog::done(result);
}

} // namespace vorn
