/*
 * Converts between launcher forms and skin bytes: a form's component stream is zlib-compressed and
 * then enciphered with the skin password, and reading peels the layers in reverse before reading
 * the stream into a form. Writing goes through skinComponentStream, which writes the stream with a
 * centred position, then encodeSkinLayers; files are written through an AtomicFile that is
 * committed only after every byte is written. Reads are bounded, the file by kMaxSkinFileSize and
 * the inflated stream by kMaxSkinStreamSize.
 */
#include "skin/skinfile.h"

#include "crypto/ciphers.h"
#include "crypto/keys.h"
#include "framework/error.h"
#include "platform/atomicfile.h"
#include "platform/textfile.h"
#include "platform/zlibcodec.h"
#include "skin/launcherclasses.h"
#include "skin/launcherform.h"

namespace vorn {

QByteArray encodeSkinLayers(const QByteArray &componentStream)
{
    return blowfishEncryptInPlace(zlibCompress(componentStream, -1), keys::skinPassword());
}

QByteArray encodeSkinLayers(QByteArray &&componentStream)
{
    QByteArray stream = std::move(componentStream);
    QByteArray compressed = zlibCompress(stream, -1);
    stream = QByteArray(); // not needed while the cipher layer is made
    return blowfishEncryptInPlace(std::move(compressed), keys::skinPassword());
}

QByteArray decodeSkinLayers(QByteArray &&data)
{
    QByteArray enciphered = std::move(data);
    // Less than one 8-byte Blowfish block is refused before deciphering.
    if (enciphered.size() < 8)
        throw Error(QStringLiteral("not a skin: %1 bytes are too few").arg(enciphered.size()));
    // Deciphered in place: the compressed layer takes the enciphered bytes' buffer.
    const QByteArray compressed = blowfishDecryptInPlace(std::move(enciphered), keys::skinPassword());
    try {
        return zlibInflate(compressed, kMaxSkinStreamSize);
    } catch (const Error &e) {
        throw Error(QStringLiteral("not a skin, or a damaged one: %1").arg(e.message()));
    }
}

QByteArray decodeSkinLayers(const QByteArray &data)
{
    // Copies, then takes the moving overload.
    return decodeSkinLayers(QByteArray(data));
}

QByteArray skinComponentStream(TuForm &form)
{
    // Every saved skin opens centred in the launcher, but saving must not change the form being edited.
    const int position = form.position();
    form.setPosition(CustomForm::poDesktopCenter);
    QByteArray stream;
    try {
        stream = writeComponentStream(form);
    } catch (...) {
        // The position is restored on both paths, so a failed write leaves the form as it was.
        form.setPosition(position);
        throw;
    }
    form.setPosition(position);
    return stream;
}

QByteArray skinBytes(TuForm &form)
{
    return encodeSkinLayers(skinComponentStream(form));
}

void writeSkin(TuForm &form, QIODevice &target)
{
    const QByteArray bytes = skinBytes(form);
    // A short write is an error; a file device gets AtomicFile's text for its write error.
    if (target.write(bytes) != bytes.size()) {
        auto *file = qobject_cast<QFileDevice *>(&target);
        throw Error(QStringLiteral("cannot write the skin: %1")
                        .arg(file ? AtomicFile::writeErrorText(*file) : target.errorString()));
    }
}

void writeSkinFile(TuForm &form, const QString &path)
{
    AtomicFile file(path);
    QString error;
    if (!file.open(&error))
        throw Error(error);
    writeSkin(form, file.device());
    // Only commit replaces path, and it is not reached when writeSkin throws.
    if (!file.commit(&error))
        throw Error(error);
}

void readSkin(const QByteArray &data, TuForm &form, ReadReport *report)
{
    // Classes are registered before each read so the stream's class names can be resolved.
    registerLauncherClasses();
    readComponentStream(decodeSkinLayers(data), form, report);
}

QByteArray readFileBounded(const QString &path, qsizetype maxSize)
{
    QByteArray data;
    QString error;
    if (!textfile::readBytes(path, &data, &error, maxSize))
        throw Error(error);
    return data;
}

void readSkinFile(const QString &path, TuForm &form, ReadReport *report)
{
    readSkin(readFileBounded(path, kMaxSkinFileSize), form, report);
}

std::unique_ptr<TuForm> loadSkin(const QByteArray &data, ReadReport *report)
{
    auto form = newLauncherForm();
    // If reading throws, the unique_ptr deletes the half-read form.
    readSkin(data, *form, report);
    return form;
}

std::unique_ptr<TuForm> loadSkinFile(const QString &path, ReadReport *report)
{
    return loadSkin(readFileBounded(path, kMaxSkinFileSize), report);
}

} // namespace vorn
