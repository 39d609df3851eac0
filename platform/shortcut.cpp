/*
 * Converts stored short cuts (a virtual-key code in the low byte plus Shift, Ctrl and Alt bits) to
 * Qt key combinations and back, to X11 key symbols and to display text. Digits, letters, keypad
 * digits and F1 to F24 are mapped by arithmetic on contiguous code ranges; every other key is
 * looked up in one table that holds its virtual key, Qt key, keypad flag and key symbol. Qt marks
 * keypad keys with KeypadModifier, which is how rows sharing a Qt key, such as the two minus keys,
 * stay apart.
 */
#include "platform/shortcut.h"

#include <QKeySequence>

namespace vorn::shortcut {

namespace {

struct KeyRow {
    int vk;
    Qt::Key key;
    bool keypad;
    quint32 keySym;
};

// Keys that are not letters, digits or function keys. Letters, digits and F1-F24 follow a formula below.
constexpr KeyRow kKeys[] = {
    {0x08, Qt::Key_Backspace, false, 0xff08},  {0x09, Qt::Key_Tab, false, 0xff09},
    {0x0D, Qt::Key_Return, false, 0xff0d},     {0x13, Qt::Key_Pause, false, 0xff13},
    {0x1B, Qt::Key_Escape, false, 0xff1b},     {0x20, Qt::Key_Space, false, 0x0020},
    {0x21, Qt::Key_PageUp, false, 0xff55},     {0x22, Qt::Key_PageDown, false, 0xff56},
    {0x23, Qt::Key_End, false, 0xff57},        {0x24, Qt::Key_Home, false, 0xff50},
    {0x25, Qt::Key_Left, false, 0xff51},       {0x26, Qt::Key_Up, false, 0xff52},
    {0x27, Qt::Key_Right, false, 0xff53},      {0x28, Qt::Key_Down, false, 0xff54},
    {0x2C, Qt::Key_Print, false, 0xff61},      {0x2D, Qt::Key_Insert, false, 0xff63},
    {0x2E, Qt::Key_Delete, false, 0xffff},     {0x6A, Qt::Key_Asterisk, true, 0xffaa},
    {0x6B, Qt::Key_Plus, true, 0xffab},        {0x6D, Qt::Key_Minus, true, 0xffad},
    {0x6E, Qt::Key_Period, true, 0xffae},      {0x6F, Qt::Key_Slash, true, 0xffaf},
    {0xBA, Qt::Key_Semicolon, false, 0x003b},  {0xBB, Qt::Key_Equal, false, 0x003d},
    {0xBC, Qt::Key_Comma, false, 0x002c},      {0xBD, Qt::Key_Minus, false, 0x002d},
    {0xBE, Qt::Key_Period, false, 0x002e},     {0xBF, Qt::Key_Slash, false, 0x002f},
    {0xC0, Qt::Key_QuoteLeft, false, 0x0060},  {0xDB, Qt::Key_BracketLeft, false, 0x005b},
    {0xDC, Qt::Key_Backslash, false, 0x005c},  {0xDD, Qt::Key_BracketRight, false, 0x005d},
    {0xDE, Qt::Key_Apostrophe, false, 0x0027},
};

// What Shift makes of the keys of the US layout, so that Shift+1 is stored as Shift with the key "1".
constexpr std::pair<Qt::Key, Qt::Key> kShifted[] = {
    {Qt::Key_Exclam, Qt::Key_1},
    {Qt::Key_At, Qt::Key_2},
    {Qt::Key_NumberSign, Qt::Key_3},
    {Qt::Key_Dollar, Qt::Key_4},
    {Qt::Key_Percent, Qt::Key_5},
    {Qt::Key_AsciiCircum, Qt::Key_6},
    {Qt::Key_Ampersand, Qt::Key_7},
    {Qt::Key_Asterisk, Qt::Key_8},
    {Qt::Key_ParenLeft, Qt::Key_9},
    {Qt::Key_ParenRight, Qt::Key_0},
    {Qt::Key_Underscore, Qt::Key_Minus},
    {Qt::Key_Plus, Qt::Key_Equal},
    {Qt::Key_BraceLeft, Qt::Key_BracketLeft},
    {Qt::Key_BraceRight, Qt::Key_BracketRight},
    {Qt::Key_Bar, Qt::Key_Backslash},
    {Qt::Key_Colon, Qt::Key_Semicolon},
    {Qt::Key_QuoteDbl, Qt::Key_Apostrophe},
    {Qt::Key_Less, Qt::Key_Comma},
    {Qt::Key_Greater, Qt::Key_Period},
    {Qt::Key_Question, Qt::Key_Slash},
    {Qt::Key_AsciiTilde, Qt::Key_QuoteLeft},
    {Qt::Key_Backtab, Qt::Key_Tab},
};

// The Qt key of a virtual-key code and whether it sits on the keypad.
std::pair<Qt::Key, bool> qtKey(int vk)
{
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A))
        return {Qt::Key(vk), false}; // Qt uses the same codes for digits and capital letters
    // Example: vk 0x63 falls in the keypad range and gives Key_0 + 3, that is Key_3 with keypad
    // set; 0x77 gives Key_F1 + 7, that is Key_F8.
    if (vk >= 0x60 && vk <= 0x69)
        return {Qt::Key(Qt::Key_0 + (vk - 0x60)), true};
    if (vk >= 0x70 && vk <= 0x87)
        return {Qt::Key(Qt::Key_F1 + (vk - 0x70)), false};
    // Each virtual key appears once in the table, so this lookup finds at most one row.
    for (const KeyRow &row : kKeys)
        if (row.vk == vk)
            return {row.key, row.keypad};
    return {Qt::Key_unknown, false};
}

int vkOf(Qt::Key key, bool keypad)
{
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return 0x60 + (key - Qt::Key_0);
    if (!keypad && ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)))
        return int(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    // Matching on both key and keypad flag picks, for Key_Minus, 0x6D on the keypad and 0xBD
    // otherwise.
    for (const KeyRow &row : kKeys)
        if (row.key == key && row.keypad == keypad)
            return row.vk;
    // A keypad key without a keypad row (Enter, arrows with NumLock off) is the key itself.
    if (keypad)
        return vkOf(key, false);
    // 0 means no virtual-key code; fromKeyCombination passes it on as no short cut.
    return 0;
}

} // namespace

QKeyCombination toKeyCombination(quint16 shortCut)
{
    // virtualKey keeps only the low byte, so bits 0x0100 to 0x1F00 are ignored; an unknown key
    // returns without any modifiers.
    const auto [key, keypad] = qtKey(virtualKey(shortCut));
    if (key == Qt::Key_unknown)
        return QKeyCombination(Qt::Key_unknown);
    Qt::KeyboardModifiers mods;
    if (shortCut & kShift)
        mods |= Qt::ShiftModifier;
    if (shortCut & kCtrl)
        mods |= Qt::ControlModifier;
    if (shortCut & kAlt)
        mods |= Qt::AltModifier;
    if (keypad)
        mods |= Qt::KeypadModifier;
    return QKeyCombination(mods, key);
}

quint16 fromKeyCombination(QKeyCombination combination)
{
    Qt::Key key = combination.key();
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    const bool keypad = mods & Qt::KeypadModifier;
    // Shifted symbols are folded only off the keypad, so keypad asterisk and plus keep their own
    // rows. Example: Shift with Key_Exclam becomes Key_1, vk 0x31, and with the Shift bit kept is
    // stored as 0x2031.
    if (!keypad)
        for (const auto &[shifted, base] : kShifted)
            if (key == shifted)
                key = base;
    const int vk = vkOf(key, keypad);
    if (vk == 0)
        return 0;
    // Example: Alt with F8 gives vk 0x77 and the value 0x8077, which equals kAltF8.
    quint16 value = quint16(vk);
    if (mods & Qt::ShiftModifier)
        value |= kShift;
    if (mods & Qt::ControlModifier)
        value |= kCtrl;
    if (mods & Qt::AltModifier)
        value |= kAlt;
    return value;
}

quint32 x11KeySym(int vk)
{
    if (vk >= 0x30 && vk <= 0x39)
        return quint32(vk);
    // Example: vk 0x41 gives 0x61; keypad vk 0x63 gives 0xffb3, and vk 0x77 gives 0xffc5.
    if (vk >= 0x41 && vk <= 0x5A)
        return quint32(vk + 0x20); // the unshifted symbol: XK_a ...
    if (vk >= 0x60 && vk <= 0x69)
        return 0xffb0 + quint32(vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87)
        return 0xffbe + quint32(vk - 0x70);
    for (const KeyRow &row : kKeys)
        if (row.vk == vk)
            return row.keySym;
    return 0;
}

QString displayText(quint16 shortCut)
{
    const QKeyCombination c = toKeyCombination(shortCut);
    // Any short cut whose virtual key has no Qt key, 0 included, shows the fixed none text rather
    // than an empty string.
    if (c.key() == Qt::Key_unknown)
        return QStringLiteral("无");
    // NativeText uses the platform's own modifier names and order, so the same stored value may
    // read differently on each system.
    return QKeySequence(c).toString(QKeySequence::NativeText);
}

} // namespace vorn::shortcut
