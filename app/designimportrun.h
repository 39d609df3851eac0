#pragma once
// 登陆器 › 导入设计稿: reads a layered design (PSD, OpenRaster) with a progress dialog that can cancel the
// import, and writes the launcher form made from it into a temporary skin the main window opens as a new,
// untitled and unsaved tab.
#include <QString>

class QWidget;

namespace vorn {

struct DesignImportResult {
    QString skinPath; // the temporary skin; the caller removes it once opened
    QString report;   // what each layer became
};

// Asks nothing: imports `designPath`. False when it failed (reported) or was cancelled (silently).
bool runDesignImport(QWidget *parent, const QString &designPath, DesignImportResult *result);

} // namespace vorn
