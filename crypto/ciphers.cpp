/*
 * Implements the ciphers and encodings declared in ciphers.h on top of BlockCipher and the hashes
 * of cryptoprimitives. Every Blowfish path derives the key with blowfishKey first, so an empty
 * password is refused before anything else happens. Encryption puts the IV in the first block and
 * the cipher bytes behind it. It uses CFB-8 below 8 bytes, and otherwise CBC with the last partial
 * block folded into the last full one; decryption mirrors that layout. The in-place forms work
 * inside the buffer the caller moves in, and the stream and string forms wrap them. The DES,
 * base64 and MD5 helpers stand on their own.
 */
#include "crypto/ciphers.h"

#include "crypto/cryptoprimitives.h"
#include "crypto/keys.h"
#include "framework/error.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>

namespace vorn {

using crypto::BlockCipher;

namespace {

// Both Blowfish and DES work on blocks of this size, and the IV is one such block.
constexpr qsizetype kBlock = BlockCipher::kBlockSize;
using Block = std::array<uint8_t, kBlock>;

const uint8_t *bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const uint8_t *>(view.data());
}

uint8_t *bytesOf(QByteArray &array)
{
    return reinterpret_cast<uint8_t *>(array.data());
}

// Both pointers must have kBlock bytes. The memcpy copies let the blocks sit at any byte offset of
// a buffer.
void xorInto(uint8_t *target, const uint8_t *other)
{
    // One 64-bit operation per block; the chaining of big skins runs through here millions of times.
    uint64_t a, b;
    std::memcpy(&a, target, kBlock);
    std::memcpy(&b, other, kBlock);
    a ^= b;
    std::memcpy(target, &a, kBlock);
}

// Padding with spaces to 8 bytes and cutting to 8: the key rule of the channel options' DES.
QByteArray desKey(const QByteArray &keyText)
{
    // A 3-byte key becomes those 3 bytes plus 5 spaces; a 12-byte key keeps only its first 8
    // bytes.
    QByteArray key = keyText.left(8);
    while (key.size() < 8)
        key.append(' ');
    return key;
}

// The index is the 6-bit value: base64Encode picks characters by it, and base64Value is its
// inverse.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a base64 character, or -1 outside the alphabet.
constexpr int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// CFB-8 over messages shorter than a block: the register starts as the IV and shifts in each cipher byte.
void cfb8(BlockCipher &encryptor, const uint8_t *iv, const uint8_t *in, uint8_t *out, qsizetype n, bool encrypt)
{
    Block reg;
    std::memcpy(reg.data(), iv, kBlock);
    for (qsizetype i = 0; i < n; ++i) {
        Block keystream = reg;
        encryptor.apply(keystream.data());
        const uint8_t c = encrypt ? static_cast<uint8_t>(in[i] ^ keystream[0]) : in[i];
        out[i] = static_cast<uint8_t>(in[i] ^ keystream[0]);
        std::memmove(reg.data(), reg.data() + 1, kBlock - 1);
        reg[kBlock - 1] = c;
    }
}

} // namespace

namespace detail {

// Each UTF-16 unit becomes two bytes, low byte first. A 28-unit password gives 56 bytes and is
// used as it is; a 29-unit password gives 58 bytes and keys through its 20-byte SHA-1.
QByteArray blowfishKey(const QString &password)
{
    if (password.isEmpty())
        throw Error(QStringLiteral("There is no password for the cipher."));
    QByteArray utf16le;
    utf16le.reserve(password.size() * 2);
    for (QChar c : password) {
        utf16le.append(static_cast<char>(c.unicode() & 0xFF));
        utf16le.append(static_cast<char>(c.unicode() >> 8));
    }
    // Blowfish keys end at 56 bytes; longer passwords key through their digest.
    return utf16le.size() <= 56 ? utf16le : crypto::sha1(utf16le);
}

QByteArray blowfishEncryptWithIv(QByteArrayView plain, const QString &password, QByteArrayView iv)
{
    // The message is copied once, into the place it is enciphered in.
    QByteArray out;
    // Reserving room for the IV's block as well lets the in-place form grow this buffer without
    // copying it again.
    out.reserve(plain.size() + kBlock);
    out.append(plain.data(), plain.size());
    return blowfishEncryptInPlaceWithIv(std::move(out), password, iv);
}

QByteArray blowfishEncryptInPlaceWithIv(QByteArray &&plain, const QString &password, QByteArrayView iv)
{
    const QByteArray key = blowfishKey(password);
    const qsizetype n = plain.size();
    if (n == 0)
        return {};
    if (iv.size() != kBlock)
        throw Error(QStringLiteral("The initialisation vector must have 8 bytes."));
    BlockCipher encryptor(BlockCipher::Algorithm::Blowfish, key, BlockCipher::Direction::Encrypt);

    // The cipher goes one block up from the message, into the same bytes, and the IV into the block freed.
    QByteArray out = std::move(plain);
    out.resize(kBlock + n);
    uint8_t *p = bytesOf(out);
    uint8_t *c = p + kBlock;

    // The IV overwrites the front block only after the message bytes there have been copied out.
    if (n < kBlock) {
        Block message;
        std::memcpy(message.data(), p, static_cast<size_t>(n));
        cfb8(encryptor, bytesOf(iv), message.data(), c, n, true);
        std::memcpy(p, iv.data(), kBlock);
        return out;
    }
    // For n = 13: m = 1, r = 5 and chained = 0, so no block goes through the chain and only the
    // folding below runs. For n = 16: m = 2, r = 0, and both blocks are chained.
    const qsizetype m = n / kBlock; // full blocks
    const qsizetype r = n % kBlock; // tail bytes
    const qsizetype chained = r == 0 ? m : m - 1;
    // The last full block and the tail, before the chained blocks overwrite them.
    std::array<uint8_t, 2 * kBlock> end;
    // The chained blocks are written one block up, so with chained = m - 1 their last write lands
    // on the last full block, and the writes after that cover the tail.
    if (r != 0)
        std::memcpy(end.data(), p + (m - 1) * kBlock, static_cast<size_t>(kBlock + r));
    Block previous;
    std::memcpy(previous.data(), iv.data(), kBlock);
    // encryptChained leaves the last cipher block in previous, and the folding below chains
    // against it.
    encryptor.encryptChained(p, c, chained, previous.data());
    if (r != 0) {
        // The last full block is enciphered, its tail end carries the message tail into one more block, and
        // only the head of the last full block's cipher is kept, so the output grows by the IV alone.
        Block last;
        std::memcpy(last.data(), end.data(), kBlock);
        xorInto(last.data(), previous.data());
        encryptor.apply(last.data());
        Block q;
        std::memcpy(q.data(), end.data() + kBlock, static_cast<size_t>(r));
        std::memcpy(q.data() + r, last.data() + r, static_cast<size_t>(kBlock - r));
        xorInto(q.data(), previous.data());
        encryptor.apply(q.data());
        // For n = 13 the output is the IV (8 bytes), then q (8 bytes), then the first 5 bytes of
        // last: 21 bytes, the message length plus the IV.
        std::memcpy(c + (m - 1) * kBlock, q.data(), kBlock);
        std::memcpy(c + m * kBlock, last.data(), static_cast<size_t>(r));
    }
    // Until now the front block still held plain bytes that had to be read, so the IV is written
    // last.
    std::memcpy(p, iv.data(), kBlock);
    return out;
}

} // namespace detail

QByteArray blowfishEncrypt(QByteArrayView plain, const QString &password)
{
    // Check the password before drawing random bytes, so the refusal is the same for every length.
    detail::blowfishKey(password);
    // An empty message gives an empty result without drawing any random bytes.
    if (plain.isEmpty())
        return {};
    return detail::blowfishEncryptWithIv(plain, password, crypto::randomBytes(kBlock));
}

QByteArray blowfishEncryptInPlace(QByteArray &&plain, const QString &password)
{
    detail::blowfishKey(password);
    if (plain.isEmpty())
        return {};
    return detail::blowfishEncryptInPlaceWithIv(std::move(plain), password, crypto::randomBytes(kBlock));
}

namespace {

// Deciphers the `n` message bytes at `c`, behind the IV `iv`, into `p`, which may be `c` itself.
void blowfishDecipher(const QByteArray &key, const uint8_t *iv, const uint8_t *c, uint8_t *p, qsizetype n)
{
    if (n == 0)
        return;
    // Short messages were enciphered with CFB-8, which only ever runs the cipher forward, hence an
    // encrypting cipher here.
    if (n < kBlock) {
        BlockCipher encryptor(BlockCipher::Algorithm::Blowfish, key, BlockCipher::Direction::Encrypt);
        cfb8(encryptor, iv, c, p, n, false);
        return;
    }
    BlockCipher decryptor(BlockCipher::Algorithm::Blowfish, key, BlockCipher::Direction::Decrypt);
    const qsizetype m = n / kBlock;
    const qsizetype r = n % kBlock;
    const qsizetype chained = r == 0 ? m : m - 1;
    // The chained blocks end before the last full one, so the tail's bytes are still there afterwards.
    Block previous;
    std::memcpy(previous.data(), iv, kBlock);
    decryptor.decryptChained(c, p, chained, previous.data());
    // This undoes the fold. Deciphering the second-to-last cipher block X and chaining it gives
    // the tail, followed by the cipher bytes that were cut from the last full block. Those bytes,
    // completed with H, are that block's whole cipher again, which deciphers to the last full
    // plain block.
    if (r != 0) {
        Block q;
        std::memcpy(q.data(), c + (m - 1) * kBlock, kBlock); // X
        decryptor.apply(q.data());
        xorInto(q.data(), previous.data());
        Block last;
        std::memcpy(last.data(), c + m * kBlock, static_cast<size_t>(r)); // H
        std::memcpy(last.data() + r, q.data() + r, static_cast<size_t>(kBlock - r));
        decryptor.apply(last.data());
        xorInto(last.data(), previous.data());
        // Plain bytes go to p only after X and H have been read, since p may be c itself.
        std::memcpy(p + (m - 1) * kBlock, last.data(), kBlock);
        std::memcpy(p + m * kBlock, q.data(), static_cast<size_t>(r));
    }
}

// The length check of both decipher forms; returns the key.
QByteArray checkedDecipherKey(qsizetype cipherSize, const QString &password)
{
    QByteArray key = detail::blowfishKey(password);
    // Zero bytes pass and give an empty result. Exactly 8 bytes are only the IV and also decipher
    // to an empty message.
    if (cipherSize > 0 && cipherSize < kBlock)
        throw Error(QStringLiteral("The enciphered data is too short (%1 bytes); it cannot hold the 8-byte "
                                   "initialisation vector.")
                        .arg(cipherSize));
    return key;
}

} // namespace

QByteArray blowfishDecrypt(QByteArrayView cipher, const QString &password)
{
    const QByteArray key = checkedDecipherKey(cipher.size(), password);
    if (cipher.isEmpty())
        return {};
    QByteArray out(cipher.size() - kBlock, Qt::Uninitialized);
    blowfishDecipher(key, bytesOf(cipher), bytesOf(cipher) + kBlock, bytesOf(out), out.size());
    return out;
}

QByteArray blowfishDecryptInPlace(QByteArray &&cipher, const QString &password)
{
    const QByteArray key = checkedDecipherKey(cipher.size(), password);
    if (cipher.isEmpty())
        return {};
    QByteArray out = std::move(cipher);
    uint8_t *iv = bytesOf(out);
    // The message is deciphered where it lies, just behind the IV.
    blowfishDecipher(key, iv, iv + kBlock, iv + kBlock, out.size() - kBlock);
    out.remove(0, kBlock); // moves the start of the bytes, not the bytes
    return out;
}

namespace {

QByteArray readWholeSource(QIODevice &source)
{
    if (!source.isOpen() || !source.isReadable())
        throw Error(QStringLiteral("The cipher's source is not open for reading."));
    // Random-access devices are rewound to their start; sequential ones are read from wherever
    // they stand.
    if (!source.isSequential() && !source.seek(0))
        throw Error(QStringLiteral("Cannot rewind the cipher's source: %1").arg(source.errorString()));
    return source.readAll();
}

void writeAll(QIODevice &destination, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (destination.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Cannot write the cipher's output: %1").arg(destination.errorString()));
}

} // namespace

void BlowfishEncryptStream(QIODevice &source, QIODevice &destination, const QString &password)
{
    // Checking the password first makes an empty password fail before the source is read.
    detail::blowfishKey(password);
    writeAll(destination, blowfishEncryptInPlace(readWholeSource(source), password));
}

void BlowfishDecryptStream(QIODevice &source, QIODevice &destination, const QString &password)
{
    detail::blowfishKey(password);
    writeAll(destination, blowfishDecryptInPlace(readWholeSource(source), password));
}

QString BlowfishDecryptString(const QByteArray &base64Text, const QString &password)
{
    const QByteArray plain = blowfishDecryptInPlace(base64DecodeGroups(base64Text), password);
    QString text(plain.size() / 2, Qt::Uninitialized);
    // Each pair of plain bytes gives one UTF-16 unit, low byte first: the bytes 0x41 0x00 give
    // U+0041.
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(
            static_cast<char16_t>(static_cast<uint8_t>(plain[2 * i]) | static_cast<uint8_t>(plain[2 * i + 1]) << 8));
    return text;
}

QString RevealKeyText(const QByteArray &base64Text)
{
    return BlowfishDecryptString(base64Text, keys::masterPassword());
}

QByteArray DesDecryptText(const QByteArray &data, const QByteArray &key)
{
    // For example, 20 bytes give 2 blocks, and the last 4 bytes are dropped before decrypting.
    const qsizetype blocks = data.size() / kBlock;
    QByteArray out = data.left(blocks * kBlock);
    if (blocks > 0) {
        BlockCipher decryptor(BlockCipher::Algorithm::Des, desKey(key), BlockCipher::Direction::Decrypt);
        decryptor.apply(bytesOf(out), bytesOf(out), blocks);
    }
    while (!out.isEmpty() && static_cast<uint8_t>(out.back()) <= 8)
        out.chop(1);
    return out;
}

QByteArray DesEncryptText(const QByteArray &data, const QByteArray &key)
{
    // pad runs from 1 to 8. Thirteen bytes get 3 bytes of value 3, and 16 bytes get a whole block
    // of value 8, so there is always padding for DesDecryptText to strip.
    const int pad = static_cast<int>(kBlock - data.size() % kBlock);
    QByteArray out = data;
    out.append(pad, static_cast<char>(pad));
    BlockCipher encryptor(BlockCipher::Algorithm::Des, desKey(key), BlockCipher::Direction::Encrypt);
    encryptor.apply(bytesOf(out), bytesOf(out), out.size() / kBlock);
    return out;
}

QByteArray base64Encode(QByteArrayView data)
{
    QByteArray out;
    // Every started group of 3 bytes becomes 4 characters, so 4 input bytes reserve 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    const uint8_t *p = bytesOf(data);
    qsizetype i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
        out.append(kAlphabet[v >> 18]).append(kAlphabet[(v >> 12) & 63]);
        out.append(kAlphabet[(v >> 6) & 63]).append(kAlphabet[v & 63]);
    }
    const qsizetype rest = data.size() - i;
    // One leftover byte fills two characters plus '=='; two leftover bytes fill three characters
    // plus '='.
    if (rest == 1) {
        const uint32_t v = uint32_t(p[i]) << 16;
        out.append(kAlphabet[v >> 18]).append(kAlphabet[(v >> 12) & 63]).append("==");
    } else if (rest == 2) {
        const uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8;
        out.append(kAlphabet[v >> 18]).append(kAlphabet[(v >> 12) & 63]);
        out.append(kAlphabet[(v >> 6) & 63]).append('=');
    }
    return out;
}

QByteArray base64DecodeGroups(QByteArrayView text)
{
    // Values by byte: the alphabet's, 0 for bytes outside it, kPad for '=' (a bit no value has).
    constexpr unsigned kPad = 64;
    // The table is built once, at compile time, so the loop looks up each character without
    // branching.
    static constexpr auto values = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[size_t(c)] = c == '=' ? kPad : unsigned(std::max(base64Value(char(c)), 0));
        return t;
    }();
    QByteArray out(text.size() / 4 * 3, Qt::Uninitialized);
    char *o = out.data();
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    // Only whole groups of four characters are read, so a trailing 1 to 3 characters never enter
    // the loop. A group with '=' does not stop the groups after it from being decoded.
    for (qsizetype i = 0; i + 4 <= text.size(); i += 4, s += 4) {
        const unsigned group[4] = {values[s[0]], values[s[1]], values[s[2]], values[s[3]]};
        if (((group[0] | group[1] | group[2] | group[3]) & kPad) == 0) { // the common case: no '='
            const uint32_t v = group[0] << 18 | group[1] << 12 | group[2] << 6 | group[3];
            o[0] = static_cast<char>(v >> 16);
            o[1] = static_cast<char>(v >> 8);
            o[2] = static_cast<char>(v);
            o += 3;
            continue;
        }
        // Characters before the group's first '='.
        const int count = group[0] == kPad ? 0 : group[1] == kPad ? 1 : group[2] == kPad ? 2 : 3;
        uint32_t v = 0;
        for (int k = 0; k < count; ++k)
            v |= uint32_t(group[k]) << (18 - 6 * k);
        // Two characters carry 12 bits, enough for one byte; three carry 18 bits, enough for two.
        // One character gives no byte, so a group such as "A===" adds nothing.
        const int bytes = count == 4 ? 3 : count == 3 ? 2 : count == 2 ? 1 : 0;
        for (int b = 0; b < bytes; ++b)
            *o++ = static_cast<char>((v >> (16 - 8 * b)) & 0xFF);
    }
    // The reserved size assumed 3 bytes per group; groups with '=' give fewer, so the surplus is
    // cut off.
    out.truncate(o - out.constData());
    return out;
}

QByteArray base64DecodeSkipping(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t bits = 0;
    int bitCount = 0;
    // bits keeps shifting left and its high bits fall off, but only the low bitCount + 8 bits are
    // ever read, and bitCount stays below 8 between characters. Two alphabet characters give 12
    // bits: one byte, with 4 bits dropped.
    for (char ch : text) {
        const int value = base64Value(ch);
        if (value < 0)
            continue;
        bits = (bits << 6) | uint32_t(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out.append(static_cast<char>((bits >> bitCount) & 0xFF));
        }
    }
    return out;
}

QString FileMd5Text(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open \"%1\": %2").arg(fileName, file.errorString()));
    crypto::Md5 md5;
    // Reading in 1 MiB pieces keeps memory use fixed whatever the size of the file.
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            throw Error(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString()));
        // A read of 0 bytes marks the end of the file; a negative count was already turned into an
        // error above.
        if (got == 0)
            break;
        md5.add(QByteArrayView(buffer.constData(), got));
    }
    return QString::fromLatin1(md5.digest().toHex().toUpper());
}

} // namespace vorn
