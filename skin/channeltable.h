#pragma once
// The channel table of a batch build: a header line naming columns from the channel options' fields
// (gamename, channel, extension, gamelsturl, signkey, icon), then one row per channel. `vorn build
// --channels` and the desktop program's 批量生成… read it here, so both refuse the same rows.
#include "skin/channeloptions.h"
#include "skin/launcherbuild.h"

#include <QString>
#include <vector>

namespace vorn {

struct ChannelRow {
    int line = 0; // in the file, from 1
    TOptInfoRec options;
    QString icon;       // as the row gives it (relative to the table's folder); empty: none
    QString name;       // the shortcut name, which names the launcher
    QString outputPath; // the launcher's path in the output folder
};

// The language of the reader's messages: the command line speaks English, the desktop program Chinese.
enum class MessageLanguage { English, Chinese };

// Every row, read and checked before anything is built: throws Error naming the file and the line of the
// first bad row (a missing field, a number that is not whole, channel 0, a name that cannot be a file
// name or that an earlier row has, differing in case only).
std::vector<ChannelRow> readChannelTable(const QString &file, const QString &outputFolder,
                                         MessageLanguage language = MessageLanguage::English);
// The same for the table's bytes; `file` only names it in messages.
std::vector<ChannelRow> parseChannelTable(const QByteArray &bytes, const QString &file, const QString &outputFolder,
                                          MessageLanguage language = MessageLanguage::English);

// The build request of a row: its channel options and game record, its launcher, the table as the options'
// file, and the icon it names (taken from the table's folder, and then required). Without an icon of its
// own the request keeps the template's, or `fallbackIcon` (required) when one is given.
BuildRequest channelBuildRequest(const ChannelRow &row, const QString &tableFile, const QByteArray &templateImage,
                                 const QString &fallbackIcon = QString());

} // namespace vorn
