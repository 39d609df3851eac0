#include "sources/httpupdatetool.h"

namespace vorn {

THttpUpdateTool::THttpUpdateTool(TUpdateItem *item, const QString &targetFile)
    : TUpdateTool(item, targetFile), m_url(item->url().trimmed())
{
}

bool THttpUpdateTool::Download()
{
    return downloadToTarget(m_url, sources::Protocols::Web);
}

} // namespace vorn
