#include "sources/albumupdatetool.h"

#include "sources/albumpicture.h"
#include "sources/pagescan.h"
#include "sources/sourcesettings.h"
#include "sources/targetwriter.h"

#include <QDir>

#include <algorithm>

namespace vorn {

bool albumParts(const QString &answer, std::vector<AlbumPart> *parts, QString *error)
{
    const QString nameMarker = QStringLiteral("\"picture_name\":\"");
    const QString addressMarker = QStringLiteral("\"img_src_ac\":\"");
    parts->clear();
    qsizetype at = 0;
    int names = 0;
    for (;;) {
        QString name, address;
        if (!sources::quotedAfter(answer, nameMarker, &name, &at))
            break;
        ++names;
        if (!sources::quotedAfter(answer, addressMarker, &address, &at))
            break;
        if (names > TAlbumUpdateTool::kMaxParts) {
            *error = QStringLiteral("相册的图片超过 %1 张").arg(TAlbumUpdateTool::kMaxParts);
            parts->clear();
            return false;
        }
        parts->push_back({sources::decodeJsonText(name), sources::decodeJsonText(address)});
    }
    if (names != int(parts->size())) {
        *error = QStringLiteral("相册中有 %1 个图片名称，却只有 %2 个图片地址").arg(names).arg(parts->size());
        parts->clear();
        return false;
    }
    if (parts->empty()) {
        *error = QStringLiteral("相册中没有图片");
        return false;
    }
    for (const AlbumPart &p : *parts)
        if (!sources::isWebAddress(p.imageUrl)) {
            *error = QStringLiteral("相册中的图片地址不是http或https地址：%1").arg(p.imageUrl);
            parts->clear();
            return false;
        }
    std::stable_sort(parts->begin(), parts->end(), [](const AlbumPart &a, const AlbumPart &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return true;
}

TAlbumUpdateTool::TAlbumUpdateTool(TUpdateItem *item, const QString &targetFile) : TUpdateTool(item, targetFile) {}

TAlbumUpdateTool::~TAlbumUpdateTool() = default;

void TAlbumUpdateTool::Analyse()
{
    m_parts.clear();
    QString page, sign;
    if (!HttpGetText(Item->url().trimmed(), &page))
        return;
    if (!sources::TextBetween(page, QStringLiteral("picSign: '"), QStringLiteral("'"), &sign) || sign.isEmpty()) {
        setError(QStringLiteral("相册页面中找不到picSign"));
        return;
    }
    QString answer;
    if (!HttpGetText(sources::albumHost() + QStringLiteral("/picture/detail/") + sources::queryValue(sign), &answer))
        return;
    std::vector<AlbumPart> parts;
    QString error;
    if (!albumParts(answer, &parts, &error)) {
        setError(error);
        return;
    }
    for (const AlbumPart &p : parts)
        m_parts.push_back(std::make_unique<TAlbumItem>(p.imageUrl));
}

bool TAlbumUpdateTool::Download()
{
    Succeeded = false;
    m_resolvedUrl = Item->url().trimmed();
    if (m_parts.empty())
        return fail(ErrorText().isEmpty() ? QStringLiteral("没有解析出相册图片") : ErrorText());
    if (OnBegin)
        OnBegin(Item);
    m_partsReceived = 0;
    const qint64 parts = qint64(m_parts.size());
    for (const auto &part : m_parts) {
        part->File.setFileTemplate(QDir(sources::scratchFolder()).filePath(QStringLiteral("tmpXXXXXX")));
        if (!part->File.open())
            return fail(QStringLiteral("无法创建临时文件：%1").arg(part->File.errorString()));
        sources::TransferRequest r0 = request(part->ImageUrl, sources::Protocols::Web);
        r0.maxBytes = std::min(r0.limits.maxFileBytes, kMaxPictureBytes);
        const sources::TransferResult r = sources::transfer(
            r0, [&](const char *data, qsizetype size) { return part->File.write(data, size) == size; });
        part->File.close();
        if (!r.ok)
            return fail(QStringLiteral("第 %1 张图片（%2）：%3").arg(m_partsReceived + 1).arg(part->ImageUrl, r.error));
        ++m_partsReceived;
        progress(parts, m_partsReceived);
    }
    if (OnEnd)
        OnEnd(Item);

    sources::TargetWriter writer(TempFileName);
    QString error;
    if (!writer.open(&error))
        return fail(error);
    const qint64 maxBytes = sources::transferLimits().maxFileBytes;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        if (Cancelled())
            return fail(QStringLiteral("已停止"));
        const std::optional<QByteArray> payload = sources::albumPayloadOfFile(m_parts[i]->File.fileName(), &error);
        if (!payload)
            return fail(QStringLiteral("第 %1 张图片：%2").arg(i + 1).arg(error));
        if (writer.size() + payload->size() > maxBytes)
            return fail(QStringLiteral("文件超过大小上限（%1 字节）").arg(maxBytes));
        if (!writer.write(payload->constData(), payload->size()))
            return fail(QStringLiteral("无法写入下载的文件：%1").arg(writer.writeError()));
    }
    m_received = writer.size();
    m_md5 = writer.md5Text();
    if (!writer.commit(Item->code(), &error))
        return fail(error);
    Succeeded = true;
    return true;
}

std::unique_ptr<TUpdateTool> CreateUpdateTool(TUpdateItem *item, const QString &targetFile)
{
    if (needsImageLibrary(item->downKind()))
        return std::make_unique<TAlbumUpdateTool>(item, targetFile);
    return CreateTransferUpdateTool(item, targetFile);
}

} // namespace vorn
