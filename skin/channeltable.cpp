/*
 * Turns a batch build's channel table into checked rows, and a row into a build request.
 * readChannelTable reads the file within a size bound and parseChannelTable takes bytes already in
 * memory; both hand them to a Reader. Reader::read takes the first non-blank line as the header
 * through readHeader and turns each later line into a ChannelRow through readRow, throwing at the
 * first bad line. Each message is worded in English or Chinese, as the Reader was made.
 * channelBuildRequest then maps one row, the table's path and the template image onto a
 * BuildRequest.
 */
#include "skin/channeltable.h"

#include "framework/error.h"
#include "skin/launcherbuild.h"
#include "skin/launcherrecords.h"
#include "skin/skinfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <limits>

namespace vorn {

namespace {

// 16 << 20 is 16 MB. readChannelTable bounds its read by it, and read checks it again for bytes
// given to parseChannelTable; the messages show it shifted back, as 16.
constexpr qsizetype kMaxChannelFileSize = 16 << 20;
// The 10001st data line is refused before its fields are looked at, so at most 10000 rows come
// back.
constexpr int kMaxChannels = 10000;

// Holds the file name, which only appears in messages, and whether messages are Chinese. Every
// check throws, so the first bad line ends the read.
class Reader {
public:
    Reader(const QString &file, MessageLanguage language)
        : m_file(file), m_chinese(language == MessageLanguage::Chinese)
    {
    }

    std::vector<ChannelRow> read(const QByteArray &bytes, const QString &folder)
    {
        if (bytes.size() > kMaxChannelFileSize)
            throw Error(m_chinese
                            ? QStringLiteral("%1 超过 %2 MB").arg(m_file).arg(kMaxChannelFileSize >> 20)
                            : QStringLiteral("%1 is larger than %2 MB").arg(m_file).arg(kMaxChannelFileSize >> 20));
        // Invalid UTF-8 is not refused here; QString::fromUtf8 replaces it.
        QString text = QString::fromUtf8(bytes);
        // A leading byte order mark is dropped so that the first header column still matches a
        // known name.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // Lines are split at LF and a trailing CR is chopped below, so CR LF and LF files read
        // alike.
        const QStringList lines = text.split(u'\n');
        QStringList columns;
        int headerLine = 0;
        std::vector<ChannelRow> rows;
        QSet<QString> names;
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            if (line.endsWith(u'\r'))
                line.chop(1);
            // Blank or whitespace-only lines are skipped anywhere, even before the header.
            if (line.trimmed().isEmpty())
                continue;
            bool ok = true;
            const QStringList fields = splitFields(line, &ok);
            if (!ok)
                throw lineError(i + 1, QStringLiteral("a quoted field is not closed, or text follows its quote"),
                                QStringLiteral("引号中的字段没有结束，或引号后还有文字"));
            // The first non-blank line is the header; its number is kept for the "no channel"
            // message.
            if (columns.isEmpty()) {
                headerLine = i + 1;
                columns = readHeader(fields, headerLine);
                continue;
            }
            // For example, a three-column header followed by "a,b" gives "2 fields where the
            // header names 3".
            if (fields.size() != columns.size())
                throw lineError(
                    i + 1, QStringLiteral("%1 fields where the header names %2").arg(fields.size()).arg(columns.size()),
                    QStringLiteral("有 %1 个字段，而标题行有 %2 列").arg(fields.size()).arg(columns.size()));
            // Checked before the row is read, so a table of exactly 10000 rows passes.
            if (int(rows.size()) == kMaxChannels)
                throw lineError(i + 1, QStringLiteral("more than %1 channels").arg(kMaxChannels),
                                QStringLiteral("渠道超过 %1 个").arg(kMaxChannels));
            ChannelRow row = readRow(columns, fields, i + 1, folder);
            // Launchers run on Windows, where names differ in case only name the same file.
            const QString key = row.name.toCaseFolded();
            // Names are compared case-folded, so "Game" after "game" is refused at the later row.
            if (names.contains(key))
                throw lineError(row.line, QStringLiteral("the name \"%1\" is used by an earlier row").arg(row.name),
                                QStringLiteral("名称“%1”已被前面的行使用").arg(row.name));
            names.insert(key);
            rows.push_back(row);
        }
        // Reached for an empty file or one with only blank lines.
        if (columns.isEmpty())
            throw Error(m_chinese ? QStringLiteral("%1 没有标题行").arg(m_file)
                                  : QStringLiteral("%1 holds no header line").arg(m_file));
        // A header with nothing after it is refused at the header's line.
        if (rows.empty())
            throw lineError(headerLine, QStringLiteral("the header is followed by no channel"),
                            QStringLiteral("标题行之后没有渠道"));
        return rows;
    }

private:
    // Returns the Error instead of throwing, so that each caller's throw is plain to see. The
    // message reads "FILE, line N: text", or its Chinese form.
    Error lineError(int line, const QString &english, const QString &chinese) const
    {
        return Error(m_chinese ? QStringLiteral("%1 第 %2 行：%3").arg(m_file).arg(line).arg(chinese)
                               : QStringLiteral("%1, line %2: %3").arg(m_file).arg(line).arg(english));
    }

    // Column names are matched case-insensitively and kept lowercased, in any order. Each must be
    // known and named once, and gamename and channel must be among them; extension, gamelsturl,
    // signkey and icon may be left out.
    QStringList readHeader(const QStringList &fields, int line) const
    {
        static const QStringList known{QStringLiteral("gamename"),  QStringLiteral("channel"),
                                       QStringLiteral("extension"), QStringLiteral("gamelsturl"),
                                       QStringLiteral("signkey"),   QStringLiteral("icon")};
        QStringList columns;
        for (const QString &f : fields) {
            const QString column = f.toLower();
            if (!known.contains(column))
                throw lineError(line, QStringLiteral("unknown column \"%1\" (known: %2)").arg(f, known.join(u' ')),
                                QStringLiteral("未知的列“%1”（可用：%2）").arg(f, known.join(u' ')));
            if (columns.contains(column))
                throw lineError(line, QStringLiteral("the column %1 is named twice").arg(column),
                                QStringLiteral("列 %1 出现了两次").arg(column));
            columns << column;
        }
        for (const char *required : {"gamename", "channel"})
            if (!columns.contains(QLatin1String(required)))
                throw lineError(line, QStringLiteral("the header names no %1 column").arg(QLatin1String(required)),
                                QStringLiteral("标题行缺少 %1 列").arg(QLatin1String(required)));
        return columns;
    }

    // A field may be empty only in the icon, gamelsturl and signkey columns. Columns that the
    // header leaves out keep their defaults, so a table without an extension column gives
    // promotion number 0.
    ChannelRow readRow(const QStringList &columns, const QStringList &fields, int line, const QString &folder) const
    {
        ChannelRow row;
        row.line = line;
        for (int c = 0; c < columns.size(); ++c) {
            const QString &column = columns[c], &value = fields[c];
            if (value.isEmpty() && column != QLatin1String("icon") && column != QLatin1String("gamelsturl") &&
                column != QLatin1String("signkey"))
                throw lineError(line, QStringLiteral("the %1 field is missing").arg(column),
                                QStringLiteral("缺少 %1 字段").arg(column));
            if (column == QLatin1String("gamename"))
                row.options.gamename = value;
            else if (column == QLatin1String("channel"))
                row.options.channel = wholeNumber(line, column, value);
            else if (column == QLatin1String("extension"))
                row.options.extension = wholeNumber(line, column, value);
            else if (column == QLatin1String("gamelsturl"))
                row.options.gamelsturl = value;
            else if (column == QLatin1String("signkey"))
                row.options.signkey = value;
            else
                row.icon = value;
        }
        // The channel column is required and may not be empty, so 0 is reached only when it is
        // written out as a number. build() would also refuse it, and here it is caught before
        // anything is written.
        if (row.options.channel == 0)
            throw lineError(line, QStringLiteral("channel 0 is refused by every build"), buildtext::channelRefused);
        row.name = confirmedShortcutName(row.options.gamename);
        try {
            // defaultLauncherPath throws for names that cannot be file names. The English message
            // is passed on as it is; the Chinese one is replaced with its own sentence.
            row.outputPath = defaultLauncherPath(folder, row.name);
        } catch (const Error &e) {
            throw lineError(line, e.message(), QStringLiteral("快捷方式名称“%1”不能用作文件名").arg(row.name));
        }
        return row;
    }

    // Decimal text read as a 64-bit number, then range-checked. "3000000000" parses but exceeds
    // 2147483647 and is refused; "1.5" and "12abc" do not parse at all.
    qint32 wholeNumber(int line, const QString &column, const QString &text) const
    {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            throw lineError(line, QStringLiteral("%1 \"%2\" is not a whole number").arg(column, text),
                            QStringLiteral("%1“%2”不是整数").arg(column, text));
        return qint32(n);
    }

    // One line of the table: fields split at commas; a field in double quotes may hold commas, and "" stands
    // for a quote inside it.
    static QStringList splitFields(const QString &line, bool *ok)
    {
        QStringList fields;
        QString field;
        // quoted: inside quotes now. wasQuoted: the current field began with a quote, so text
        // after the closing quote may only be whitespace, and the field is not trimmed.
        bool quoted = false, wasQuoted = false;
        *ok = true;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (quoted) {
                // A doubled quote inside quotes adds one quote and skips the second.
                if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"')
                    field += c, ++i;
                else if (c == u'"')
                    quoted = false;
                else
                    field += c;
            } else if (c == u'"' && field.trimmed().isEmpty() && !wasQuoted) {
                // A quote opens quoting only when nothing but whitespace came before it in the
                // field; that whitespace is cleared. A quote in the middle of unquoted text stays
                // as an ordinary character.
                quoted = wasQuoted = true;
                field.clear();
            } else if (c == u',') {
                // For example, a, "b,c",d gives a, b,c and d.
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
        // The field after the last comma; a trailing comma therefore yields an empty last field.
        fields << (wasQuoted ? field : field.trimmed());
        return fields;
    }

    const QString m_file;
    const bool m_chinese;
};

} // namespace

// The bounded read fails for files over 16 MB as well. For English the error passes on unchanged;
// for Chinese it is wrapped.
std::vector<ChannelRow> readChannelTable(const QString &file, const QString &outputFolder, MessageLanguage language)
{
    QByteArray bytes;
    try {
        bytes = readFileBounded(file, kMaxChannelFileSize);
    } catch (const Error &e) {
        if (language == MessageLanguage::English)
            throw;
        // The reason stays as the system gave it; the operator's sentence around it is Chinese.
        throw Error(QStringLiteral("无法读取渠道表：%1").arg(e.message()));
    }
    return Reader(file, language).read(bytes, outputFolder);
}

// The same checks as readChannelTable apart from the file read, so callers that already hold the
// bytes refuse the same rows.
std::vector<ChannelRow> parseChannelTable(const QByteArray &bytes, const QString &file, const QString &outputFolder,
                                          MessageLanguage language)
{
    return Reader(file, language).read(bytes, outputFolder);
}

// A row icon is resolved against the table's folder: table /data/t.csv with icon a.ico gives
// /data/a.ico.
BuildRequest channelBuildRequest(const ChannelRow &row, const QString &tableFile, const QByteArray &templateImage,
                                 const QString &fallbackIcon)
{
    BuildRequest request;
    request.options = row.options;
    request.game = fillGameRecord(row.options);
    // The shortcut name that fillGameRecord made is replaced by the row's checked name, which also
    // named its output path.
    request.game.shortcutName = row.name;
    request.outputPath = row.outputPath;
    // Passing the table as the options' file makes checkedTrailer refuse a launcher written over
    // the table.
    request.optionsPath = tableFile;
    request.templateImage = templateImage;
    const QString icon =
        row.icon.isEmpty() ? fallbackIcon : QDir(QFileInfo(tableFile).absolutePath()).filePath(row.icon);
    // With neither a row icon nor a fallback, iconPath stays empty and the template keeps its own
    // icon.
    if (!icon.isEmpty()) {
        request.iconPath = icon;
        request.iconRequired = true;
    }
    return request;
}

} // namespace vorn
