#pragma once
// The environment settings window: the folders of the game client, its resources and the history files.
// "应用" checks and stores them and writes the settings file; the window stays open.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vorn {

class IDEConfig;

class EnvSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit EnvSettingsDialog(IDEConfig &config, QWidget *parent = nullptr);

    QLineEdit *clientEdit() const { return m_client; }
    QLineEdit *resourceEdit() const { return m_resource; }
    QLineEdit *historyEdit() const { return m_history; }
    QPushButton *applyButton() const { return m_apply; }

    // Checks the two required folders, stores all three and writes the settings file. False, with a
    // "提示" message and nothing changed, when a folder does not exist.
    bool apply();

private:
    void fill();
    void browse(QLineEdit *field, const QString &caption);

    IDEConfig &m_config;
    QLineEdit *m_client, *m_resource, *m_history;
    QPushButton *m_apply;
    bool m_filling = false;
};

} // namespace vorn
