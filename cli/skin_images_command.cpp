/*
 * Moves a skin's pictures out into a folder of PNG files and back. pictureSlots gathers every
 * non-empty picture of the loaded form as a slot holding its stored bytes and a setter bound to
 * the form's picture object, so the form must outlive the slots. Exporting writes each slot as
 * COMPONENT.STATE.png, converting bytes that are not PNG, and records the size and SHA-256 of each
 * file in index.json. Replacing reads those files back, skips any whose digest matches what was
 * written, checks the rest as PNG pictures of the same size and calls the setters. runSkinImages
 * then writes the changed form as the new skin.
 */
#include "cli/skin_images_command.h"

#include "cli/cliargs.h"
#include "cli/output.h"
#include "designimport/pngcodec.h"
#include "framework/error.h"
#include "framework/picture.h"
#include "platform/atomicfile.h"
#include "platform/folders.h"
#include "platform/inputfile.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace vorn::cli {

namespace {

const char kImagesUsage[] =
    "usage: vorn skin images SKIN -o DIR\n"
    "       vorn skin images SKIN --replace DIR -o NEWSKIN [--resize]\n"
    "\n"
    "Writes every picture of the skin into the folder DIR as COMPONENT.STATE.png (the stored bytes when\n"
    "they are PNG, else converted) and index.json, which lists them. STATE is \"picture\" for a picture\n"
    "component, normal/hover/down/disabled for a button, \"button\" for a resolution box.\n"
    "With --replace, puts the pictures of DIR back by the same names into a copy of the skin, NEWSKIN.\n"
    "A file unchanged since it was written (index.json keeps its digest) leaves the stored bytes as they\n"
    "were; a picture of another size is refused unless --resize is given.\n";

// Largest picture file read back from the folder, 256 MiB.
constexpr qint64 kMaxPictureFile = qint64(256) << 20;
// Checking a picture keeps none of its pixels: any a skin could hold is checked.
constexpr qint64 kMaxPicturePixels = qint64(1) << 31;
const char kIndexName[] = "index.json";

// A picture slot of the skin: where its bytes are kept and how they are set.
struct Slot {
    // component and state make up the file name; className only goes into the index.
    QString component, className, state;
    QByteArray bytes;
    // Stores new bytes into the form through a raw pointer to the form's picture object.
    std::function<void(const QByteArray &)> set;
    QString fileName() const { return QStringLiteral("%1.%2.png").arg(component, state); }
};

std::vector<Slot> pictureSlots(TuForm &form)
{
    // Same order as the four button pictures below: normal, hot, down, disabled.
    static const char *const states[] = {"normal", "hover", "down", "disabled"};
    std::vector<Slot> out;
    for (Component *c : form.components()) {
        const QString cls = c->classInfo().name;
        if (auto *image = dynamic_cast<TuImage *>(c)) {
            Picture *p = image->picture();
            // A replacement for a picture component or a resolution box is stored under the class
            // TPngImage, whatever class the stored graphic had.
            out.push_back({c->name(), cls, QStringLiteral("picture"), p->graphicData(),
                           [p](const QByteArray &b) { p->setGraphic(QStringLiteral("TPngImage"), b); }});
        } else if (auto *button = dynamic_cast<TuImageButton *>(c)) {
            ButtonPicture *pictures[] = {button->picture(), button->pictureHot(), button->pictureDown(),
                                         button->pictureDisabled()};
            for (int i = 0; i < 4; ++i) {
                ButtonPicture *p = pictures[i];
                out.push_back(
                    {c->name(), cls, QLatin1String(states[i]), p->data(), [p](const QByteArray &b) { p->setData(b); }});
            }
        } else if (auto *box = dynamic_cast<TuResolutionCombobox *>(c)) {
            Picture *p = box->buttonPicture();
            out.push_back({c->name(), cls, QStringLiteral("button"), p->graphicData(),
                           [p](const QByteArray &b) { p->setGraphic(QStringLiteral("TPngImage"), b); }});
        }
    }
    // Empty pictures get no slot, so they are neither exported nor replaceable.
    std::erase_if(out, [](const Slot &s) { return s.bytes.isEmpty(); });
    return out;
}

bool isPng(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1A\n");
}

QSize pictureSize(const QByteArray &bytes)
{
    if (isPng(bytes))
        return design::pngSize(bytes); // read here: the image library would print its own complaints
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // For bytes the reader cannot identify, QImageReader gives an invalid size.
    return QImageReader(&buffer).size();
}

// Why a PNG is one the image library cannot read, in our words; an empty text when it reads. The library
// itself would print its complaint ("libpng error: ...") on standard error, which carries ours only.
QString pngProblem(const QByteArray &bytes)
{
    // An Error from the check becomes its message; other exceptions pass through.
    try {
        design::verifyPng(bytes, kMaxPicturePixels);
        return {};
    } catch (const Error &e) {
        return e.message();
    }
}

QByteArray asPng(const Slot &slot)
{
    // PNG bytes are returned as they are; anything else is decoded and encoded again, and an Error
    // is thrown when either step fails.
    if (isPng(slot.bytes))
        return slot.bytes;
    const QImage image = decodeImage(slot.bytes);
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw Error(QStringLiteral("the %1 picture of %2 cannot be converted to PNG").arg(slot.state, slot.component));
    return png;
}

QString digest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Writes one file of the folder as a new file: a symbolic link of that name is replaced, never followed,
// so that nothing is written outside the folder.
bool writeFolderFile(const QString &path, const QByteArray &bytes, QString *error)
{
    AtomicFile file(path, AtomicFile::ReplaceLink);
    if (!file.open(error))
        return false;
    // A short write returns before commit is called.
    if (file.device().write(bytes) != bytes.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, AtomicFile::writeErrorText(file.device()));
        return false;
    }
    return file.commit(error);
}

int exportPictures(TuForm &form, const QString &folder)
{
    QString error;
    if (!makeFolders(folder, &error))
        return fail("skin", error);
    QJsonArray index;
    for (const Slot &slot : pictureSlots(form)) {
        // asPng can throw, which ends the export with only the files written so far.
        const QByteArray png = asPng(slot);
        // A damaged stored picture is still the skin's: it is written as it is, and said so.
        if (const QString problem = pngProblem(png); !problem.isEmpty())
            fail("skin",
                 QStringLiteral("warning: the %1 picture of %2 cannot be read (%3); written as stored")
                     .arg(slot.state, slot.component, problem),
                 0);
        // The warning above does not stop the write: the file holds exactly what asPng returned.
        if (!writeFolderFile(QDir(folder).filePath(slot.fileName()), png, &error))
            return fail("skin", error);
        const QSize size = pictureSize(png);
        // sha256 is the digest of the written file, the value replacePictures compares against
        // later; converted records that the stored bytes were not PNG.
        index.append(QJsonObject{{QStringLiteral("file"), slot.fileName()},
                                 {QStringLiteral("component"), slot.component},
                                 {QStringLiteral("class"), slot.className},
                                 {QStringLiteral("state"), slot.state},
                                 {QStringLiteral("width"), size.width()},
                                 {QStringLiteral("height"), size.height()},
                                 {QStringLiteral("converted"), !isPng(slot.bytes)},
                                 {QStringLiteral("sha256"), digest(png)}});
    }
    // index.json is written last, after every picture.
    if (!writeFolderFile(QDir(folder).filePath(QLatin1String(kIndexName)), QJsonDocument(index).toJson(), &error))
        return fail("skin", error);
    return 0;
}

// A file of the folder, read only when it is a regular file there (a symbolic link is not followed: it
// could lead out of the folder). Throws Error.
QByteArray readFolderFile(const QString &path, qint64 maxSize)
{
    QFile file;
    QString error;
    if (!openInputFile(file, path, &error, maxSize, false))
        throw Error(error);
    // Reads one byte past the limit so that a file that grew past maxSize is caught here too.
    const QByteArray bytes = file.read(maxSize + 1);
    if (bytes.size() > maxSize || file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}

// The digests index.json gives for the files as they were written, by file name.
QHash<QString, QString> writtenDigests(const QString &folder)
{
    QHash<QString, QString> out;
    const QString path = QDir(folder).filePath(QLatin1String(kIndexName));
    // Without a regular index.json no digests are known, and only exact byte equality leaves a
    // file's slot unchanged.
    if (entryTypeName(path) != QLatin1String("a regular file"))
        return out;
    // Malformed JSON or a non-array yields an empty array and so no digests; an entry without a
    // field maps to an empty string.
    const QJsonArray index = QJsonDocument::fromJson(readFolderFile(path, qint64(16) << 20)).array();
    for (const QJsonValue &v : index)
        out.insert(v[QLatin1String("file")].toString(), v[QLatin1String("sha256")].toString());
    return out;
}

int replacePictures(TuForm &form, const QString &folder, bool resize)
{
    // A folder that is not there, or is not a folder, is a mistake to say, not a skin with nothing replaced.
    if (const QString type = fileTypeName(folder); type != QLatin1String("a directory"))
        return fail("skin", type.isEmpty() ? QStringLiteral("there is no folder %1").arg(folder)
                                           : QStringLiteral("%1 is %2, not a folder").arg(folder, type));
    QString error;
    const std::optional<QStringList> entries = folderEntries(folder, &error);
    if (!entries)
        return fail("skin", error);
    const QHash<QString, QString> written = writtenDigests(folder);
    // index.json counts as used, so it is never warned about as a stray file.
    QStringList used{QLatin1String(kIndexName)};
    int replaced = 0, matched = 0;
    for (const Slot &slot : pictureSlots(form)) {
        const QString path = QDir(folder).filePath(slot.fileName());
        const QString type = entryTypeName(path);
        // A missing file leaves its slot as it is, with no warning.
        if (type.isEmpty())
            continue;
        used << slot.fileName();
        if (type != QLatin1String("a regular file")) {
            fail("skin",
                 QStringLiteral("warning: %1 is %2; only regular files of the folder are read; left out")
                     .arg(path, type),
                 0);
            continue;
        }
        // Only regular files count toward matched, which decides whether the folder holds any
        // picture of this skin at all.
        ++matched;
        // A read error throws and ends the command before anything is written.
        const QByteArray bytes = readFolderFile(path, kMaxPictureFile);
        // A converted picture comes back as a PNG that differs from the stored bytes, so the
        // digest check is what keeps its original format.
        if (written.value(slot.fileName()) == digest(bytes) || bytes == slot.bytes)
            continue; // as written: the stored bytes stay, converted or not
        if (!isPng(bytes))
            throw Error(QStringLiteral("%1 is not a PNG picture").arg(path));
        if (const QString problem = pngProblem(bytes); !problem.isEmpty())
            throw Error(QStringLiteral("%1: %2").arg(path, problem));
        // Example: a 48x48 file over a 32x32 picture throws unless resize is set; the size of a
        // stored picture that is not PNG comes from the image reader.
        const QSize before = pictureSize(slot.bytes), after = pictureSize(bytes);
        if (before != after && !resize)
            throw Error(QStringLiteral("%1 is %2x%3, the picture it replaces %4x%5 (--resize allows it)")
                            .arg(path)
                            .arg(after.width())
                            .arg(after.height())
                            .arg(before.width())
                            .arg(before.height()));
        // If a later slot throws, slots set earlier are already changed in the form, but the
        // exception leaves runSkinImages before writeOutput.
        slot.set(bytes);
        ++replaced;
    }
    // The nonzero code stops runSkinImages before it writes the skin.
    if (matched == 0)
        return fail("skin", QStringLiteral("%1 holds no picture of the skin (COMPONENT.STATE.png, as `vorn skin images "
                                           "SKIN -o DIR` writes them); nothing was written")
                                .arg(folder));
    // Only regular files are reported as strays; entries of any other type are passed over.
    for (const QString &name : *entries)
        if (!used.contains(name) && entryTypeName(QDir(folder).filePath(name)) == QLatin1String("a regular file"))
            fail("skin", QStringLiteral("warning: %1 names no picture of the skin; left out").arg(name), 0);
    // The count is reported through fail with code 0, the same way as the warnings.
    fail("skin", QStringLiteral("%1 pictures replaced").arg(replaced), 0);
    return 0;
}

} // namespace

int runSkinImages(QStringList argv)
{
    // --resize is taken out before parsing, so parseArgs never sees it.
    const bool resize = argv.removeAll(QStringLiteral("--resize")) > 0;
    const Args a = parseArgs(argv, {{"-o", "--output"}, {nullptr, "--replace"}});
    if (a.help)
        return printUsage(kImagesUsage);
    int code = 0;
    if (!inputAndOutput("skin", a, 1, kImagesUsage, &code))
        return code;
    const QString output = a.values.value(QStringLiteral("output"));
    const QString replace = a.values.value(QStringLiteral("replace"));
    // An export needs a folder, but a skin with replaced pictures may still go to standard output.
    if (isStdout(output) && replace.isEmpty())
        return usageError("skin", QStringLiteral("the pictures go into a folder, not to standard output"),
                          kImagesUsage);
    auto form = loadSkinFile(a.positional[0]);
    // Without --replace, the output value names the folder to export into.
    if (replace.isEmpty())
        return exportPictures(*form, output);
    // Checked before any picture is replaced, so a refused output leaves nothing done.
    if (const QString problem = outputOverInput(output, {a.positional[0]}); !problem.isEmpty())
        return fail("skin", problem);
    if (const int rc = replacePictures(*form, replace, resize); rc != 0)
        return rc;
    QString error;
    // The whole form is written again, so the output bytes come from skinBytes and not from the
    // input file.
    if (!writeOutput(output, skinBytes(*form), &error))
        return fail("skin", error);
    return 0;
}

} // namespace vorn::cli
