#pragma once
// Writing a file so that it is replaced only when complete. The data go to a temporary file beside the
// target, named ".NAME.vorn-tmp-PID-XXXXXX" (PID: the writing process; NAME shortened when the whole name
// would exceed the folder's longest file name), which is renamed over the target at commit; a failed or
// interrupted write leaves the previous file as it was. Only a regular file is ever replaced: a device,
// FIFO, socket or directory at the target is refused (as root, "-o /dev/null" must not destroy the device).
// A kill between writing and renaming leaves a temporary file behind; opening any target in the same folder
// removes this user's temporaries there whose process no longer runs (or, when its id has been taken by
// another process, that have not been written for an hour), and those of the same target in the older form
// ".NAME.vorn-tmp-XXXXXX" that are older than an hour.
#include <QFile>
#include <QString>

namespace vorn {

class AtomicFile {
public:
    enum Option {
        Durable = 0,     // the data reach the disk before the rename (fsync)
        SkipSync = 1,    // no fsync: still atomic for every reader, but a power loss may leave a short file
        Unbuffered = 2,  // writes go straight to the file (large pieces need no second copy)
        ReplaceLink = 4, // a symbolic link at the target is replaced by the file, never followed (files
                         // written into a folder, which must not reach outside it)
    };
    explicit AtomicFile(const QString &path, int options = Durable);
    ~AtomicFile(); // removes the temporary file unless committed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Checks the target and creates the temporary file. False with a message in *error when it cannot.
    bool open(QString *error);
    // The temporary file, open for writing (and seeking).
    QFile &device() { return m_file; }
    // Flushes the data to disk and renames the temporary file over the target.
    bool commit(QString *error);
    // Removes the temporary file now; the target stays as it was.
    void discard();

    // Why a write to `device` failed, for a message: "no space left on the device" for a full disk or an
    // exhausted quota, else the device's own error text.
    static QString writeErrorText(const QFileDevice &device);

    // The prefix of the temporary files of `path`'s target, without the folder: ".NAME.vorn-tmp-". The
    // writing process's id and six random characters follow ("PID-XXXXXX").
    static QString temporaryPrefix(const QString &path);
    // Age after which a temporary file is taken as left behind by a killed save even though a process of
    // its id runs (the id may have been given to another process since).
    static constexpr int kStaleSeconds = 3600;

private:
    QString m_path; // as given
    int m_options;
    QByteArray m_target, m_temporary; // encoded file names; m_target with symbolic links followed
    QFile m_file;
    bool m_committed = false;
    bool m_linkReplaced = false;
};

} // namespace vorn
