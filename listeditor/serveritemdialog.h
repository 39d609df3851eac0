#pragma once
// Adds or edits one server of a launcher list: group, name, shown name, host, port, packet key, enabled.
#include "listeditor/itemdialog.h"

class QCheckBox;
class QLineEdit;

namespace vorn {

class PasswordField;
class TServerItem;

class ServerItemDialog : public ItemDialog {
    Q_OBJECT
public:
    // Shows the values of `server`; on OK (after validation) writes them back.
    ServerItemDialog(TServerItem &server, bool adding, QWidget *parent = nullptr);

    QString problem() const override;

    QLineEdit *group, *name, *shownName, *host, *port;
    PasswordField *key;
    QCheckBox *enabled;

private:
    void store() override;

    TServerItem &m_server;
};

} // namespace vorn
