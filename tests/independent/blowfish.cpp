// The independent codec's password cipher: Blowfish in the skin file's mode, with its key derivation.
#include "codecbytes.h"
#include "skincodec.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

// The one-block Blowfish functions are marked deprecated in OpenSSL 3 but remain in libcrypto; the
// modes are built here by hand, so the raw block function is all that is wanted.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>
#pragma GCC diagnostic pop

#include <cstring>
#include <stdexcept>

namespace vorn::indep {

namespace {

// Holds an expanded Blowfish key and encrypts or decrypts single 8-byte blocks. Every mode below
// is built from these block calls.
struct Bf {
    BF_KEY key;
    explicit Bf(const std::string &k)
    {
        // Blowfish uses at most 72 key bytes, so empty or longer keys are refused before
        // expansion.
        if (k.empty() || k.size() > 72)
            throw std::invalid_argument("Blowfish key must be 1 to 72 bytes");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        BF_set_key(&key, static_cast<int>(k.size()), reinterpret_cast<const unsigned char *>(k.data()));
#pragma GCC diagnostic pop
    }
    void run(const unsigned char *in, unsigned char *out, bool enc) const
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        BF_ecb_encrypt(in, out, &key, enc ? BF_ENCRYPT : BF_DECRYPT);
#pragma GCC diagnostic pop
    }
    void enc(const unsigned char *in, unsigned char *out) const
    {
        run(in, out, true);
    }
    void dec(const unsigned char *in, unsigned char *out) const
    {
        run(in, out, false);
    }
};

void xor8(unsigned char *dst, const unsigned char *a, const unsigned char *b)
{
    for (int k = 0; k < 8; ++k)
        dst[k] = a[k] ^ b[k];
}

} // namespace

// Derives the key from the password's UTF-16 code units, written low byte first. Up to 28
// characters (56 bytes) are used directly. A 30-character password gives 60 bytes, so its 20-byte
// SHA-1 digest becomes the key.
std::string bfKeyFromPassword(const std::u16string &password)
{
    if (password.empty())
        throw std::invalid_argument("Blowfish: there is no password");
    std::string b;
    for (char16_t c : password) {
        b.push_back(static_cast<char>(c & 0xFF));
        b.push_back(static_cast<char>(c >> 8));
    }
    if (b.size() <= 56)
        return b;
    unsigned char d[SHA_DIGEST_LENGTH];
    SHA1(ucp(b), b.size(), d);
    return std::string(reinterpret_cast<char *>(d), sizeof d);
}

// Returns the IV followed by ciphertext as long as the plaintext. Inputs under 8 bytes use 8-bit
// feedback, whole blocks use CBC, and a partial tail uses ciphertext stealing.
std::string bfEncryptWithIv(const std::string &plain, const std::u16string &password, const std::string &iv)
{
    const Bf bf(bfKeyFromPassword(password));
    if (iv.size() != 8)
        throw std::invalid_argument("Blowfish: IV must be 8 bytes");
    const size_t n = plain.size();
    // Returns empty without even the IV, but only after the key and IV checks have passed.
    if (n == 0)
        return {};
    std::string out = iv;
    out.resize(8 + n);
    unsigned char *o = reinterpret_cast<unsigned char *>(out.data()) + 8;
    const unsigned char *p = ucp(plain);

    // Each byte is XORed with the first byte of the encrypted register, and the register then
    // shifts left to take in that ciphertext byte.
    if (n < 8) {
        unsigned char reg[8], ks[8];
        std::memcpy(reg, iv.data(), 8);
        for (size_t k = 0; k < n; ++k) {
            bf.enc(reg, ks);
            o[k] = p[k] ^ ks[0];
            std::memmove(reg, reg + 1, 7);
            reg[7] = o[k];
        }
        return out;
    }

    const size_t m = n / 8, r = n % 8;
    unsigned char prev[8], t[8];
    std::memcpy(prev, iv.data(), 8);
    // With a tail, the last full block joins the stealing step. For n = 13, m = 1 and r = 5, so no
    // block is chained here.
    const size_t chained = r == 0 ? m : m - 1;
    for (size_t b = 0; b < chained; ++b) {
        xor8(t, p + 8 * b, prev);
        bf.enc(t, o + 8 * b);
        std::memcpy(prev, o + 8 * b, 8);
    }
    if (r == 0)
        return out;

    // Last full block and the tail: prev is C(m-1) (the IV when m == 1).
    unsigned char cm[8], q[8];
    // For n = 13: cm encrypts block 0 under the IV, and q is the 5 tail bytes padded with cm's
    // last 3. X takes block 0's slot, and cm's first 5 bytes become the tail.
    xor8(t, p + 8 * (m - 1), prev);
    bf.enc(t, cm);
    std::memcpy(q, p + 8 * m, r);
    std::memcpy(q + r, cm + r, 8 - r);
    xor8(t, q, prev);
    bf.enc(t, o + 8 * (m - 1)); // X
    std::memcpy(o + 8 * m, cm, r);
    return out;
}

// A fresh random IV is drawn for each call, and the call throws if OpenSSL cannot supply one.
std::string bfEncrypt(const std::string &plain, const std::u16string &password)
{
    std::string iv(8, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), 8) != 1)
        throw std::runtime_error("Blowfish: no random bytes for the IV");
    return bfEncryptWithIv(plain, password, iv);
}

std::string bfDecrypt(const std::string &cipher, const std::u16string &password)
{
    const Bf bf(bfKeyFromPassword(password));
    // Empty input matches encryption's empty output. Any other input shorter than the IV throws.
    if (cipher.empty())
        return {};
    if (cipher.size() < 8)
        throw std::runtime_error("Blowfish: ciphertext of " + std::to_string(cipher.size()) +
                                 " bytes is shorter than its IV");
    const size_t n = cipher.size() - 8;
    const unsigned char *iv = ucp(cipher);
    const unsigned char *c = ucp(cipher, 8);
    std::string out(n, '\0');
    unsigned char *o = reinterpret_cast<unsigned char *>(out.data());

    if (n < 8) {
        unsigned char reg[8], ks[8];
        std::memcpy(reg, iv, 8);
        for (size_t k = 0; k < n; ++k) {
            bf.enc(reg, ks);
            o[k] = c[k] ^ ks[0];
            std::memmove(reg, reg + 1, 7);
            // The register takes in the ciphertext byte, as on encryption, so both sides produce
            // the same keystream.
            reg[7] = c[k];
        }
        return out;
    }

    const size_t m = n / 8, r = n % 8;
    const unsigned char *prev = iv;
    unsigned char t[8];
    const size_t chained = r == 0 ? m : m - 1;
    for (size_t b = 0; b < chained; ++b) {
        bf.dec(c + 8 * b, t);
        xor8(o + 8 * b, t, prev);
        prev = c + 8 * b;
    }
    if (r == 0)
        return out;

    // Decrypting X recovers q. Its first r bytes are the tail plaintext, and the rest completes cm
    // after the stored tail. Decrypting cm then gives the last full block.
    const unsigned char *x = c + 8 * (m - 1);
    const unsigned char *h = c + 8 * m;
    unsigned char q[8], cm[8];
    bf.dec(x, t);
    xor8(q, t, prev);
    std::memcpy(o + 8 * m, q, r); // T
    std::memcpy(cm, h, r);
    std::memcpy(cm + r, q + r, 8 - r);
    bf.dec(cm, t);
    xor8(o + 8 * (m - 1), t, prev);
    return out;
}

// Uses a raw key without password derivation or modes. The key must be 1 to 72 bytes and the block
// exactly 8 bytes.
std::string bfEcbEncryptBlock(const std::string &key, const std::string &block)
{
    if (block.size() != 8)
        throw std::invalid_argument("Blowfish block must be 8 bytes");
    std::string out(8, '\0');
    Bf(key).enc(ucp(block), reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

std::string bfEcbDecryptBlock(const std::string &key, const std::string &block)
{
    if (block.size() != 8)
        throw std::invalid_argument("Blowfish block must be 8 bytes");
    std::string out(8, '\0');
    Bf(key).dec(ucp(block), reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

} // namespace vorn::indep
