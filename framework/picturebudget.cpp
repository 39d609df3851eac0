/*
 * take charges bytes only when they fit into what is left and counts a refusal otherwise, and give
 * returns bytes without letting the used total fall below zero.
 */
#include "framework/picturebudget.h"

#include <algorithm>

namespace vorn {

qint64 PictureBudget::configuredBytes()
{
    bool ok = false;
    const qint64 v = qEnvironmentVariable("VORN_PICTURE_BUDGET_BYTES").trimmed().toLongLong(&ok, 10);
    return ok && v > 0 ? v : kDefaultBytes;
}

bool PictureBudget::take(qint64 bytes)
{
    if (bytes < 0 || bytes > available()) {
        refuse();
        return false;
    }
    m_used += bytes;
    return true;
}

void PictureBudget::give(qint64 bytes)
{
    m_used = std::max<qint64>(0, m_used - bytes);
}

} // namespace vorn
