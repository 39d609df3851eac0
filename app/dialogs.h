#pragma once
// Every message box of the program goes through here, so that tests can answer them.
#include <QString>
#include <functional>

class QWidget;

namespace vorn::dialogs {

enum class Kind { Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No };
enum Buttons { OkButton = 1, CancelButton = 2, YesButton = 4, NoButton = 8 };

// Answers message boxes instead of showing them (tests); an empty handler restores the real boxes.
using Handler = std::function<Answer(Kind kind, const QString &caption, const QString &text, int buttons)>;
void setHandler(Handler handler);

// The caption of expected-problem messages.
inline QString hintCaption() { return QStringLiteral("提示"); }

void information(QWidget *parent, const QString &text);
void warning(QWidget *parent, const QString &text);
void error(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("错误"));
Answer question(QWidget *parent, const QString &text, int buttons = YesButton | NoButton);

} // namespace vorn::dialogs
