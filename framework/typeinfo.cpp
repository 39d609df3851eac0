/*
 * Describes the types of published properties and supplies the standard ones. Each standard type
 * is built once, on its first call, through a function-local static. Every type, standard or made
 * later, is appended to one process-wide deque guarded by a mutex, so the pointers handed out stay
 * valid and can be compared for identity. Ordinal helpers fill in name, kind and bounds,
 * enumerations take their bounds from their list of names, and set types point at their element
 * type. IdentMap and TypeInfo lookups are linear scans that return the first match.
 */
#include "framework/typeinfo.h"

#include "framework/classinfo.h"

#include <deque>
#include <mutex>

namespace vorn {

// Scans the entries in order, so when two entries share a value the first entry's name is
// returned; a value with no entry gives nullopt.
std::optional<QString> IdentMap::toIdent(std::int64_t value) const
{
    for (const auto &e : entries)
        if (e.value == value)
            return QString::fromLatin1(e.name);
    return std::nullopt;
}

// Compares without regard to case, so "ansi_charset" finds the ANSI_CHARSET entry of the charset
// map; when several entries match, the first one wins.
std::optional<std::int64_t> IdentMap::fromIdent(const QString &name) const
{
    for (const auto &e : entries)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.value;
    return std::nullopt;
}

// Sets count as ordinal because they are carried as an int64 bit mask. Boolean is an Enumeration,
// so it is ordinal too, while Float, String, Class and Method are not.
bool TypeInfo::isOrdinal() const
{
    switch (kind) {
    case TypeKind::Integer:
    case TypeKind::Int64:
    case TypeKind::Char:
    case TypeKind::Enumeration:
    case TypeKind::Set:
        return true;
    default:
        return false;
    }
}

// Returns the position of the first name that matches without regard to case; for TAlign,
// "ALCLIENT" gives 5.
int TypeInfo::enumIndex(const QString &elementName) const
{
    for (int i = 0; i < enumNames.size(); ++i)
        if (enumNames[i].compare(elementName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Checks both ends before indexing, so a negative ordinal or one past the last name gives an empty
// string; for Boolean, 1 gives "True" and 2 gives empty.
QString TypeInfo::enumName(std::int64_t ordinal) const
{
    if (ordinal < 0 || ordinal >= enumNames.size())
        return {};
    return enumNames[int(ordinal)];
}

namespace types {
namespace {

// Types made at run time live in a deque so that their addresses stay valid for the whole program.
std::deque<TypeInfo> &madeTypes()
{
    // Constructed on first use, so types requested during other static initialisation still find
    // the store ready; it is only ever appended to, so no TypeInfo is destroyed before program
    // exit.
    static std::deque<TypeInfo> store;
    return store;
}
std::mutex &madeMutex()
{
    static std::mutex m;
    return m;
}

// The lock covers only the append, since std::deque keeps references to its existing elements
// valid when it grows at the end. The caller then fills in the new element, which starts from
// TypeInfo's member defaults and has not yet been handed to anyone else.
TypeInfo *newType()
{
    std::lock_guard lock(madeMutex());
    return &madeTypes().emplace_back();
}

// Builds a bounded ordinal type whose kind defaults to Integer; only the idents pointer is kept,
// so the map must outlive the type.
const TypeInfo *ordinal(const char *name, std::int64_t lo, std::int64_t hi, const IdentMap *idents = nullptr,
                        TypeKind kind = TypeKind::Integer)
{
    TypeInfo *t = newType();
    t->name = QString::fromLatin1(name);
    t->kind = kind;
    t->minValue = lo;
    t->maxValue = hi;
    t->idents = idents;
    return t;
}

// String types carry only a name and a kind; bounds and the other fields keep their defaults.
const TypeInfo *stringType(const char *name)
{
    TypeInfo *t = newType();
    t->name = QString::fromLatin1(name);
    t->kind = TypeKind::String;
    return t;
}

// The kind is always Float, and floatType records which float format the type stands for.
const TypeInfo *floatType(const char *name, FloatType ft)
{
    TypeInfo *t = newType();
    t->name = QString::fromLatin1(name);
    t->kind = TypeKind::Float;
    t->floatType = ft;
    return t;
}

} // namespace

// Ordinals run from 0 to one less than the number of names, so seven names give 0..6 and an empty
// list gives maxValue -1.
const TypeInfo *makeEnum(const QString &name, const QStringList &names)
{
    TypeInfo *t = newType();
    t->name = name;
    t->kind = TypeKind::Enumeration;
    t->enumNames = names;
    t->minValue = 0;
    t->maxValue = names.size() - 1;
    return t;
}

// Only the element type is recorded; the set's own bounds stay at the TypeInfo defaults.
const TypeInfo *makeSet(const QString &name, const TypeInfo *elementType)
{
    TypeInfo *t = newType();
    t->name = name;
    t->kind = TypeKind::Set;
    t->compType = elementType;
    return t;
}

// Reads cls->name, so cls must not be null; the type takes that name and keeps the pointer, so the
// ClassInfo must outlive it.
const TypeInfo *makeClassType(const ClassInfo *cls)
{
    TypeInfo *t = newType();
    t->name = cls->name;
    t->kind = TypeKind::Class;
    t->classInfo = cls;
    return t;
}

// Event types get kind Method and a name, and nothing else.
const TypeInfo *makeEvent(const QString &name)
{
    TypeInfo *t = newType();
    t->name = name;
    t->kind = TypeKind::Method;
    return t;
}

// Each macro defines a function whose function-local static is initialised once, and that
// initialisation is thread-safe, so every call and every thread gets the same pointer that
// identity comparisons rely on.
#define VORN_ORDINAL(fn, ...)                                                                                          \
    const TypeInfo *fn()                                                                                               \
    {                                                                                                                  \
        static const TypeInfo *t = ordinal(__VA_ARGS__);                                                               \
        return t;                                                                                                      \
    }
// The stringised function name becomes the type name, so the type built by TAlign is named
// "TAlign".
#define VORN_ENUM(fn, ...)                                                                                             \
    const TypeInfo *fn()                                                                                               \
    {                                                                                                                  \
        static const TypeInfo *t = makeEnum(QStringLiteral(#fn), __VA_ARGS__);                                         \
        return t;                                                                                                      \
    }
// The type name is passed separately from the function name, which lets String's type be named
// "string".
#define VORN_STRING(fn, name)                                                                                          \
    const TypeInfo *fn()                                                                                               \
    {                                                                                                                  \
        static const TypeInfo *t = stringType(name);                                                                   \
        return t;                                                                                                      \
    }
#define VORN_EVENT(fn)                                                                                                 \
    const TypeInfo *fn()                                                                                               \
    {                                                                                                                  \
        static const TypeInfo *t = makeEvent(QStringLiteral(#fn));                                                     \
        return t;                                                                                                      \
    }

// Declared here so that TColor and TCursor below can take the addresses of these maps.
const IdentMap &colorIdents();
const IdentMap &cursorIdents();

// The font character sets by their Windows names; read only, since skins store the numbers.
const IdentMap &charsetIdents()
{
    static const IdentMap map{{{0, "ANSI_CHARSET"},
                               {1, "DEFAULT_CHARSET"},
                               {2, "SYMBOL_CHARSET"},
                               {77, "MAC_CHARSET"},
                               {128, "SHIFTJIS_CHARSET"},
                               {129, "HANGEUL_CHARSET"},
                               {130, "JOHAB_CHARSET"},
                               {134, "GB2312_CHARSET"},
                               {136, "CHINESEBIG5_CHARSET"},
                               {161, "GREEK_CHARSET"},
                               {162, "TURKISH_CHARSET"},
                               {163, "VIETNAMESE_CHARSET"},
                               {177, "HEBREW_CHARSET"},
                               {178, "ARABIC_CHARSET"},
                               {186, "BALTIC_CHARSET"},
                               {204, "RUSSIAN_CHARSET"},
                               {222, "THAI_CHARSET"},
                               {238, "EASTEUROPE_CHARSET"},
                               {255, "OEM_CHARSET"}},
                              false};
    // Returns the same static object on every call, so the idents pointer kept by TFontCharset
    // stays valid.
    return map;
}

// Cardinal uses kind Int64 because its upper bound, UINT32_MAX, does not fit a 32-bit Integer.
// TColor has the same bounds as Integer but is a separate object that also carries identifiers.
VORN_ORDINAL(Integer, "Integer", INT32_MIN, INT32_MAX)
VORN_ORDINAL(Byte, "Byte", 0, 255)
VORN_ORDINAL(Int64, "Int64", INT64_MIN, INT64_MAX, nullptr, TypeKind::Int64)
VORN_ORDINAL(Cardinal, "Cardinal", 0, UINT32_MAX, nullptr, TypeKind::Int64)
VORN_ORDINAL(Char, "Char", 0, 0xFFFF, nullptr, TypeKind::Char)
VORN_ORDINAL(TColor, "TColor", INT32_MIN, INT32_MAX, &colorIdents())
VORN_ORDINAL(TCursor, "TCursor", -32768, 32767, &cursorIdents())
VORN_ORDINAL(TFontCharset, "TFontCharset", 0, 255, &charsetIdents())
VORN_ORDINAL(THelpContext, "THelpContext", INT32_MIN, INT32_MAX)
VORN_ORDINAL(TImageIndex, "TImageIndex", INT32_MIN, INT32_MAX)
VORN_ORDINAL(TShortCut, "TShortCut", 0, 65535)
VORN_STRING(String, "string")
VORN_STRING(TCaption, "TCaption")
VORN_STRING(TComponentName, "TComponentName")
VORN_STRING(TFontName, "TFontName")
VORN_STRING(TFileName, "TFileName")
VORN_EVENT(TNotifyEvent)
VORN_EVENT(TMouseEvent)
VORN_EVENT(TMouseMoveEvent)
VORN_EVENT(TKeyEvent)
VORN_EVENT(TKeyPressEvent)

const TypeInfo *Boolean()
{
    // False and True get ordinals 0 and 1, the same numbers Value stores for a bool.
    static const TypeInfo *t = makeEnum(QStringLiteral("Boolean"), {QStringLiteral("False"), QStringLiteral("True")});
    return t;
}

const TypeInfo *Double()
{
    // Double and Extended differ only in floatType; both have kind Float.
    static const TypeInfo *t = floatType("Double", FloatType::Double);
    return t;
}

const TypeInfo *Extended()
{
    static const TypeInfo *t = floatType("Extended", FloatType::Extended);
    return t;
}

// Ordinals follow list order, so alNone is 0 and alCustom is 6. bsNone appears in both
// TBorderStyle and TFormBorderStyle, which are separate types, each with its own ordinal list.
VORN_ENUM(TAlign, {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"})
VORN_ENUM(TBevelCut, {"bvNone", "bvLowered", "bvRaised", "bvSpace"})
VORN_ENUM(TBevelKind, {"bkNone", "bkTile", "bkSoft", "bkFlat"})
VORN_ENUM(TBorderStyle, {"bsNone", "bsSingle"})
VORN_ENUM(TFormBorderStyle, {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"})
VORN_ENUM(TPosition, {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                      "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"})
VORN_ENUM(TWindowState, {"wsNormal", "wsMinimized", "wsMaximized"})
VORN_ENUM(TFormStyle, {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"})
VORN_ENUM(THelpType, {"htKeyword", "htContext"})
VORN_ENUM(TAnchorKind, {"akLeft", "akTop", "akRight", "akBottom"})
VORN_ENUM(TFontStyle, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"})
VORN_ENUM(TBorderIcon, {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"})
VORN_ENUM(TComboBoxStyle, {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"})
VORN_ENUM(TAlignment, {"taLeftJustify", "taRightJustify", "taCenter"})
VORN_ENUM(TTextLayout, {"tlTop", "tlCenter", "tlBottom"})
VORN_ENUM(TEditCharCase, {"ecNormal", "ecUpperCase", "ecLowerCase"})
VORN_ENUM(TDragMode, {"dmManual", "dmAutomatic"})
VORN_ENUM(TDragKind, {"dkDrag", "dkDock"})
VORN_ENUM(TBiDiMode, {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"})
VORN_ENUM(TScrollStyle, {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"})

const TypeInfo *TAnchors()
{
    // Calling TAnchorKind() here builds the element enumeration first if it does not exist yet, so
    // the set's compType is never null.
    static const TypeInfo *t = makeSet(QStringLiteral("TAnchors"), TAnchorKind());
    return t;
}
const TypeInfo *TFontStyles()
{
    static const TypeInfo *t = makeSet(QStringLiteral("TFontStyles"), TFontStyle());
    return t;
}
const TypeInfo *TBorderIcons()
{
    static const TypeInfo *t = makeSet(QStringLiteral("TBorderIcons"), TBorderIcon());
    return t;
}

} // namespace types
} // namespace vorn
