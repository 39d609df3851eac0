#pragma once
// Generating a launcher: the template image (its icon replaced when an icon file applies), the skin data,
// the embedded files, the enciphered trailer and the footer. Headless: the desktop program drives it through
// a BuildObserver (progress bar, message boxes), the command line prints what it reports.
#include "skin/channeloptions.h"
#include "skin/launcherrecords.h"

#include <QString>

#include <vector>

namespace vorn {

class TuForm;

// Texts the operator sees, with caption "提示" in the desktop program.
namespace buildtext {
inline const QString noServerList = QStringLiteral("未发现服务器列表组件");
inline const QString noStartButton = QStringLiteral("未发现开始游戏按钮");
inline const QString channelRefused = QStringLiteral("渠道号异常，请联系管理员。");
inline const QString cannotEmbed = QStringLiteral("无法内嵌资源文件被占用:"); // followed by the file name
inline const QString finished = QStringLiteral("生成完毕");
} // namespace buildtext

constexpr int kBuildSteps = 10;

// What the launcher will miss to be of use: buildtext::noServerList or noStartButton (the list first),
// or empty. A build still goes on without them; the desktop program asks before it asks for a path.
QString missingLauncherPart(const TuForm &form);

// What a build reports while it runs; every call comes from the thread that called buildLauncher.
class BuildObserver {
public:
    virtual ~BuildObserver() = default;
    // The step bar: `value` of `maximum` steps done.
    virtual void progress(int value, int maximum) { (void)value, (void)maximum; }
    // Bytes of the embedded files read so far, of all that exist.
    virtual void embedProgress(qint64 done, qint64 total) { (void)done, (void)total; }
    // A message the operator must see (a "提示" box): a missing server list or start button, a refused
    // channel number, a file that cannot be embedded. Unless the build then returns unbuilt, it goes on.
    virtual void message(const QString &text) { (void)text; }
    // Information that needs no box: an embedded file that does not exist, an icon file that was ignored,
    // a list address template without "%s".
    virtual void note(const QString &text) { (void)text; }
    // Polled while embedding; true stops the build with an Error and leaves no output file.
    virtual bool cancelRequested() { return false; }
    // A batch (buildLaunchers) has written `done` of its `count` launchers.
    virtual void launcherWritten(int done, int count) { (void)done, (void)count; }
};

struct BuildRequest {
    QString outputPath;
    GameRecord game;          // after the game configuration step; its shortcut name and channel number count
    TOptInfoRec options;      // the channel options read afresh for this build (template, key, numbers)
    QString optionsPath;      // the file they came from (an input the output must not replace); may be empty
    QByteArray templateImage; // see loadLauncherTemplate
    // An icon file that replaces the template's icon when it exists and has an icon header; relative paths
    // are taken from the current folder. With iconRequired a missing or wrong file is an error instead.
    QString iconPath = QStringLiteral("ICON.ico");
    bool iconRequired = false;
    int threads = 0; // compression threads; 0: the number of cores
};

struct BuildResult {
    bool built = false; // false: refused because the channel number is 0; no file was written
    qint64 size = 0;
    qint64 skinOffset = 0, skinLength = 0;
    int embeddedEntries = 0;
    bool iconReplaced = false;
};

// Builds the launcher of `form` at request.outputPath. The file is written beside the output under a
// temporary name and renamed when complete, so a failed build leaves an existing file untouched. Throws
// Error on failure (template, icon, texts that do not fit, I/O); returns unbuilt for channel number 0.
// Writing the skin data sets the form's Position to poDesktopCenter, as saving a skin does.
BuildResult buildLauncher(TuForm &form, const BuildRequest &request, BuildObserver *observer = nullptr);

// Builds one launcher per request from the same form, as buildLauncher does each, but makes the template
// with its icon once per icon file and the skin data and compressed embedded files once: the first launcher
// is built in full, the others carry its bytes between their own template and trailer. Every request is
// checked (channel number, texts, icon, distinct outputs) before the first file is written; a failure
// throws Error. The launchers built before a later write fails stay.
std::vector<BuildResult> buildLaunchers(TuForm &form, const std::vector<BuildRequest> &requests,
                                        BuildObserver *observer = nullptr);

// The output name of a build without a save dialog: the shortcut name with ".exe" appended, in `folder`.
// Throws Error when the name is empty or holds characters that cannot be part of a file name.
QString defaultLauncherPath(const QString &folder, const QString &shortcutName);

} // namespace vorn
