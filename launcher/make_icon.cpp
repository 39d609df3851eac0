// Writes the launcher template's icon: a Windows ICO file with 16, 32 and 48 pixel images (32-bit colour
// with alpha), drawn here so that the repository carries no binary picture. Usage: make_icon OUTPUT.ico [SIZE...]
// (other sizes, up to 256, for the icons of the desktop program's package).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void put16(std::string &out, unsigned v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(std::string &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// One icon image as stored in an ICO file: a BITMAPINFOHEADER (height doubled for the mask), the colour
// pixels bottom-up as BGRA, then the 1-bit transparency mask.
std::string iconImage(int size)
{
    std::string out;
    put32(out, 40);
    put32(out, uint32_t(size));
    put32(out, uint32_t(size * 2));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    const int maskStride = ((size + 31) / 32) * 4;
    put32(out, uint32_t(size * size * 4 + maskStride * size));
    for (int i = 0; i < 4; ++i)
        put32(out, 0);

    std::vector<bool> transparent(size_t(size) * size);
    for (int row = size - 1; row >= 0; --row) {
        for (int col = 0; col < size; ++col) {
            // A teal disc with a white "V".
            const double x = (col + 0.5) / size, y = (row + 0.5) / size;
            const double disc = std::hypot(x - 0.5, y - 0.5);
            const double v =
                std::min(segmentDistance(x, y, 0.28, 0.27, 0.5, 0.75), segmentDistance(x, y, 0.72, 0.27, 0.5, 0.75));
            unsigned char b = 0, g = 0, r = 0, a = 0;
            if (disc <= 0.48) {
                a = 255;
                r = 20;
                g = static_cast<unsigned char>(120 + 80 * (1 - y));
                b = 140;
                if (v < 0.085)
                    r = g = b = 255;
            }
            out += char(b);
            out += char(g);
            out += char(r);
            out += char(a);
            transparent[size_t(row) * size + col] = a == 0;
        }
    }
    for (int row = size - 1; row >= 0; --row) {
        std::string line(size_t(maskStride), '\0');
        for (int col = 0; col < size; ++col)
            if (transparent[size_t(row) * size + col])
                line[size_t(col / 8)] = char(line[size_t(col / 8)] | (0x80 >> (col % 8)));
        out += line;
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {16, 32, 48};
    if (argc < 2 || std::any_of(sizes.begin(), sizes.end(), [](int s) { return s < 1 || s > 256; })) {
        std::fputs("usage: make_icon OUTPUT.ico [SIZE...] (sizes 1 to 256; default 16 32 48)\n", stderr);
        return 2;
    }
    std::vector<std::string> images;
    for (int s : sizes)
        images.push_back(iconImage(s));

    std::string ico;
    put16(ico, 0);
    put16(ico, 1);
    put16(ico, unsigned(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        ico += char(sizes[i] & 0xFF); // 0 stands for 256
        ico += char(sizes[i] & 0xFF);
        ico += char(0); // colour count
        ico += char(0);
        put16(ico, 1);  // planes
        put16(ico, 32); // bits per pixel
        put32(ico, uint32_t(images[i].size()));
        put32(ico, offset);
        offset += uint32_t(images[i].size());
    }
    for (const std::string &image : images)
        ico += image;

    std::FILE *f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(ico.data(), 1, ico.size(), f) != ico.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
