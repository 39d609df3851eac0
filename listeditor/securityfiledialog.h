#pragma once
// Adds or edits one protected data file of a launcher list: its file name and password.
#include "listeditor/itemdialog.h"

class QLineEdit;

namespace vorn {

class PasswordField;
class TSecurityFile;

class SecurityFileDialog : public ItemDialog {
    Q_OBJECT
public:
    SecurityFileDialog(TSecurityFile &file, bool adding, QWidget *parent = nullptr);

    QString problem() const override;

    QLineEdit *fileName;
    PasswordField *password;

private:
    void store() override;

    TSecurityFile &m_file;
};

} // namespace vorn
