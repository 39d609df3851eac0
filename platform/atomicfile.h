#pragma once
// Writing a file so that it is replaced only when complete. The data go to a temporary file beside the
// target, named ".NAME.vorn-tmp-XXXXXX", which is renamed over the target at commit; a failed or
// interrupted write leaves the previous file as it was. Only a regular file is ever replaced: a device,
// FIFO, socket or directory at the target is refused (as root, "-o /dev/null" must not destroy the device).
// A kill between writing and renaming leaves a temporary file behind; opening the same target again
// removes those of its temporaries that are older than an hour and belong to the same user.
#include <QFile>
#include <QString>

namespace vorn {

class AtomicFile {
public:
    explicit AtomicFile(const QString &path);
    ~AtomicFile(); // removes the temporary file unless committed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Checks the target and creates the temporary file. False with a message in *error when it cannot.
    bool open(QString *error);
    // The temporary file, open for writing (and seeking).
    QFile &device() { return m_file; }
    // Flushes the data to disk and renames the temporary file over the target.
    bool commit(QString *error);

    // The prefix of the temporary files of `path`'s target, without the folder: ".NAME.vorn-tmp-".
    static QString temporaryPrefix(const QString &path);
    // Age after which a temporary file of the same target is taken as left behind by a killed save.
    static constexpr int kStaleSeconds = 3600;

private:
    void discard();

    QString m_path;                   // as given
    QByteArray m_target, m_temporary; // encoded file names; m_target with symbolic links followed
    QFile m_file;
    bool m_committed = false;
};

} // namespace vorn
