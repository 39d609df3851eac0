#pragma once
// The shape the list dialogs share: a form of fields, OK and Cancel below it, and an OK that checks what
// was entered, warns and stays open on a problem, and otherwise stores the values and closes.
#include <QDialog>

class QFormLayout;

namespace vorn {

class ItemDialog : public QDialog {
    Q_OBJECT
public:
    // The problem with the values entered, or empty when they can be stored.
    virtual QString problem() const = 0;
    void accept() final;

protected:
    explicit ItemDialog(QWidget *parent) : QDialog(parent) {}
    // Adds OK and Cancel as the form's last row.
    void addButtons(QFormLayout *form);
    // Writes the values entered back to the item; called only when there is no problem.
    virtual void store() = 0;
};

} // namespace vorn
