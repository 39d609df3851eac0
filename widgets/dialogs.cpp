/*
 * Routes every message box and file chooser through a swappable handler. When a test has installed
 * one with setHandler or setFileHandler, it answers in place of any Qt dialog. Otherwise a real
 * QMessageBox or QFileDialog is built and run modally. Message boxes all go through show, which
 * maps the Buttons bit flags onto Qt standard buttons, picks the icon from the Kind, relabels the
 * buttons in Chinese and maps the pressed button back to an Answer. Both handlers live in
 * function-local statics, so one setting holds for every later call in the program.
 */
#include "widgets/dialogs.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>

namespace vorn::dialogs {

namespace {
// Created empty on first call; an empty std::function tests false, so real boxes are shown until a
// handler is set.
Handler &handler()
{
    static Handler h;
    return h;
}

FileHandler &fileHandler()
{
    static FileHandler h;
    return h;
}

Answer show(QWidget *parent, Kind kind, const QString &caption, const QString &text, int buttons)
{
    // A set handler answers without any widget being created, and it never receives parent.
    if (handler())
        return handler()(kind, caption, text, buttons);
    // Each flag bit adds one Qt button; for example YesButton | NoButton (4 | 8 = 12) yields Yes
    // and No.
    QMessageBox::StandardButtons std;
    if (buttons & OkButton)
        std |= QMessageBox::Ok;
    if (buttons & CancelButton)
        std |= QMessageBox::Cancel;
    if (buttons & YesButton)
        std |= QMessageBox::Yes;
    if (buttons & NoButton)
        std |= QMessageBox::No;
    if (buttons & YesToAllButton)
        std |= QMessageBox::YesToAll;
    if (buttons & NoToAllButton)
        std |= QMessageBox::NoToAll;
    const QMessageBox::Icon icon = kind == Kind::Error      ? QMessageBox::Critical
                                   : kind == Kind::Warning  ? QMessageBox::Warning
                                   : kind == Kind::Question ? QMessageBox::Question
                                                            : QMessageBox::Information;
    QMessageBox box(icon, caption, text, std, parent);
    // Relabelling has to come after construction, because box.button only finds buttons already
    // added.
    setChineseButtonTexts(box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::YesToAll:
        return Answer::YesToAll;
    case QMessageBox::NoToAll:
        return Answer::NoToAll;
    // Ok and any result not matched above map to Answer::Ok.
    default:
        return Answer::Ok;
    }
}
} // namespace

void setChineseButtonTexts(QMessageBox &box)
{
    const std::pair<QMessageBox::StandardButton, const char *> texts[] = {
        {QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"},     {QMessageBox::Yes, "是"},
        {QMessageBox::No, "否"},   {QMessageBox::YesToAll, "全部是"}, {QMessageBox::NoToAll, "全部否"}};
    // Buttons the box lacks come back null from button() and are skipped.
    for (const auto &[button, text] : texts)
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf8(text));
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

void information(QWidget *parent, const QString &text)
{
    show(parent, Kind::Information, hintCaption(), text, OkButton);
}

void warning(QWidget *parent, const QString &text)
{
    show(parent, Kind::Warning, hintCaption(), text, OkButton);
}

void error(QWidget *parent, const QString &text, const QString &caption)
{
    show(parent, Kind::Error, caption, text, OkButton);
}

Answer question(QWidget *parent, const QString &text, int buttons)
{
    return show(parent, Kind::Question, hintCaption(), text, buttons);
}

void setFileHandler(FileHandler h)
{
    fileHandler() = std::move(h);
}

QString openFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    if (fileHandler())
        return fileHandler()(FileKind::Open, caption, start, filter);
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QStringList openFileNames(QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    // The handler's newline-separated reply is split with empty pieces dropped, so an empty reply
    // gives an empty list, as a cancelled dialog does.
    if (fileHandler())
        return fileHandler()(FileKind::OpenMany, caption, start, filter).split(u'\n', Qt::SkipEmptyParts);
    return QFileDialog::getOpenFileNames(parent, caption, start, filter);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                     const QString &suffix)
{
    if (fileHandler())
        return fileHandler()(FileKind::Save, caption, start, filter);
    // A dialog object is used instead of the static getter so setDefaultSuffix can apply; the
    // handler path above ignores suffix.
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    // A rejected dialog or an empty selection gives an empty string, the cancel result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString existingFolder(QWidget *parent, const QString &caption, const QString &start)
{
    if (fileHandler())
        return fileHandler()(FileKind::Folder, caption, start, QString());
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

} // namespace vorn::dialogs
