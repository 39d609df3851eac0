#include "app/designimportrun.h"

#include "app/designimportreport.h"
#include "designimport/designimport.h"
#include "framework/error.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"
#include "widgets/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryFile>

namespace vorn {

bool runDesignImport(QWidget *parent, const QString &designPath, DesignImportResult *result)
{
    QProgressDialog progress(QStringLiteral("正在导入 %1 ...").arg(QFileInfo(designPath).fileName()),
                             QStringLiteral("取消"), 0, 1, parent);
    progress.setWindowTitle(QStringLiteral("导入设计稿"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    bool cancelled = false;
    try {
        design::ImportReport report;
        // The layers are decoded one after the other on this thread; the dialog is served between them. A
        // design changed while it was read is refused with the command line's words.
        auto form = design::importDesignFile(designPath, &report, [&](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            QCoreApplication::processEvents();
            cancelled = progress.wasCanceled();
            return !cancelled;
        });
        QTemporaryFile temporary(QDir::temp().filePath(QStringLiteral("vorn-import-XXXXXX.vornskin")));
        temporary.setAutoRemove(false);
        if (!temporary.open())
            throw Error(QStringLiteral("无法写入临时文件: %1").arg(temporary.errorString()));
        writeSkin(*form, temporary);
        temporary.close();
        result->skinPath = temporary.fileName();
        // In the program's words, warnings first: a long report is shown cut short.
        result->report = designImportReportLines(report).join(u'\n');
    } catch (const Error &e) {
        progress.close();
        if (!cancelled)
            dialogs::error(parent, e.message());
        return false;
    }
    return true;
}

} // namespace vorn
