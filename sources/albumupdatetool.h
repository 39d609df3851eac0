#pragma once
// The update tool of the picture-album method: the item's address is an album page whose pictures carry
// the file in their pixels, in parts ordered by picture name.
#include "sources/updatetool.h"

#include <QTemporaryFile>

#include <vector>

namespace vorn {

// One picture of an album: its address and, once fetched, the file it was saved to (deleted with it).
class TAlbumItem {
public:
    explicit TAlbumItem(QString imageUrl) : ImageUrl(std::move(imageUrl)) {}
    const QString ImageUrl;
    QTemporaryFile File;
};

class TAlbumUpdateTool : public TUpdateTool {
public:
    // More parts than this are refused: no real file needs them, and each costs a request.
    static constexpr int kMaxParts = 1000;
    // A picture file beyond this is refused while it arrives: its pixels are decoded in memory.
    static constexpr qint64 kMaxPictureBytes = qint64(64) << 20;

    explicit TAlbumUpdateTool(TUpdateItem *item, const QString &targetFile = {});
    ~TAlbumUpdateTool() override;

    qint64 GetTotal() const override { return qint64(m_parts.size()); }
    void Analyse() override;
    bool Download() override;

    const std::vector<std::unique_ptr<TAlbumItem>> &parts() const { return m_parts; }

private:
    int m_partsReceived = 0;
    std::vector<std::unique_ptr<TAlbumItem>> m_parts;
};

// The picture names and addresses of a picture detail answer, ordered by name (without regard to case).
// False, with *error set, when names and addresses do not pair up or there are too many.
struct AlbumPart {
    QString name, imageUrl;
};
bool albumParts(const QString &answer, std::vector<AlbumPart> *parts, QString *error);

} // namespace vorn
