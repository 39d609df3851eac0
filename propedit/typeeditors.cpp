/*
 * Builds the tables behind the design-time editors (key names, modal result names, the offered
 * shortcuts) and converts shortcut values to and from text through them. Shortcut values hold the
 * key code in the low byte and the Shift, Ctrl and Alt bits above it. Each editor renders its
 * value as a table name where one matches and parses operator text back by the same table. Text
 * that matches no name falls through to the base integer editor.
 */
#include "propedit/typeeditors.h"

#include "framework/colors.h"
#include "framework/error.h"
#include "framework/fontsubstitutes.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace vorn {

namespace {

// One spelling of one key code. A key may appear several times, once for each spelling.
struct KeyName {
    int key;
    const char *name;
};

// Key names of the shortcut texts; the first name of a key is the one shown, the others are read too.
const std::vector<KeyName> &keyNames()
{
    // Built once, on the first call, by the lambda. Entry order matters: shortcutToText stops at
    // the first entry for a key, so "BkSp" is shown and "Backspace" is only read.
    static const std::vector<KeyName> names = [] {
        std::vector<KeyName> n = {{0x08, "BkSp"},   {0x08, "Backspace"}, {0x09, "Tab"},    {0x0D, "Enter"},
                                  {0x0D, "Return"}, {0x1B, "Esc"},       {0x1B, "Escape"}, {0x20, "Space"},
                                  {0x21, "PgUp"},   {0x22, "PgDn"},      {0x23, "End"},    {0x24, "Home"},
                                  {0x25, "Left"},   {0x26, "Up"},        {0x27, "Right"},  {0x28, "Down"},
                                  {0x2D, "Ins"},    {0x2D, "Insert"},    {0x2E, "Del"},    {0x2E, "Delete"}};
        static const char *const letters[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B",
                                              "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
                                              "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
        // Digit keys 0x30 to 0x39 take "0" to "9"; for example, i = 3 gives {0x33, "3"}.
        for (int i = 0; i < 10; ++i)
            n.push_back({0x30 + i, letters[i]});
        // Letter keys 0x41 to 0x5A take letters[10 + i]; for example, i = 0 gives {0x41, "A"}.
        for (int i = 0; i < 26; ++i)
            n.push_back({0x41 + i, letters[10 + i]});
        static const char *const fkeys[] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                            "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                            "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
        // F1 to F24 take 0x70 to 0x87, so F12 is 0x7B.
        for (int i = 0; i < 24; ++i)
            n.push_back({0x70 + i, fkeys[i]});
        return n;
    }();
    return names;
}

} // namespace

// A name's position is its value: index 2 is "mrCancel", so ModalResultEditor reads and writes
// indices into this list.
const QStringList &modalResultNames()
{
    static const QStringList names = {
        QStringLiteral("mrNone"),    QStringLiteral("mrOk"),       QStringLiteral("mrCancel"),
        QStringLiteral("mrAbort"),   QStringLiteral("mrRetry"),    QStringLiteral("mrIgnore"),
        QStringLiteral("mrYes"),     QStringLiteral("mrNo"),       QStringLiteral("mrAll"),
        QStringLiteral("mrNoToAll"), QStringLiteral("mrYesToAll"), QStringLiteral("mrClose")};
    return names;
}

const std::vector<int> &standardShortcuts()
{
    using namespace shortcut;
    // 26 Ctrl+letter entries, 26 Ctrl+Alt+letter entries, 4 × 12 function-key entries, 2 × 3
    // Ins/Del entries and 2 Alt+BkSp entries give 108 entries, in this order.
    static const std::vector<int> list = [] {
        std::vector<int> l;
        for (int k = 0x41; k <= 0x5A; ++k)
            l.push_back(Ctrl | k);
        for (int k = 0x41; k <= 0x5A; ++k)
            l.push_back(Ctrl | Alt | k);
        for (int mods : {0, Ctrl, Shift, Shift | Ctrl})
            for (int k = 0x70; k <= 0x7B; ++k)
                l.push_back(mods | k);
        for (int k : {0x2D, 0x2E})
            for (int mods : {0, Shift, Ctrl})
                l.push_back(mods | k);
        l.push_back(Alt | 0x08);
        l.push_back(Shift | Alt | 0x08);
        return l;
    }();
    return list;
}

QString shortcutToText(int value)
{
    using namespace shortcut;
    // For example, 0x4041 gives key 0x41, which is "A", plus the Ctrl bit, so the text is
    // "Ctrl+A". Bits other than the three modifiers are ignored.
    const int key = value & 0xFF;
    QString name;
    for (const KeyName &k : keyNames())
        if (k.key == key) {
            name = QString::fromLatin1(k.name);
            break;
        }
    // A key code with no name gives the empty text even when modifiers are set.
    if (name.isEmpty())
        return {};
    QString text;
    if (value & Shift)
        text += QStringLiteral("Shift+");
    if (value & Ctrl)
        text += QStringLiteral("Ctrl+");
    if (value & Alt)
        text += QStringLiteral("Alt+");
    return text + name;
}

int shortcutFromText(const QString &text)
{
    using namespace shortcut;
    // "Shift+Ctrl+F1" splits into ["Shift", "Ctrl", "F1"]; the last part is the key and the others
    // are modifiers.
    QStringList parts = text.trimmed().split(u'+');
    if (parts.isEmpty())
        return -1;
    const QString keyPart = parts.takeLast().trimmed();
    int mods = 0;
    for (const QString &p : parts) {
        const QString m = p.trimmed();
        int bit = 0;
        if (m.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0)
            bit = Shift;
        else if (m.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0)
            bit = Ctrl;
        else if (m.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0)
            bit = Alt;
        // An unknown modifier word, or one given twice as in "Ctrl+Ctrl+A", refuses the whole
        // text.
        if (!bit || (mods & bit))
            return -1;
        mods |= bit;
    }
    // Any spelling is accepted, compared without case. For example, "ctrl+shift+f1" gives 0x4000 |
    // 0x2000 | 0x70 = 0x6070.
    for (const KeyName &k : keyNames())
        if (keyPart.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return mods | k.key;
    return -1;
}

// ---------------------------------------------------------------- editors

QStringList FontNameEditor::valueTexts() const
{
    // The cast fails when the application object is a plain QCoreApplication or when there is
    // none.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {}; // no font system without a display
    // The fonts players have come first (a look-alike draws them here), then what is installed.
    QStringList out;
    for (const WindowsFont &f : windowsFonts())
        out << f.name;
    for (const QString &family : QFontDatabase::families())
        if (!findWindowsFont(family))
            out << family;
    return out;
}

QString FontCharsetEditor::valueText() const
{
    const std::int64_t v = value().toInt();
    // The property type may carry no identifier table; then the value shows as its decimal text.
    if (const IdentMap *idents = m_prop.type->idents)
        if (auto name = idents->toIdent(v))
            return *name;
    return QString::number(v);
}

QStringList FontCharsetEditor::valueTexts() const
{
    QStringList out;
    if (const IdentMap *idents = m_prop.type->idents)
        for (const auto &e : idents->entries)
            out << QString::fromLatin1(e.name);
    return out;
}

void FontCharsetEditor::setValueText(const QString &text)
{
    // A name from the table is tried first; any other text goes to the integer editor's parsing.
    if (const IdentMap *idents = m_prop.type->idents)
        if (auto v = idents->fromIdent(text.trimmed()))
            return setValue(Value(*v));
    IntegerEditor::setValueText(text);
}

QString DesignColorEditor::valueText() const
{
    const std::int64_t v = value().toInt();
    if (auto name = colorIdents().toIdent(v))
        return *name;
    // A value with no colour name is shown as eight upper-case hex digits. For example, 0x00FF8000
    // becomes "$00FF8000".
    return u'$' + QStringLiteral("%1").arg(quint32(v), 8, 16, QLatin1Char('0')).toUpper();
}

QStringList DesignColorEditor::valueTexts() const
{
    QStringList out;
    for (const auto &e : colorIdents().entries)
        out << QString::fromLatin1(e.name);
    return out;
}

QString DesignCursorEditor::valueText() const
{
    const std::int64_t v = value().toInt();
    if (auto name = cursorIdents().toIdent(v))
        return *name;
    return QString::number(v);
}

QString ModalResultEditor::valueText() const
{
    const std::int64_t v = value().toInt();
    // Values outside the twelve names show as decimal text, for example 12 gives "12" and -1 gives
    // "-1".
    return v >= 0 && v < modalResultNames().size() ? modalResultNames()[int(v)] : QString::number(v);
}

void ModalResultEditor::setValueText(const QString &text)
{
    const QString t = text.trimmed();
    // Empty text sets mrNone (0).
    if (t.isEmpty())
        return setValue(Value(std::int64_t(0)));
    // The matching index becomes the value, so "mrcancel" sets 2.
    for (int i = 0; i < modalResultNames().size(); ++i)
        if (modalResultNames()[i].compare(t, Qt::CaseInsensitive) == 0)
            return setValue(Value(std::int64_t(i)));
    IntegerEditor::setValueText(text);
}

QString ShortCutEditor::valueText() const
{
    const int v = int(value().toInt());
    // Zero shows as "(None)"; a value whose key has no name shows as empty text.
    return v == 0 ? QStringLiteral("(None)") : shortcutToText(v);
}

QStringList ShortCutEditor::valueTexts() const
{
    // "(None)" leads the list, ahead of the 108 standard shortcuts.
    QStringList out{QStringLiteral("(None)")};
    for (int s : standardShortcuts())
        out << shortcutToText(s);
    return out;
}

void ShortCutEditor::setValueText(const QString &text)
{
    const QString t = text.trimmed();
    // Empty text and "(None)", in any case, clear the shortcut to 0.
    if (t.isEmpty() || t.compare(QLatin1String("(None)"), Qt::CaseInsensitive) == 0)
        return setValue(Value(std::int64_t(0)));
    const int v = shortcutFromText(t);
    // Text that names no shortcut, or a value above the property type's maxValue, goes to
    // invalid().
    if (v < 0 || v > m_prop.type->maxValue)
        invalid();
    setValue(Value(std::int64_t(v)));
}

} // namespace vorn
