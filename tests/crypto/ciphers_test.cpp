// Tests of the cipher toolbox, the keys module, the channel options and the text file helpers.
#include "cli/opt_command.h"
#include "crypto/ciphers.h"
#include "crypto/cryptoprimitives.h"
#include "crypto/keys.h"
#include "framework/error.h"
#include "platform/ansicodepage.h"
#include "platform/textfile.h"
#include "skin/channeloptions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "envguard.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace vorn;

// Readable failure output for Qt strings.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
// Hex output keeps binary values readable when an expectation on QByteArray fails; gtest finds
// this overload, like the QString one above, by name lookup on the argument type.
void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << bytes.toHex().toStdString();
}
using crypto::BlockCipher;

namespace {

// Parses hex text such as the upper-case test vectors into raw bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Writes each 16-bit unit low byte first, with no byte order mark, so "a" becomes 61 00. A
// character beyond the BMP comes out as its two surrogate units, four bytes.
QByteArray utf16le(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

// Ciphers the by-value copy where it lies, passing the same pointer as input and output. Only
// whole 8-byte blocks are processed because size / 8 truncates: 20 bytes give 2 blocks, and the
// last 4 bytes are returned unchanged.
QByteArray ecb(BlockCipher::Algorithm algorithm, const QByteArray &key, QByteArray data,
               BlockCipher::Direction direction)
{
    BlockCipher cipher(algorithm, key, direction);
    auto *p = reinterpret_cast<uint8_t *>(data.data());
    cipher.apply(p, p, data.size() / 8);
    return data;
}

// Shorthand for DES encryption of whole blocks, with no padding and no chaining.
QByteArray desEncryptBlocks(const QByteArray &key, const QByteArray &plain)
{
    return ecb(BlockCipher::Algorithm::Des, key, plain, BlockCipher::Direction::Encrypt);
}

// OpenSSL's own Blowfish CBC, used as an independent reference for our chaining.
QByteArray referenceBlowfishCbc(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    // Provider setup comes before the fetch. Blowfish sits in OpenSSL 3's legacy provider, so
    // without that provider EVP_CIPHER_fetch returns null and ok ends false.
    crypto::ensureProviders();
    EVP_CIPHER *cipher = EVP_CIPHER_fetch(nullptr, "BF-CBC", nullptr);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(plain.size(), '\0');
    int written = 0;
    // The && chain stops at the first failing step. The key length must be set between the two
    // init calls because Blowfish accepts keys of varying size. Padding is switched off so the
    // output is exactly as long as the input, so plain must be whole blocks. No final call is
    // made, because with padding off every full block is written by the update.
    const bool ok = cipher && ctx && EVP_EncryptInit_ex2(ctx, cipher, nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_key_length(ctx, static_cast<int>(key.size())) == 1 &&
                    EVP_EncryptInit_ex2(ctx, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                                        reinterpret_cast<const unsigned char *>(iv.constData()), nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &written,
                                      reinterpret_cast<const unsigned char *>(plain.constData()),
                                      static_cast<int>(plain.size())) == 1;
    // Both objects are freed whether or not setup succeeded; the OpenSSL free functions accept
    // null.
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    // Failures are recorded but the test goes on; on failure the returned buffer holds the zero
    // bytes it started with.
    EXPECT_TRUE(ok);
    EXPECT_EQ(written, plain.size());
    return out;
}

// Deterministic filler bytes. Because 37 is odd, any 256 consecutive bytes are all different, and
// the seed shifts the whole run. For n=3, seed=1 the bytes are 0x4C, 0x71 and 0x96.
QByteArray patternBytes(int n, int seed = 1)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(static_cast<char>((i * 37 + seed * 11 + 0x41) & 0xFF));
    return out;
}

// QFile closes at the end of scope, so the bytes are flushed before the caller uses the path. A
// failed open is recorded, but the path is still returned.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

// --- Primitives with published vectors
// ----------------------------------------------------------------------

TEST(Primitives, BlowfishEcbVectors)
{
    // Eric Young's ECB test set for Schneier's Blowfish.
    const struct {
        // Key, plaintext and ciphertext of one 8-byte block, each as hex text.
        const char *key, *plain, *cipher;
    } cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    };
    // Each vector is checked both ways, so decryption is tested against the same fixed data.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ecb(BlockCipher::Algorithm::Blowfish, hex(c.key), hex(c.plain), BlockCipher::Direction::Encrypt),
                  hex(c.cipher));
        EXPECT_EQ(ecb(BlockCipher::Algorithm::Blowfish, hex(c.key), hex(c.cipher), BlockCipher::Direction::Decrypt),
                  hex(c.plain));
    }
}

TEST(Primitives, BlowfishKeysOfEveryLengthAreUsedCyclically)
{
    // Eric Young's variable key length set: prefixes of one 24-byte key, plaintext FEDCBA9876543210.
    const QByteArray fullKey = hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    // expected[i] is the cipher of the fixed plaintext under the first i + 1 bytes of fullKey.
    const char *expected[] = {
        "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05", "B39E44481BDB1E6E",
        "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82", "15750E7A4F4EC577", "122BA70B3AB64AE0",
        "3A833C9AFFC537F6", "9409DA87A90F6BF2", "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F",
        "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
        "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
    };
    // Keys from 1 to 24 bytes are cut from the same full key with left(length).
    for (int length = 1; length <= 24; ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(ecb(BlockCipher::Algorithm::Blowfish, fullKey.left(length), hex("FEDCBA9876543210"),
                      BlockCipher::Direction::Encrypt),
                  hex(expected[length - 1]));
    }
}

TEST(Primitives, DesEcbVectors)
{
    // Single-block DES vectors, given as key, plaintext and ciphertext hex.
    const struct {
        const char *key, *plain, *cipher;
    } cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"}, // the classic worked example
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"}, // "Now is t", FIPS 81
        {"0123456789ABCDEF", "0123456789ABCDE7", "C95744256A5ED31D"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Encryption goes through the helper and decryption through ecb directly, so both
        // directions of the DES path are used.
        EXPECT_EQ(desEncryptBlocks(hex(c.key), hex(c.plain)), hex(c.cipher));
        EXPECT_EQ(ecb(BlockCipher::Algorithm::Des, hex(c.key), hex(c.cipher), BlockCipher::Direction::Decrypt),
                  hex(c.plain));
    }
    // Parity bits take no part in the key.
    EXPECT_EQ(desEncryptBlocks(hex("133457799BBCDFF1"), hex("0123456789ABCDEF")),
              desEncryptBlocks(hex("123456789ABCDEF0"), hex("0123456789ABCDEF")));
}

// Hand-made CBC in ECB steps is the reference that encryptChained and decryptChained are compared
// with.
TEST(Primitives, ChainedBlocksMatchBlockByBlockChaining)
{
    // Both algorithms, each way, into another buffer, over the input itself and (enciphering) one block up
    // from it, against chaining done here a block at a time; the chain ends on the last cipher block.
    constexpr int kBlocks = 5;
    // The IV is copied freshly into chain for each run, because the call overwrites it.
    const QByteArray iv = hex("0F1E2D3C4B5A6978");
    const QByteArray plain = patternBytes(kBlocks * 8, 3);
    // Blowfish takes a text key of uneven length, and DES takes a standard 8-byte key.
    const std::pair<BlockCipher::Algorithm, QByteArray> keys[] = {
        {BlockCipher::Algorithm::Blowfish, QByteArray("chained key")},
        {BlockCipher::Algorithm::Des, hex("133457799BBCDFF1")},
    };
    for (const auto &[algorithm, key] : keys) {
        SCOPED_TRACE(int(algorithm));
        // The expected cipher text is built one block at a time: XOR the block with the previous
        // cipher block (the IV for the first), then encipher it with ECB.
        QByteArray expected;
        QByteArray previous = iv;
        for (int i = 0; i < kBlocks; ++i) {
            QByteArray block = plain.mid(i * 8, 8);
            for (int k = 0; k < 8; ++k)
                block[k] = char(block[k] ^ previous[k]);
            previous = ecb(algorithm, key, block, BlockCipher::Direction::Encrypt);
            expected += previous;
        }
        // -1 writes into a separate buffer, 0 overwrites the input, and 8 writes each output block
        // over the next input block. In that last layout the cipher must read each input block
        // before its output lands on it.
        for (qsizetype offset : {-1, 0, 8}) { // another buffer, the same bytes, one block up
            SCOPED_TRACE(offset);
            for (const auto direction : {BlockCipher::Direction::Encrypt, BlockCipher::Direction::Decrypt}) {
                const bool encrypt = direction == BlockCipher::Direction::Encrypt;
                // The one-block-up layout is tested only for enciphering.
                if (!encrypt && offset == 8)
                    continue;
                const QByteArray &input = encrypt ? plain : expected;
                // One spare zero block at the end gives room for the output at offset 8, which
                // reaches byte 48 of the 48-byte buffer.
                QByteArray buffer = input + QByteArray(8, '\0');
                QByteArray separate(buffer.size(), '\0');
                auto *in = reinterpret_cast<uint8_t *>(buffer.data());
                // For offset 0, out and in are the same pointer; for offset 8, out is in + 8.
                uint8_t *out = offset < 0 ? reinterpret_cast<uint8_t *>(separate.data()) : in + offset;
                QByteArray chain = iv;
                // A new cipher object for each run, so no state carries over from an earlier call.
                BlockCipher cipher(algorithm, key, direction);
                auto *chainBytes = reinterpret_cast<uint8_t *>(chain.data());
                if (encrypt)
                    cipher.encryptChained(in, out, kBlocks, chainBytes);
                else
                    cipher.decryptChained(in, out, kBlocks, chainBytes);
                // The result is compared as hex so that a mismatch shows which block differs.
                EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(out), kBlocks * 8).toHex(),
                          (encrypt ? expected : plain).toHex());
                // In both directions chain ends on the last cipher block, which lets a later call
                // carry on the same CBC stream.
                EXPECT_EQ(chain.toHex(), expected.right(8).toHex());
            }
        }
    }
}

TEST(Primitives, DigestsAndBadKeys)
{
    // The standard SHA-1 vectors for "abc" and the 448-bit message.
    EXPECT_EQ(crypto::sha1("abc").toHex().toUpper(), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(crypto::sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq").toHex().toUpper(),
              "84983E441C3BD26EBAAE4AA1F95129E5E54670F1");
    // The standard MD5 vector for "abc".
    EXPECT_EQ(crypto::md5("abc").toHex().toUpper(), "900150983CD24FB0D6963F7D28E17F72");
    // A 57-byte key, one byte past the 56-byte Blowfish maximum, throws Error. So does a 7-byte
    // DES key, one short of 8.
    EXPECT_THROW(BlockCipher(BlockCipher::Algorithm::Blowfish, QByteArray(57, 'k'), BlockCipher::Direction::Encrypt),
                 Error);
    EXPECT_THROW(BlockCipher(BlockCipher::Algorithm::Des, QByteArray(7, 'k'), BlockCipher::Direction::Encrypt), Error);
}

TEST(Primitives, FileMd5Text)
{
    QTemporaryDir dir;
    // An empty file gives the MD5 of empty input, as upper-case hex text.
    EXPECT_EQ(FileMd5Text(writeFile(dir, "empty", {})), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(FileMd5Text(writeFile(dir, "abc", "abc")), "900150983CD24FB0D6963F7D28E17F72");
    // Larger than one read piece, so the digest is fed several times.
    const QByteArray big(3 * 1024 * 1024 + 5, 'x');
    // The file digest must equal the in-memory digest of the same bytes.
    EXPECT_EQ(FileMd5Text(writeFile(dir, "big", big)), QString::fromLatin1(crypto::md5(big).toHex().toUpper()));
    // A file that does not exist throws Error rather than giving a digest.
    EXPECT_THROW(FileMd5Text(dir.filePath("missing")), Error);
}

TEST(PrimitivesDeathTest, MissingLegacyProviderIsAClearError)
{
    // The threadsafe style runs the test binary again from the start for the child. The
    // environment change below therefore happens before anything in that process has loaded
    // OpenSSL providers.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With module lookup pointed at a folder that does not exist, the legacy provider cannot load.
    // Blowfish must then throw an Error whose text, printed to stderr, matches "legacy". Exit code
    // 3 comes only from that catch; exit 0 means nothing was thrown and makes the expectation
    // fail.
    EXPECT_EXIT(
        {
            qputenv("OPENSSL_MODULES", "/nonexistent-vorn-openssl-modules");
            try {
                blowfishEncrypt("data", QStringLiteral("pw"));
            } catch (const Error &e) {
                std::fprintf(stderr, "%s\n", e.what());
                std::exit(3);
            }
            std::exit(0);
        },
        testing::ExitedWithCode(3), "legacy");
}

// --- Blowfish password cipher
// -------------------------------------------------------------------------------

TEST(BlowfishCipher, OutputIsIvPlusMessageAndDecryptsBack)
{
    const QString password = QStringLiteral("secret");
    // Sizes below, at and just past block boundaries, plus empty input and a long one.
    for (int n : {0, 1, 5, 7, 8, 9, 15, 16, 17, 20, 24, 63, 1000}) {
        SCOPED_TRACE(n);
        const QByteArray plain = patternBytes(n);
        const QByteArray cipher = blowfishEncrypt(plain, password);
        // Empty input gives empty output with no IV. Any other length gains exactly the 8-byte IV
        // in front, so no padding is added and n bytes of message stay n bytes.
        EXPECT_EQ(cipher.size(), n == 0 ? 0 : n + 8);
        EXPECT_EQ(blowfishDecrypt(cipher, password), plain);
    }
}

TEST(BlowfishCipher, MatchesReferenceChainingAndTailLayout)
{
    const QString password = QStringLiteral("7B1E9A4C-5F28-4D6B-9C3E-A18F62D0E5B7");
    // 36 characters are 72 bytes in UTF-16LE, more than Blowfish's 56, so the key is the 20-byte
    // SHA-1 of those bytes. PasswordBecomesKey checks the same rule.
    const QByteArray key = crypto::sha1(utf16le(password)); // 36 characters: keyed through the digest
    const QByteArray iv = hex("0102030405060708");
    // 8, 16 and 64 are whole blocks. 9 leaves one full block, so previous is the IV. The other
    // sizes leave tails of 1 to 7 bytes after two or more blocks.
    for (int n : {8, 9, 16, 20, 23, 64, 101}) {
        SCOPED_TRACE(n);
        const QByteArray plain = patternBytes(n, n);
        // m counts the full blocks and r the tail bytes; n=20 gives m=2 and r=4.
        const int m = n / 8, r = n % 8;
        QByteArray expected;
        if (r == 0) {
            expected = iv + referenceBlowfishCbc(key, iv, plain);
        } else {
            // Plain CBC over the full blocks, then the last one re-chained with the tail, keeping only the
            // head of the last full block's cipher.
            const QByteArray head = referenceBlowfishCbc(key, iv, plain.left(m * 8));
            // Worked through for n=20: head holds C1 and C2, previous is C1 and last is C2. q is
            // the 4 tail bytes followed by C2's last 4 bytes. The expected output is IV, C1,
            // CBC(C1, q) and then C2's first 4 bytes, 28 bytes in all, which is n + 8.
            const QByteArray previous = m >= 2 ? head.mid((m - 2) * 8, 8) : iv;
            const QByteArray last = head.mid((m - 1) * 8, 8);
            const QByteArray q = plain.mid(m * 8) + last.mid(r);
            expected = iv + head.left((m - 1) * 8) + referenceBlowfishCbc(key, previous, q) + last.left(r);
        }
        // The fixed-IV form makes the output predictable; the public form draws a fresh IV.
        const QByteArray cipher = detail::blowfishEncryptWithIv(plain, password, iv);
        EXPECT_EQ(cipher.toHex(), expected.toHex());
        // Decryption reads the IV from the first 8 bytes of the cipher text.
        EXPECT_EQ(blowfishDecrypt(cipher, password), plain);
    }
}

TEST(BlowfishCipher, InPlaceFormsGiveTheSameBytesAndLeaveSharedBytesAlone)
{
    const QString password = QStringLiteral("secret");
    const QByteArray iv = hex("0102030405060708");
    for (int n : {0, 1, 7, 8, 9, 15, 16, 17, 24, 63, 1000}) {
        SCOPED_TRACE(n);
        const QByteArray plain = patternBytes(n, n);
        const QByteArray cipher = detail::blowfishEncryptWithIv(plain, password, iv);
        // A buffer of its own is turned where it is; a shared one is copied first, its other holder unchanged.
        QByteArray own(plain.constData(), plain.size());
        // The moved-in buffer shares its data with no other holder, so it can be turned where it
        // lies.
        EXPECT_EQ(detail::blowfishEncryptInPlaceWithIv(std::move(own), password, iv).toHex(), cipher.toHex());
        QByteArray shared = plain;
        // shared still shares its data with plain, so the function must copy before writing. The
        // next check proves that plain kept its bytes.
        EXPECT_EQ(detail::blowfishEncryptInPlaceWithIv(std::move(shared), password, iv), cipher);
        EXPECT_EQ(plain, patternBytes(n, n));

        QByteArray ownCipher(cipher.constData(), cipher.size());
        // Decryption in place follows the same rule: the result matches whether or not the buffer
        // was shared.
        EXPECT_EQ(blowfishDecryptInPlace(std::move(ownCipher), password).toHex(), plain.toHex());
        QByteArray sharedCipher = cipher;
        EXPECT_EQ(blowfishDecryptInPlace(std::move(sharedCipher), password), plain);
        // cipher still equals a fresh encryption, so decrypting sharedCipher left it alone.
        EXPECT_EQ(cipher, detail::blowfishEncryptWithIv(plain, password, iv));
        // The random-IV in-place form must still decrypt through the ordinary path.
        EXPECT_EQ(blowfishDecrypt(blowfishEncryptInPlace(QByteArray(plain), password), password), plain);
    }
}

TEST(BlowfishCipher, ShortMessagesUseEightBitFeedback)
{
    // "pw" is 4 bytes in UTF-16LE, within 56, so it serves as the key directly with no digest.
    const QString password = QStringLiteral("pw");
    const QByteArray key = utf16le(password);
    const QByteArray iv = hex("A0A1A2A3A4A5A6A7");
    // Messages shorter than one block cannot be chained in whole blocks.
    for (int n : {1, 5, 7}) {
        SCOPED_TRACE(n);
        const QByteArray plain = patternBytes(n);
        // The 8-byte shift register starts as the IV, and the output also starts with the IV.
        QByteArray reg = iv, expected = iv;
        for (char p : plain) {
            const QByteArray keystream =
                ecb(BlockCipher::Algorithm::Blowfish, key, reg, BlockCipher::Direction::Encrypt);
            // Each byte is XORed with the first byte of the register enciphered by ECB. For n=1
            // the output is 9 bytes: the IV, then p0 XORed with byte 0 of E(IV).
            const char c = static_cast<char>(p ^ keystream[0]);
            expected.append(c);
            // The register drops its oldest byte and takes the new cipher byte, which is the 8-bit
            // feedback.
            reg = reg.mid(1) + c;
        }
        const QByteArray cipher = detail::blowfishEncryptWithIv(plain, password, iv);
        EXPECT_EQ(cipher.toHex(), expected.toHex());
        EXPECT_EQ(blowfishDecrypt(cipher, password), plain);
    }
}

TEST(BlowfishCipher, PasswordBecomesKey)
{
    // 28 characters give 56 UTF-16LE bytes, the largest Blowfish key, and are used as they are. 29
    // characters give 58 bytes and so go through SHA-1.
    const QString p28 = QString(28, u'a');
    const QString p29 = QString(29, u'a');
    EXPECT_EQ(detail::blowfishKey(p28), utf16le(p28));
    EXPECT_EQ(detail::blowfishKey(p28).size(), 56);
    EXPECT_EQ(detail::blowfishKey(p29), crypto::sha1(utf16le(p29)));
    // Two characters give a 4-byte key made of their UTF-16LE units, unchanged.
    EXPECT_EQ(detail::blowfishKey(QStringLiteral("密码")), hex("C65B0178"));

    // The derived key is what the cipher really uses: check one block against the reference.
    const QByteArray iv(8, '\x11'), plain = patternBytes(8);
    // One whole block under each key route must be exactly the IV followed by the reference CBC
    // block.
    for (const QString &pw : {p28, p29}) {
        const QByteArray expected = iv + referenceBlowfishCbc(detail::blowfishKey(pw), iv, plain);
        EXPECT_EQ(detail::blowfishEncryptWithIv(plain, pw, iv), expected);
    }
}

TEST(BlowfishCipher, FreshIvEachTimeAndWrongPasswordGivesNoError)
{
    const QByteArray plain = patternBytes(20);
    // Each call draws its own IV, so the same input and password give different output.
    const QByteArray a = blowfishEncrypt(plain, QStringLiteral("pw"));
    const QByteArray b = blowfishEncrypt(plain, QStringLiteral("pw"));
    EXPECT_NE(a, b);
    EXPECT_NE(a.left(8), b.left(8));
    EXPECT_EQ(blowfishDecrypt(a, QStringLiteral("pw")), plain);
    EXPECT_EQ(blowfishDecrypt(b, QStringLiteral("pw")), plain);
    // Nothing in the cipher text checks the password: a wrong one gives bytes of the right length
    // that differ from the plaintext, and no error is raised.
    const QByteArray wrong = blowfishDecrypt(a, QStringLiteral("px"));
    EXPECT_EQ(wrong.size(), plain.size());
    EXPECT_NE(wrong, plain);
}

TEST(BlowfishCipher, RefusesEmptyPasswordAndTruncatedInput)
{
    // Fails when nothing is thrown; otherwise checks that the Error message holds the fragment,
    // ignoring case. Any other kind of exception escapes and fails the test.
    const auto expectError = [](auto &&call, const char *fragment) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(fragment), Qt::CaseInsensitive)) << e.what();
        }
    };
    expectError([] { blowfishEncrypt("abc", QString()); }, "no password");
    // The password is checked even for empty input, before the empty-input shortcut.
    expectError([] { blowfishEncrypt("", QString()); }, "no password");
    expectError([] { blowfishDecrypt(QByteArray(16, 'x'), QString()); }, "no password");
    expectError([] { blowfishEncryptInPlace("abc", QString()); }, "no password");
    expectError([] { blowfishDecryptInPlace(QByteArray(16, 'x'), QString()); }, "no password");
    // Anything shorter than the 8-byte IV is refused as too short.
    for (int n = 1; n < 8; ++n) {
        expectError([n] { blowfishDecrypt(QByteArray(n, 'x'), QStringLiteral("pw")); }, "too short");
        expectError([n] { blowfishDecryptInPlace(QByteArray(n, 'x'), QStringLiteral("pw")); }, "too short");
    }
    // Exactly 8 bytes is an IV alone and decrypts to an empty message.
    EXPECT_TRUE(blowfishDecrypt(QByteArray(8, 'x'), QStringLiteral("pw")).isEmpty());
    EXPECT_TRUE(blowfishDecryptInPlace(QByteArray(8, 'x'), QStringLiteral("pw")).isEmpty());
    // Empty input gives empty output with no error, matching encryption of an empty message.
    EXPECT_TRUE(blowfishDecrypt(QByteArray(), QStringLiteral("pw")).isEmpty());
}

TEST(BlowfishCipher, StreamsReadWholeSourceAndAppendAtDestinationPosition)
{
    QByteArray source = patternBytes(21), target = "prefix", back;
    QBuffer in(&source), out(&target);
    in.open(QIODevice::ReadOnly);
    // Positioned at 10 of 21 bytes, so reading only the rest would give 11.
    in.seek(10); // the whole source counts, not the rest after the position
    out.open(QIODevice::ReadWrite);
    // Seeking to the end makes the cipher text land after "prefix" instead of over it.
    out.seek(out.size());
    BlowfishEncryptStream(in, out, QStringLiteral("pw"));
    // 6 bytes of prefix, 21 of message and 8 of IV.
    EXPECT_EQ(target.size(), 6 + 21 + 8);
    EXPECT_TRUE(target.startsWith("prefix"));

    // The prefix is cut off so only the stream's own output is decrypted.
    QByteArray cipher = target.mid(6);
    QBuffer cipherIn(&cipher), plainOut(&back);
    cipherIn.open(QIODevice::ReadOnly);
    plainOut.open(QIODevice::WriteOnly);
    BlowfishDecryptStream(cipherIn, plainOut, QStringLiteral("pw"));
    EXPECT_EQ(back, source);

    // A QBuffer that was never opened cannot be read, so Error is thrown.
    QBuffer closed(&source);
    EXPECT_THROW(BlowfishEncryptStream(closed, plainOut, QStringLiteral("pw")), Error);
}

TEST(BlowfishCipher, DecryptStringReadsUtf16AndDropsOddByte)
{
    const QString text = QStringLiteral("登陆器 list key");
    // The string form decodes the base64, decrypts, and reads the plaintext bytes as UTF-16LE.
    EXPECT_EQ(
        BlowfishDecryptString(base64Encode(blowfishEncrypt(utf16le(text), QStringLiteral("pw"))), QStringLiteral("pw")),
        text);
    // One extra byte makes the length odd; it is dropped rather than failing or adding a
    // character.
    EXPECT_EQ(BlowfishDecryptString(base64Encode(blowfishEncrypt(utf16le(text) + 'Z', QStringLiteral("pw"))),
                                    QStringLiteral("pw")),
              text);
}

// --- base64
// -------------------------------------------------------------------------------------------------

TEST(Base64, EncoderAndBothDecoders)
{
    // The RFC 4648 test vectors, which both decoders must handle alike.
    const struct {
        const char *plain, *text;
    } rfc4648[] = {{"", ""},
                   {"f", "Zg=="},
                   {"fo", "Zm8="},
                   {"foo", "Zm9v"},
                   {"foob", "Zm9vYg=="},
                   {"fooba", "Zm9vYmE="},
                   {"foobar", "Zm9vYmFy"}};
    for (const auto &c : rfc4648) {
        EXPECT_EQ(base64Encode(QByteArray(c.plain)), c.text);
        EXPECT_EQ(base64DecodeGroups(c.text), c.plain);
        EXPECT_EQ(base64DecodeSkipping(c.text), c.plain);
    }
    // 260 bytes cover every byte value and end two bytes into a group, so the encoding ends with
    // "=".
    const QByteArray binary = patternBytes(257) + QByteArray(3, '\xFF');
    EXPECT_EQ(base64DecodeGroups(base64Encode(binary)), binary);
    EXPECT_EQ(base64DecodeSkipping(base64Encode(binary)), binary);
}

TEST(Base64, GroupDecoderKeepsForeignCharactersInPlace)
{
    // Seven characters: the first four decode to "foo", and the three left over are not a full
    // group.
    EXPECT_EQ(base64DecodeGroups("Zm9vYmE"), "foo");  // a trailing short group is ignored
    EXPECT_EQ(base64DecodeGroups("Zg==Zm8="), "ffo"); // each group ends at its own '='
    // The '=' in the third place ends the first group after one byte, and "YmFy" then gives "bar",
    // so the result is "fbar".
    EXPECT_EQ(base64DecodeGroups("Zm=vYmFy"), "f"
                                              "ba"
                                              "r");
    const QByteArray broken = base64DecodeGroups("Zm9v\r\nYmFy");
    EXPECT_EQ(broken.size(), 6); // "\r\nYm" is one group, "Fy" is left over
    EXPECT_NE(broken, "foobar");

    // The skipping decoder ignores CR, LF and spaces, so a wrapped line decodes whole.
    EXPECT_EQ(base64DecodeSkipping("Zm9v\r\nYm Fy"), "foobar");
    // An '=' in the middle does not end decoding for this decoder either.
    EXPECT_EQ(base64DecodeSkipping("Zm9v==Ym\nFy=="), "foobar");
}

// --- DES text
// -----------------------------------------------------------------------------------------------

TEST(DesText, KeyIsSpacePaddedAndCutToEightBytes)
{
    // 16 bytes, two whole blocks, so no padding is involved.
    const QByteArray plain = "{\"a\":1}!12345678";
    // "abc" is padded with five spaces to make the 8-byte key.
    EXPECT_EQ(DesDecryptText(desEncryptBlocks("abc     ", plain), "abc"), plain);
    // Key text longer than 8 bytes is cut to its first 8.
    EXPECT_EQ(DesDecryptText(desEncryptBlocks("qrvopanu", plain), "qrvopanutibex"), plain);
    // An empty key becomes eight spaces.
    EXPECT_EQ(DesDecryptText(desEncryptBlocks("        ", plain), ""), plain);
    // 20 bytes of data give 16: the last 4 are ignored.
    EXPECT_EQ(DesDecryptText(desEncryptBlocks("abc     ", plain) + "wxyz", "abc"), plain);
    // Less than one block decrypts to nothing, with no error.
    EXPECT_TRUE(DesDecryptText("1234567", "abc").isEmpty());
}

// The cases show the rule: trailing bytes of value 0 through 8 are removed, and a byte of 9 or a
// printable byte ends the removal.
TEST(DesText, TrailingBytesUpToEightAreStripped)
{
    const struct {
        QByteArray plain, expected;
    } cases[] = {
        {QByteArray("{\"x\":12}") + QByteArray(4, '\x04') + "abcd" /* not at the end */,
         QByteArray("{\"x\":12}") + QByteArray(4, '\x04') + "abcd"},
        {QByteArray("{\"x\":1}") + QByteArray(4, '\x04') + QByteArray(5, '\x05'), "{\"x\":1}"},
        {QByteArray("1234567}") + QByteArray(8, '\x08'), "1234567}"},
        {QByteArray("1234567\x09", 8), QByteArray("1234567\x09", 8)},
        {QByteArray("abcdef\x00\x05", 8), "abcdef"},
        {QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8), ""},
    };
    // Enciphered raw with the key's first 8 bytes and decrypted with the whole key text, which is
    // cut to the same 8.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plain.toHex().toStdString());
        EXPECT_EQ(DesDecryptText(desEncryptBlocks("qrvopanu", c.plain), "qrvopanutibex"), c.expected);
    }
}

TEST(DesText, EncryptPadsWithOneToEightBytes)
{
    // Lengths of zero, block multiples, and one byte short of and past a block.
    for (int n : {0, 1, 7, 8, 9, 16}) {
        SCOPED_TRACE(n);
        const QByteArray plain = QByteArray(n, 'a');
        const QByteArray cipher = DesEncryptText(plain, "key");
        // There are always 1 to 8 pad bytes, so a whole number of blocks gains a full extra block:
        // n=8 gives 16 bytes and n=9 also gives 16.
        EXPECT_EQ(cipher.size(), (n / 8 + 1) * 8);
        // Decrypting raw with the space-padded key shows the padding that DesDecryptText strips.
        const QByteArray raw = ecb(BlockCipher::Algorithm::Des, "key     ", cipher, BlockCipher::Direction::Decrypt);
        // Each pad byte holds the pad count: n=9 gives seven bytes of 0x07.
        const int pad = 8 - n % 8;
        EXPECT_EQ(raw, plain + QByteArray(pad, static_cast<char>(pad)));
        EXPECT_EQ(DesDecryptText(cipher, "key"), plain);
    }
}

// --- Channel options
// ----------------------------------------------------------------------------------------

TEST(ChannelOptionsFile, RoundTripThroughEncoder)
{
    QTemporaryDir dir;
    TOptInfoRec rec;
    // A non-default channel and a negative extension.
    rec.channel = 1024;
    rec.extension = -7;
    rec.gamelsturl = QStringLiteral("http://list.example.com/%s/list.txt");
    // The quote and backslash need escaping in the JSON inside the file.
    rec.signkey = QStringLiteral("k\"e\\y");
    // Chinese text must survive the trip through the ANSI code page.
    rec.gamename = QStringLiteral("热血传奇");
    const QString path = writeFile(dir, "opt.txt", encodeChannelOptions(rec));
    // The reader returns an optional; it is empty when there is nothing to read.
    const std::optional<TOptInfoRec> read = readChannelOptionsFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, rec);
    // The file is plain ASCII base64 text ending in CR LF.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Re-encoding the decoded bytes gives the file back exactly, so it is one unwrapped base64
    // line with a CR LF at the end.
    EXPECT_EQ(base64Encode(base64DecodeSkipping(bytes)) + "\r\n", bytes);
}

TEST(ChannelOptionsFile, ValuesFromJsonTable)
{
    // Each case gives the fields a JSON object should decode to.
    const struct {
        const char *json;
        qint32 channel, extension;
        const char *gamelsturl, *gamename;
    } cases[] = {
        {"{}", 0, 0, "", ""},
        {"{\"extension\":5,\"gamelsturl\":\"u\"}", 0, 5, "u", ""},
        {"{\"channel\":\"12\",\"extension\":null}", 12, 0, "", ""},
        {"{\"channel\":2147483647,\"extension\":-2147483648}", 2147483647, -2147483647 - 1, "", ""},
        {"{\"channel\":-3,\"gamename\":42,\"modlist\":[1,2]}", -3, 0, "", "42"},
        {"{\"gamelsturl\":null,\"gamename\":true}", 0, 0, "", "true"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const QJsonObject object = QJsonDocument::fromJson(c.json).object();
        // The object is encoded to one line, then decoded from a one-element list of lines.
        const TOptInfoRec rec = decodeChannelOptions({QString::fromLatin1(encodeChannelOptionsJson(object))});
        EXPECT_EQ(rec.channel, c.channel);
        EXPECT_EQ(rec.extension, c.extension);
        EXPECT_EQ(rec.gamelsturl, QString::fromUtf8(c.gamelsturl));
        EXPECT_EQ(rec.gamename, QString::fromUtf8(c.gamename));
    }
}

// A channel number that is not a whole 32-bit number sends the launcher to the wrong channel if it reads as
// 0: the reader and the encoder refuse it, naming the field.
TEST(ChannelOptionsFile, NumbersThatAreNotWholeNumbersAreRefusedByName)
{
    // Fractions, numbers past 32 bits, non-numeric or empty strings, arrays, objects and booleans
    // are all refused for the number fields.
    const struct {
        const char *json;
        const char *field;
    } cases[] = {
        {"{\"channel\":1e300}", "channel"},          {"{\"channel\":7.5}", "channel"},
        {"{\"extension\":3000000000}", "extension"}, {"{\"channel\":-2147483649}", "channel"},
        {"{\"channel\":\"abc\"}", "channel"},        {"{\"extension\":\"x1\"}", "extension"},
        {"{\"channel\":\"\"}", "channel"},           {"{\"channel\":[1]}", "channel"},
        {"{\"extension\":{\"a\":1}}", "extension"},  {"{\"channel\":true}", "channel"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        // The message must name the field in double quotes, such as "channel".
        const auto mentionsField = [&](const Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.field))))
                << e.message().toStdString();
        };
        // Enciphered by hand, as a file from elsewhere would be.
        const QByteArray line = base64Encode(DesEncryptText(c.json, "qrvopanutibex"));
        try {
            decodeChannelOptions({QString::fromLatin1(line)});
            ADD_FAILURE() << "read";
        } catch (const Error &e) {
            mentionsField(e);
        }
        try {
            // The encoder refuses the same object before writing anything.
            encodeChannelOptionsJson(QJsonDocument::fromJson(c.json).object());
            ADD_FAILURE() << "encoded";
        } catch (const Error &e) {
            mentionsField(e);
        }
    }
}

TEST(ChannelOptionsFile, LayoutVariantsAndFailures)
{
    QTemporaryDir dir;
    TOptInfoRec rec;
    rec.channel = 9;
    rec.gamename = QStringLiteral("游戏");
    // Trimmed so the CR LF can be put back per wrapped line.
    const QByteArray line = encodeChannelOptions(rec).trimmed();

    // Wrapped lines in a UTF-16LE file with BOM read like the single line.
    QString wrapped;
    // The line is split into 10-character pieces, each ending in CR LF.
    for (qsizetype i = 0; i < line.size(); i += 10)
        wrapped += QString::fromLatin1(line.mid(i, 10)) + QStringLiteral("\r\n");
    // A UTF-16LE byte order mark, then the wrapped text in UTF-16LE.
    const QString utf16Path = writeFile(dir, "wrapped.txt", "\xFF\xFE" + utf16le(wrapped));
    EXPECT_EQ(readChannelOptionsFile(utf16Path), rec);

    // A missing file, an empty one, or one holding only a UTF-8 byte order mark gives an empty
    // optional, not an error.
    EXPECT_FALSE(readChannelOptionsFile(dir.filePath("missing.txt")));
    EXPECT_FALSE(readChannelOptionsFile(writeFile(dir, "empty.txt", "")));
    EXPECT_FALSE(readChannelOptionsFile(writeFile(dir, "bom.txt", "\xEF\xBB\xBF")));

    // Produces a line as the encoder would write it, without its checks on the content.
    const auto encrypted = [](const QByteArray &text) {
        return base64Encode(DesEncryptText(text, "qrvopanutibex")) + "\r\n";
    };
    // Decrypts to text that is not JSON.
    EXPECT_THROW(readChannelOptionsFile(writeFile(dir, "notjson.txt", encrypted("channel=1"))), Error);
    // Valid JSON that is not an object.
    EXPECT_THROW(readChannelOptionsFile(writeFile(dir, "array.txt", encrypted("[1,2]"))), Error);
    // Cannot be read as the expected cipher text at all.
    EXPECT_THROW(readChannelOptionsFile(writeFile(dir, "garbage.txt", "not base64 at all\r\n")), Error);
    EXPECT_THROW(readChannelOptionsFile(dir.path()), Error); // a folder is not a file

    // Texts the ANSI code page cannot hold are refused by the encoder rather than turned into '?'.
    rec.gamename = QStringLiteral("game 😀");
    EXPECT_THROW(encodeChannelOptions(rec), Error);
}

TEST(ChannelOptionsFile, ReadChannelOptionsUsesFileBesideProgramAndKeepsValuesWithoutIt)
{
    // The options file lives in the folder of the running program, which on Linux is the canonical
    // folder of /proc/self/exe.
    const QString path = channelOptionsPath();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    // The test writes this real path, so a leftover file would hide what it checks.
    ASSERT_FALSE(QFileInfo::exists(path)) << "leftover " << path.toStdString();
    TOptInfoRec rec;
    rec.channel = 77;
    rec.gamename = QStringLiteral("beside");
    // A null error pointer is accepted when the caller wants only the result.
    ASSERT_TRUE(textfile::atomicWrite(path, encodeChannelOptions(rec), nullptr));
    // Fills the global ChannelOptions from the file.
    ReadChannelOptions();
    // The file is removed before the checks so a failed expectation leaves nothing behind.
    QFile::remove(path);
    EXPECT_EQ(ChannelOptions, rec);
    // With no file, the earlier values are kept rather than reset.
    ReadChannelOptions(); // the file is gone: the values stay
    EXPECT_EQ(ChannelOptions, rec);
    // The global is reset so later tests start from the defaults.
    ChannelOptions = {};
}

TEST(OptCommand, EncodeThenDecode)
{
    QTemporaryDir dir;
    // The input has a UTF-8 byte order mark, gives extension as the string "4", and carries an
    // extra modlist key.
    const QString json = writeFile(
        dir, "in.json", "\xEF\xBB\xBF{\"gamename\":\"传奇\",\"channel\":3,\"extension\":\"4\",\"modlist\":[]}");
    const QString out = dir.filePath("opt.txt");
    // A successful encode exits with 0.
    EXPECT_EQ(cli::runOptCommand({"encode", json, "-o", out}), 0);

    testing::internal::CaptureStdout();
    EXPECT_EQ(cli::runOptCommand({"decode", out}), 0);
    const QByteArray printed = QByteArray::fromStdString(testing::internal::GetCapturedStdout());
    const QJsonObject object = QJsonDocument::fromJson(printed).object();
    // Exactly five keys are printed; the numeric string "4" comes back as the number 4.
    EXPECT_EQ(object.keys().size(), 5);
    EXPECT_EQ(object.value("channel").toInt(), 3);
    EXPECT_EQ(object.value("extension").toInt(), 4);
    EXPECT_EQ(object.value("gamename").toString(), QStringLiteral("传奇"));
    // The keys come out in a fixed order: channel before extension, and signkey before gamename.
    EXPECT_LT(printed.indexOf("channel"), printed.indexOf("extension"));
    EXPECT_LT(printed.indexOf("signkey"), printed.indexOf("gamename"));
}

TEST(OptCommand, ErrorsGiveNonZeroExit)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("opt.txt");
    testing::internal::CaptureStderr();
    // Usage errors exit with 2: no arguments, an unknown command, or encode without -o.
    EXPECT_EQ(cli::runOptCommand({}), 2);
    EXPECT_EQ(cli::runOptCommand({"frobnicate"}), 2);
    EXPECT_EQ(cli::runOptCommand({"encode", writeFile(dir, "a.json", "{}")}), 2);
    // Failures on the input exit with 1: a JSON array, broken JSON, a missing file, a file that
    // does not decode, or an unreadable channel.
    EXPECT_EQ(cli::runOptCommand({"encode", writeFile(dir, "b.json", "[1]"), "-o", out}), 1);
    EXPECT_EQ(cli::runOptCommand({"encode", writeFile(dir, "c.json", "{"), "-o", out}), 1);
    EXPECT_EQ(cli::runOptCommand({"decode", dir.filePath("missing.txt")}), 1);
    EXPECT_EQ(cli::runOptCommand({"decode", writeFile(dir, "bad.txt", "QUJD\r\n")}), 1);
    EXPECT_EQ(cli::runOptCommand({"encode", writeFile(dir, "d.json", "{\"channel\":\"abc\"}"), "-o", out}), 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    // Error lines start with "vorn opt:", and the channel error names its field.
    EXPECT_NE(errors.find("vorn opt:"), std::string::npos);
    EXPECT_NE(errors.find("\"channel\""), std::string::npos);
    // None of the failed encodes leaves an output file behind.
    EXPECT_FALSE(QFileInfo::exists(out));

    testing::internal::CaptureStdout();
    // --help on either command exits with 0 and prints usage to stdout.
    EXPECT_EQ(cli::runOptCommand({"decode", "--help"}), 0);
    EXPECT_EQ(cli::runOptCommand({"encode", "--help"}), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("usage: vorn opt encode"), std::string::npos);
}

// --- Keys
// ---------------------------------------------------------------------------------------------------

TEST(Keys, DefaultsHaveTheirDocumentedShape)
{
    // These hold only while the VORN_KEY_* variables are unset in the test's environment.
    EXPECT_EQ(keys::skinPassword(), QStringLiteral("7B1E9A4C-5F28-4D6B-9C3E-A18F62D0E5B7"));
    EXPECT_EQ(keys::trailerInnerPassword(), QStringLiteral("C9D3B85E-62FA-4E17-8D4B-F0A6E2C731D5"));
    EXPECT_EQ(keys::trailerOuterPassword(), QStringLiteral("E2A7F6B1-9C4D-4A38-B6E2-7D19C5F0B6D8"));
    EXPECT_EQ(keys::desKeyText(), "qrvopanutibex");

    // Six GUIDs one after another, three of the five joins with a hyphen.
    const QString master = keys::masterPassword();
    // 219 characters are six 36-character GUIDs (216) plus three hyphens; the pattern allows a
    // hyphen at each of the five joins.
    EXPECT_EQ(master.size(), 219);
    const QString guid = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1(-?%1){5}$").arg(guid)).match(master).hasMatch());

    // The two 272-byte cipher texts differ, yet both reveal the same 98-character key text.
    const QByteArray save = keys::listSaveKeyCipherText(), load = keys::listLoadKeyCipherText();
    EXPECT_EQ(save.size(), 272);
    EXPECT_EQ(load.size(), 272);
    EXPECT_NE(save, load);
    const QString keyText = keys::listSaveKeyText();
    EXPECT_EQ(keyText.size(), 98);
    EXPECT_EQ(keys::listLoadKeyText(), keyText);
    EXPECT_EQ(RevealKeyText(save), keyText);
}

TEST(Keys, EnvironmentOverridesAreReadAtEachCall)
{
    // Pairs each override variable with the getter it affects.
    const struct {
        const char *variable;
        QString (*get)();
    } textKeys[] = {
        {"VORN_KEY_SKIN", keys::skinPassword},
        {"VORN_KEY_TRAILER_INNER", keys::trailerInnerPassword},
        {"VORN_KEY_TRAILER_OUTER", keys::trailerOuterPassword},
        {"VORN_KEY_MASTER", keys::masterPassword},
    };
    for (const auto &k : textKeys) {
        SCOPED_TRACE(k.variable);
        // The built-in value is taken before any override is set.
        const QString builtIn = k.get();
        {
            // A non-ASCII value set as UTF-8 comes back as the same text.
            EnvGuard guard(k.variable, "own-key-é");
            EXPECT_EQ(k.get(), QStringLiteral("own-key-é"));
        }
        {
            // An empty override counts as none and gives the built-in value.
            EnvGuard guard(k.variable, "");
            EXPECT_EQ(k.get(), builtIn);
        }
        // Once the guard is gone the built-in value returns, so the variable is read at each call
        // rather than cached.
        EXPECT_EQ(k.get(), builtIn);
    }
    {
        // The DES key text follows its own variable the same way.
        EnvGuard guard("VORN_KEY_DES", "abc");
        EXPECT_EQ(keys::desKeyText(), "abc");
    }

    // Own list keys: ciphertexts revealed by an own master password.
    const QString master = QStringLiteral("my-master");
    // Two separate encryptions draw different IVs, so the save and load texts differ but hold the
    // same content.
    const QByteArray save = base64Encode(blowfishEncrypt(utf16le(QStringLiteral("list key")), master));
    const QByteArray load = base64Encode(blowfishEncrypt(utf16le(QStringLiteral("list key")), master));
    // All three guards are live when the getters run, which reveal the list keys with the master
    // password read at that call.
    EnvGuard m("VORN_KEY_MASTER", master.toUtf8());
    EnvGuard s("VORN_KEY_LIST_SAVE", save);
    EnvGuard l("VORN_KEY_LIST_LOAD", load);
    EXPECT_EQ(keys::listSaveKeyText(), QStringLiteral("list key"));
    EXPECT_EQ(keys::listLoadKeyText(), QStringLiteral("list key"));
}

// --- Text files and the ANSI code page
// ----------------------------------------------------------------------

TEST(TextFile, ByteOrderMarkSelectsEncoding)
{
    // Two Chinese characters, a CR LF, then ASCII.
    const QString hello = QStringLiteral("你好\r\nab");
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"\xEF\xBB\xBF" + hello.toUtf8(), hello},
        {"\xFF\xFE" + utf16le(hello), hello},
        {QByteArray("\xFE\xFF\x4F\x60\x59\x7D\x00", 7), QStringLiteral("你好")}, // odd last byte dropped
        {QByteArray("\xC4\xE3\xBA\xC3\r\nab"), hello},                           // GBK without a mark
        {QByteArray(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(textfile::decode(c.bytes), c.text);
    }
}

TEST(TextFile, LinesSplitAtEveryBreak)
{
    // Each case gives the text and the lines splitLines must return.
    const struct {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"\r\n", {""}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\nb\r\r\n", {"a", "", "b", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textfile::splitLines(QString::fromLatin1(c.text)), c.lines);
    }
}

TEST(TextFile, ReadingIsBoundedAndWritingAtomic)
{
    // Inputs go in other so that dir holds only what atomicWrite creates, which the last check
    // relies on.
    QTemporaryDir dir, other;
    QByteArray bytes;
    QString error;
    // With a bound of 10, an 11-byte file fails, and the error says it is larger.
    EXPECT_FALSE(textfile::readBytes(writeFile(other, "big", QByteArray(11, 'x')), &bytes, &error, 10));
    EXPECT_TRUE(error.contains("larger")) << error.toStdString();
    // A device without a size must not be read without end.
    EXPECT_FALSE(textfile::readBytes("/dev/zero", &bytes, &error, 1024 * 1024));
    EXPECT_FALSE(textfile::readBytes(dir.filePath("missing"), &bytes, &error));
    EXPECT_FALSE(error.isEmpty());
    // Exactly at the bound, and empty.
    ASSERT_TRUE(textfile::readBytes(writeFile(other, "ten", QByteArray(10, 'y')), &bytes, &error, 10));
    EXPECT_EQ(bytes, QByteArray(10, 'y'));
    ASSERT_TRUE(textfile::readBytes(writeFile(other, "empty", {}), &bytes, &error, 10));
    EXPECT_TRUE(bytes.isEmpty());
    // A file that claims no size yet has bytes (as under /proc) is read whole, within the bound.
    ASSERT_TRUE(textfile::readBytes("/proc/self/maps", &bytes, &error, 1 << 20));
    EXPECT_TRUE(bytes.contains("[stack]"));
    // That content is over 100 bytes, so the same bound error applies.
    EXPECT_FALSE(textfile::readBytes("/proc/self/maps", &bytes, &error, 100));
    EXPECT_TRUE(error.contains("larger")) << error.toStdString();

    const QString path = dir.filePath("out.txt");
    ASSERT_TRUE(textfile::atomicWrite(path, "old", &error));
    // The second write replaces the first, and only "new" is read back.
    ASSERT_TRUE(textfile::atomicWrite(path, "new", &error));
    QStringList lines;
    ASSERT_TRUE(textfile::readLines(path, &lines, &error));
    EXPECT_EQ(lines, QStringList{"new"});
    // Writing into a folder that does not exist fails.
    EXPECT_FALSE(textfile::atomicWrite(dir.filePath("no/such/folder/x"), "x", &error));
    // No temporary file is left beside out.txt after the writes.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"out.txt"}));
}

TEST(TextFile, InvalidUtf8IsFoundOnItsLine)
{
    // Lines of every length put the breaks at every place within the eight bytes read at once; the damaged
    // byte goes to every place too, behind ASCII and behind valid multi-byte characters.
    for (const QByteArray &filler : {QByteArray("x"), QByteArray("\xE4\xB8\xAD")}) {
        QByteArray text;
        // Line lengths 0 to 11 spread the breaks over every offset of the eight bytes read at
        // once.
        for (int length = 0; length < 12; ++length)
            text += filler.repeated(length) + '\n';
        // Valid text reports 0.
        EXPECT_EQ(textfile::invalidUtf8Line(text), 0);
        for (qsizetype at = 0; at <= text.size(); ++at) {
            SCOPED_TRACE(at);
            // 0xFF is inserted at every offset, including the very end.
            const QByteArray damaged = text.left(at) + "\xFF" + text.mid(at);
            // Line numbers start at 1, so the expected line is one more than the breaks before the
            // insertion.
            EXPECT_EQ(textfile::invalidUtf8Line(damaged), 1 + text.left(at).count('\n'));
        }
    }
}

TEST(AnsiCodePage, ConversionSettingAndOverride)
{
    // GBK is the default only while VORN_ANSI_CODEPAGE is unset.
    EXPECT_EQ(ansi::codePage(), "GBK");
    EXPECT_EQ(ansi::fromUnicode(QStringLiteral("你好a")), "\xC4\xE3\xBA\xC3"
                                                          "a");
    EXPECT_EQ(ansi::toUnicode("\xC4\xE3\xBA\xC3"
                              "a"),
              QStringLiteral("你好a"));
    // Unconvertible characters become '?': a character outside the code page (one, even as a surrogate pair),
    // a byte that starts no character, and an incomplete character at the end.
    EXPECT_EQ(ansi::fromUnicode(QStringLiteral("a😀b")), "a?b");
    // 0xFF starts no GBK character, and the trailing 0xC4 is an incomplete one; each becomes '?'.
    EXPECT_EQ(ansi::toUnicode("a\xFF"
                              "b\xC4"),
              QStringLiteral("a?b?"));

    // An unknown name is refused and the current code page stays.
    EXPECT_FALSE(ansi::setCodePage("no-such-code-page"));
    EXPECT_EQ(ansi::codePage(), "GBK");
    // A bare number is accepted and reported with a "CP" prefix.
    ASSERT_TRUE(ansi::setCodePage("1252"));
    EXPECT_EQ(ansi::codePage(), "CP1252");
    EXPECT_EQ(ansi::fromUnicode(QStringLiteral("é")), "\xE9");
    {
        // While the variable is set it wins over the code page chosen with setCodePage.
        EnvGuard guard("VORN_ANSI_CODEPAGE", "936");
        EXPECT_EQ(ansi::codePage(), "CP936");
        EXPECT_EQ(ansi::fromUnicode(QStringLiteral("你")), "\xC4\xE3");
    }
    {
        // An unknown name in the variable makes conversion throw rather than fall back.
        EnvGuard guard("VORN_ANSI_CODEPAGE", "no-such-code-page");
        EXPECT_THROW(ansi::fromUnicode(QStringLiteral("é")), Error);
    }
    // An empty name restores the GBK default, so later tests start from it.
    ASSERT_TRUE(ansi::setCodePage(""));
    EXPECT_EQ(ansi::codePage(), "GBK");
}
