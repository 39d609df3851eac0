#pragma once
// The two small dialogs that ask for values a generated launcher carries: "配置信息" confirms the desktop
// shortcut name and shows the channel and promotion numbers of the channel options with the file they
// came from (another can be chosen there); "登录器列表地址" asks for three launcher list addresses.
#include <QDialog>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace vorn {

struct DesktopChannel;

// What the "配置信息" step shows and what the operator confirms.
struct GameConfig {
    QString name;
    int channel = 0, promotion = 0;
    QString channelOrigin; // where the numbers came from, or why there are none (DesktopChannel::originText)
    QString channelFile;   // a file chosen with "选择渠道文件…" in this step; empty when none was
};

class GameConfigDialog : public QDialog {
    Q_OBJECT
public:
    explicit GameConfigDialog(QWidget *parent = nullptr);
    // The short form a build shows: the name editable, the two numbers read-only, no extra parameters.
    void setValues(const QString &name, int channel, int promotion);
    // The same with the channel file row: where the numbers came from and "选择渠道文件…".
    void setConfig(const GameConfig &config);
    GameConfig config() const;
    QLineEdit *nameEdit() const { return m_name; }
    QLabel *channelOrigin() const { return m_origin; }
    // "选择渠道文件…": asks for a file; one that holds channel options replaces the numbers (and the name,
    // unless the operator changed it), one that does not is refused with a message naming it.
    void chooseChannelFile();
    // The name as confirmed: trimmed of spaces and control characters, at most 20 characters.
    QString confirmedName() const;
    // Refuses an empty name (after trimming) with a message and stays open.
    void accept() override;

private:
    void showChannel(const DesktopChannel &channel);

    QLineEdit *m_name, *m_channel, *m_promotion;
    QLabel *m_origin;
    QWidget *m_channelRow;
    QGroupBox *m_extra;
    QString m_channelFile, m_shownName;
};

// Shows the dialog; what the operator confirmed, or nothing when the dialog was closed.
std::optional<GameConfig> confirmGameConfig(QWidget *parent, const GameConfig &shown);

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
