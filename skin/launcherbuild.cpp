/*
 * Writes launcher executables: the template image, with an icon put in when asked, then the
 * enciphered skin, the embedded files as entries, and finally a doubly enciphered trailer record
 * and a footer. A Run carries one request. checkedTrailer refuses bad inputs before any output is
 * opened, embeddedItems plans the entries, and build writes everything through an AtomicFile that
 * is committed after the footer. buildLaunchers checks every request and prepares each distinct
 * template image, builds the first launcher in full, then writes each later one by copying the
 * first one's skin and entries between its own image and trailer. IVs come from content digests,
 * so equal inputs give equal bytes.
 */
#include "skin/launcherbuild.h"

#include "crypto/ciphers.h"
#include "crypto/keys.h"
#include "framework/error.h"
#include "platform/atomicfile.h"
#include "platform/inputfile.h"
#include "platform/parallelzlib.h"
#include "platform/peresources.h"
#include "platform/zlibcodec.h"
#include "skin/channeloptions.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/launchertemplate.h"
#include "skin/skinfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace vorn {

namespace {

// Offsets and lengths in the trailer and in entry headers are qint32, so each size is checked
// against this.
constexpr qint64 kMaxInt32 = std::numeric_limits<qint32>::max();
// Icon files over 64 MB are not read.
constexpr qint64 kMaxIconFileSize = 64 << 20;
// Uncompressed entries and the bodies in writeAround are copied 1 MB at a time.
constexpr qint64 kCopyChunk = 1 << 20;

// Used when a file's size at opening, while reading, or at its end differs from the size it was
// planned with.
Error changedWhileEmbedding(const QString &fileName, qint64 expected)
{
    return Error(QStringLiteral("Cannot embed %1: it changed while it was read (its size is no longer the %2 "
                                "bytes it had); build again once it stays as it is.")
                     .arg(fileName)
                     .arg(expected));
}

// The same inputs make the same launcher, byte for byte, so that a rebuild can be compared with what was
// shipped. The cipher layers therefore take their IV from a digest of what they encipher instead of from
// the random generator; the only thing that leaks is that two launchers carry the same bytes, which anyone
// holding both sees anyway.
QByteArray contentIv(QByteArrayView plain, QByteArrayView layer)
{
    // The layer label is hashed first, so the same bytes under different layers get different IVs.
    // The first 8 bytes are kept, Blowfish's block size.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(layer);
    hash.addData(plain);
    return hash.result().first(8);
}

QByteArray launcherSkinBytes(TuForm &form)
{
    QByteArray compressed = zlibCompress(skinComponentStream(form), -1);
    // The IV depends on the compressed skin, so it changes with any change to the form.
    const QByteArray iv = contentIv(compressed, "skin");
    return detail::blowfishEncryptInPlaceWithIv(std::move(compressed), keys::skinPassword(), iv);
}

QByteArray launcherTrailer(const QByteArray &record)
{
    const QByteArray inner =
        detail::blowfishEncryptWithIv(record, keys::trailerInnerPassword(), contentIv(record, "inner"));
    // The outer layer's IV comes from the inner ciphertext, so both IVs follow from the record
    // alone.
    return detail::blowfishEncryptWithIv(inner, keys::trailerOuterPassword(), contentIv(inner, "outer"));
}

class Run {
public:
    // A null observer is replaced by m_silent, a default BuildObserver, so observer calls always
    // have a target.
    Run(TuForm &form, const BuildRequest &request, BuildObserver *observer)
        : m_form(form), m_request(request), m_observer(observer ? observer : &m_silent),
          m_compressor(compressionOptions(request))
    {
    }

    BuildResult build();
    TrailerRecord checkedTrailer();
    QByteArray templateImage(BuildResult &result);
    // The template image as another run of the same batch made it.
    void usePreparedImage(const QByteArray *image) { m_preparedImage = image; }
    // Another launcher of a batch: this run's template image and trailer around the skin data and entries
    // that `first` carries from `bodyAt` on, `bodySize` bytes.
    BuildResult writeAround(const QString &first, qint64 bodyAt, qint64 bodySize, const BuildResult &firstResult);

private:
    // size is the file's size when it was planned; writeEntry compares it with the size found on
    // opening.
    struct Item {
        QString fileName;
        EmbeddedEntryHeader header;
        qint64 size = 0;
    };

    // Counts one of kBuildSteps for the observer.
    void advance() { m_observer->progress(++m_step, kBuildSteps); }
    void checkCancel()
    {
        if (m_observer->cancelRequested())
            throw Error(QStringLiteral("The build was cancelled."));
    }
    void write(QIODevice &out, const char *data, qint64 size)
    {
        // A short write is treated as a failure, with the file's own write error text.
        if (out.write(data, size) != size)
            throw Error(QStringLiteral("Cannot write %1: %2").arg(m_request.outputPath, errorText(out)));
    }
    static QString errorText(QIODevice &out)
    {
        // File devices get AtomicFile's wording of the error; any other device its errorString.
        auto *file = qobject_cast<QFileDevice *>(&out);
        return file ? AtomicFile::writeErrorText(*file) : out.errorString();
    }
    void write(QIODevice &out, const QByteArray &bytes) { write(out, bytes.constData(), bytes.size()); }

    static ZlibStreamOptions compressionOptions(const BuildRequest &request)
    {
        ZlibStreamOptions options;
        // Entries are compressed at level 9, on as many threads as the request asks for.
        options.level = 9;
        options.threads = request.threads;
        return options;
    }

    std::vector<Item> embeddedItems();
    void writeEntry(QFile &out, const Item &item, BuildResult &result);

    TuForm &m_form;
    // Held by reference: the request must outlive the Run. buildLaunchers keeps its runs only
    // while its request vector lives.
    const BuildRequest &m_request;
    BuildObserver m_silent;
    BuildObserver *m_observer;
    int m_step = 0;
    qint64 m_embedDone = 0, m_embedTotal = 0;
    // One set of compression threads and buffers, and one copy buffer, for all the entries of the build.
    ZlibCompressor m_compressor;
    QByteArray m_copyBuffer;
    // Points into buildLaunchers' image list, whose reserve keeps the address valid while further
    // images are added.
    const QByteArray *m_preparedImage = nullptr;
};

// The template image with the icon replaced when the icon file applies.
QByteArray Run::templateImage(BuildResult &result)
{
    const QString &iconPath = m_request.iconPath;
    // An empty type name counts as a missing file; an empty iconPath counts the same way.
    const QString type = iconPath.isEmpty() ? QString() : fileTypeName(iconPath);
    if (type.isEmpty()) {
        // A required icon that is missing is an error; an optional one leaves the template as
        // carried.
        if (m_request.iconRequired)
            throw Error(QStringLiteral("The icon file %1 does not exist.").arg(iconPath));
        return m_request.templateImage;
    }
    if (!isRegularFile(iconPath)) {
        if (m_request.iconRequired)
            throw Error(QStringLiteral("The icon file %1 is %2, not an icon file.").arg(iconPath, type));
        m_observer->note(
            QStringLiteral("%1 is %2, not an icon file; the template keeps its own icon.").arg(iconPath, type));
        return m_request.templateImage;
    }
    const QByteArray icon = readFileBounded(iconPath, kMaxIconFileSize);
    // Only bytes with an icon header reach replaceIcon; anything else follows the same required or
    // optional split.
    if (!pe::hasIconHeader(icon)) {
        if (m_request.iconRequired)
            throw Error(QStringLiteral("%1 is not an icon file.").arg(iconPath));
        m_observer->note(QStringLiteral("%1 is not an icon file; the template keeps its own icon.").arg(iconPath));
        return m_request.templateImage;
    }
    try {
        QByteArray image = pe::replaceIcon(m_request.templateImage, icon);
        // Set only when replaceIcon succeeds, so result reports whether this run changed the icon.
        result.iconReplaced = true;
        return image;
    } catch (const Error &e) {
        throw Error(QStringLiteral("Cannot put the icon %1 into the launcher: %2").arg(iconPath, e.message()));
    }
}

// The items to embed, with their headers checked before anything is written.
std::vector<Run::Item> Run::embeddedItems()
{
    std::vector<Item> items;
    const TEmbeddedFiles *files = m_form.embeddedFiles();
    // Entries with no file name are skipped silently, and missing files with a note. Non-regular
    // files, the output itself, headers that cannot be encoded, and uncompressed files over 2 GB
    // stop the build.
    for (int i = 0; i < files->count(); ++i) {
        const TEmbeddedFileItem *item = files->item(i);
        if (item->fileName().isEmpty())
            continue;
        const QString type = fileTypeName(item->fileName());
        if (type.isEmpty()) {
            m_observer->note(
                QStringLiteral("The embedded file %1 does not exist; it is left out.").arg(item->fileName()));
            continue;
        }
        // A launcher without a file the operator asked for is a failed build, not a successful one.
        if (!isRegularFile(item->fileName()))
            throw Error(QStringLiteral("Cannot embed %1: it is %2; only regular files are embedded.")
                            .arg(item->fileName(), type));
        if (isSameFile(item->fileName(), m_request.outputPath))
            throw Error(QStringLiteral("Cannot embed %1: it is the launcher being written.").arg(item->fileName()));
        const QFileInfo info(item->fileName());
        Item entry;
        entry.fileName = item->fileName();
        entry.header.path = item->path();
        entry.header.fileName = fileNamePart(item->fileName());
        entry.header.compressed = item->zlib();
        entry.header.replace = item->replace();
        entry.size = info.size();
        try {
            // Encoded once only to find texts that cannot be encoded; the bytes are thrown away.
            encodeEmbeddedHeader(entry.header);
        } catch (const Error &e) {
            throw Error(QStringLiteral("Cannot embed %1: %2").arg(entry.fileName, e.message()));
        }
        // Uncompressed entries are limited by their size here; compressed ones only once their
        // output is known, while they are written.
        if (!entry.header.compressed && entry.size > kMaxInt32)
            throw Error(QStringLiteral("Cannot embed %1: %2 bytes are more than an entry can hold (2 GB); "
                                       "compress it or split it.")
                            .arg(entry.fileName)
                            .arg(entry.size));
        // The total that embedProgress reports against.
        m_embedTotal += entry.size;
        items.push_back(entry);
    }
    return items;
}

// Header with the length 0, the data streamed from the file, then the length filled in. At most the size
// the file had when opened is read, so a growing file or a device cannot make the entry endless; a file
// whose size moves while it is read (shrinks, grows, or differs from the size it was planned with) fails
// the build, since the launcher would carry a copy that is neither the old file nor the new one.
void Run::writeEntry(QFile &out, const Item &item, BuildResult &result)
{
    QFile file;
    // A file that cannot be opened is reported to the observer and left out, and the build goes
    // on.
    if (!openInputFile(file, item.fileName, nullptr)) {
        m_observer->message(buildtext::cannotEmbed + item.fileName);
        return;
    }
    const qint64 size = file.size();
    if (size != item.size)
        throw changedWhileEmbedding(item.fileName, item.size);
    // Empty files produce no entry and are not counted.
    if (size == 0)
        return;

    // The header is written with length 0, and its position is kept so that the real length can be
    // written over it afterwards.
    const qint64 headerAt = out.pos();
    EmbeddedEntryHeader header = item.header;
    write(out, encodeEmbeddedHeader(header));
    qint64 remaining = size;
    // Each read asks for at most what is left of the planned size. A 0 while bytes remain means
    // the file shrank; once everything is read, a probe byte or a changed size means it grew.
    const StreamReader read = [&](char *buffer, qint64 maxSize) -> qint64 {
        checkCancel();
        const qint64 n = file.read(buffer, std::min(maxSize, remaining));
        if (n < 0)
            throw Error(QStringLiteral("Cannot read %1: %2").arg(item.fileName, file.errorString()));
        // maxSize > 0 keeps a zero-sized request from being taken for the end of the file.
        if (n == 0 && remaining > 0 && maxSize > 0)
            throw changedWhileEmbedding(item.fileName, size);
        if (n == 0 && remaining == 0) {
            // Everything announced is read: the file must end here too.
            char probe;
            if (file.read(&probe, 1) != 0 || file.size() != size)
                throw changedWhileEmbedding(item.fileName, size);
        }
        remaining -= n;
        m_embedDone += n;
        m_observer->embedProgress(m_embedDone, m_embedTotal);
        return n;
    };
    qint64 written = 0;
    // Counts the bytes actually stored (compressed or not) and stops once they pass 2 GB, since
    // the header length is a qint32.
    const StreamWriter put = [&](const char *data, qint64 n) {
        written += n;
        if (written > kMaxInt32)
            throw Error(QStringLiteral("Cannot embed %1: its compressed data exceed 2 GB, more than an entry "
                                       "can hold.")
                            .arg(item.fileName));
        write(out, data, n);
    };
    if (header.compressed) {
        m_compressor.compress(read, put);
    } else {
        // Allocated once and reused for every uncompressed entry of the run and for writeAround.
        if (m_copyBuffer.isEmpty())
            m_copyBuffer.resize(kCopyChunk);
        // The loop ends at the read that returns 0, after the end-of-file probe has run.
        while (qint64 n = read(m_copyBuffer.data(), m_copyBuffer.size()))
            put(m_copyBuffer.constData(), n);
    }

    header.length = qint32(written);
    const qint64 end = out.pos();
    // The position is restored after the header is rewritten, so the next entry follows this one.
    if (!out.seek(headerAt))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(m_request.outputPath, errorText(out)));
    write(out, encodeEmbeddedHeader(header));
    if (!out.seek(end))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(m_request.outputPath, errorText(out)));
    // Only entries actually written are counted.
    ++result.embeddedEntries;
}

} // namespace

// A server list is a TuTreeView or TuServerCombobox, a start button a TuStartBtton. The text for a
// missing server list comes first, then the one for a missing start button; both present gives an
// empty string.
QString missingLauncherPart(const TuForm &form)
{
    bool serverList = false, startButton = false;
    for (const Component *c : form.components()) {
        serverList = serverList || dynamic_cast<const TuTreeView *>(c) || dynamic_cast<const TuServerCombobox *>(c);
        startButton = startButton || dynamic_cast<const TuStartBtton *>(c);
    }
    return !serverList ? buildtext::noServerList : !startButton ? buildtext::noStartButton : QString();
}

namespace {

// Everything that can be refused is checked before the output exists: the inputs, the template and the
// texts of the trailer record.
TrailerRecord Run::checkedTrailer()
{
    // The files the build reads without being named (the icon, the configured template, the channel
    // options) are inputs as well.
    for (const QString &input : {m_request.iconPath, launcherTemplatePath(), m_request.optionsPath})
        if (!input.isEmpty() && isSameFile(input, m_request.outputPath))
            throw Error(QStringLiteral("The output %1 is the input %2; writing it would destroy the input.")
                            .arg(m_request.outputPath, input));
    // The template must begin with "MZ", the start of a Windows executable, and fit a qint32 size.
    const QByteArray &carried = m_request.templateImage;
    if (!carried.startsWith("MZ"))
        throw Error(QStringLiteral("The launcher template is not a Windows executable."));
    if (carried.size() > kMaxInt32)
        throw Error(QStringLiteral("The launcher template is larger than 2 GB."));
    const QString listTemplate = m_request.options.gamelsturl;
    const std::array<QString, 3> addresses = listAddresses(listTemplate, m_request.options.channel);
    // Formatting with two different numbers tells whether the template has a placeholder ("%%s" has none).
    if (!listTemplate.isEmpty() &&
        formatListAddressTemplate(listTemplate, 0) == formatListAddressTemplate(listTemplate, 1))
        m_observer->note(QStringLiteral("The list address template holds no \"%s\"; the channel number is not part "
                                        "of the list addresses."));
    TrailerRecord trailer;
    trailer.title = launcherTitle(m_request.game.shortcutName);
    trailer.listAddresses = addresses;
    trailer.game.shortcutName = m_request.game.shortcutName;
    trailer.game.listAddressTemplate = listTemplate;
    trailer.game.signKey = m_request.options.signkey;
    trailer.game.promotion = m_request.options.extension;
    trailer.game.channel = m_request.options.channel;
    // Encoded here only for the checks it makes on the texts; the real bytes are made once the
    // skin offset and length are filled in.
    encodeTrailerRecord(trailer);
    return trailer;
}

BuildResult Run::build()
{
    BuildResult result;
    advance();

    const QString missing = missingLauncherPart(m_form);
    advance();
    // A missing part is reported and the progress jumps to its end, but the build still goes on.
    if (!missing.isEmpty()) {
        m_observer->progress(kBuildSteps, kBuildSteps);
        m_observer->message(missing);
    }

    // Channel 0 returns with built false and nothing written; buildLaunchers turns that into an
    // error.
    if (m_request.game.channel == 0) {
        m_observer->message(buildtext::channelRefused);
        return result;
    }
    advance();

    TrailerRecord trailer = checkedTrailer();
    const QByteArray &carried = m_request.templateImage;
    const std::vector<Item> items = embeddedItems();
    const QByteArray image = m_preparedImage ? *m_preparedImage : templateImage(result);
    // A prepared image that differs from the template means another run already put the icon in.
    result.iconReplaced = result.iconReplaced || (m_preparedImage && *m_preparedImage != carried);
    const QByteArray skin = launcherSkinBytes(m_form);
    // Written as a subtraction so the check itself cannot overflow: an image of 2,147,000,000
    // bytes leaves room for a skin of at most 483,647.
    if (image.size() > kMaxInt32 - skin.size())
        throw Error(QStringLiteral("The launcher template and the skin together exceed 2 GB."));

    AtomicFile output(m_request.outputPath);
    QString error;
    if (!output.open(&error))
        throw Error(error);
    QFile &out = output.device();
    advance();
    write(out, image);

    // The image is written from offset 0, so the skin starts at the image's size.
    trailer.skinOffset = qint32(out.pos());
    trailer.skinLength = qint32(skin.size());
    write(out, skin);
    advance();

    // Entries follow the skin directly, which lets writeAround copy skin and entries as one range.
    for (const Item &item : items)
        writeEntry(out, item, result);
    advance();

    advance();
    write(out, launcherTrailer(encodeTrailerRecord(trailer)));
    write(out, launcherFooter(quint32(carried.size())));
    result.size = out.pos();
    if (!output.commit(&error))
        throw Error(error);
    m_observer->progress(kBuildSteps, kBuildSteps);

    result.built = true;
    result.skinOffset = trailer.skinOffset;
    result.skinLength = trailer.skinLength;
    return result;
}

BuildResult Run::writeAround(const QString &first, qint64 bodyAt, qint64 bodySize, const BuildResult &firstResult)
{
    // Runs the same checks as build, although buildLaunchers has already run them.
    TrailerRecord trailer = checkedTrailer();
    const QByteArray &carried = m_request.templateImage;
    BuildResult result;
    const QByteArray image = m_preparedImage ? *m_preparedImage : templateImage(result);
    // Compared with the template directly, since this run never replaces the icon itself when an
    // image was prepared for it.
    result.iconReplaced = image != carried;
    if (image.size() > kMaxInt32 - firstResult.skinLength)
        throw Error(QStringLiteral("The launcher template and the skin together exceed 2 GB."));
    QFile body;
    // The first launcher is read back from the skin offset on.
    if (!openInputFile(body, first, nullptr) || !body.seek(bodyAt))
        throw Error(QStringLiteral("Cannot read %1 again: %2").arg(first, body.errorString()));
    AtomicFile output(m_request.outputPath);
    QString error;
    if (!output.open(&error))
        throw Error(error);
    QFile &out = output.device();
    write(out, image);
    trailer.skinOffset = qint32(out.pos());
    // The skin is copied unchanged, so its length is the first launcher's and only its offset
    // moves with this image's size.
    trailer.skinLength = qint32(firstResult.skinLength);
    if (m_copyBuffer.isEmpty())
        m_copyBuffer.resize(kCopyChunk);
    for (qint64 left = bodySize; left > 0;) {
        checkCancel();
        const qint64 n = body.read(m_copyBuffer.data(), std::min<qint64>(left, m_copyBuffer.size()));
        // A read ending before bodySize bytes means the first launcher changed since it was
        // written.
        if (n <= 0)
            throw Error(
                QStringLiteral("Cannot read %1 again: it changed while the other launchers were written.").arg(first));
        write(out, m_copyBuffer.constData(), n);
        left -= n;
    }
    write(out, launcherTrailer(encodeTrailerRecord(trailer)));
    write(out, launcherFooter(quint32(carried.size())));
    result.size = out.pos();
    if (!output.commit(&error))
        throw Error(error);
    result.built = true;
    result.skinOffset = trailer.skinOffset;
    result.skinLength = trailer.skinLength;
    // The copied entries are the first launcher's, so their count is too.
    result.embeddedEntries = firstResult.embeddedEntries;
    return result;
}

} // namespace

std::vector<BuildResult> buildLaunchers(TuForm &form, const std::vector<BuildRequest> &requests,
                                        BuildObserver *observer)
{
    std::vector<BuildResult> results;
    if (requests.empty())
        return results;
    // Every launcher is checked, and every distinct icon put into the template, before the first file is
    // written: a batch refused half-way would leave some channels built and others not.
    struct Image {
        const BuildRequest *request;
        QByteArray bytes;
    };
    std::vector<Image> images;
    // Reserved to the request count so that pointers to the images' bytes stay valid as further
    // images are added.
    images.reserve(requests.size());
    std::vector<const QByteArray *> imageOf;
    std::vector<std::unique_ptr<Run>> runs;
    QStringList outputs;
    for (const BuildRequest &request : requests) {
        // Both channel numbers are checked, since build() tests the game record's and the options
        // give the trailer's.
        if (request.game.channel == 0 || request.options.channel == 0)
            throw Error(buildtext::channelRefused);
        // Output paths are compared in absolute form, so "out/a.exe" and "./out/a.exe" count as
        // the same file.
        const QString output = QFileInfo(request.outputPath).absoluteFilePath();
        if (outputs.contains(output))
            throw Error(QStringLiteral("Two launchers of the batch would be written to %1.").arg(request.outputPath));
        outputs << output;
        const TEmbeddedFiles *files = form.embeddedFiles();
        // An embedded file may not be any launcher of the batch, since later launchers are written
        // after the first one's entries are read.
        for (int i = 0; i < files->count(); ++i)
            if (const QString &file = files->item(i)->fileName(); !file.isEmpty() && isSameFile(file, output))
                throw Error(QStringLiteral("Cannot embed %1: it is the launcher %2 of the batch.").arg(file, output));
        runs.push_back(std::make_unique<Run>(form, request, observer));
        try {
            // A failing request's message is prefixed with its output path, so the operator sees
            // which one failed.
            runs.back()->checkedTrailer();
        } catch (const Error &e) {
            throw Error(QStringLiteral("%1: %2").arg(request.outputPath, e.message()));
        }
        const auto same = [&](const Image &i) {
            return i.request->iconPath == request.iconPath && i.request->iconRequired == request.iconRequired &&
                   i.request->templateImage == request.templateImage;
        };
        auto found = std::find_if(images.begin(), images.end(), same);
        if (found == images.end()) {
            BuildResult ignored;
            images.push_back(Image{&request, runs.back()->templateImage(ignored)});
            found = images.end() - 1;
        }
        imageOf.push_back(&found->bytes);
    }
    for (size_t i = 0; i < runs.size(); ++i)
        runs[i]->usePreparedImage(imageOf[i]);

    const int count = int(runs.size());
    const auto written = [&](int done) {
        if (observer)
            observer->launcherWritten(done, count);
    };
    // The first launcher is built in full; built is false only for channel 0, which was refused
    // above.
    results.push_back(runs[0]->build());
    if (!results[0].built)
        throw Error(buildtext::channelRefused);
    written(1);
    const qint64 bodyAt = results[0].skinOffset;
    // For example, a first launcher of 5,000,000 bytes with its skin at 1,200,000 gives a body of
    // 3,800,000 bytes less the trailer and footer sizes: the skin and every entry.
    const qint64 bodySize = results[0].size - bodyAt - kEncipheredTrailerSize - kLauncherFooterSize;
    for (size_t i = 1; i < runs.size(); ++i) {
        results.push_back(runs[i]->writeAround(requests[0].outputPath, bodyAt, bodySize, results[0]));
        written(int(i) + 1);
    }
    return results;
}

BuildResult buildLauncher(TuForm &form, const BuildRequest &request, BuildObserver *observer)
{
    // A lone Run has no prepared image, so build() makes its own image through templateImage.
    return Run(form, request, observer).build();
}

QString defaultLauncherPath(const QString &folder, const QString &shortcutName)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    bool usable =
        !shortcutName.trimmed().isEmpty() && shortcutName != QLatin1String(".") && shortcutName != QLatin1String("..");
    for (QChar c : shortcutName)
        usable = usable && c.unicode() >= 0x20 && !forbidden.contains(c);
    if (!usable)
        throw Error(
            QStringLiteral("The shortcut name \"%1\" cannot be a file name; name the output file.").arg(shortcutName));
    // For example, folder "out" and name "My Game" give "out/My Game.exe".
    return QDir(folder).filePath(shortcutName + QStringLiteral(".exe"));
}

} // namespace vorn
