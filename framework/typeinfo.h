#pragma once
// Run-time type information of published properties. Property editors and the streaming code key on the
// identity of a TypeInfo object, so TColor and Integer are different types although both hold an int.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorn {

class ClassInfo;

enum class TypeKind {
    Integer,     // 32-bit or narrower ordinal with bounds
    Int64,       // 64-bit ordinal
    Char,        // one UTF-16 code unit
    Enumeration, // named elements, ordinal 0..n-1 (Boolean is one)
    Float,
    String,
    Set,    // set of an enumeration, at most 64 elements, held as a bit mask
    Class,  // an owned object (font, margins, picture, collection) or a component reference
    Method, // an event handler, held by name
};

enum class FloatType { Single, Double, Extended, Currency, Date };

// Maps integers to identifiers for types such as TColor and TCursor, which are written as names when one fits.
struct IdentMap {
    struct Entry {
        std::int64_t value;
        const char *name;
    };
    std::vector<Entry> entries;
    // The writer stores values as identifiers; without it identifiers are only understood when read (values
    // that other writers of the stream store either way, which this program keeps writing as numbers).
    bool written = true;
    std::optional<QString> toIdent(std::int64_t value) const;
    std::optional<std::int64_t> fromIdent(const QString &name) const; // case-insensitive
};

class TypeInfo {
public:
    QString name;
    TypeKind kind = TypeKind::Integer;
    std::int64_t minValue = INT32_MIN; // ordinal bounds
    std::int64_t maxValue = INT32_MAX;
    QStringList enumNames;              // Enumeration
    const TypeInfo *compType = nullptr; // Set: its element type
    FloatType floatType = FloatType::Extended;
    const ClassInfo *classInfo = nullptr; // Class
    const IdentMap *idents = nullptr;     // Integer types with identifiers

    bool isOrdinal() const;
    int enumIndex(const QString &elementName) const; // case-insensitive; -1 when unknown
    QString enumName(std::int64_t ordinal) const;    // empty when out of range
};

// The standard types. Each function returns the one instance of its type.
namespace types {
const TypeInfo *Integer();
const TypeInfo *Byte();
const TypeInfo *Int64();
const TypeInfo *Cardinal();
const TypeInfo *Boolean();
const TypeInfo *Char();
const TypeInfo *Double();
const TypeInfo *Extended();
const TypeInfo *String();
const TypeInfo *TCaption();
const TypeInfo *TComponentName();
const TypeInfo *TFontName();
const TypeInfo *TFileName();
const TypeInfo *TColor();
const TypeInfo *TCursor();
const TypeInfo *TFontCharset();
const TypeInfo *THelpContext();
const TypeInfo *TImageIndex();
const TypeInfo *TShortCut();
const TypeInfo *TNotifyEvent();
const TypeInfo *TMouseEvent();
const TypeInfo *TMouseMoveEvent();
const TypeInfo *TKeyEvent();
const TypeInfo *TKeyPressEvent();
const TypeInfo *TAlign();
const TypeInfo *TBevelCut();
const TypeInfo *TBevelKind();
const TypeInfo *TBorderStyle();
const TypeInfo *TFormBorderStyle();
const TypeInfo *TPosition();
const TypeInfo *TWindowState();
const TypeInfo *TFormStyle();
const TypeInfo *THelpType();
const TypeInfo *TAnchorKind();
const TypeInfo *TAnchors();
const TypeInfo *TFontStyle();
const TypeInfo *TFontStyles();
const TypeInfo *TBorderIcon();
const TypeInfo *TBorderIcons();
const TypeInfo *TComboBoxStyle();
const TypeInfo *TAlignment();
const TypeInfo *TTextLayout();
const TypeInfo *TEditCharCase();
const TypeInfo *TDragMode();
const TypeInfo *TDragKind();
const TypeInfo *TBiDiMode();
const TypeInfo *TScrollStyle();

// Makes a new enumeration or set type; the result lives for the whole program.
const TypeInfo *makeEnum(const QString &name, const QStringList &names);
const TypeInfo *makeSet(const QString &name, const TypeInfo *elementType);
const TypeInfo *makeClassType(const ClassInfo *cls);
const TypeInfo *makeEvent(const QString &name);
} // namespace types

} // namespace vorn
