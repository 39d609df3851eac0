#pragma once
// The environment settings: the folders of the game client, its resources and the history files, the boss
// key and the address of a remote service. One object lives for the whole run; it is kept in
// "IDEConfig.xml" through the XML object storage (one element per published property, in declaration
// order, under the root element "IDEConfig").
#include "framework/persistent.h"

#include <QString>

namespace vorn {

class IDEConfig : public Persistent {
    VORN_CLASS
public:
    IDEConfig();

    QString clientPath() const { return m_clientPath; }
    QString resourcePath() const { return m_resourcePath; }
    QString historyPath() const { return m_historyPath; }
    quint16 hotKey() const { return m_hotKey; }
    QString remoteAddr() const { return m_remoteAddr; }
    int remotePort() const { return m_remotePort; }
    QString remotePass() const { return m_remotePass; }
    void setClientPath(const QString &v) { setProperty(QStringLiteral("ClientPath"), v); }
    void setResourcePath(const QString &v) { setProperty(QStringLiteral("ResourcePath"), v); }
    void setHistoryPath(const QString &v) { setProperty(QStringLiteral("HistroyPath"), v); }
    void setHotKey(quint16 v) { setProperty(QStringLiteral("HotKey"), std::int64_t(v)); }

    // The history folder a fresh installation uses: "History" under the current folder.
    static QString defaultHistoryPath();

    // Where the settings are kept: on Windows "IDEConfig.xml" in the current folder, elsewhere in the
    // user's configuration folder (a program's own folder is not writable once installed).
    QString filePath() const;
    void setFilePath(const QString &path) { m_filePath = path; }

    // Writes the settings file through a temporary file; throws Error when it cannot be written.
    void save() const;
    // Takes the values of an existing settings file. A missing file changes nothing; a file that is too
    // large, not well formed or carries a document type declaration changes nothing and returns its
    // reason; properties the file lacks keep their values.
    QString load();
    // The same for the bytes of a settings file.
    QString loadXml(const QByteArray &bytes);

    // The settings file's bytes: UTF-8, one element per line.
    QByteArray toXml() const;

private:
    QString m_clientPath, m_resourcePath, m_historyPath;
    quint16 m_hotKey;
    QString m_remoteAddr;
    int m_remotePort = 16888;
    QString m_remotePass;
    QString m_filePath;
};

// Adds the folder separator to `path` unless it already ends in one.
QString withTrailingSeparator(const QString &path);

} // namespace vorn
