/*
 * Keeps recovery copies of unsaved skins in one folder, each a pair of files sharing an id: the
 * skin's bytes and a JSON description holding the skin's path and the UTC time of writing. write
 * stores the pair, skin first, each atomically. pending walks the descriptions sorted by
 * modification time, sets broken pairs aside, drops copies the saved skin has outdated, and
 * returns the rest. remove and discard delete a pair by its id.
 */
#include "app/skinrecovery.h"

#include "framework/error.h"
#include "platform/textfile.h"
#include "skin/skinfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUuid>

namespace vorn {

namespace {

// A larger description is never read, so its time stays invalid and the pair is set aside as
// damaged.
constexpr qint64 kMaxDescriptionSize = 64 * 1024;

QString skinFileOf(const QString &folder, const QString &id)
{
    return QDir(folder).filePath(id + QStringLiteral(".vornskin"));
}

QString descriptionOf(const QString &folder, const QString &id)
{
    return QDir(folder).filePath(id + QStringLiteral(".json"));
}

void writeAtomically(const QString &path, const QByteArray &bytes)
{
    QString error;
    // Throwing here stops write before the description when the skin could not be stored.
    if (!textfile::atomicWrite(path, bytes, &error))
        throw Error(error);
}

} // namespace

SkinRecovery::SkinRecovery(QString folder) : m_folder(std::move(folder)) {}

QString SkinRecovery::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("recovery"));
}

SkinRecovery &SkinRecovery::defaultInstance()
{
    // One instance for the process, built on the first call.
    static SkinRecovery shared;
    return shared;
}

QString SkinRecovery::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void SkinRecovery::write(const QString &id, TuForm &form, const QString &skinPath) const
{
    if (!QDir().mkpath(m_folder))
        throw Error(QStringLiteral("Cannot create %1").arg(m_folder));
    // The skin first: a description always names a complete file.
    writeAtomically(skinFileOf(m_folder, id), skinBytes(form));
    QJsonObject description;
    description.insert(QStringLiteral("skin"), skinPath);
    // Millisecond UTC time that pending compares with the saved skin's modification time.
    description.insert(QStringLiteral("written"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    writeAtomically(descriptionOf(m_folder, id), QJsonDocument(description).toJson());
}

void SkinRecovery::remove(const QString &id) const
{
    QFile::remove(descriptionOf(m_folder, id));
    QFile::remove(skinFileOf(m_folder, id));
}

std::vector<SkinRecovery::Entry> SkinRecovery::pending(QStringList *problems) const
{
    std::vector<Entry> out;
    const QDir dir(m_folder);
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time)) {
        // For "abc.json" the id is "abc", which also names "abc.vornskin".
        const QString id = info.completeBaseName();
        Entry entry;
        entry.recoveryPath = skinFileOf(m_folder, id);
        QFile file(info.filePath());
        QJsonParseError parse{};
        QJsonObject description;
        // Unreadable or invalid JSON leaves an empty object, so entry.written comes out invalid
        // below.
        if (info.size() <= kMaxDescriptionSize && file.open(QIODevice::ReadOnly))
            description = QJsonDocument::fromJson(file.read(kMaxDescriptionSize), &parse).object();
        file.close();
        entry.skinPath = description.value(QStringLiteral("skin")).toString();
        entry.written =
            QDateTime::fromString(description.value(QStringLiteral("written")).toString(), Qt::ISODateWithMs);
        if (!entry.written.isValid() || !QFileInfo(entry.recoveryPath).isFile()) {
            if (problems)
                problems->append(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(keepAside(entry)),
                                                              QStringLiteral("自动保存的记录已损坏")));
            continue;
        }
        const QFileInfo skin(entry.skinPath);
        // Untitled copies (empty skinPath) are always offered; a skin modified at 10:01 outdates a
        // copy written at 10:00:00.500.
        if (!entry.skinPath.isEmpty() && skin.isFile() && skin.lastModified() >= entry.written) {
            discard(entry); // saved after the last autosave: nothing to recover
            continue;
        }
        out.push_back(entry);
    }
    return out;
}

QString SkinRecovery::keepAside(const Entry &entry) const
{
    const QString id = QFileInfo(entry.recoveryPath).completeBaseName();
    QString moved;
    for (const QString &file : {entry.recoveryPath, descriptionOf(m_folder, id)}) {
        if (!QFileInfo::exists(file))
            continue;
        const QString aside = file + QStringLiteral(".damaged");
        // Replaces an older .damaged file of the same name; the first moved path, or an empty
        // string when neither file exists, is returned for the problem message.
        QFile::remove(aside);
        QFile::rename(file, aside);
        if (moved.isEmpty())
            moved = aside;
    }
    return moved;
}

void SkinRecovery::discard(const Entry &entry) const
{
    remove(QFileInfo(entry.recoveryPath).completeBaseName());
}

} // namespace vorn
