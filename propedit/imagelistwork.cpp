/*
 * Keeps a working copy of an image list as two parallel vectors, the rendered images in m_images
 * and their ImageInfo options in m_infos, always at the same index and the same length. Every
 * insertion builds an ImageInfo with infoFor and renders it at the list size with render. The
 * option setters change the info and render again. remove, move and replace edit both vectors
 * together. exportGrid draws chosen rows onto one sheet.
 */
#include "propedit/imagelistwork.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vorn {

// Existing images are scaled to the list size with Qt's default of ignoring the aspect ratio.
// Their infos stay default-constructed: a null graphic and every may* flag false. The option
// setters therefore never touch them.
void ImageListWork::setImages(const std::vector<QImage> &images)
{
    m_images.clear();
    m_infos.clear();
    for (const QImage &img : images) {
        m_images.push_back(img.scaled(m_size).convertToFormat(QImage::Format_ARGB32));
        m_infos.push_back({}); // placement tile, colours default, nothing may be set
    }
}

// The options come from comparing the picture's size with the list size.
ImageInfo ImageListWork::infoFor(const QImage &picture, QSize list)
{
    ImageInfo info;
    info.graphic = picture;
    const QSize s = picture.size();
    // Only a picture without an alpha channel gets a transparent colour. A picture with alpha
    // keeps kDefaultColor and cannot change it.
    const bool opaque = !picture.hasAlphaChannel();
    if (opaque && !picture.isNull()) // the lower-left pixel stands for the transparent colour
        info.transparent = picture.pixel(0, picture.height() - 1) & 0xFFFFFF;
    info.mayTransparent = opaque;
    info.mayFill = s.width() < list.width() || s.height() < list.height();
    // When the picture is smaller than the list in some dimension, the fill uses the transparent
    // colour. render's mask then also clears the background around the picture.
    info.fill = info.mayFill ? info.transparent : kDefaultColor;
    // Placement is only offered when the sizes differ. An exact-size picture renders the same in
    // every placement.
    info.mayPlacement = s != list;
    if (s.width() < list.width() && s.height() < list.height())
        info.placement = ImageInfo::Center;
    else if (s.width() > list.width() || s.height() > list.height())
        info.placement = ImageInfo::Stretch;
    else
        info.placement = ImageInfo::Center;
    return info;
}

QSize ImageListWork::tiles(QSize picture, QSize list)
{
    // A dimension counts as several tiles only when the picture is strictly larger and an exact
    // multiple. For a 16x16 list, 64x32 gives 4x2. A width of 40 gives 1 because 40 % 16 != 0, and
    // a width of 16 gives 1 because p > l fails. A zero list dimension also gives 1.
    auto across = [](int p, int l) { return l > 0 && p > l && p % l == 0 ? p / l : 1; };
    return {across(picture.width(), list.width()), across(picture.height(), list.height())};
}

QImage ImageListWork::render(const ImageInfo &info) const
{
    // Every rendered image has exactly the list size, whatever the graphic's size.
    QImage out(m_size, QImage::Format_ARGB32);
    out.fill(info.fill == kDefaultColor ? QColor(Qt::black) : QColor::fromRgb(info.fill));
    if (!info.graphic.isNull()) {
        QPainter p(&out);
        const QSize g = info.graphic.size();
        switch (info.placement) {
        case ImageInfo::Tile:
            p.drawImage(0, 0, info.graphic);
            break;
        case ImageInfo::Stretch:
            p.drawImage(QRect(QPoint(0, 0), m_size), info.graphic);
            break;
        case ImageInfo::Center:
            // The offsets are halves of the size difference: a 10x10 graphic in a 16x16 list lands
            // at (3,3). A graphic larger than the list gets negative offsets and is cropped on all
            // sides.
            p.drawImage((m_size.width() - g.width()) / 2, (m_size.height() - g.height()) / 2, info.graphic);
            break;
        }
    }
    // Pixels are compared on RGB only, ignoring alpha. Each match becomes fully transparent 0, so
    // the mask covers both the drawn graphic and a fill of that colour.
    if (info.transparent != kDefaultColor) // the mask: the transparent colour lets through
        for (int y = 0; y < out.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (info.transparent & 0xFFFFFF))
                    line[x] = 0;
        }
    return out;
}

int ImageListWork::insert(int at, const QImage &picture, bool cut)
{
    // Clamping lets callers pass any index: below 0 prepends, above count() appends.
    at = std::clamp(at, 0, count());
    const QSize t = cut ? tiles(picture.size(), m_size) : QSize(1, 1);
    int n = 0;
    for (int row = 0; row < t.height(); ++row)
        for (int col = 0; col < t.width(); ++col) {
            // A picture that is not cut, or does not tile exactly, goes in whole. render then
            // centres or stretches it.
            QImage piece = t == QSize(1, 1) ? picture
                                            : picture.copy(col * m_size.width(), row * m_size.height(), m_size.width(),
                                                           m_size.height());
            ImageInfo info = infoFor(piece, m_size);
            // Inserting at at + n keeps the tiles in row-major order: for 4x2 tiles, the first row
            // of four comes before the second.
            m_images.insert(m_images.begin() + at + n, render(info));
            m_infos.insert(m_infos.begin() + at + n, std::move(info));
            ++n;
        }
    return n;
}

void ImageListWork::insertIcon(int at, const QImage &icon)
{
    // Drawing the icon onto white flattens its transparency against white. The image stays ARGB32,
    // so infoFor finds an alpha channel and sets no transparent colour.
    QImage onWhite(icon.size(), QImage::Format_ARGB32);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, icon);
    at = std::clamp(at, 0, count());
    insert(at, onWhite, false);
    // With cut false, insert adds exactly one row at the clamped index, so this reference is that
    // new row. Its options are then fixed, and the may* flags stop every setter.
    ImageInfo &info = m_infos[size_t(at)];
    info.placement = ImageInfo::Center;
    info.fill = info.transparent = kDefaultColor;
    info.mayFill = info.mayTransparent = info.mayPlacement = false;
}

int ImageListWork::replace(const std::vector<int> &rows, const std::vector<QImage> &pictures,
                           const std::vector<bool> &cut)
{
    // The insertion point is the lowest row to replace. Removing rows never shifts rows below it,
    // so it still marks the same position. With no rows, the pictures are appended.
    int at = rows.empty() ? count() : *std::min_element(rows.begin(), rows.end());
    remove(rows, -1);
    // The lowest row may have been out of range or past the end after removal, so it is clamped to
    // count().
    at = std::min(at, count());
    int n = 0;
    for (size_t i = 0; i < pictures.size(); ++i)
        n += insert(at + n, pictures[i], i < cut.size() && cut[i]);
    return n;
}

int ImageListWork::remove(std::vector<int> rows, int focused)
{
    // Sorting and de-duplicating lets rows be erased from the highest down. Each erase then leaves
    // the indices still to be erased valid.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0 || *it >= count())
            continue;
        m_images.erase(m_images.begin() + *it);
        m_infos.erase(m_infos.begin() + *it);
        // Every removed row below the focus moves it up one. If the focused row itself goes, its
        // index now names the row after it. For example, with 5 rows, remove {1,3} and focused 3:
        // the focus ends at 2, which was the original row 4.
        if (*it < focused)
            --focused;
    }
    if (count() == 0)
        return -1;
    // A focus of -1, or one past the new end, falls back to the last row.
    return focused >= 0 && focused < count() ? focused : count() - 1;
}

void ImageListWork::clear()
{
    m_images.clear();
    m_infos.clear();
}

void ImageListWork::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    // Copies are taken before erasing, because the erase destroys the elements. Inserting at `to`
    // in the shortened list leaves the item at index `to`, so moving 0 to 2 turns [A,B,C] into
    // [B,C,A].
    QImage img = m_images[size_t(from)];
    ImageInfo info = m_infos[size_t(from)];
    m_images.erase(m_images.begin() + from);
    m_infos.erase(m_infos.begin() + from);
    m_images.insert(m_images.begin() + to, img);
    m_infos.insert(m_infos.begin() + to, info);
}

void ImageListWork::setPlacement(const std::vector<int> &rows, ImageInfo::Placement p)
{
    for (int r : rows)
        if (r >= 0 && r < count() && m_infos[size_t(r)].mayPlacement && m_infos[size_t(r)].placement != p) {
            m_infos[size_t(r)].placement = p;
            m_images[size_t(r)] = render(m_infos[size_t(r)]);
        }
}

void ImageListWork::setFill(const std::vector<int> &rows, QRgb color)
{
    for (int r : rows)
        if (r >= 0 && r < count() && m_infos[size_t(r)].mayFill && m_infos[size_t(r)].fill != color) {
            m_infos[size_t(r)].fill = color;
            m_images[size_t(r)] = render(m_infos[size_t(r)]);
        }
}

void ImageListWork::setTransparent(const std::vector<int> &rows, QRgb color)
{
    for (int r : rows)
        if (r >= 0 && r < count() && m_infos[size_t(r)].mayTransparent && m_infos[size_t(r)].transparent != color) {
            m_infos[size_t(r)].transparent = color;
            m_images[size_t(r)] = render(m_infos[size_t(r)]);
        }
}

QImage ImageListWork::exportGrid(std::vector<int> rows) const
{
    // The parameter is taken by value, so an empty selection can be filled with every row in
    // order. An empty list still leaves n at 0 and returns a null image.
    if (rows.empty())
        for (int i = 0; i < count(); ++i)
            rows.push_back(i);
    const int n = int(rows.size());
    if (n == 0)
        return {};
    // The grid is near square: n = 5 gives cols = ceil(2.236) = 3 and lines = (5 + 2) / 3 = 2, so
    // the sheet is 3x2 cells. The sixth cell keeps the background colour.
    const int cols = int(std::ceil(std::sqrt(double(n))));
    const int lines = (n + cols - 1) / cols;
    QImage out(cols * m_size.width(), lines * m_size.height(), QImage::Format_RGB32);
    out.fill(QColor(255, 0, 255));
    QPainter p(&out);
    for (int i = 0; i < n; ++i)
        p.drawImage((i % cols) * m_size.width(), (i / cols) * m_size.height(), m_images[size_t(rows[size_t(i)])]);
    return out;
}

} // namespace vorn
