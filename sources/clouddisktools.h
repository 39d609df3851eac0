#pragma once
// The update tools of the two cloud-disk methods: the item's address is the share page of a file; the
// tool finds the file's direct address in that page (and, for 360, in the answer of the service's
// download-information address) and then downloads like the HTTP tool.
#include "sources/httpupdatetool.h"

namespace vorn {

class TBAIDUStoreUpdateTool : public THttpUpdateTool {
public:
    using THttpUpdateTool::THttpUpdateTool;
    void Analyse() override;
    bool Download() override;

private:
    bool m_analysed = false;
};

class T360StoreUpdateTool : public THttpUpdateTool {
public:
    using THttpUpdateTool::THttpUpdateTool;
    void Analyse() override;
    bool Download() override;

private:
    bool m_analysed = false;
};

} // namespace vorn
