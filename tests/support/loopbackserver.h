#pragma once
// Starts tests/support/loopbackserver.py (HTTP with the special paths it lists, or anonymous FTP) on 127.0.0.1
// for the lifetime of the object, and keeps proxies away from loopback.
#include <QDir>
#include <QProcess>
#include <QString>

class LoopbackServer {
public:
    LoopbackServer(const char *kind, const QString &folder)
    {
        qputenv("no_proxy", "127.0.0.1,localhost");
        qputenv("NO_PROXY", "127.0.0.1,localhost");
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VORN_PYTHON),
                        {QStringLiteral(VORN_LOOPBACK_SERVER), QString::fromLatin1(kind), folder});
        if (!m_process.waitForStarted(10000))
            return;
        while (m_process.state() == QProcess::Running && !m_process.canReadLine())
            m_process.waitForReadyRead(10000);
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("PORT "))
            m_port = line.mid(5).toInt();
        m_scheme = QString::fromLatin1(kind);
    }
    ~LoopbackServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool running() const { return m_port > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:PORT" or "ftp://127.0.0.1:PORT", followed by `path`.
    QString url(const QString &path = {}) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(m_scheme).arg(m_port).arg(path);
    }

private:
    QProcess m_process;
    QString m_scheme;
    int m_port = 0;
};
