/*
 * Keeps a newest-first list of absolute paths under one settings key. Each call reads and rewrites
 * the settings afresh, so separate objects on the same key stay in step.
 */
#include "app/recentfiles.h"

#include <QFileInfo>
#include <QSettings>

namespace vorn {

RecentFiles::RecentFiles(QString key) : m_key(std::move(key)) {}

QStringList RecentFiles::list() const
{
    QStringList paths = QSettings().value(m_key).toStringList();
    paths.removeAll(QString());
    return paths.mid(0, kMax);
}

void RecentFiles::add(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = list();
    // Removing before prepending moves a repeated path to the front instead of duplicating it; an
    // eleventh path pushes the oldest out.
    paths.removeAll(absolute);
    paths.prepend(absolute);
    store(paths.mid(0, kMax));
}

void RecentFiles::remove(const QString &path)
{
    QStringList paths = list();
    paths.removeAll(QFileInfo(path).absoluteFilePath());
    store(paths);
}

void RecentFiles::store(const QStringList &paths)
{
    QSettings().setValue(m_key, paths);
}

} // namespace vorn
