#pragma once
// The font dialog of both property editors, in Chinese. It lists the fonts of a Chinese Windows desktop first
// (marked when a look-alike draws them here), then the installed families; it opens on the font as stored, even
// a font installed nowhere, and tells what the operator changed, so that OK on an untouched font writes nothing.
#include "framework/value.h"

#include <QDialog>
#include <cstdint>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace vorn {

class Font;

// Every part of a font the dialog edits, as the skin stores it.
struct FontChoice {
    QString name;
    int height = -12; // negative: character height in pixels
    int style = 0;    // Font::Style bits
    std::int32_t color = 0;
    int charset = 1;

    static FontChoice of(const Font &font);
    bool operator==(const FontChoice &) const = default;
    // The font's sub-properties ("Name", "Height" ...) that differ from `before`, with their new values.
    std::vector<std::pair<QString, Value>> changesFrom(const FontChoice &before) const;
};

class FontDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontDialog(const FontChoice &current, QWidget *parent = nullptr);

    // What the dialog holds now; equal to the font it opened on until the operator changes something.
    FontChoice choice() const;

    // The parts, for tests and for the colour button's own dialog runner.
    QLineEdit *nameEdit() const { return m_name; }
    QListWidget *familyList() const { return m_families; }
    QListWidget *styleList() const { return m_styles; }
    QComboBox *sizeBox() const { return m_size; }
    QCheckBox *underlineBox() const { return m_underline; }
    QCheckBox *strikeOutBox() const { return m_strikeOut; }
    QComboBox *colorBox() const { return m_color; }
    QComboBox *charsetBox() const { return m_charset; }
    QLabel *preview() const { return m_preview; }

    // Points shown for a height, and the height of typed points; the height is kept while the size text is.
    static QString sizeText(int height);
    static int heightOf(double points);

private:
    void fillFamilies();
    void fillColors(std::int32_t current);
    void updatePreview();
    void pickOtherColor();

    FontChoice m_start;
    QLineEdit *m_name;
    QListWidget *m_families;
    QListWidget *m_styles;
    QComboBox *m_size;
    QCheckBox *m_underline;
    QCheckBox *m_strikeOut;
    QComboBox *m_color;
    QComboBox *m_charset;
    QLabel *m_preview;
};

} // namespace vorn
