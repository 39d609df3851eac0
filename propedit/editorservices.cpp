/*
 * Fallbacks for the editor services. Each function uses the installed member when it is set;
 * otherwise it shows a Qt message box or a file dialog.
 */
#include "propedit/editorservices.h"

#include "widgets/dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace vorn {

EditorServices &editorServices()
{
    // One instance for the process, created on first use, so whatever is installed stays in place
    // for every later call.
    static EditorServices services;
    return services;
}

void reportProblem(QWidget *parent, const QString &text)
{
    if (editorServices().report)
        return editorServices().report(parent, text);
    QMessageBox::information(parent, QStringLiteral("提示"), text);
}

int askQuestion(QWidget *parent, const QString &text, int buttons)
{
    if (editorServices().ask)
        return editorServices().ask(parent, text, buttons);
    QMessageBox::StandardButtons qt;
    // The table is read both ways: buttons = Yes | No (3) becomes QMessageBox::Yes | No, and the
    // pressed Qt button is mapped back to our bit.
    const std::pair<int, QMessageBox::StandardButton> map[] = {{EditorServices::Yes, QMessageBox::Yes},
                                                               {EditorServices::No, QMessageBox::No},
                                                               {EditorServices::YesToAll, QMessageBox::YesToAll},
                                                               {EditorServices::NoToAll, QMessageBox::NoToAll},
                                                               {EditorServices::Ok, QMessageBox::Ok},
                                                               {EditorServices::Cancel, QMessageBox::Cancel}};
    for (const auto &[ours, theirs] : map)
        if (buttons & ours)
            qt |= theirs;
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), text, qt, parent);
    dialogs::setChineseButtonTexts(box);
    const auto answer = QMessageBox::StandardButton(box.exec());
    for (const auto &[ours, theirs] : map)
        if (answer == theirs)
            return ours;
    // A result that matches none of the six buttons reads as Cancel.
    return EditorServices::Cancel;
}

QStringList chooseFiles(QWidget *parent, bool save, const QString &title, const QString &filter, bool many)
{
    if (editorServices().chooseFiles)
        return editorServices().chooseFiles(parent, save, title, filter, many);
    // A save chooser gives at most one file, and a cancelled single chooser gives an empty list
    // rather than a list holding one empty name.
    if (save) {
        const QString f = QFileDialog::getSaveFileName(parent, title, QString(), filter);
        return f.isEmpty() ? QStringList() : QStringList{f};
    }
    if (many)
        return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
    const QString f = QFileDialog::getOpenFileName(parent, title, QString(), filter);
    return f.isEmpty() ? QStringList() : QStringList{f};
}

bool runModal(QDialog &dialog)
{
    if (editorServices().runDialog)
        return editorServices().runDialog(dialog);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vorn
