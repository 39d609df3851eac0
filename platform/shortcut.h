#pragma once
// Short cuts as the settings file stores them: a 16-bit value made of a Windows virtual-key code and the
// modifier bits 0x2000 (Shift), 0x4000 (Ctrl) and 0x8000 (Alt). The boss key is kept this way, so that a
// settings file means the same key on every system; this module converts to Qt's key combinations and
// back, and to the key symbols of X11.
#include <QKeyCombination>
#include <QString>

namespace vorn::shortcut {

constexpr quint16 kShift = 0x2000;
constexpr quint16 kCtrl = 0x4000;
constexpr quint16 kAlt = 0x8000;
constexpr quint16 kModifierMask = kShift | kCtrl | kAlt;

// Alt+F8, the default boss key.
constexpr quint16 kAltF8 = kAlt | 0x77;

// The virtual-key code of a short cut (0 when none).
constexpr int virtualKey(quint16 shortCut)
{
    return shortCut & 0xFF;
}

// The Qt key combination of a short cut; an empty combination (Qt::Key_unknown) when the virtual key has
// no Qt key.
QKeyCombination toKeyCombination(quint16 shortCut);

// The short cut of a Qt key combination; 0 when the key has no virtual-key code. Shifted symbols of the US
// layout ("!" with Shift) map to the key that carries them ("1").
quint16 fromKeyCombination(QKeyCombination combination);

// The X11 key symbol of a virtual-key code, 0 when there is none.
quint32 x11KeySym(int virtualKey);

// The short cut as the operator reads it ("Alt+F8"); "无" for none.
QString displayText(quint16 shortCut);

} // namespace vorn::shortcut
