#include "platform/mappedfile.h"

#include "platform/inputfile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vorn {

MappedFile::~MappedFile()
{
    close();
}

bool MappedFile::open(const QString &path, QString *error, qint64 maxSize)
{
    close();
    QFile file;
    if (!openInputFile(file, path, error, maxSize))
        return false;
    const qint64 size = file.size();
    if (size == 0)
        return true;
#ifdef Q_OS_UNIX
    void *data = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, file.handle(), 0);
    if (data == MAP_FAILED) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::madvise(data, size_t(size), MADV_SEQUENTIAL);
    m_data = static_cast<const char *>(data);
    m_size = qsizetype(size);
    return true;
#else
#error "MappedFile needs the Windows side (MapViewOfFile) before a Windows build"
#endif
}

void MappedFile::release(qsizetype upTo)
{
#ifdef Q_OS_UNIX
    static const qsizetype page = qsizetype(::sysconf(_SC_PAGESIZE));
    const qsizetype end = std::min(upTo, m_size) / page * page;
    if (m_data && end > 0)
        ::madvise(const_cast<char *>(m_data), size_t(end), MADV_DONTNEED);
#else
    (void)upTo;
#endif
}

void MappedFile::close()
{
#ifdef Q_OS_UNIX
    if (m_data)
        ::munmap(const_cast<char *>(m_data), size_t(m_size));
#endif
    m_data = nullptr;
    m_size = 0;
}

} // namespace vorn
