/*
 * Implements the shared OK path of the list dialogs: accept asks problem first, and only an empty
 * answer leads to store and closing, while Cancel closes without storing.
 */
#include "listeditor/itemdialog.h"

#include "widgets/dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

namespace vorn {

void ItemDialog::accept()
{
    if (const QString p = problem(); !p.isEmpty()) {
        dialogs::warning(this, p);
        return;
    }
    store();
    QDialog::accept();
}

void ItemDialog::addButtons(QFormLayout *form)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    form->addRow(buttons);
    // OK goes through accept, which is final, so no subclass can skip the problem check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

} // namespace vorn
