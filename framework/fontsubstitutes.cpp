#include "framework/fontsubstitutes.h"

#include "framework/font.h"

#include <QFontDatabase>
#include <QSet>

#include <algorithm>

namespace vorn {

namespace {

QStringList names(std::initializer_list<const char16_t *> list)
{
    QStringList out;
    for (const char16_t *s : list)
        out << QString::fromUtf16(s);
    return out;
}

// Installed families, lower-cased. Read once: fonts installed while the program runs are seen after a restart.
const QSet<QString> &installedFamilies()
{
    static const QSet<QString> families = [] {
        QSet<QString> set;
        for (const QString &f : QFontDatabase::families())
            set.insert(f.toLower());
        return set;
    }();
    return families;
}

bool installed(const QString &family)
{
    return installedFamilies().contains(family.toLower());
}

// The installed one of `name` and its aliases, or an empty string.
QString installedName(const QString &name, const WindowsFont *entry)
{
    if (installed(name))
        return name;
    if (entry) {
        if (installed(entry->name))
            return entry->name;
        for (const QString &alias : entry->aliases)
            if (installed(alias))
                return alias;
    }
    return {};
}

} // namespace

const std::vector<WindowsFont> &windowsFonts()
{
    // Serif CJK for the Song faces, sans CJK for the Hei faces, a Kai face for Kai; the Latin fonts go to faces
    // with the same metrics, so that text wraps and fits as it does on the players' machines.
    static const std::vector<WindowsFont> table = {
        {QStringLiteral("宋体"), names({u"SimSun"}), names({u"Noto Serif CJK SC", u"AR PL UMing CN"})},
        {QStringLiteral("新宋体"), names({u"NSimSun"}), names({u"Noto Serif CJK SC", u"AR PL UMing CN"})},
        {QStringLiteral("微软雅黑"), names({u"Microsoft YaHei", u"Microsoft YaHei UI"}),
         names({u"Noto Sans CJK SC", u"WenQuanYi Micro Hei"})},
        {QStringLiteral("黑体"), names({u"SimHei"}), names({u"WenQuanYi Micro Hei", u"Noto Sans CJK SC"})},
        {QStringLiteral("楷体"), names({u"KaiTi", u"楷体_GB2312", u"KaiTi_GB2312"}), names({u"AR PL UKai CN"})},
        {QStringLiteral("仿宋"), names({u"FangSong", u"仿宋_GB2312", u"FangSong_GB2312"}),
         names({u"AR PL UMing CN", u"Noto Serif CJK SC"})},
        {QStringLiteral("Tahoma"), {}, names({u"DejaVu Sans Condensed", u"DejaVu Sans"})},
        {QStringLiteral("Arial"), {}, names({u"Liberation Sans", u"Arimo"})},
        {QStringLiteral("Times New Roman"), {}, names({u"Liberation Serif", u"Tinos"})},
        {QStringLiteral("Courier New"), {}, names({u"Liberation Mono", u"Cousine"})},
        {QStringLiteral("Verdana"), {}, names({u"DejaVu Sans"})},
        {QStringLiteral("MS Sans Serif"), names({u"Microsoft Sans Serif"}), names({u"Liberation Sans", u"Arimo"})},
        {QStringLiteral("Segoe UI"), {}, names({u"DejaVu Sans", u"Liberation Sans"})},
    };
    return table;
}

const WindowsFont *findWindowsFont(const QString &name)
{
    for (const WindowsFont &f : windowsFonts()) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
        for (const QString &alias : f.aliases)
            if (alias.compare(name, Qt::CaseInsensitive) == 0)
                return &f;
    }
    return nullptr;
}

QString drawingFamily(const QString &name)
{
    const WindowsFont *entry = findWindowsFont(name);
    if (const QString own = installedName(name, entry); !own.isEmpty())
        return own;
    if (entry)
        for (const QString &face : entry->lookAlikes)
            if (installed(face))
                return face;
    return name;
}

bool drawnByLookAlike(const QString &name)
{
    const WindowsFont *entry = findWindowsFont(name);
    return entry && installedName(name, entry).isEmpty() && drawingFamily(name) != name;
}

bool drawnAsMeant(const QString &name)
{
    const QString family = drawingFamily(name);
    return family != name || installed(name);
}

QFont drawingFont(const QString &name)
{
    QStringList families{drawingFamily(name)};
    if (const WindowsFont *entry = findWindowsFont(name))
        for (const QString &face : entry->lookAlikes)
            if (!families.contains(face) && installed(face))
                families << face;
    QFont f(families.front());
    f.setFamilies(families);
    return f;
}

QFont toQFont(const Font &font)
{
    // Every skin font is drawn here: a Windows font that is not installed is drawn by its look-alike.
    QFont f = drawingFont(font.name());
    // Negative heights are character heights in pixels, positive ones cell heights; both map to pixels.
    f.setPixelSize(std::max(1, font.pixelSize()));
    f.setBold(font.style() & Font::Bold);
    f.setItalic(font.style() & Font::Italic);
    f.setUnderline(font.style() & Font::Underline);
    f.setStrikeOut(font.style() & Font::StrikeOut);
    return f;
}

} // namespace vorn
