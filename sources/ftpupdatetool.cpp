#include "sources/ftpupdatetool.h"

namespace vorn {

TFtpUpdateTool::TFtpUpdateTool(TUpdateItem *item, const QString &targetFile) : TUpdateTool(item, targetFile) {}

bool TFtpUpdateTool::Download()
{
    return downloadToTarget(Item->url().trimmed(), sources::Protocols::Ftp);
}

} // namespace vorn
