#include "app/gameconfigdialog.h"

#include "skin/launcherrecords.h"
#include "widgets/dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

QLineEdit *row(QGridLayout *grid, int r, const QString &label, const QString &text, const QString &note)
{
    auto *edit = new QLineEdit(text);
    grid->addWidget(new QLabel(label), r, 0);
    grid->addWidget(edit, r, 1);
    grid->addWidget(new QLabel(note), r, 2);
    return edit;
}

} // namespace

GameConfigDialog::GameConfigDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("配置信息"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *info = new QGroupBox;
    auto *infoGrid = new QGridLayout(info);
    m_name =
        row(infoGrid, 0, QStringLiteral("快捷方式:"), QStringLiteral("Torvik合击"), QStringLiteral("桌面快捷方式名称"));
    m_channel = row(infoGrid, 1, QStringLiteral("渠道号:"), QStringLiteral("1"), QStringLiteral("游戏列表ID"));
    m_promotion = row(infoGrid, 2, QStringLiteral("推广号:"), QStringLiteral("1"), QStringLiteral("推广员ID"));
    m_channel->setEnabled(false);
    m_promotion->setEnabled(false);
    m_extra = new QGroupBox(QStringLiteral("附加参数"));
    auto *extraGrid = new QGridLayout(m_extra);
    row(extraGrid, 0, QStringLiteral("game_id"), {}, QStringLiteral("游戏ID    （没有可留空）"));
    row(extraGrid, 1, QStringLiteral("agent_id"), {}, QStringLiteral("渠道ID    （没有可留空）"));
    row(extraGrid, 2, QStringLiteral("place_id"), {}, QStringLiteral("广告位ID（没有可留空）"));
    row(extraGrid, 3, QStringLiteral("推广员"), {}, QStringLiteral("推广员ID（没有可留空）"));
    auto *ok = new QPushButton(QStringLiteral("确认(&OK)"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(m_extra);
    layout->addWidget(ok, 0, Qt::AlignRight);
    ok->setFocus();
}

void GameConfigDialog::setValues(const QString &name, int channel, int promotion)
{
    m_name->setText(name);
    m_channel->setText(QString::number(channel));
    m_promotion->setText(QString::number(promotion));
    m_extra->hide(); // the short form: nothing reads the extra parameters
}

QString GameConfigDialog::confirmedName() const
{
    return confirmedShortcutName(m_name->text());
}

void GameConfigDialog::accept()
{
    // An empty name would give the launcher an empty title and file name.
    if (confirmedName().isEmpty()) {
        dialogs::information(this, QStringLiteral("快捷方式名称不能为空"));
        m_name->setFocus();
        return;
    }
    QDialog::accept();
}

std::optional<QString> confirmGameName(QWidget *parent, const QString &name, int channel, int promotion)
{
    GameConfigDialog dialog(parent);
    dialog.setValues(name, channel, promotion);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.confirmedName();
}

ListAddressDialog::ListAddressDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("登录器列表地址"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *grid = new QGridLayout;
    const QString labels[3] = {QStringLiteral("服务器列表地址:"), QStringLiteral("备用服务器列表地址:"),
                               QStringLiteral("备用服务器列表地址:")};
    for (int i = 0; i < 3; ++i) {
        m_fields[i] = new QLineEdit;
        m_fields[i]->setMinimumWidth(521);
        grid->addWidget(new QLabel(labels[i]), i, 0);
        grid->addWidget(m_fields[i], i, 1);
    }
    auto *ok = new QPushButton(QStringLiteral("确认"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

QString ListAddressDialog::addresses() const
{
    return m_fields[0]->text() + QStringLiteral("\r\n") + m_fields[1]->text() + QStringLiteral("\r\n") +
           m_fields[2]->text();
}

std::optional<QString> askListAddresses(QWidget *parent)
{
    ListAddressDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.addresses();
}

} // namespace vorn
