#include "framework/colors.h"

namespace vorn {

namespace types {
const IdentMap &colorIdents()
{
    return vorn::colorIdents();
}
const IdentMap &cursorIdents()
{
    return vorn::cursorIdents();
}
} // namespace types

namespace {
// Index order of the system colours; the names double as their stream identifiers.
const char *const kSystemNames[] = {"clScrollBar",
                                    "clBackground",
                                    "clActiveCaption",
                                    "clInactiveCaption",
                                    "clMenu",
                                    "clWindow",
                                    "clWindowFrame",
                                    "clMenuText",
                                    "clWindowText",
                                    "clCaptionText",
                                    "clActiveBorder",
                                    "clInactiveBorder",
                                    "clAppWorkSpace",
                                    "clHighlight",
                                    "clHighlightText",
                                    "clBtnFace",
                                    "clBtnShadow",
                                    "clGrayText",
                                    "clBtnText",
                                    "clInactiveCaptionText",
                                    "clBtnHighlight",
                                    "cl3DDkShadow",
                                    "cl3DLight",
                                    "clInfoText",
                                    "clInfoBk",
                                    nullptr,
                                    "clHotLight",
                                    "clGradientActiveCaption",
                                    "clGradientInactiveCaption",
                                    "clMenuHighlight",
                                    "clMenuBar"};

// Classic desktop scheme, as 0xRRGGBB, for drawing system colours.
const unsigned kSystemRgb[] = {0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
                               0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
                               0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
                               0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};
} // namespace

const IdentMap &colorIdents()
{
    static const IdentMap map = [] {
        IdentMap m;
        m.entries = {
            {clr::Black, "clBlack"},    {clr::Maroon, "clMaroon"},   {clr::Green, "clGreen"}, {clr::Olive, "clOlive"},
            {clr::Navy, "clNavy"},      {clr::Purple, "clPurple"},   {clr::Teal, "clTeal"},   {clr::Gray, "clGray"},
            {clr::Silver, "clSilver"},  {clr::Red, "clRed"},         {clr::Lime, "clLime"},   {clr::Yellow, "clYellow"},
            {clr::Blue, "clBlue"},      {clr::Fuchsia, "clFuchsia"}, {clr::Aqua, "clAqua"},   {clr::White, "clWhite"},
            {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},     {0xF0FBFF, "clCream"},   {0xA4A0A0, "clMedGray"},
            {clr::None, "clNone"},      {clr::Default, "clDefault"}};
        for (int i = 0; i < int(std::size(kSystemNames)); ++i)
            if (kSystemNames[i])
                m.entries.push_back({clr::sysColor(i), kSystemNames[i]});
        return m;
    }();
    return map;
}

const IdentMap &cursorIdents()
{
    static const IdentMap map{{{0, "crDefault"},     {-1, "crNone"},       {-2, "crArrow"},    {-3, "crCross"},
                               {-4, "crIBeam"},      {-22, "crSize"},      {-6, "crSizeNESW"}, {-7, "crSizeNS"},
                               {-8, "crSizeNWSE"},   {-9, "crSizeWE"},     {-10, "crUpArrow"}, {-11, "crHourGlass"},
                               {-12, "crDrag"},      {-13, "crNoDrop"},    {-14, "crHSplit"},  {-15, "crVSplit"},
                               {-16, "crMultiDrag"}, {-17, "crSQLWait"},   {-18, "crNo"},      {-19, "crAppStart"},
                               {-20, "crHelp"},      {-21, "crHandPoint"}, {-22, "crSizeAll"}}};
    return map;
}

QColor toQColor(std::int32_t color)
{
    const auto u = std::uint32_t(color);
    if ((u & 0xFF000000u) == 0xFF000000u) {
        const unsigned idx = u & 0xFFu;
        const unsigned rgb = idx < std::size(kSystemRgb) ? kSystemRgb[idx] : 0;
        return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    if (color == clr::None)
        return QColor(Qt::transparent);
    if (color == clr::Default)
        return QColor(0xF0, 0xF0, 0xF0);
    return QColor(u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF);
}

std::int32_t fromQColor(const QColor &c)
{
    return std::int32_t(unsigned(c.red()) | (unsigned(c.green()) << 8) | (unsigned(c.blue()) << 16));
}

} // namespace vorn
