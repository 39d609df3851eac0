// The Windows side of ProcessTempFolder; processtempfolder.cpp is the POSIX one (CMake builds one of the two).
// The folder is "vorn-PID" in the user's own temporary folder, which other users cannot enter. It goes with
// the object, and with the process when a console program is ended by Ctrl+C, Ctrl+Break or its console
// closing (the console control handler stands in for the signals). Folders of ended processes are removed
// when the next one is made.
#include "platform/processtempfolder.h"

#include <QDir>
#include <QFileInfo>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace vorn {

namespace {

// What the control handler removes, prepared beforehand as wide-character paths.
constexpr qsizetype kPathCapacity = 4096;
wchar_t g_folder[kPathCapacity];
wchar_t g_files[ProcessTempFolder::kMaxFiles][kPathCapacity];
volatile LONG g_fileCount = 0;

void removeRegistered()
{
    for (LONG i = 0; i < g_fileCount; ++i)
        DeleteFileW(g_files[i]);
    if (g_folder[0])
        RemoveDirectoryW(g_folder);
}

BOOL WINAPI onConsoleEvent(DWORD)
{
    removeRegistered();
    return FALSE; // the next handler, the system's, ends the process as it would have
}

bool copyPath(wchar_t *to, const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (native.size() >= kPathCapacity)
        return false;
    to[native.toWCharArray(to)] = 0;
    return true;
}

// Removes the folders of ended processes (links and junctions are left alone).
void removeStaleFolders(const QDir &temp)
{
    const QString prefix = ProcessTempFolder::namePrefix();
    for (const QString &name : temp.entryList({prefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        bool ok = false;
        const qulonglong pid = name.mid(prefix.size()).toULongLong(&ok);
        const QFileInfo info(temp.filePath(name));
        if (!ok || pid == 0 || pid > MAXDWORD || pid == GetCurrentProcessId() || processIsRunning(qint64(pid)) ||
            info.isSymbolicLink() || info.isJunction())
            continue;
        QDir(info.filePath()).removeRecursively();
    }
}

} // namespace

bool processIsRunning(qint64 pid)
{
    if (pid <= 0 || pid > qint64(MAXDWORD))
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED; // it runs, as someone else
    DWORD code = 0;
    const bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
}

QString ProcessTempFolder::activePath()
{
    return g_folder[0] ? QDir::fromNativeSeparators(QString::fromWCharArray(g_folder)) : QString();
}

QString ProcessTempFolder::namePrefix()
{
    return QStringLiteral("vorn-");
}

void ProcessTempFolder::removeLeftovers()
{
    removeStaleFolders(QDir(QDir::tempPath()));
}

ProcessTempFolder::ProcessTempFolder()
{
    const QDir temp(QDir::tempPath());
    removeStaleFolders(temp);
    const QString path = temp.filePath(namePrefix() + QString::number(GetCurrentProcessId()));
    if (g_folder[0] || !copyPath(g_folder, path))
        return; // one folder per process
    if (!CreateDirectoryW(g_folder, nullptr)) {
        g_folder[0] = 0; // a folder already there is not ours to use
        return;
    }
    m_path = path;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

ProcessTempFolder::~ProcessTempFolder()
{
    if (m_path.isEmpty())
        return;
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    removeRegistered();
    g_fileCount = 0;
    g_folder[0] = 0;
}

QString ProcessTempFolder::filePath(const QString &name)
{
    if (m_path.isEmpty() || g_fileCount >= kMaxFiles)
        return {};
    const QString path = QDir(m_path).filePath(name);
    if (!copyPath(g_files[g_fileCount], path))
        return {};
    g_fileCount = g_fileCount + 1;
    return path;
}

} // namespace vorn
