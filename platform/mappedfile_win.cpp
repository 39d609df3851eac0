// The Windows side of MappedFile; mappedfile.cpp is the POSIX one (CMake builds one of the two). The file is
// checked by openInputFile, then mapped through a handle of its own, whose size is checked again: the bound
// holds for the bytes actually mapped. The view outlives both handles.
#include "platform/mappedfile.h"

#include "platform/inputfile.h"

#include <QDir>
#include <QFile>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>

namespace vorn {

MappedFile::~MappedFile()
{
    close();
}

bool MappedFile::open(const QString &path, QString *error, qint64 maxSize)
{
    close();
    {
        QFile file;
        if (!openInputFile(file, path, error, maxSize))
            return false;
    }
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, why);
        return false;
    };
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(qt_error_string());
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        const QString why = qt_error_string();
        CloseHandle(file);
        return fail(why);
    }
    if ((maxSize >= 0 && size.QuadPart > maxSize) || size.QuadPart > std::numeric_limits<qsizetype>::max()) {
        CloseHandle(file);
        return fail(QStringLiteral("it is larger than %1 bytes").arg(maxSize >= 0 ? maxSize : qint64(SIZE_MAX)));
    }
    if (size.QuadPart == 0) {
        CloseHandle(file);
        return true; // an empty file cannot be mapped; it reads as no bytes
    }
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void *data = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, SIZE_T(size.QuadPart)) : nullptr;
    const QString why = data ? QString() : qt_error_string();
    if (mapping)
        CloseHandle(mapping);
    CloseHandle(file);
    if (!data)
        return fail(why);
    m_data = static_cast<const char *>(data);
    m_size = qsizetype(size.QuadPart);
    return true;
}

void MappedFile::release(qsizetype upTo)
{
    static const qsizetype page = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return qsizetype(info.dwPageSize);
    }();
    const qsizetype end = std::min(upTo, m_size) / page * page;
    // Unlocking pages that were never locked takes them out of the working set (the call then reports that
    // they were not locked): the clean pages of the view are given back and read from the file again when
    // touched.
    if (m_data && end > 0)
        VirtualUnlock(const_cast<char *>(m_data), SIZE_T(end));
}

void MappedFile::close()
{
    if (m_data)
        UnmapViewOfFile(m_data);
    m_data = nullptr;
    m_size = 0;
}

} // namespace vorn
