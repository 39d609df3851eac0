#pragma once
// The two small dialogs that ask for values a generated launcher carries: "配置信息" confirms the desktop
// shortcut name and shows the channel and promotion numbers of the channel options; "登录器列表地址" asks
// for three launcher list addresses.
#include <QDialog>

#include <optional>

class QGroupBox;
class QLineEdit;

namespace vorn {

class GameConfigDialog : public QDialog {
    Q_OBJECT
public:
    explicit GameConfigDialog(QWidget *parent = nullptr);
    // The short form a build shows: the name editable, the two numbers read-only, no extra parameters.
    void setValues(const QString &name, int channel, int promotion);
    QLineEdit *nameEdit() const { return m_name; }
    // The name as confirmed: trimmed of spaces and control characters, at most 20 characters.
    QString confirmedName() const;
    // Refuses an empty name (after trimming) with a message and stays open.
    void accept() override;

private:
    QLineEdit *m_name, *m_channel, *m_promotion;
    QGroupBox *m_extra;
};

// Shows the dialog; the confirmed name, or nothing when the operator closed it.
std::optional<QString> confirmGameName(QWidget *parent, const QString &name, int channel, int promotion);

class ListAddressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ListAddressDialog(QWidget *parent = nullptr);
    QLineEdit *field(int i) const { return m_fields[i]; }
    // The three addresses joined by CR LF (always three lines, some possibly empty).
    QString addresses() const;

private:
    QLineEdit *m_fields[3];
};

// Shows the dialog; the joined addresses, or nothing when it was closed without 确认.
std::optional<QString> askListAddresses(QWidget *parent);

} // namespace vorn
