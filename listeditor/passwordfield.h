#pragma once
// A password field that shows "*" until the operator ticks "显示": keys and passwords stay off the screen
// unless asked for.
#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace vorn {

class PasswordField : public QWidget {
    Q_OBJECT
public:
    explicit PasswordField(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *edit() const { return m_edit; }
    QCheckBox *showToggle() const { return m_show; }

Q_SIGNALS:
    void textEdited(const QString &text);

private:
    QLineEdit *m_edit;
    QCheckBox *m_show;
};

} // namespace vorn
