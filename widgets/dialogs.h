#pragma once
// Every message box of the program goes through here, so that tests can answer them.
#include <QString>
#include <QStringList>
#include <functional>

class QMessageBox;
class QWidget;

namespace vorn::dialogs {

enum class Kind { Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No, YesToAll, NoToAll };
// Yes-to-all and No-to-all stand for the remaining files of a command that works on several.
enum Buttons { OkButton = 1, CancelButton = 2, YesButton = 4, NoButton = 8, YesToAllButton = 16, NoToAllButton = 32 };

// Answers message boxes instead of showing them (tests); an empty handler restores the real boxes.
using Handler = std::function<Answer(Kind kind, const QString &caption, const QString &text, int buttons)>;
void setHandler(Handler handler);

// The caption of expected-problem messages.
inline QString hintCaption()
{
    return QStringLiteral("提示");
}

// Gives the box's standard buttons their Chinese captions (是, 否, 全部是, 全部否, 确定, 取消).
void setChineseButtonTexts(QMessageBox &box);

void information(QWidget *parent, const QString &text);
void warning(QWidget *parent, const QString &text);
void error(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("错误"));
Answer question(QWidget *parent, const QString &text, int buttons = YesButton | NoButton);

// File and folder choosers, answered by tests like the message boxes. `filter` is in Qt's form
// ("登陆器皮肤文件 (*.vornskin)"). The result is empty when the operator cancels.
// A handler answers OpenMany with the chosen names one a line.
enum class FileKind { Open, Save, Folder, OpenMany };
using FileHandler =
    std::function<QString(FileKind kind, const QString &caption, const QString &start, const QString &filter)>;
void setFileHandler(FileHandler handler);

QString openFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter);
// Several files to open at once; empty when cancelled.
QStringList openFileNames(QWidget *parent, const QString &caption, const QString &start, const QString &filter);
// `suffix` is added to a typed name without one.
QString saveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                     const QString &suffix);
QString existingFolder(QWidget *parent, const QString &caption, const QString &start);

} // namespace vorn::dialogs
