#pragma once
// The update tool of the FTP method: the item's address is an ftp:// address of the file (user and
// password, when needed, in the address).
#include "sources/updatetool.h"

namespace vorn {

class TFtpUpdateTool : public TUpdateTool {
public:
    explicit TFtpUpdateTool(TUpdateItem *item, const QString &targetFile = {});

    qint64 GetTotal() const override { return m_total; }
    bool Download() override;
};

} // namespace vorn
