/*
 * Registers the program's file types with the desktop, for the current user only. On Windows it
 * writes class keys under the user's registry classes and then tells the shell that associations
 * changed. Elsewhere it writes one shared-mime-info XML package and one desktop entry into the
 * data folder, and can then run the two database tools on that folder. registerFileTypes picks the
 * platform's path at compile time. Failures are gathered as messages and do not stop the remaining
 * steps. desktopExecArgument and desktopString produce the escaped text that the desktop entry
 * needs.
 */
#include "platform/fileassociation.h"

#include "platform/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <shlobj.h>
#include <windows.h>
#endif

namespace vorn {

namespace {

// Both Linux files use this one base name, so registering again replaces the same two files and
// adds no new ones.
const QString kBaseName = QStringLiteral("vorn-vornbuilder");

// A desktop entry string value: backslashes and line breaks escaped.
QString desktopString(QString s)
{
    // Backslashes are doubled first. If they were doubled last, the backslash just added for a tab
    // ("\t") would be doubled again, giving "\\t".
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'\n', QStringLiteral("\\n"));
    s.replace(u'\r', QStringLiteral("\\r"));
    s.replace(u'\t', QStringLiteral("\\t"));
    return s;
}

#if !defined(Q_OS_WIN)
// An empty dataFolder falls back to Qt's writable generic data location. That location can itself
// be empty, and registerXdg reports this.
QString dataFolderOf(const FileTypeRegistration &r)
{
    return r.dataFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                  : r.dataFolder;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    // A fresh data folder may not yet hold applications/ or mime/packages/, so the parent of the
    // target is made before the atomic write.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    return textfile::atomicWrite(path, bytes, error);
}

// Puts every type into one document, so a single package file describes all of them.
QByteArray mimePackage(const QList<FileType> &types)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    w.writeStartElement(QStringLiteral("mime-info"));
    for (const FileType &t : types) {
        w.writeStartElement(QStringLiteral("mime-type"));
        w.writeAttribute(QStringLiteral("type"), t.mimeType);
        w.writeTextElement(QStringLiteral("comment"), t.description);
        if (t.shared) {
            // No glob: every file with this extension stays what it was (plain text). Files that carry
            // the marker are recognised by content, as a kind of plain text.
            w.writeEmptyElement(QStringLiteral("sub-class-of"));
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("text/plain"));
            if (!t.marker.isEmpty()) {
                w.writeStartElement(QStringLiteral("magic"));
                // The marker is a string match searched for anywhere in the byte range 0 to 4096
                // of the file, not only at its start.
                w.writeAttribute(QStringLiteral("priority"), QStringLiteral("50"));
                w.writeEmptyElement(QStringLiteral("match"));
                w.writeAttribute(QStringLiteral("type"), QStringLiteral("string"));
                // Each marker byte becomes one character of the value.
                w.writeAttribute(QStringLiteral("value"), QString::fromLatin1(t.marker));
                w.writeAttribute(QStringLiteral("offset"), QStringLiteral("0:4096"));
                w.writeEndElement();
            }
        } else {
            // The extension is compared exactly, as the program itself compares it.
            w.writeEmptyElement(QStringLiteral("glob"));
            // For example, ".vornskin" becomes the pattern "*.vornskin".
            w.writeAttribute(QStringLiteral("pattern"), u'*' + t.extension);
            w.writeAttribute(QStringLiteral("case-sensitive"), QStringLiteral("true"));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// A missing tool is not an error. A run is allowed 60 seconds, and a non-zero exit or crash is
// reported with the tool's output.
void refresh(const QString &tool, const QString &folder, QStringList *errors)
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return; // the desktop picks the files up when its tools next run
    QProcess p;
    // The channels are merged so that readAll below also returns what the tool wrote to its error
    // channel.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, {folder});
    if (!p.waitForFinished(60000)) {
        // The process is killed and then briefly awaited, so that it is gone before the QProcess
        // object is destroyed.
        p.kill();
        p.waitForFinished(1000);
        errors->append(QStringLiteral("%1 did not finish").arg(tool));
    } else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        errors->append(QStringLiteral("%1 failed: %2").arg(tool, QString::fromLocal8Bit(p.readAll()).trimmed()));
    }
}

#endif

#if defined(Q_OS_WIN)
// Writes the default value of a key below the user's classes, creating the key.
bool setClassValue(const QString &key, const QString &valueName, const QString &value)
{
    HKEY h = nullptr;
    // These keys sit under HKEY_CURRENT_USER, so registering needs no administrator rights and
    // affects only this user.
    const std::wstring path = (QStringLiteral("Software\\Classes\\") + key).toStdWString();
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const std::wstring name = valueName.toStdWString();
    const std::wstring data = value.toStdWString();
    // An empty valueName passes nullptr, which sets the key's default value. The size counts the
    // terminating null: "abc" takes (3 + 1) * 2 = 8 bytes.
    const LONG rc =
        RegSetValueExW(h, valueName.isEmpty() ? nullptr : name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE *>(data.c_str()), DWORD((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

// For each type, the extension is first linked to the progId and the progId given its description.
// If either step fails, that type is skipped. The icon, verb and command writes that follow are
// not checked.
QStringList registerWindows(const FileTypeRegistration &r)
{
    QStringList errors;
    const QString exe = QDir::toNativeSeparators(r.executable);
    for (const FileType &t : r.types) {
        // A shared extension gets the program as one of its "open with" choices, not as its handler.
        const bool linked = t.shared ? setClassValue(t.extension + QStringLiteral("\\OpenWithProgids"), t.progId, {})
                                     : setClassValue(t.extension, {}, t.progId);
        if (!linked || !setClassValue(t.progId, {}, t.description)) {
            errors << QStringLiteral("cannot register %1").arg(t.extension);
            continue;
        }
        setClassValue(t.progId + QStringLiteral("\\DefaultIcon"), {}, exe + QStringLiteral(",0"));
        setClassValue(t.progId + QStringLiteral("\\Shell\\Open"), {}, r.openVerb);
        // This gives "C:\path\prog.exe" "%1". The shell puts the document's path in place of %1.
        setClassValue(t.progId + QStringLiteral("\\Shell\\Open\\Command"), {},
                      u'"' + exe + QStringLiteral("\" \"%1\""));
    }
    // Called once after every type is written, so that the shell reloads associations and icons.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return errors;
}
#endif

#if !defined(Q_OS_WIN)
// The missing data folder and the unwritable Exec path stop the whole registration. After that,
// the package and the entry are written independently, and a failure of one does not skip the
// other.
QStringList registerXdg(const FileTypeRegistration &r)
{
    QStringList errors;
    const QString folder = dataFolderOf(r);
    if (folder.isEmpty())
        return {QStringLiteral("the user's data folder is unknown")};
    const QString exec = desktopExecArgument(r.executable);
    if (exec.isEmpty())
        return {QStringLiteral("the program's path cannot be written into a desktop entry")};

    QString error;
    if (!writeAtomically(mimePackagePath(folder), mimePackage(r.types), &error))
        errors << error;

    QStringList mimeTypes;
    for (const FileType &t : r.types)
        mimeTypes << t.mimeType;
    // %f is replaced by one file path. NoDisplay keeps the entry out of menus, yet it can still be
    // listed for its MIME types. The MimeType list ends with ';', for example
    // "application/x-a;application/x-b;".
    QString entry = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=%1\n"
                                   "Exec=%2 %f\n"
                                   "Terminal=false\n"
                                   "NoDisplay=true\n"
                                   "MimeType=%3;\n")
                        .arg(desktopString(r.programName), exec, mimeTypes.join(u';'));
    if (!writeAtomically(desktopEntryPath(folder), entry.toUtf8(), &error))
        errors << error;

    if (r.refreshDatabases) {
        // update-mime-database is given the mime folder, the parent of packages/.
        // update-desktop-database is given the applications folder.
        refresh(QStringLiteral("update-mime-database"), QDir(folder).filePath(QStringLiteral("mime")), &errors);
        refresh(QStringLiteral("update-desktop-database"), QDir(folder).filePath(QStringLiteral("applications")),
                &errors);
    }
    return errors;
}
#endif

} // namespace

QString desktopEntryPath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("applications/") + kBaseName + QStringLiteral(".desktop"));
}

QString mimePackagePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("mime/packages/") + kBaseName + QStringLiteral(".xml"));
}

// Wraps the path in double quotes after escaping it for a quoted Exec argument. Example: /opt/a$b
// becomes /opt/a\$b, then "/opt/a\$b", and desktopString turns it into "/opt/a\\$b". A path
// containing 100% gets 100%%.
QString desktopExecArgument(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        // Control characters, and DEL (0x7F), have no escape in a quoted Exec argument, so the
        // whole path is refused and registerXdg reports it.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
        // Inside a quoted argument these four take a backslash ...
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        // ... and a percent sign is doubled, so that it is not taken for a field code.
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    // The value is a desktop entry string, whose own escaping of backslashes comes on top.
    return desktopString(u'"' + quoted + u'"');
}

// The platform is chosen at compile time. The caller receives only the list of messages, and that
// list is empty on full success.
QStringList registerFileTypes(const FileTypeRegistration &registration)
{
#if defined(Q_OS_WIN)
    return registerWindows(registration);
#else
    return registerXdg(registration);
#endif
}

} // namespace vorn
