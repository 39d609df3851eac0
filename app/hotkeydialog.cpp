/*
 * Edits a boss key as an encoded short cut value. HotKeyEdit turns each key press into a value
 * from platform/shortcut, shows its display text and signals each change. HotKeyDialog wraps one
 * such field with 保存 and 取消, and the caller reads shortCut() after the dialog is accepted.
 */
#include "app/hotkeydialog.h"

#include "platform/shortcut.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

HotKeyEdit::HotKeyEdit(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true); // typed keys become the combination, never text
    setContextMenuPolicy(Qt::NoContextMenu);
    // Starts at 0, the same value Backspace or Delete sets, so the field shows displayText(0)
    // until a combination is typed.
    setShortCut(0);
}

void HotKeyEdit::setShortCut(quint16 shortCut)
{
    m_shortCut = shortCut;
    setText(shortcut::displayText(shortCut));
}

bool HotKeyEdit::event(QEvent *e)
{
    // The program's own short cuts must not fire while a combination is being typed here.
    if (e->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key here as a plain key press instead of
        // firing a window short cut.
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void HotKeyEdit::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    // Meta and the other modifiers are dropped; only Shift, Ctrl and Alt reach the encoding.
    Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_unknown:
        // A modifier or lock key pressed alone makes no combination; the field waits for the key
        // that goes with it.
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        if (mods == Qt::NoModifier) {
            e->ignore(); // the dialog's default and cancel buttons
            return;
        }
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (mods == Qt::NoModifier) {
            setShortCut(0);
            Q_EMIT shortCutChanged(0);
            return;
        }
        break;
    default:
        break;
    }
    // Example: Shift+F5 becomes Alt+Shift+F5, while Ctrl+F5 stays as it is.
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier)))
        mods |= Qt::AltModifier;
    // The keypad flag is read from the original modifiers, because the mask above removed it.
    if (e->modifiers() & Qt::KeypadModifier)
        mods |= Qt::KeypadModifier;
    const quint16 value = shortcut::fromKeyCombination(QKeyCombination(mods, Qt::Key(key)));
    if (value == 0)
        return; // a key that no short cut can hold
    setShortCut(value);
    Q_EMIT shortCutChanged(value);
}

HotKeyDialog::HotKeyDialog(quint16 shortCut, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("注册老板键"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_edit = new HotKeyEdit;
    m_edit->setObjectName(QStringLiteral("hotKeyEdit"));
    m_edit->setShortCut(shortCut);
    auto *save = new QPushButton(QStringLiteral("保存"));
    save->setObjectName(QStringLiteral("saveButton"));
    save->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    // At least 195 by 58 pixels, or the size hint if that is larger; the operator cannot resize
    // it.
    setFixedSize(sizeHint().expandedTo(QSize(195, 58)));
    m_edit->setFocus();
}

} // namespace vorn
