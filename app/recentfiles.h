#pragma once
// The files an operator used last (skins, launcher lists), newest first, at most ten of each, kept in the
// program's settings.
#include <QString>
#include <QStringList>

namespace vorn {

class RecentFiles {
public:
    static constexpr int kMax = 10;
    // `key` names the list in the settings ("recent/skins").
    explicit RecentFiles(QString key);
    QStringList list() const;
    // Moves `path` to the front (once, compared as absolute paths).
    void add(const QString &path);
    void remove(const QString &path);

private:
    void store(const QStringList &paths);
    QString m_key;
};

} // namespace vorn
