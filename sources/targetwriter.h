#pragma once
// Writes a download into a file beside its target and replaces the target only when the file is complete,
// not empty and, when the item names an MD5, has that MD5. A failed or abandoned download leaves the
// target as it was and no partial file behind. The MD5 is computed while the bytes arrive.
#include "launcherlist/cryptoprimitives.h"

#include <QSaveFile>
#include <QString>

namespace vorn::sources {

class TargetWriter {
public:
    explicit TargetWriter(const QString &target);

    bool open(QString *error);
    bool write(const char *data, qsizetype size);
    qint64 size() const { return m_size; }
    // The MD5 of everything written, 32 upper-case hex digits; nothing may be written afterwards.
    QString md5Text();

    // Commits when the file is not empty and matches `code` (compared without regard to case; empty:
    // no check); otherwise discards it. False with *error set when it was not committed.
    bool commit(const QString &code, QString *error);

private:
    QSaveFile m_file;
    crypto::Md5 m_md5;
    QString m_md5Text;
    qint64 m_size = 0;
};

} // namespace vorn::sources
