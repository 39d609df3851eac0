#pragma once
// Thin wrappers over OpenSSL libcrypto for the primitives the program's ciphers are built on: single-block
// Blowfish and DES, SHA-1, MD5 and random bytes. The cipher modes are ours (ciphers.h); from OpenSSL we take
// only the transforms of whole 8-byte blocks.
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
struct bf_key_st;
struct MD5state_st;

namespace vorn::crypto {

// Makes sure the OpenSSL "legacy" provider (Blowfish, DES) and the "default" provider are loaded.
// Throws vorn::Error with a clear message when they cannot be loaded. Called by everything below but
// Blowfish, which runs on OpenSSL's own key schedule.
void ensureProviders();

// An 8-byte block cipher in electronic-codebook mode over one key, in one direction.
class BlockCipher {
public:
    enum class Algorithm { Blowfish, Des };
    enum class Direction { Encrypt, Decrypt };
    static constexpr int kBlockSize = 8;

    // Blowfish takes keys of 1 to 56 bytes; DES exactly 8 bytes (parity bits ignored).
    // Throws vorn::Error on a bad key length or when OpenSSL refuses.
    BlockCipher(Algorithm algorithm, QByteArrayView key, Direction direction);
    ~BlockCipher();
    BlockCipher(const BlockCipher &) = delete;
    BlockCipher &operator=(const BlockCipher &) = delete;

    // Transforms `blocks` consecutive 8-byte blocks from `in` to `out`; `in` may equal `out`.
    void apply(const uint8_t *in, uint8_t *out, qsizetype blocks);
    void apply(uint8_t *block) { apply(block, block, 1); }

    // Cipher-block chaining over `blocks` whole blocks, in one pass: `chain` holds the block to chain from
    // (the IV) and on return the last cipher block, from which a following call would chain. Each block is
    // read before the block before it is written, so `out` may equal `in`, and when enciphering it may
    // also lie one block after `in` (a message turned in place, moved up to make room for its IV).
    void encryptChained(const uint8_t *in, uint8_t *out, qsizetype blocks, uint8_t *chain);
    void decryptChained(const uint8_t *in, uint8_t *out, qsizetype blocks, uint8_t *chain);

private:
    // One block held as a big-endian number, as Blowfish's rounds see it.
    uint64_t transform(uint64_t block);

    EVP_CIPHER_CTX *m_ctx = nullptr;       // DES
    std::unique_ptr<bf_key_st> m_blowfish; // Blowfish key schedule
    bool m_encrypt = true;
};

QByteArray sha1(QByteArrayView data);
QByteArray md5(QByteArrayView data);

// Incremental MD5 for data that is read in pieces.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(const Md5 &) = delete;
    Md5 &operator=(const Md5 &) = delete;
    void add(QByteArrayView data);
    QByteArray digest(); // 16 bytes; the object is spent afterwards

private:
    std::unique_ptr<MD5state_st> m_ctx;
};

// Cryptographically strong random bytes. Throws vorn::Error when the generator fails.
QByteArray randomBytes(qsizetype count);

} // namespace vorn::crypto
