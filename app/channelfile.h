#pragma once
// The channel options as the desktop program finds them: the file the operator chose in the "配置信息"
// step (kept in the program's settings), else the search of skin/channeloptions.h (opt.txt beside the
// program, then in the user's configuration folder). What the operator sees always names the file that
// was read, or says that none was found and where the program looked.
#include "skin/channeloptions.h"

#include <QString>
#include <QStringList>

namespace vorn {

// The file chosen with "选择渠道文件…"; empty until the operator chooses one.
QString chosenChannelFile();
void setChosenChannelFile(const QString &path);

// What the desktop program read: the look-up, or the reason the file found could not be used.
struct DesktopChannel {
    ChannelOptionsLookup lookup;
    QString error; // a file was found but could not be read or held no JSON object; names the file

    TOptInfoRec options() const { return lookup.options.value_or(TOptInfoRec()); }
    // One or more lines in Chinese: "渠道文件：PATH", or why there are no options and where they were sought.
    QString originText() const;
};

// Looks in the chosen file first, then in `places` (when empty: channelOptionsSearchPaths()). Never throws:
// a file that cannot be used is reported in DesktopChannel::error.
DesktopChannel readDesktopChannel(const QStringList &places = {});

} // namespace vorn
