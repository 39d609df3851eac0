#pragma once
// Helpers of the launcher generation tests: icon files made with QImage, and running the independent
// Debian tools (icoutils' wrestool, mingw's objdump) on what the program writes.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QtEndian>

#include <vector>

namespace testutil {

// An ICO file whose images are PNGs of the given sizes, laid out as a tool writes them: the directory,
// then the images in order. Each image is filled with its own colour.
inline QByteArray makeIco(const std::vector<int> &sizes)
{
    std::vector<QByteArray> images;
    for (size_t i = 0; i < sizes.size(); ++i) {
        QImage image(sizes[i], sizes[i], QImage::Format_ARGB32);
        image.fill(QColor::fromHsv(int(i * 70) % 360, 200, 220));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        images.push_back(png);
    }
    QByteArray ico(6 + 16 * qsizetype(images.size()), '\0');
    qToLittleEndian<quint16>(1, ico.data() + 2);
    qToLittleEndian<quint16>(quint16(images.size()), ico.data() + 4);
    quint32 offset = quint32(ico.size());
    for (size_t i = 0; i < images.size(); ++i) {
        char *e = ico.data() + 6 + 16 * i;
        e[0] = char(sizes[i] >= 256 ? 0 : sizes[i]);
        e[1] = e[0];
        qToLittleEndian<quint16>(1, e + 4);
        qToLittleEndian<quint16>(32, e + 6);
        qToLittleEndian<quint32>(quint32(images[i].size()), e + 8);
        qToLittleEndian<quint32>(offset, e + 12);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &png : images)
        ico += png;
    return ico;
}

struct ToolRun {
    bool started = false;
    int code = -1;
    QByteArray out, err;
};

inline ToolRun runTool(const QString &program, const QStringList &args)
{
    ToolRun r;
    if (program.isEmpty())
        return r;
    QProcess p;
    p.start(program, args);
    r.started = p.waitForStarted(10000);
    if (!r.started)
        return r;
    p.waitForFinished(60000);
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

inline QString wrestool()
{
    return QStringLiteral(VORN_WRESTOOL);
}
inline QString objdump()
{
    return QStringLiteral(VORN_OBJDUMP);
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace testutil
