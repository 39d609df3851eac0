#pragma once
// The boss key dialog: one field that takes the key combination pressed in it.
#include <QDialog>
#include <QLineEdit>

namespace vorn {

// Shows and takes a short cut (see platform/shortcut.h). A key pressed without Ctrl or Alt gets Alt, as
// a key that reaches the program from everywhere must not take a plain key from other programs;
// Backspace or Delete alone clear the field. Enter and Esc are left to the dialog.
class HotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit HotKeyEdit(QWidget *parent = nullptr);
    quint16 shortCut() const { return m_shortCut; }
    void setShortCut(quint16 shortCut);

Q_SIGNALS:
    void shortCutChanged(quint16 shortCut);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    quint16 m_shortCut = 0;
};

class HotKeyDialog : public QDialog {
    Q_OBJECT
public:
    explicit HotKeyDialog(quint16 shortCut, QWidget *parent = nullptr);
    quint16 shortCut() const { return m_edit->shortCut(); }
    HotKeyEdit *edit() const { return m_edit; }

private:
    HotKeyEdit *m_edit;
};

} // namespace vorn
