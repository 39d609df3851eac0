#pragma once
// A regular file read through a read-only memory mapping, for readers that go through a big file once from
// front to back: the pages behind the reader can be given back (release), so the text of a skin holding
// large pictures never sits in memory whole. Opened with the checks of openInputFile.
#include <QByteArrayView>
#include <QString>

namespace vorn {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // Maps the file at `path` (at most maxSize bytes). False with a message in *error when it cannot.
    bool open(const QString &path, QString *error, qint64 maxSize);
    QByteArrayView bytes() const { return {m_data, m_size}; }
    // Gives back the pages before byte `upTo`; reading them again reads them from the file again.
    void release(qsizetype upTo);
    // Unmaps the file.
    void close();

private:
    const char *m_data = nullptr;
    qsizetype m_size = 0;
};

} // namespace vorn
