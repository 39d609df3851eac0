#pragma once
// Reading members of a zip archive from its central directory, as OpenRaster files are stored. Stored and
// deflated members only; no encryption, no multi-disk or zip64 archives. Every offset and size is checked
// against the archive, and a member is inflated to at most the size its entry gives (and a caller's bound),
// with its CRC-32 checked.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace vorn::design {

class ZipArchive {
public:
    // Indexes the archive in `bytes`, which must stay valid while the archive is used. Throws vorn::Error.
    explicit ZipArchive(QByteArrayView bytes);

    struct Entry {
        QString name;
        quint16 method = 0, flags = 0;
        quint32 crc = 0;
        qint64 compressedSize = 0, size = 0, localOffset = 0;
    };
    const std::vector<Entry> &entries() const { return m_entries; }
    const Entry *find(const QString &name) const;
    // The member's bytes. Throws vorn::Error when it is damaged or bigger than maxSize.
    QByteArray read(const Entry &entry, qint64 maxSize) const;
    // The first `count` bytes of the member (fewer when it is shorter or damaged), unchecked.
    QByteArray head(const Entry &entry, qint64 count) const;
    // The member's bytes as stored, without copying, when it is stored uncompressed; else an empty view.
    QByteArrayView storedView(const Entry &entry) const;

    static constexpr int kMaxEntries = 65535;

private:
    QByteArrayView dataOf(const Entry &entry) const;
    QByteArrayView m_bytes;
    std::vector<Entry> m_entries;
};

} // namespace vorn::design
