// The conversions between colour values and Qt colours. Kept apart from the colour identifiers so that
// programs that only read and write skins do not load the Qt Gui library.
#include "framework/colors.h"

#include <iterator>

namespace vorn {

namespace {
// Classic desktop scheme, as 0xRRGGBB, for drawing system colours.
const unsigned kSystemRgb[] = {0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
                               0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
                               0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
                               0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};
} // namespace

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
