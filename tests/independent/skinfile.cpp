// The independent codec's skin file layers: zlib, then the password cipher under the skin password.
#include "codecbytes.h"
#include "skincodec.h"

#include <zlib.h>

#include <stdexcept>

namespace vorn::indep {

const std::u16string &skinPassword()
{
    // A function-local static is built once, so the returned reference stays valid for the rest of
    // the program.
    static const std::u16string pw = u"7B1E9A4C-5F28-4D6B-9C3E-A18F62D0E5B7";
    return pw;
}

std::string zlibCompress(const std::string &data)
{
    // compressBound is zlib's worst-case output size, so compress2 has room for any input; cap
    // then shrinks to the real length.
    uLongf cap = compressBound(static_cast<uLong>(data.size()));
    std::string out(cap, '\0');
    int rc = compress2(reinterpret_cast<Bytef *>(out.data()), &cap, ucp(data), static_cast<uLong>(data.size()),
                       Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw std::runtime_error("zlib: compress2 failed with " + std::to_string(rc));
    out.resize(cap);
    return out;
}

std::string zlibDecompress(const std::string &data)
{
    // 256 MiB = 256 << 20 bytes.
    constexpr size_t kCap = size_t(256) << 20;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw std::runtime_error("zlib: inflateInit failed");
    zs.next_in = const_cast<Bytef *>(ucp(data));
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buf[16384];
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef *>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Z_BUF_ERROR here means inflate could make no progress because the input ran out before
        // the stream ended.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            std::string msg = zs.msg ? zs.msg : "error " + std::to_string(rc);
            if (rc == Z_BUF_ERROR)
                msg = "truncated stream";
            inflateEnd(&zs);
            throw std::runtime_error("zlib: " + msg);
        }
        out.append(buf, sizeof buf - zs.avail_out);
        // The cap is checked after each 16 KiB chunk, so output can pass it by up to one chunk
        // before the throw.
        if (out.size() > kCap) {
            inflateEnd(&zs);
            throw std::runtime_error("zlib: inflated data exceeds 256 MiB");
        }
    } while (rc != Z_STREAM_END);
    // Input still unread after Z_STREAM_END is trailing data, which is refused.
    const size_t rest = zs.avail_in;
    inflateEnd(&zs);
    if (rest != 0)
        throw std::runtime_error("zlib: " + std::to_string(rest) + " bytes after the end of the stream");
    return out;
}

std::string encryptSkin(const std::string &componentStream, const std::u16string &password)
{
    // Compression comes before encryption; decryptSkin undoes the two steps in reverse order.
    return bfEncrypt(zlibCompress(componentStream), password);
}

std::string decryptSkin(const std::string &file, const std::u16string &password)
{
    return zlibDecompress(bfDecrypt(file, password));
}

} // namespace vorn::indep
