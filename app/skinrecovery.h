#pragma once
// Crash recovery for skins: every modified skin is written now and then (the skin tab does it every 60
// seconds) to a recovery file in the user's data folder, through the same atomic writer as a save. A clean
// save or close removes it; the next start offers to restore every recovery file newer than its skin. A
// recovery file that cannot be read is reported and kept aside, never deleted without a word.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace vorn {

class TuForm;

class SkinRecovery {
public:
    static constexpr int kIntervalMs = 60 * 1000;

    struct Entry {
        QString recoveryPath; // the written skin
        QString skinPath;     // the skin it stands for; empty for an untitled design
        QDateTime written;
    };

    explicit SkinRecovery(QString folder = defaultFolder());
    // "recovery" in the user's data folder.
    static QString defaultFolder();
    // The one every skin tab and the start use; tests point it at a folder of their own.
    static SkinRecovery &defaultInstance();
    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // A name for one document's recovery file, unique in this run.
    static QString newId();
    // Writes `form` as the recovery of document `id`; throws Error when it cannot be written.
    void write(const QString &id, TuForm &form, const QString &skinPath) const;
    void remove(const QString &id) const;

    // The recovery files a start should offer: those newer than their skin (every one of an untitled
    // design). Older ones are removed; ones that cannot be understood are kept aside (renamed with
    // ".damaged") and named in *problems.
    std::vector<Entry> pending(QStringList *problems) const;
    // Moves a recovery file aside after it could not be read; returns where it went.
    QString keepAside(const Entry &entry) const;
    // Forgets an offered entry (restored or declined).
    void discard(const Entry &entry) const;

private:
    QString m_folder;
};

} // namespace vorn
