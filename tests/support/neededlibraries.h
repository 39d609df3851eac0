#pragma once
// The shared libraries a built program names in its dynamic section (`readelf -d`), for the tests that keep
// heavy libraries out of a program's start. Nothing when readelf is not available.
#include <QByteArray>
#include <QProcess>
#include <QString>

#include <optional>

inline std::optional<QByteArray> neededLibraries(const QString &program)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
    if (!readelf.waitForFinished(60000) || readelf.exitCode() != 0)
        return std::nullopt;
    return readelf.readAllStandardOutput();
}
