#pragma once
// Editors of the UI framework's own property types for the design-time family: font name and character
// set, colour, cursor, font, modal result, shortcut, caption and Boolean. Each value text and each value
// list comes from one table, so what is listed always parses back.
#include "propedit/propertyeditor.h"

namespace vorn {

// ---- the tables ----
// The twelve modal results, "mrNone" (0) to "mrClose" (11).
const QStringList &modalResultNames();
// The shortcuts offered in a shortcut list, in list order (108 entries).
const std::vector<int> &standardShortcuts();
// "Ctrl+A", "Shift+Ctrl+F1", "Ins", "Alt+BkSp": modifiers Shift, Ctrl, Alt in that order, then the key.
// Empty for a value without a key name.
QString shortcutToText(int shortcut);
// The value of such a text (modifiers in any order, names compared without case); -1 when it names no
// shortcut.
int shortcutFromText(const QString &text);
// The shortcut value of a key with modifier bits.
namespace shortcut {
constexpr int Shift = 0x2000, Ctrl = 0x4000, Alt = 0x8000;
}

class FontNameEditor : public StringEditor {
public:
    using StringEditor::StringEditor;
    int attributes() const override { return ValueList | MultiSelect | SortList | Revertable; }
    QStringList valueTexts() const override; // the Windows fonts, then the other installed ones
};

class FontCharsetEditor : public IntegerEditor {
public:
    using IntegerEditor::IntegerEditor;
    int attributes() const override { return ValueList | MultiSelect | SortList; }
    QString valueText() const override;
    QStringList valueTexts() const override;
    void setValueText(const QString &text) override;
};

// A colour: its name from the colour table, else "$00BBGGRR"; the colour dialog.
class DesignColorEditor : public ColorEditor {
public:
    using ColorEditor::ColorEditor;
    int attributes() const override { return ValueList | Dialog | MultiSelect | Revertable; }
    QString valueText() const override;
    QStringList valueTexts() const override;
    InPlaceKind inPlaceKind() const override { return InPlaceKind::Combo; }
};

class DesignCursorEditor : public CursorEditor {
public:
    using CursorEditor::CursorEditor;
    QString valueText() const override;
};

// A font: its parts as nested rows, and the font dialog.
class FontEditor : public ClassEditor {
public:
    using ClassEditor::ClassEditor;
    int attributes() const override { return SubProperties | Dialog | MultiSelect | ReadOnly; }
    DialogKind dialog() const override { return DialogKind::Font; }
};

class ModalResultEditor : public IntegerEditor {
public:
    using IntegerEditor::IntegerEditor;
    int attributes() const override { return ValueList | MultiSelect | Revertable; }
    QString valueText() const override;
    QStringList valueTexts() const override { return modalResultNames(); }
    void setValueText(const QString &text) override;
};

class ShortCutEditor : public PropertyEditor {
public:
    using PropertyEditor::PropertyEditor;
    int attributes() const override { return ValueList | MultiSelect | Revertable; }
    QString valueText() const override;
    QStringList valueTexts() const override;
    void setValueText(const QString &text) override;
    int maxLength() const override { return 63; }
};

// A Boolean, with the enumeration's two names.
class BooleanEditor : public BoolEditor {
public:
    using BoolEditor::BoolEditor;
};

} // namespace vorn
