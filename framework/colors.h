#pragma once
// Colour and cursor values as the launcher form stores them: a TColor is 0x00BBGGRR or a system colour
// (0xFF000000 | index); a TCursor is a small negative number for the stock cursors.
#include "framework/typeinfo.h"

#include <QColor>
#include <cstdint>

namespace vorn {

namespace clr {
constexpr std::int32_t sysColor(int index)
{
    return std::int32_t(0xFF000000u | unsigned(index));
}
constexpr std::int32_t Black = 0x000000, Maroon = 0x000080, Green = 0x008000, Olive = 0x008080, Navy = 0x800000,
                       Purple = 0x800080, Teal = 0x808000, Gray = 0x808080, Silver = 0xC0C0C0, Red = 0x0000FF,
                       Lime = 0x00FF00, Yellow = 0x00FFFF, Blue = 0xFF0000, Fuchsia = 0xFF00FF, Aqua = 0xFFFF00,
                       White = 0xFFFFFF, None = 0x1FFFFFFF, Default = 0x20000000;
constexpr std::int32_t Window = sysColor(5), WindowText = sysColor(8), BtnFace = sysColor(15), BtnText = sysColor(18),
                       Highlight = sysColor(13), HighlightText = sysColor(14), GrayText = sysColor(17),
                       InfoBk = sysColor(24), InfoText = sysColor(23);
} // namespace clr

namespace cur {
constexpr int Default = 0, Arrow = -2, Cross = -3, IBeam = -4, SizeNESW = -6, SizeNS = -7, SizeNWSE = -8, SizeWE = -9,
              HourGlass = -11, No = -18, HandPoint = -21, SizeAll = -22;
}

const IdentMap &colorIdents();
const IdentMap &cursorIdents();

// The colour a TColor value stands for on screen; system colours take the classic desktop scheme.
QColor toQColor(std::int32_t color);
// The TColor of an RGB colour (no alpha).
std::int32_t fromQColor(const QColor &c);

} // namespace vorn
