/*
 * Edits one TUpdateItem through a form whose fields are filled from the item when the dialog is
 * built. problem() checks the entered values in a fixed order and returns the message for the
 * first one that fails, or an empty string when all pass. store() trims the values and writes them
 * back into the same item. The MD5 button runs computeMd5, which fills the MD5 field from a chosen
 * file. m_item is a reference, so the item must outlive the dialog.
 */
#include "listeditor/updateitemdialog.h"

#include "crypto/ciphers.h"
#include "framework/error.h"
#include "launcherlist/serverinfo.h"
#include "listeditor/filenamevalidator.h"
#include "sources/pagescan.h"
#include "widgets/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace vorn {

UpdateItemDialog::UpdateItemDialog(TUpdateItem &item, bool adding, QWidget *parent) : ItemDialog(parent), m_item(item)
{
    setObjectName(QStringLiteral("UpdateItemDialog"));
    // Only the title depends on adding; the fields always start from the item's current values.
    setWindowTitle(adding ? QStringLiteral("增加更新项") : QStringLiteral("编辑更新项"));
    auto *form = new QFormLayout(this);
    // Each line edit gets an object name, so it can be found by name as well as through its public
    // member.
    const auto line = [this](const char *name, const QString &text) {
        auto *edit = new QLineEdit(text, this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    url = line("url", item.url());
    downKind = new QComboBox(this);
    downKind->setObjectName(QStringLiteral("downKind"));
    downKind->addItems(downKindTexts());
    // The combo index is the enum value cast to int, so the order of downKindTexts() must match
    // TupDownKind; problem() and store() reverse the same cast.
    downKind->setCurrentIndex(int(item.downKind()));
    path = line("path", item.path());
    path->setPlaceholderText(QStringLiteral("客户端目录下的文件夹，如 Data\\ 或 $Map\\"));
    fileName = line("fileName", item.fileName());
    // The validator is parented to the field and is deleted with it.
    fileName->setValidator(new FileNameValidator(fileName));
    code = line("code", item.code());
    // 32 is the length of an MD5 written in hex; problem() still checks that every character is a
    // hex digit.
    code->setMaxLength(32);
    md5Button = new QPushButton(QStringLiteral("从文件计算..."), this);
    md5Button->setObjectName(QStringLiteral("md5Button"));
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(code, 1);
    codeRow->addWidget(md5Button);
    downType = new QComboBox(this);
    downType->setObjectName(QStringLiteral("downType"));
    downType->addItems(downTypeTexts());
    downType->setCurrentIndex(int(item.downType()));
    zip = new QCheckBox(QStringLiteral("是否压缩"), this);
    zip->setObjectName(QStringLiteral("zip"));
    zip->setChecked(item.zip());
    enabled = new QCheckBox(QStringLiteral("启用"), this);
    enabled->setObjectName(QStringLiteral("enabled"));
    enabled->setChecked(item.enable());

    form->addRow(QStringLiteral("地址"), url);
    form->addRow(QStringLiteral("下载方式"), downKind);
    form->addRow(QStringLiteral("安装路径"), path);
    form->addRow(QStringLiteral("文件名称"), fileName);
    form->addRow(QStringLiteral("MD5值"), codeRow);
    form->addRow(QStringLiteral("优先级"), downType);
    form->addRow(QString(), zip);
    form->addRow(QString(), enabled);
    addButtons(form);
    connect(md5Button, &QPushButton::clicked, this, &UpdateItemDialog::computeMd5);
    // The width is fixed at 560 and the height comes from the layout's size hint.
    resize(560, sizeHint().height());
}

QString UpdateItemDialog::problem() const
{
    const QString address = url->text().trimmed();
    const auto kind = TupDownKind(downKind->currentIndex());
    if (address.isEmpty())
        return QStringLiteral("请填写地址。");
    if (kind == TupDownKind::dkFtp ? !sources::isFtpAddress(address) : !sources::isWebAddress(address))
        return kind == TupDownKind::dkFtp
                   ? QStringLiteral("下载方式为FTP时，地址必须是 ftp:// 开头的完整地址。")
                   : QStringLiteral("下载方式为%1时，地址必须是 http:// 或 https:// 开头的完整地址。")
                         .arg(downKindTexts().value(int(kind)));
    if (fileName->text().trimmed().isEmpty())
        return QStringLiteral("请填写文件名称。");
    // The launcher installs below the client folder; a path that climbs out of it could overwrite anything.
    const QStringList parts = path->text().split(QRegularExpression(QStringLiteral("[\\\\/]")));
    if (parts.contains(QStringLiteral("..")) || path->text().contains(u':') || path->text().startsWith(u'\\') ||
        path->text().startsWith(u'/'))
        return QStringLiteral("安装路径必须是客户端目录下的相对路径，不能含“..”或盘符。");
    // The pattern is compiled once; an empty MD5 field is allowed and skips the check.
    static const QRegularExpression md5(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    const QString c = code->text().trimmed();
    if (!c.isEmpty() && !md5.match(c).hasMatch())
        return QStringLiteral("MD5值必须是32位十六进制数字（或留空）。");
    return {};
}

void UpdateItemDialog::store()
{
    m_item.setUrl(url->text().trimmed());
    m_item.setDownKind(TupDownKind(downKind->currentIndex()));
    m_item.setPath(path->text().trimmed());
    m_item.setFileName(fileName->text().trimmed());
    // The MD5 is stored in upper case, so a lower-case hex value entered in the field is saved in
    // capitals.
    m_item.setCode(code->text().trimmed().toUpper());
    m_item.setDownType(TutDownType(downType->currentIndex()));
    m_item.setZip(zip->isChecked());
    m_item.setEnable(enabled->isChecked());
}

void UpdateItemDialog::computeMd5()
{
    const QString file =
        dialogs::openFileName(this, QStringLiteral("选择文件"), QString(), QStringLiteral("所有文件 (*)"));
    // An empty name means the file dialog was cancelled; nothing changes.
    if (file.isEmpty())
        return;
    try {
        // When FileMd5Text throws, the MD5 field keeps its previous text and the file name field
        // is left alone.
        code->setText(FileMd5Text(file));
    } catch (const Error &e) {
        dialogs::warning(this, QStringLiteral("无法读取文件：") + e.message());
        return;
    }
    // A file name that was already typed is kept; only an empty field takes the chosen file's
    // name.
    if (fileName->text().trimmed().isEmpty())
        fileName->setText(QFileInfo(file).fileName());
}

} // namespace vorn
