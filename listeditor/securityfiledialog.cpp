/*
 * Edits a TSecurityFile through the shared ItemDialog flow. The fields are filled from the file,
 * problem requires a non-blank name and a non-empty password, and store writes both back.
 */
#include "listeditor/securityfiledialog.h"

#include "launcherlist/serverinfo.h"
#include "listeditor/filenamevalidator.h"
#include "listeditor/passwordfield.h"

#include <QFormLayout>
#include <QLineEdit>

namespace vorn {

SecurityFileDialog::SecurityFileDialog(TSecurityFile &file, bool adding, QWidget *parent)
    : ItemDialog(parent), m_file(file)
{
    setObjectName(QStringLiteral("SecurityFileDialog"));
    setWindowTitle(adding ? QStringLiteral("增加素材密码") : QStringLiteral("编辑素材密码"));
    auto *form = new QFormLayout(this);
    fileName = new QLineEdit(file.fileName(), this);
    fileName->setObjectName(QStringLiteral("fileName"));
    // The validator drops characters a Windows file name cannot hold as they are typed or pasted.
    fileName->setValidator(new FileNameValidator(fileName));
    password = new PasswordField(this);
    password->setObjectName(QStringLiteral("password"));
    password->setText(file.password());
    form->addRow(QStringLiteral("Data文件"), fileName);
    form->addRow(QStringLiteral("密码"), password);
    addButtons(form);
    // The width is 400, with the height the layout asks for.
    resize(400, sizeHint().height());
}

QString SecurityFileDialog::problem() const
{
    if (fileName->text().trimmed().isEmpty())
        return QStringLiteral("请填写Data文件名称。");
    // The password is not trimmed, so one made only of spaces counts as filled and is stored as
    // typed.
    if (password->text().isEmpty())
        return QStringLiteral("请填写密码。");
    return {};
}

void SecurityFileDialog::store()
{
    // The file name is stored trimmed, matching the trimmed check in problem.
    m_file.setFileName(fileName->text().trimmed());
    m_file.setPassword(password->text());
}

} // namespace vorn
