#pragma once
// The program's cipher toolbox: the DES text cipher of the channel options file, the Blowfish password
// cipher with which launcher lists, skins and launcher trailers are stored, the revealing of carried key
// texts, base64 in the two flavours the formats need, and file MD5 texts. Failures throw vorn::Error.
#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

namespace vorn {

// --- DES (electronic codebook) ---------------------------------------------------------------------------

// Decrypts whole 8-byte blocks of `data` (1 to 7 trailing bytes are ignored) with the first 8 bytes of `key`
// (shorter keys are filled up with spaces), then removes every trailing byte of value 0 to 8. A plaintext
// that itself ends in such bytes loses them too.
QByteArray DesDecryptText(const QByteArray &data, const QByteArray &key);

// The inverse used to produce channel option files: appends 1 to 8 padding bytes (each holding the pad
// count) and encrypts. DesDecryptText strips the padding again.
QByteArray DesEncryptText(const QByteArray &data, const QByteArray &key);

// --- Blowfish password cipher ------------------------------------------------------------------------------

// Output layout: empty for an empty message, else an 8-byte random IV followed by exactly as many cipher
// bytes as the message has (CFB-8 below 8 bytes, CBC otherwise, with the last partial block folded into the
// last full one). Passwords up to 28 UTF-16 units are the key as UTF-16LE bytes, longer ones key through
// their SHA-1 digest; an empty password is refused.
QByteArray blowfishEncrypt(QByteArrayView plain, const QString &password);
// Inverse of blowfishEncrypt. A wrong password gives meaningless bytes, not an error; input of 1 to 7 bytes
// is an error since it cannot hold the IV.
QByteArray blowfishDecrypt(QByteArrayView cipher, const QString &password);
// The same, turning the bytes given in place instead of into a copy: skins of hundreds of megabytes are
// enciphered and deciphered in one pass over one buffer.
QByteArray blowfishEncryptInPlace(QByteArray &&plain, const QString &password);
QByteArray blowfishDecryptInPlace(QByteArray &&cipher, const QString &password);

// The same over streams: the whole source is read from its start, the result is written at the
// destination's current position. Throws vorn::Error when reading or writing fails.
void BlowfishEncryptStream(QIODevice &source, QIODevice &destination, const QString &password);
void BlowfishDecryptStream(QIODevice &source, QIODevice &destination, const QString &password);

// Decodes `base64Text` with base64DecodeGroups, decrypts it and reads the plaintext as UTF-16LE text (an odd
// last byte is dropped).
QString BlowfishDecryptString(const QByteArray &base64Text, const QString &password);

// BlowfishDecryptString under the master password (keys::masterPassword()): how the key texts that the
// program carries only enciphered are revealed, at the moment of use.
QString RevealKeyText(const QByteArray &base64Text);

// --- base64 ----------------------------------------------------------------------------------------------

// Standard alphabet, '=' padding, no line breaks.
QByteArray base64Encode(QByteArrayView data);

// Decodes groups of four characters; a group ends at its first '=', a trailing group of fewer than four
// characters is ignored. Characters outside the alphabet are not skipped: they keep their place in the
// group and count as the value 0.
QByteArray base64DecodeGroups(QByteArrayView text);

// Decodes the characters of the alphabet and skips every other character ('=' and line breaks included);
// bits that do not fill a last byte are dropped.
QByteArray base64DecodeSkipping(QByteArrayView text);

// --- MD5 -------------------------------------------------------------------------------------------------

// MD5 of all bytes of the file as 32 upper-case hexadecimal digits. The file is read in pieces; other
// processes may read and write it meanwhile. Throws vorn::Error when it cannot be opened or read.
QString FileMd5Text(const QString &fileName);

namespace detail {
// blowfishEncrypt with a given IV instead of a random one, so tests can check exact cipher bytes.
QByteArray blowfishEncryptWithIv(QByteArrayView plain, const QString &password, QByteArrayView iv);
QByteArray blowfishEncryptInPlaceWithIv(QByteArray &&plain, const QString &password, QByteArrayView iv);
// The Blowfish key bytes derived from a password (UTF-16LE bytes, or their SHA-1 beyond 56 bytes).
QByteArray blowfishKey(const QString &password);
} // namespace detail

} // namespace vorn
