/*
 * Holds two small modal dialogs and the helpers that run them. GameConfigDialog shows the desktop
 * shortcut name and the channel and promotion numbers. setValues gives the short form, while
 * setConfig also shows the channel-file row with its origin text and a button to pick another
 * file. The numbers are read-only and change only through chooseChannelFile, and config() reads
 * everything back. confirmGameConfig runs the dialog and returns nothing on cancel.
 * ListAddressDialog collects three list addresses, which askListAddresses returns joined by CRLF.
 */
#include "app/gameconfigdialog.h"

#include "app/channelfile.h"
#include "framework/error.h"
#include "skin/launcherrecords.h"
#include "widgets/dialogs.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Builds a label, edit and note in grid row r and returns the edit for the caller to keep.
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
    // Read-only, so the numbers can only come from a channel file.
    m_channel->setEnabled(false);
    m_promotion->setEnabled(false);
    // Where the numbers came from: an installed program finds no opt.txt beside itself, and the operator
    // must see which file counts and be able to name another.
    m_channelRow = new QWidget;
    auto *channelRow = new QHBoxLayout(m_channelRow);
    channelRow->setContentsMargins(0, 0, 0, 0);
    m_origin = new QLabel;
    m_origin->setWordWrap(true);
    m_origin->setMinimumWidth(320); // room for a path or two before it wraps
    m_origin->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *choose = new QPushButton(QStringLiteral("选择渠道文件…"));
    connect(choose, &QPushButton::clicked, this, &GameConfigDialog::chooseChannelFile);
    channelRow->addWidget(m_origin, 1);
    channelRow->addWidget(choose, 0, Qt::AlignTop);
    infoGrid->addWidget(m_channelRow, 3, 0, 1, 3);
    // Hidden until setConfig; a dialog filled by setValues alone never shows it.
    m_channelRow->hide();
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
    // setConfig also goes through here, so the extra group is hidden in both forms.
    m_extra->hide(); // the short form: nothing reads the extra parameters
}

void GameConfigDialog::setConfig(const GameConfig &config)
{
    setValues(config.name, config.channel, config.promotion);
    // Remembers the default name, so showChannel can tell whether the operator has since typed
    // another.
    m_shownName = config.name;
    m_channelFile = config.channelFile;
    m_origin->setText(config.channelOrigin);
    m_channelRow->show();
}

GameConfig GameConfigDialog::config() const
{
    GameConfig config;
    config.name = confirmedName();
    // toInt gives 0 for text that is not a number.
    config.channel = m_channel->text().toInt();
    config.promotion = m_promotion->text().toInt();
    config.channelOrigin = m_origin->text();
    config.channelFile = m_channelFile;
    return config;
}

void GameConfigDialog::chooseChannelFile()
{
    // Starts at the file chosen before, or else at userChannelOptionsPath.
    const QString start = m_channelFile.isEmpty() ? userChannelOptionsPath() : m_channelFile;
    const QString file = dialogs::openFileName(this, QStringLiteral("选择渠道文件"), start,
                                               QStringLiteral("渠道文件 (*.txt);;所有文件 (*)"));
    if (file.isEmpty())
        return;
    DesktopChannel channel;
    try {
        // A lookup that throws leaves no options; its message is kept for originText.
        channel.lookup = lookUpChannelOptions({file});
    } catch (const Error &e) {
        channel.error = e.message();
    }
    if (!channel.lookup.options) {
        // The numbers shown stay those of the file that gave them.
        dialogs::information(this, channel.originText());
        return;
    }
    // Stored as an absolute path; on refusal above, the previous file and numbers are kept.
    m_channelFile = QFileInfo(file).absoluteFilePath();
    showChannel(channel);
}

void GameConfigDialog::showChannel(const DesktopChannel &channel)
{
    const TOptInfoRec options = channel.options();
    m_channel->setText(QString::number(options.channel));
    m_promotion->setText(QString::number(options.extension));
    m_origin->setText(channel.originText());
    // A name the operator typed stays; the default follows the game the new file names.
    if (m_name->text() == m_shownName) {
        m_shownName = fillGameRecord(options).shortcutName;
        m_name->setText(m_shownName);
    }
}

QString GameConfigDialog::confirmedName() const
{
    return confirmedShortcutName(m_name->text());
}

void GameConfigDialog::accept()
{
    // An empty name would give the launcher an empty title and file name.
    if (confirmedName().isEmpty()) {
        // Also reached by Enter, since the OK button is the default; the name field gets the focus
        // back.
        dialogs::information(this, QStringLiteral("快捷方式名称不能为空"));
        m_name->setFocus();
        return;
    }
    QDialog::accept();
}

std::optional<GameConfig> confirmGameConfig(QWidget *parent, const GameConfig &shown)
{
    GameConfigDialog dialog(parent);
    dialog.setConfig(shown);
    // The dialog lives on the stack; config() is read only after an accepted exec.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.config();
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
    // Empty fields keep their place: "a", "" and "c" give "a\r\n\r\nc".
    return m_fields[0]->text() + QStringLiteral("\r\n") + m_fields[1]->text() + QStringLiteral("\r\n") +
           m_fields[2]->text();
}

std::optional<QString> askListAddresses(QWidget *parent)
{
    ListAddressDialog dialog(parent);
    // Any way of leaving the dialog other than the OK button returns nothing.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.addresses();
}

} // namespace vorn
