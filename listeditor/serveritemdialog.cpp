/*
 * Edits a TServerItem through the ItemDialog flow. The constructor fills seven fields from the
 * server, and problem checks the name, host, port range and whether the key fits the code page.
 * store writes the texts trimmed, the port as a number, the key untrimmed, and the enabled state.
 */
#include "listeditor/serveritemdialog.h"

#include "launcherlist/serverinfo.h"
#include "listeditor/passwordfield.h"
#include "platform/ansicodepage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

namespace vorn {

namespace {
QLineEdit *field(QWidget *parent, const char *name, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}
} // namespace

ServerItemDialog::ServerItemDialog(TServerItem &server, bool adding, QWidget *parent)
    : ItemDialog(parent), m_server(server)
{
    setObjectName(QStringLiteral("ServerItemDialog"));
    setWindowTitle(adding ? QStringLiteral("增加服务器") : QStringLiteral("编辑服务器"));
    auto *form = new QFormLayout(this);
    group = field(this, "group", server.groupName());
    name = field(this, "name", server.serverName());
    shownName = field(this, "shownName", server.shownName());
    host = field(this, "host", server.host());
    // A server being added with port 0 starts with 7000 in the field; a server being edited with
    // port 0 shows 0, which problem then rejects.
    port = field(this, "port", adding && server.port() == 0 ? QStringLiteral("7000") : QString::number(server.port()));
    key = new PasswordField(this);
    key->setObjectName(QStringLiteral("key"));
    key->setText(server.key());
    enabled = new QCheckBox(QStringLiteral("启用"), this);
    enabled->setObjectName(QStringLiteral("enabled"));
    enabled->setChecked(server.enable());
    form->addRow(QStringLiteral("分组"), group);
    form->addRow(QStringLiteral("名称"), name);
    form->addRow(QStringLiteral("显示名称"), shownName);
    form->addRow(QStringLiteral("IP/域名"), host);
    form->addRow(QStringLiteral("端口"), port);
    form->addRow(QStringLiteral("封包密码"), key);
    form->addRow(QString(), enabled);
    addButtons(form);
    resize(420, sizeHint().height());
}

QString ServerItemDialog::problem() const
{
    if (name->text().trimmed().isEmpty())
        return QStringLiteral("请填写服务器名称。");
    const QString h = host->text().trimmed();
    if (h.isEmpty())
        return QStringLiteral("请填写IP/域名。");
    for (QChar c : h)
        if (c.isSpace() || c == u'/' || c == u':')
            return QStringLiteral("IP/域名只填写主机名或IP地址，不含空格、“/”和“:”。");
    bool ok = false;
    // toInt fails on an empty field or on non-digits, so "" and "70a" both give ok false; "0" and
    // "70000" convert but fail the range check.
    const int p = port->text().trimmed().toInt(&ok);
    if (!ok || p < 1 || p > 65535)
        return QStringLiteral("端口必须是1到65535之间的数字。");
    // The launcher holds the key as 8-bit text: what the code page cannot hold would arrive as "?".
    const QString k = key->text();
    // Round-tripping through the system code page must give back the same text; a character the
    // page cannot encode comes back changed.
    if (ansi::toUnicode(ansi::fromUnicode(k)) != k)
        return QStringLiteral("封包密码中有系统代码页无法表示的字符。");
    return {};
}

void ServerItemDialog::store()
{
    m_server.setGroupName(group->text().trimmed());
    m_server.setServerName(name->text().trimmed());
    m_server.setShownName(shownName->text().trimmed());
    m_server.setHost(host->text().trimmed());
    // problem has already accepted this text, so the conversion succeeds here.
    m_server.setPort(port->text().trimmed().toInt());
    // The key is stored untrimmed, just as problem checked it.
    m_server.setKey(key->text());
    m_server.setEnable(enabled->isChecked());
}

} // namespace vorn
