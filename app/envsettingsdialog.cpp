/*
 * Edits the client, resource and history folders held by IDEConfig, one row of text field and
 * browse button each. fill loads the stored values with m_filling set, so only later typing or
 * browsing enables 应用. apply checks the two required folders and stores all three, then writes the
 * settings file and disables 应用 again. The button's handler catches an Error from writing and
 * shows it through the program's error dialog.
 */
#include "app/envsettingsdialog.h"

#include "app/application.h"
#include "app/ideconfig.h"
#include "framework/error.h"
#include "widgets/dialogs.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

// The empty test is needed because QDir("") means the current folder, which always exists.
bool folderExists(const QString &path)
{
    return !path.isEmpty() && QDir(path).exists();
}

} // namespace

EnvSettingsDialog::EnvSettingsDialog(IDEConfig &config, QWidget *parent) : QDialog(parent), m_config(config)
{
    setWindowTitle(QStringLiteral("环境设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    auto *group = new QGroupBox(QStringLiteral("路径管理"));
    auto *grid = new QGridLayout(group);
    struct Row {
        const char *label, *name, *hint, *caption;
    };
    const QString resourceHint =
        QStringLiteral("请选择资源文件路径(位于TeskClient.data所在的目录下，如\"TeskResource\\\")");
    // Only the null hint takes resourceHint. The empty hint of the history row gives an empty
    // tooltip and placeholder.
    const Row rows[] = {
        {"客户端路径", "client", "请选择客户端路径(TeskClient.data所在的目录)", "请选择客户端路径"},
        {"资源文件路径", "resource", nullptr, "请选择Tesk资源文件路径"},
        {"历史文件路径", "history", "", "请选择历史文件保存路径"},
    };
    // Collected by index so the three members can be set after the loop.
    QLineEdit *fields[3];
    for (int i = 0; i < 3; ++i) {
        const Row &row = rows[i];
        auto *field = new QLineEdit;
        // Names follow the row name, such as "clientEdit" and "clientBrowse".
        field->setObjectName(QString::fromLatin1(row.name) + QStringLiteral("Edit"));
        const QString hint = row.hint ? QString::fromUtf8(row.hint) : resourceHint;
        field->setToolTip(hint);
        field->setPlaceholderText(hint);
        auto *button = new QToolButton;
        button->setObjectName(QString::fromLatin1(row.name) + QStringLiteral("Browse"));
        button->setText(QStringLiteral("…"));
        const QString caption = QString::fromUtf8(row.caption);
        connect(button, &QToolButton::clicked, this, [this, field, caption] { browse(field, caption); });
        // Every edit, typed or browsed, enables 应用 unless fill is loading the stored values.
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!m_filling)
                m_apply->setEnabled(true);
        });
        auto *label = new QLabel(QString::fromUtf8(row.label));
        label->setBuddy(field);
        grid->addWidget(label, i, 0);
        grid->addWidget(field, i, 1);
        grid->addWidget(button, i, 2);
        fields[i] = field;
    }
    m_client = fields[0];
    m_resource = fields[1];
    m_history = fields[2];

    auto *note = new QLabel(QStringLiteral("注意：设置后必须重新启动版本工具"));
    note->setObjectName(QStringLiteral("restartNote"));
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);

    m_apply = new QPushButton(QStringLiteral("应用"));
    m_apply->setObjectName(QStringLiteral("applyButton"));
    m_apply->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    // apply's false result needs nothing more, because apply has already shown its message.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // A settings file that cannot be written is reported by the program's error dialog.
        try {
            apply();
        } catch (const Error &e) {
            Application::showException(e.message());
        }
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(note);
    bottom->addStretch();
    bottom->addWidget(m_apply);
    bottom->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(bottom);

    // 应用 is disabled after fill, so the window always opens with nothing to apply.
    fill();
    m_apply->setEnabled(false);
    setFixedSize(sizeHint().expandedTo(QSize(505, 166)));
}

void EnvSettingsDialog::fill()
{
    m_filling = true;
    m_client->setText(m_config.clientPath());
    m_history->setText(m_config.historyPath());
    m_resource->setText(m_config.resourcePath());
    m_filling = false;
}

void EnvSettingsDialog::browse(QLineEdit *field, const QString &caption)
{
    const QString folder = dialogs::existingFolder(this, caption, field->text());
    if (!folder.isEmpty())
        field->setText(QDir::toNativeSeparators(folder));
}

bool EnvSettingsDialog::apply()
{
    // Emptiness is tested on the raw text, so an empty field is refused whatever
    // withTrailingSeparator makes of it.
    const QString client = withTrailingSeparator(m_client->text());
    if (m_client->text().isEmpty() || !folderExists(client)) {
        dialogs::information(this, QStringLiteral("客户端路径无效！"));
        return false;
    }
    const QString history = withTrailingSeparator(m_history->text());
    if (m_history->text().isEmpty() || !folderExists(history)) {
        dialogs::information(this, QStringLiteral("历史文件路径无效！"));
        return false;
    }
    // The config changes only after both checks pass, so a refused apply leaves it untouched.
    m_config.setClientPath(client);
    m_config.setHistoryPath(history);
    // The resource folder is optional and not checked; an empty field is stored as an empty
    // string.
    m_config.setResourcePath(m_resource->text().isEmpty() ? QString() : withTrailingSeparator(m_resource->text()));
    // If saving throws, the stored values are already set in m_config, and 应用 stays enabled
    // because the next line is skipped.
    m_config.save();
    m_apply->setEnabled(false);
    return true;
}

} // namespace vorn
