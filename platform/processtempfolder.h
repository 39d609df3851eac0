#pragma once
// A temporary folder of this process alone: "vorn-UID-PID" in the temporary folder, made readable by its
// user only. It goes with its files when the object is destroyed, and also when the process is ended by
// SIGTERM, SIGINT or SIGHUP; making one removes the folders that ended processes of the same user left
// behind (after a crash or SIGKILL).
#include <QString>

namespace vorn {

// True while a process with this id exists (also one of another user). Files named after their owner
// process (temporary folders, the atomic writer's temporaries) go once it no longer runs.
bool processIsRunning(qint64 pid);

class ProcessTempFolder {
public:
    ProcessTempFolder();
    ~ProcessTempFolder();
    ProcessTempFolder(const ProcessTempFolder &) = delete;
    ProcessTempFolder &operator=(const ProcessTempFolder &) = delete;

    // Empty when the folder could not be made.
    QString path() const { return m_path; }
    // The path of a file `name` in the folder; the file is removed with the folder. At most kMaxFiles names.
    QString filePath(const QString &name);

    static constexpr int kMaxFiles = 8;
    // The folder of the one object that exists now; empty when there is none. Code that needs scratch
    // files puts them there when it can, so that a killed run leaves nothing in the temporary folder.
    static QString activePath();
    // The folder name's prefix: "vorn-UID-".
    static QString namePrefix();
    // Removes the folders that ended processes of this user left behind, as making a folder does; for a
    // program that makes none at start. Writes nothing when there are none.
    static void removeLeftovers();

private:
    QString m_path;
};

} // namespace vorn
