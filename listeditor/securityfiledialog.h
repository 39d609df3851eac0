#pragma once
// Adds or edits one protected data file of a launcher list: its file name and password.
#include <QDialog>

class QLineEdit;

namespace vorn {

class PasswordField;
class TSecurityFile;

class SecurityFileDialog : public QDialog {
    Q_OBJECT
public:
    SecurityFileDialog(TSecurityFile &file, bool adding, QWidget *parent = nullptr);

    QString problem() const;
    void accept() override;

    QLineEdit *fileName;
    PasswordField *password;

private:
    TSecurityFile &m_file;
};

} // namespace vorn
