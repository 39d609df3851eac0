#pragma once
// Adds or edits one server of a launcher list: group, name, shown name, host, port, packet key, enabled.
#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace vorn {

class PasswordField;
class TServerItem;

class ServerItemDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the values of `server`; on OK (after validation) writes them back.
    ServerItemDialog(TServerItem &server, bool adding, QWidget *parent = nullptr);

    // The problem with the values entered, or empty when they can be stored.
    QString problem() const;
    void accept() override;

    QLineEdit *group, *name, *shownName, *host, *port;
    PasswordField *key;
    QCheckBox *enabled;

private:
    TServerItem &m_server;
};

} // namespace vorn
