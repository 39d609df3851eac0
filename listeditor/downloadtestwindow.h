#pragma once
// The window in which the operator test-downloads one update item the way a launcher fetches it. The
// transfer runs on a worker thread so that the window stays responsive and "停止" can end it; messages
// and progress come back to the window in the order the tool sends them. The window names the item and the
// address under test, and a completed test says whether the file matched the item's MD5 value.
#include <QDialog>
#include <QStringList>

#include <memory>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;

namespace vorn {

class TUpdateItem;
class TUpdateTool;

class TDownloadTestForm : public QDialog {
    Q_OBJECT
public:
    TDownloadTestForm(TUpdateItem *item, QWidget *parent = nullptr);
    ~TDownloadTestForm() override;

    // Shows the window modally for `item`.
    static void testItem(QWidget *parent, TUpdateItem *item);

    void BtnDownloadClick();
    void BtnStopClick();
    bool running() const { return m_thread != nullptr; }
    // The files that completed tests saved; removed when the window closes unless "保留下载的文件" is ticked.
    QStringList savedFiles() const { return m_savedFiles; }

    // Which item is tested: its row, file and method; then its address (a password in it hidden) and, once
    // a test has resolved it, the address actually fetched when that is another one.
    QLabel *LabItem;
    QLineEdit *EdtUrl;
    QLineEdit *EdtResolved;
    QLabel *LabInfo;
    QLabel *LabResult;
    QProgressBar *ProgressBar;
    QCheckBox *ChkKeep;
    QPushButton *BtnDownload;
    QPushButton *BtnStop;
    QPushButton *BtnClose;

public Q_SLOTS:
    void done(int result) override;

private:
    void showProgress(qint64 total, qint64 done);
    void finished(bool ok, const QString &error);
    void setRunning(bool running);

    TUpdateItem *m_item;
    QFormLayout *m_addresses;
    std::unique_ptr<TUpdateTool> m_tool;
    QThread *m_thread = nullptr;
    QStringList m_savedFiles;
};

} // namespace vorn
