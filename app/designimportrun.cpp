#include "app/designimportrun.h"

#include "designimport/designimport.h"
#include "framework/error.h"
#include "platform/mappedfile.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"
#include "widgets/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryFile>

namespace vorn {

namespace {
constexpr qint64 kMaxDesignFileSize = qint64(2) << 30;
}

bool runDesignImport(QWidget *parent, const QString &designPath, DesignImportResult *result)
{
    MappedFile file;
    QString error;
    if (!file.open(designPath, &error, kMaxDesignFileSize)) {
        dialogs::error(parent, error);
        return false;
    }
    QProgressDialog progress(QStringLiteral("正在导入 %1 ...").arg(QFileInfo(designPath).fileName()),
                             QStringLiteral("取消"), 0, 1, parent);
    progress.setWindowTitle(QStringLiteral("导入设计稿"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    bool cancelled = false;
    try {
        const auto design = design::readDesign(file.bytes());
        progress.setMaximum(int(design->layers.size()));
        design::ImportReport report;
        // The layers are decoded one after the other on this thread; the dialog is served between them.
        auto form = design::importDesign(*design, &report, [&](int done, int) {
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
        result->report = design::reportText(report);
    } catch (const Error &e) {
        progress.close();
        if (!cancelled)
            dialogs::error(parent, QStringLiteral("%1: %2").arg(QFileInfo(designPath).fileName(), e.message()));
        return false;
    }
    return true;
}

} // namespace vorn
