#pragma once
// What the image list editor works on: a copy of the list's images, each with the picture it came from
// and its options (placement, fill colour, transparent colour), rendered at the list's size. Nothing
// reaches the image list until the editor applies the copy.
#include <QImage>
#include <QSize>
#include <vector>

namespace vorn {

// A colour or the default marker (no colour chosen).
constexpr QRgb kDefaultColor = 0x20000000;

struct ImageInfo {
    enum Placement { Tile, Stretch, Center }; // "平铺", "拉伸", "居中"
    QImage graphic;                           // the picture it came from; null for images already in the list
    Placement placement = Tile;
    QRgb fill = kDefaultColor, transparent = kDefaultColor;
    bool mayTransparent = false, mayFill = false, mayPlacement = false;
};

class ImageListWork {
public:
    explicit ImageListWork(QSize size) : m_size(size) {}
    QSize size() const { return m_size; }
    int count() const { return int(m_images.size()); }
    const QImage &image(int i) const { return m_images[size_t(i)]; }
    const ImageInfo &info(int i) const { return m_infos[size_t(i)]; }
    const std::vector<QImage> &images() const { return m_images; }

    // The images already in the list (no source picture, no options).
    void setImages(const std::vector<QImage> &images);
    // The options a new picture gets.
    static ImageInfo infoFor(const QImage &picture, QSize list);
    // How many tiles of the list size a picture holds across and down (1 unless an exact multiple).
    static QSize tiles(QSize picture, QSize list);
    // Inserts a picture at `at`, whole or cut into tiles row by row; returns the number inserted.
    int insert(int at, const QImage &picture, bool cut);
    // Inserts an icon: drawn on white at its own size, centred, with no options to change.
    void insertIcon(int at, const QImage &icon);
    // Inserts several pictures at `at` as `replace` of the given rows: the rows go only once the
    // pictures are in hand, so a failed load loses nothing. `cut[i]` tells whether picture i is cut.
    int replace(const std::vector<int> &rows, const std::vector<QImage> &pictures, const std::vector<bool> &cut);
    // Deletes rows (in any order); returns the row to select afterwards (-1 when empty): the one after
    // `focused`, counted after the deletion, or the last.
    int remove(std::vector<int> rows, int focused);
    void clear();
    void move(int from, int to);
    // Changes the options of the rows whose info allows it, rendering each again.
    void setPlacement(const std::vector<int> &rows, ImageInfo::Placement p);
    void setFill(const std::vector<int> &rows, QRgb color);
    void setTransparent(const std::vector<int> &rows, QRgb color);
    // The rows (all when empty) drawn left to right, top to bottom on a fuchsia grid of ceil(sqrt(n))
    // columns.
    QImage exportGrid(std::vector<int> rows) const;

private:
    QImage render(const ImageInfo &info) const;
    QSize m_size;
    std::vector<QImage> m_images;
    std::vector<ImageInfo> m_infos;
};

} // namespace vorn
