#include "crypto/cryptoprimitives.h"

#include "framework/error.h"

#include <openssl/blowfish.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <QtEndian>

#include <algorithm>
#include <climits>

namespace vorn::crypto {

namespace {

QString openSslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("no details");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

struct Providers {
    EVP_CIPHER *blowfish = nullptr;
    EVP_CIPHER *des = nullptr;
    QString failure; // empty when everything is in place

    Providers()
    {
        // Loading a provider explicitly stops OpenSSL from loading "default" on its own, so load both.
        if (!OSSL_PROVIDER_load(nullptr, "legacy")) {
            failure = QStringLiteral("The OpenSSL \"legacy\" provider, which supplies Blowfish and DES, cannot "
                                     "be loaded (%1). Install it or point OPENSSL_MODULES to its folder.")
                          .arg(openSslError());
            return;
        }
        if (!OSSL_PROVIDER_load(nullptr, "default")) {
            failure = QStringLiteral("The OpenSSL \"default\" provider cannot be loaded (%1).").arg(openSslError());
            return;
        }
        blowfish = EVP_CIPHER_fetch(nullptr, "BF-ECB", nullptr);
        des = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
        if (!blowfish || !des)
            failure = QStringLiteral("OpenSSL offers no Blowfish or DES cipher (%1).").arg(openSslError());
    }
};

// Loaded once per process; a failure is remembered and reported on every use, so callers get the same
// clear message instead of a crash in a half-initialised library.
const Providers &providers()
{
    static const Providers instance;
    return instance;
}

} // namespace

void ensureProviders()
{
    const Providers &p = providers();
    if (!p.failure.isEmpty())
        throw Error(p.failure);
}

// Blowfish runs on OpenSSL's low-level key schedule. Our cipher modes hand the primitive one 8-byte block
// at a time, and an EVP call costs more than enciphering the block; the low-level functions (deprecated in
// OpenSSL 3, still shipped) compute the very transform the legacy provider's BF-ECB does. The chained forms
// call the bare round function on the block's two words, as OpenSSL's own CBC does: going through
// BF_ecb_encrypt and a second pass for the chaining cost the skin cipher about a fifth more than that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

BlockCipher::BlockCipher(Algorithm algorithm, QByteArrayView key, Direction direction)
    : m_encrypt(direction == Direction::Encrypt)
{
    const bool isBlowfish = algorithm == Algorithm::Blowfish;
    if (isBlowfish ? (key.size() < 1 || key.size() > 56) : key.size() != 8)
        throw Error(QStringLiteral("Invalid %1 key length %2.")
                        .arg(isBlowfish ? QStringLiteral("Blowfish") : QStringLiteral("DES"))
                        .arg(key.size()));
    if (isBlowfish) {
        m_blowfish = std::make_unique<BF_KEY>();
        BF_set_key(m_blowfish.get(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char *>(key.data()));
        return;
    }
    // Only DES goes through a provider. Blowfish needs none, and loading them (a module read from disk,
    // every algorithm registered) costs every list command milliseconds.
    ensureProviders();
    const Providers &p = providers();
    m_ctx = EVP_CIPHER_CTX_new();
    if (!m_ctx)
        throw Error(QStringLiteral("Out of memory for a cipher context."));
    const int enc = m_encrypt ? 1 : 0;
    bool ok = EVP_CipherInit_ex2(m_ctx, p.des, reinterpret_cast<const unsigned char *>(key.data()), nullptr, enc,
                                 nullptr) == 1 &&
              EVP_CIPHER_CTX_set_padding(m_ctx, 0) == 1;
    if (!ok) {
        const QString details = openSslError();
        EVP_CIPHER_CTX_free(m_ctx);
        m_ctx = nullptr;
        throw Error(QStringLiteral("Cannot set up the cipher: %1").arg(details));
    }
}

BlockCipher::~BlockCipher()
{
    EVP_CIPHER_CTX_free(m_ctx);
}

void BlockCipher::apply(const uint8_t *in, uint8_t *out, qsizetype blocks)
{
    if (m_blowfish) {
        const int enc = m_encrypt ? BF_ENCRYPT : BF_DECRYPT;
        for (qsizetype i = 0; i < blocks; ++i)
            BF_ecb_encrypt(in + i * kBlockSize, out + i * kBlockSize, m_blowfish.get(), enc);
        return;
    }
    // OpenSSL counts in int; large inputs go in pieces of whole blocks.
    constexpr qsizetype kMaxBlocksPerCall = (INT_MAX / kBlockSize) - 1;
    while (blocks > 0) {
        const qsizetype now = std::min(blocks, kMaxBlocksPerCall);
        int written = 0;
        if (EVP_CipherUpdate(m_ctx, out, &written, in, static_cast<int>(now * kBlockSize)) != 1 ||
            written != now * kBlockSize)
            throw Error(QStringLiteral("Block cipher failed: %1").arg(openSslError()));
        in += now * kBlockSize;
        out += now * kBlockSize;
        blocks -= now;
    }
}

uint64_t BlockCipher::transform(uint64_t block)
{
    if (m_blowfish) {
        BF_LONG words[2] = {static_cast<BF_LONG>(block >> 32), static_cast<BF_LONG>(block)};
        if (m_encrypt)
            BF_encrypt(words, m_blowfish.get());
        else
            BF_decrypt(words, m_blowfish.get());
        return uint64_t(words[0]) << 32 | words[1];
    }
    uint8_t bytes[kBlockSize];
    qToBigEndian(block, bytes);
    apply(bytes);
    return qFromBigEndian<uint64_t>(bytes);
}

void BlockCipher::encryptChained(const uint8_t *in, uint8_t *out, qsizetype blocks, uint8_t *chain)
{
    uint64_t previous = qFromBigEndian<uint64_t>(chain);
    uint64_t next = blocks > 0 ? qFromBigEndian<uint64_t>(in) : 0;
    for (qsizetype i = 0; i < blocks; ++i) {
        const uint64_t plain = next;
        if (i + 1 < blocks) // before `out` may overwrite it
            next = qFromBigEndian<uint64_t>(in + (i + 1) * kBlockSize);
        previous = transform(plain ^ previous);
        qToBigEndian(previous, out + i * kBlockSize);
    }
    qToBigEndian(previous, chain);
}

void BlockCipher::decryptChained(const uint8_t *in, uint8_t *out, qsizetype blocks, uint8_t *chain)
{
    uint64_t previous = qFromBigEndian<uint64_t>(chain);
    for (qsizetype i = 0; i < blocks; ++i) {
        const uint64_t cipher = qFromBigEndian<uint64_t>(in + i * kBlockSize);
        qToBigEndian(transform(cipher) ^ previous, out + i * kBlockSize);
        previous = cipher;
    }
    qToBigEndian(previous, chain);
}

#pragma GCC diagnostic pop

// SHA-1 keys the Blowfish of long passwords, and like Blowfish it runs on OpenSSL's own functions, without
// the providers (see BlockCipher).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
QByteArray sha1(QByteArrayView data)
{
    SHA_CTX ctx;
    QByteArray out(SHA_DIGEST_LENGTH, Qt::Uninitialized);
    if (SHA1_Init(&ctx) != 1 || SHA1_Update(&ctx, data.data(), size_t(data.size())) != 1 ||
        SHA1_Final(reinterpret_cast<unsigned char *>(out.data()), &ctx) != 1)
        throw Error(QStringLiteral("SHA1 digest failed: %1").arg(openSslError()));
    return out;
}
#pragma GCC diagnostic pop

// MD5 checks every download, and like SHA-1 it runs on OpenSSL's own functions: a program that downloads one
// file then reads no OpenSSL configuration and loads no provider.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
QByteArray md5(QByteArrayView data)
{
    Md5 hash;
    hash.add(data);
    return hash.digest();
}

Md5::Md5() : m_ctx(std::make_unique<MD5state_st>())
{
    if (MD5_Init(m_ctx.get()) != 1)
        throw Error(QStringLiteral("MD5 is not available: %1").arg(openSslError()));
}

Md5::~Md5() = default;

void Md5::add(QByteArrayView data)
{
    if (MD5_Update(m_ctx.get(), data.data(), static_cast<size_t>(data.size())) != 1)
        throw Error(QStringLiteral("MD5 failed: %1").arg(openSslError()));
}

QByteArray Md5::digest()
{
    QByteArray out(MD5_DIGEST_LENGTH, Qt::Uninitialized);
    if (MD5_Final(reinterpret_cast<unsigned char *>(out.data()), m_ctx.get()) != 1)
        throw Error(QStringLiteral("MD5 failed: %1").arg(openSslError()));
    return out;
}
#pragma GCC diagnostic pop

QByteArray randomBytes(qsizetype count)
{
    ensureProviders();
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), static_cast<int>(count)) != 1)
        throw Error(QStringLiteral("The random number generator failed: %1").arg(openSslError()));
    return out;
}

} // namespace vorn::crypto
