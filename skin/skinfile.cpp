#include "skin/skinfile.h"

#include "framework/error.h"
#include "launcherlist/ciphers.h"
#include "launcherlist/keys.h"
#include "platform/zlibcodec.h"
#include "skin/launcherclasses.h"
#include "skin/launcherform.h"

#include <QFile>
#include <QSaveFile>

namespace vorn {

QByteArray encodeSkinLayers(const QByteArray &componentStream)
{
    return blowfishEncrypt(zlibCompress(componentStream, -1), keys::skinPassword());
}

QByteArray decodeSkinLayers(const QByteArray &data)
{
    if (data.size() < 8)
        throw Error(QStringLiteral("not a skin: %1 bytes are too few").arg(data.size()));
    const QByteArray compressed = blowfishDecrypt(data, keys::skinPassword());
    try {
        return zlibInflate(compressed, kMaxSkinStreamSize);
    } catch (const Error &e) {
        throw Error(QStringLiteral("not a skin, or a damaged one: %1").arg(e.message()));
    }
}

QByteArray skinBytes(TuForm &form)
{
    // Every saved skin opens centred in the launcher, but saving must not change the form being edited.
    const int position = form.position();
    form.setPosition(CustomForm::poDesktopCenter);
    QByteArray stream;
    try {
        stream = writeComponentStream(form);
    } catch (...) {
        form.setPosition(position);
        throw;
    }
    form.setPosition(position);
    return encodeSkinLayers(stream);
}

void writeSkin(TuForm &form, QIODevice &target)
{
    const QByteArray bytes = skinBytes(form);
    if (target.write(bytes) != bytes.size())
        throw Error(QStringLiteral("cannot write the skin: %1").arg(target.errorString()));
}

void writeSkinFile(TuForm &form, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("cannot create %1: %2").arg(path, file.errorString()));
    writeSkin(form, file);
    if (!file.commit())
        throw Error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

void readSkin(const QByteArray &data, TuForm &form, ReadReport *report)
{
    registerLauncherClasses();
    readComponentStream(decodeSkinLayers(data), form, report);
}

QByteArray readFileBounded(const QString &path, qsizetype maxSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    if (file.size() > maxSize)
        throw Error(QStringLiteral("%1 is larger than %2 MB").arg(path).arg(maxSize >> 20));
    QByteArray data = file.read(maxSize + 1);
    if (data.size() > maxSize || (data.isEmpty() && file.error() != QFile::NoError))
        throw Error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return data;
}

void readSkinFile(const QString &path, TuForm &form, ReadReport *report)
{
    readSkin(readFileBounded(path, kMaxSkinFileSize), form, report);
}

std::unique_ptr<TuForm> loadSkin(const QByteArray &data, ReadReport *report)
{
    auto form = newLauncherForm();
    readSkin(data, *form, report);
    return form;
}

std::unique_ptr<TuForm> loadSkinFile(const QString &path, ReadReport *report)
{
    return loadSkin(readFileBounded(path, kMaxSkinFileSize), report);
}

} // namespace vorn
