#pragma once
// What the design-time editor windows ask of the program: messages, questions, file choosers and how a
// modal dialog is run. The desktop program installs its dialog service here; tests answer them.
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace vorn {

struct EditorServices {
    enum Button { Yes = 1, No = 2, YesToAll = 4, NoToAll = 8, Ok = 16, Cancel = 32 };
    // An expected problem ("提示").
    std::function<void(QWidget *parent, const QString &text)> report;
    // A question with the given buttons; returns the one pressed.
    std::function<int(QWidget *parent, const QString &text, int buttons)> ask;
    // Files to open (several when `many`) or one file to save; empty when cancelled.
    std::function<QStringList(QWidget *parent, bool save, const QString &title, const QString &filter, bool many)>
        chooseFiles;
    // Runs a modal dialog; true when it was accepted.
    std::function<bool(QDialog &)> runDialog;
};

// The process-wide services; empty members fall back to Qt's own boxes and dialogs.
EditorServices &editorServices();

// The services with the fallbacks filled in.
void reportProblem(QWidget *parent, const QString &text);
int askQuestion(QWidget *parent, const QString &text, int buttons);
QStringList chooseFiles(QWidget *parent, bool save, const QString &title, const QString &filter, bool many);
bool runModal(QDialog &dialog);

} // namespace vorn
