#include "sources/clouddisktools.h"

#include "sources/pagescan.h"
#include "sources/sourcesettings.h"

namespace vorn {

namespace {

// The page carries the direct link inside a script string holding JSON: `\"dlink\":\"…\"`, escaped twice.
QString baiduMarker()
{
    return QStringLiteral("\\\"dlink\\\":\\\"");
}
QString downloadUrlMarker()
{
    return QStringLiteral("downloadurl\":\"");
}

} // namespace

void TBAIDUStoreUpdateTool::Analyse()
{
    m_analysed = false;
    QString page, raw;
    if (!HttpGetText(m_url, &page))
        return;
    if (!sources::quotedAfter(page, baiduMarker(), &raw)) {
        setError(QStringLiteral("分享页面中找不到下载地址（dlink）"));
        return;
    }
    // The value ends before the escaped closing quote: drop that escape's backslash, then undo both levels.
    if (raw.endsWith(u'\\'))
        raw.chop(1);
    const QString address = sources::decodeJsonText(sources::decodeJsonText(raw));
    if (!sources::isWebAddress(address)) {
        setError(QStringLiteral("分享页面中的下载地址不是http或https地址：%1").arg(address));
        return;
    }
    m_url = address;
    m_analysed = true;
}

bool TBAIDUStoreUpdateTool::Download()
{
    if (!m_analysed)
        return fail(ErrorText().isEmpty() ? QStringLiteral("没有解析出下载地址") : ErrorText());
    return THttpUpdateTool::Download();
}

void T360StoreUpdateTool::Analyse()
{
    m_analysed = false;
    QString page;
    if (!HttpGetText(m_url, &page))
        return;
    QString shortUrl, fileNumber;
    sources::TextBetween(page, QStringLiteral("surl : '"), QStringLiteral("',"), &shortUrl);
    sources::TextBetween(page, QStringLiteral("nid : '"), QStringLiteral("',"), &fileNumber);
    if (shortUrl.isEmpty() || fileNumber.isEmpty()) {
        setError(QStringLiteral("分享页面中找不到文件信息（surl、nid）"));
        return;
    }
    const QString info = sources::yunpan360Host() + QStringLiteral("/share/downloadfile?nid=") +
                         sources::queryValue(fileNumber) + QStringLiteral("&shorturl=") + sources::queryValue(shortUrl);
    QString answer, raw;
    if (!HttpGetText(info, &answer))
        return;
    if (!sources::quotedAfter(answer, downloadUrlMarker(), &raw)) {
        setError(QStringLiteral("下载信息中找不到下载地址（downloadurl）"));
        return;
    }
    const QString address = sources::decodeJsonText(raw);
    if (!sources::isWebAddress(address)) {
        setError(QStringLiteral("下载信息中的地址不是http或https地址：%1").arg(address));
        return;
    }
    m_url = address;
    m_analysed = true;
}

bool T360StoreUpdateTool::Download()
{
    if (!m_analysed)
        return fail(ErrorText().isEmpty() ? QStringLiteral("没有解析出下载地址") : ErrorText());
    return THttpUpdateTool::Download();
}

} // namespace vorn
