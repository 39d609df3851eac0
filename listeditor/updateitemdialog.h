#pragma once
// Adds or edits one update item of a launcher list: address, download method, installation path, file
// name, MD5 (typed, or computed from a chosen file), compression, priority and whether it is enabled.
#include "listeditor/itemdialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vorn {

class TUpdateItem;

class UpdateItemDialog : public ItemDialog {
    Q_OBJECT
public:
    UpdateItemDialog(TUpdateItem &item, bool adding, QWidget *parent = nullptr);

    QString problem() const override;
    // Asks for a file and puts its MD5 into the MD5 field (and its name into an empty file name field).
    void computeMd5();

    QLineEdit *url, *path, *fileName, *code;
    QComboBox *downKind, *downType;
    QCheckBox *zip, *enabled;
    QPushButton *md5Button;

private:
    void store() override;

    TUpdateItem &m_item;
};

} // namespace vorn
