/*
 * Places a password-mode line edit and a show toggle side by side, switches the echo mode when the
 * toggle changes, and forwards the edit's textEdited signal.
 */
#include "listeditor/passwordfield.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace vorn {

PasswordField::PasswordField(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setEchoMode(QLineEdit::Password);
    m_show = new QCheckBox(QStringLiteral("显示"), this);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_show);
    // Focus given to the field goes to the edit, so labels and the tab order reach the text.
    setFocusProxy(m_edit);
    connect(m_show, &QCheckBox::toggled, this,
            [this](bool shown) { m_edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    // Only the operator's edits are forwarded: setText changes the text without emitting
    // textEdited.
    connect(m_edit, &QLineEdit::textEdited, this, &PasswordField::textEdited);
}

QString PasswordField::text() const
{
    return m_edit->text();
}

void PasswordField::setText(const QString &text)
{
    m_edit->setText(text);
}

} // namespace vorn
