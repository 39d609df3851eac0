#pragma once
// The update tool of the HTTP method: the item's address is the file itself.
#include "sources/updatetool.h"

namespace vorn {

class THttpUpdateTool : public TUpdateTool {
public:
    explicit THttpUpdateTool(TUpdateItem *item, const QString &targetFile = {});

    qint64 GetTotal() const override { return m_total; }
    bool Download() override;

protected:
    QString m_url; // the address to download; the cloud-disk tools put the resolved one here
};

} // namespace vorn
