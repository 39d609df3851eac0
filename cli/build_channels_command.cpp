#include "cli/build_channels_command.h"

#include "cli/output.h"
#include "framework/error.h"
#include "skin/launcherbuild.h"
#include "skin/launcherform.h"
#include "skin/launcherrecords.h"
#include "skin/launchertemplate.h"
#include "skin/skinfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <limits>

namespace vorn::cli {

namespace {

constexpr qsizetype kMaxChannelFileSize = 16 << 20;
constexpr int kMaxChannels = 10000;

struct Row {
    int line = 0;
    TOptInfoRec options;
    QString icon;
    QString name, outputPath;
};

Error lineError(const QString &file, int line, const QString &what)
{
    return Error(QStringLiteral("%1, line %2: %3").arg(file).arg(line).arg(what));
}

// One line of the table: fields split at commas; a field in double quotes may hold commas, and "" stands
// for a quote inside it.
QStringList splitFields(const QString &line, bool *ok)
{
    QStringList fields;
    QString field;
    bool quoted = false, wasQuoted = false;
    *ok = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"')
                field += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"' && field.trimmed().isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            field.clear();
        } else if (c == u',') {
            fields << (wasQuoted ? field : field.trimmed());
            field.clear();
            wasQuoted = false;
        } else if (wasQuoted && !c.isSpace()) {
            *ok = false;
        } else {
            field += c;
        }
    }
    *ok = *ok && !quoted;
    fields << (wasQuoted ? field : field.trimmed());
    return fields;
}

qint32 wholeNumber(const QString &file, int line, const QString &column, const QString &text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw lineError(file, line, QStringLiteral("%1 \"%2\" is not a whole number").arg(column, text));
    return qint32(n);
}

// Every row is read and checked before anything is built: a bad row names its line and nothing is written.
std::vector<Row> readChannels(const QString &file, const QString &folder)
{
    QString text = QString::fromUtf8(readFileBounded(file, kMaxChannelFileSize));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(u'\n');
    static const QStringList known{QStringLiteral("gamename"),   QStringLiteral("channel"), QStringLiteral("extension"),
                                   QStringLiteral("gamelsturl"), QStringLiteral("signkey"), QStringLiteral("icon")};
    QStringList columns;
    int headerLine = 0;
    std::vector<Row> rows;
    QSet<QString> names;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        bool ok = true;
        const QStringList fields = splitFields(line, &ok);
        if (!ok)
            throw lineError(file, i + 1, QStringLiteral("a quoted field is not closed, or text follows its quote"));
        if (columns.isEmpty()) {
            headerLine = i + 1;
            for (const QString &f : fields) {
                const QString column = f.toLower();
                if (!known.contains(column))
                    throw lineError(file, i + 1,
                                    QStringLiteral("unknown column \"%1\" (known: %2)").arg(f, known.join(u' ')));
                if (columns.contains(column))
                    throw lineError(file, i + 1, QStringLiteral("the column %1 is named twice").arg(column));
                columns << column;
            }
            for (const char *required : {"gamename", "channel"})
                if (!columns.contains(QLatin1String(required)))
                    throw lineError(file, i + 1, QStringLiteral("the header names no %1 column").arg(required));
            continue;
        }
        if (fields.size() != columns.size())
            throw lineError(
                file, i + 1,
                QStringLiteral("%1 fields where the header names %2").arg(fields.size()).arg(columns.size()));
        if (int(rows.size()) == kMaxChannels)
            throw lineError(file, i + 1, QStringLiteral("more than %1 channels").arg(kMaxChannels));
        Row row;
        row.line = i + 1;
        for (int c = 0; c < columns.size(); ++c) {
            const QString &column = columns[c], &value = fields[c];
            if (value.isEmpty() && column != QLatin1String("icon") && column != QLatin1String("gamelsturl") &&
                column != QLatin1String("signkey"))
                throw lineError(file, row.line, QStringLiteral("the %1 field is missing").arg(column));
            if (column == QLatin1String("gamename"))
                row.options.gamename = value;
            else if (column == QLatin1String("channel"))
                row.options.channel = wholeNumber(file, row.line, column, value);
            else if (column == QLatin1String("extension"))
                row.options.extension = wholeNumber(file, row.line, column, value);
            else if (column == QLatin1String("gamelsturl"))
                row.options.gamelsturl = value;
            else if (column == QLatin1String("signkey"))
                row.options.signkey = value;
            else
                row.icon = value;
        }
        if (row.options.channel == 0)
            throw lineError(file, row.line, QStringLiteral("channel 0 is refused by every build"));
        row.name = confirmedShortcutName(row.options.gamename);
        try {
            row.outputPath = defaultLauncherPath(folder, row.name);
        } catch (const Error &e) {
            throw lineError(file, row.line, e.message());
        }
        // Launchers run on Windows, where names differ in case only name the same file.
        const QString key = row.name.toCaseFolded();
        if (names.contains(key))
            throw lineError(file, row.line, QStringLiteral("the name \"%1\" is used by an earlier row").arg(row.name));
        names.insert(key);
        rows.push_back(row);
    }
    if (columns.isEmpty())
        throw Error(QStringLiteral("%1 holds no header line").arg(file));
    if (rows.empty())
        throw lineError(file, headerLine, QStringLiteral("the header is followed by no channel"));
    return rows;
}

class Reporter : public BuildObserver {
public:
    void message(const QString &text) override { fail("build", text, 0); }
    void note(const QString &text) override { fail("build", QStringLiteral("note: %1").arg(text), 0); }
};

} // namespace

int runBuildChannels(const Args &a)
{
    const QString table = a.values.value(QStringLiteral("channels"));
    const QString folder = a.values.value(QStringLiteral("output"));
    if (folder.isEmpty())
        return fail("build", QStringLiteral("--channels needs the folder of the launchers (-o DIR)"), 2);
    for (const char *option : {"name", "opt"})
        if (a.values.contains(QLatin1String(option)))
            return fail("build",
                        QStringLiteral("--%1 does not go with --channels: the table gives every channel")
                            .arg(QLatin1String(option)),
                        2);
    if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir())
        return fail("build", QStringLiteral("%1 is not a folder").arg(folder));
    const std::vector<Row> rows = readChannels(table, folder);

    const QString skin = a.positional[0];
    const bool iconGiven = a.values.contains(QStringLiteral("icon"));
    const QString templatePath = a.values.contains(QStringLiteral("template"))
                                     ? a.values.value(QStringLiteral("template"))
                                     : launcherTemplatePath();
    const QByteArray templateImage = loadLauncherTemplate(a.values.value(QStringLiteral("template")));
    std::vector<BuildRequest> requests;
    for (const Row &row : rows) {
        BuildRequest request;
        request.options = row.options;
        request.game = fillGameRecord(row.options);
        request.game.shortcutName = row.name;
        request.outputPath = row.outputPath;
        request.templateImage = templateImage;
        if (!row.icon.isEmpty()) {
            request.iconPath = QDir(QFileInfo(table).absolutePath()).filePath(row.icon);
            request.iconRequired = true;
        } else if (iconGiven) {
            request.iconPath = a.values.value(QStringLiteral("icon"));
            request.iconRequired = true;
        }
        request.optionsPath = table;
        if (const QString problem = outputOverInput(request.outputPath, {skin, templatePath, request.iconPath, table});
            !problem.isEmpty())
            return fail("build", QStringLiteral("line %1: %2").arg(row.line).arg(problem));
        requests.push_back(request);
    }

    ReadReport report;
    std::unique_ptr<TuForm> form = loadSkinFile(skin, &report);
    for (const QString &skipped : report.skipped)
        fail("build", QStringLiteral("warning: %1").arg(skipped), 0);
    if (!QDir().mkpath(folder))
        return fail("build", QStringLiteral("cannot make the folder %1").arg(folder));
    Reporter reporter;
    buildLaunchers(*form, requests, &reporter);
    QByteArray printed;
    for (const BuildRequest &request : requests)
        printed += outputText(QDir::toNativeSeparators(request.outputPath)) + '\n';
    return writeStdout(printed) ? 0 : fail("build", QStringLiteral("cannot write the output"));
}

} // namespace vorn::cli
