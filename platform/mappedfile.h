#pragma once
// A regular file read through a read-only memory mapping, for readers that go through a big file once from
// front to back: the pages behind the reader can be given back (release), so the text of a skin holding
// large pictures never sits in memory whole. Opened with the checks of openInputFile.
//
// A file that another program shortens while it is mapped would kill the process with SIGBUS at the first
// page past its new end. The mapping is guarded instead: such a page reads as zero bytes, and intact()
// tells afterwards that the file changed, so the reader fails with a message rather than the process.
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
    // True when what was read is the file as it was opened: no page was found cut off, and its size and
    // modification time are those it had. Ask after reading, before trusting what was read.
    bool intact() const;
    // Unmaps the file.
    void close();

private:
    const char *m_data = nullptr;
    qsizetype m_size = 0;
    int m_fd = -1;
    int m_slot = -1; // the guard's record of this mapping
    qint64 m_mtimeNs = 0;
};

} // namespace vorn
