// Generates a new set of carried keys: a master password in the form of six GUIDs, a random launcher list
// key text of 98 characters, and the two ciphertexts ("save" and "load") that reveal that key text under the
// master password. The output is meant for crypto/keys.cpp or for the VORN_KEY_* variables.
//
//   vorn_keygen [--master PASSWORD] [--key TEXT]
//
// --master and --key reuse a given master password or key text instead of drawing new ones.
#include "crypto/ciphers.h"
#include "crypto/cryptoprimitives.h"
#include "framework/error.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

// Uniform random index below `bound` (bound <= 256), by rejection so that no value is favoured.
int randomBelow(int bound)
{
    const int limit = 256 - 256 % bound;
    for (;;) {
        const int v = static_cast<unsigned char>(vorn::crypto::randomBytes(1)[0]);
        if (v < limit)
            return v % bound;
    }
}

QString randomGuid()
{
    const QByteArray hex = vorn::crypto::randomBytes(16).toHex().toUpper();
    return QString::fromLatin1(hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' +
                               hex.mid(20, 12));
}

// Six GUIDs, three of the five joins with a hyphen: 6 * 36 + 3 = 219 characters.
QString newMasterPassword()
{
    bool hyphen[5] = {false, false, false, false, false};
    for (int placed = 0; placed < 3;) {
        const int at = randomBelow(5);
        if (!hyphen[at]) {
            hyphen[at] = true;
            ++placed;
        }
    }
    QString text = randomGuid();
    for (int i = 0; i < 5; ++i)
        text += (hyphen[i] ? QStringLiteral("-") : QString()) + randomGuid();
    return text;
}

QString newKeyText()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < 98; ++i)
        text += QLatin1Char(alphabet[randomBelow(62)]);
    return text;
}

QByteArray encipher(const QString &keyText, const QString &master)
{
    QByteArray utf16le;
    for (QChar c : keyText) {
        utf16le.append(static_cast<char>(c.unicode() & 0xFF));
        utf16le.append(static_cast<char>(c.unicode() >> 8));
    }
    return vorn::base64Encode(vorn::blowfishEncrypt(utf16le, master));
}

} // namespace

int main(int argc, char **argv)
{
    QString master, key;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--master") == 0 && i + 1 < argc) {
            master = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc) {
            key = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fputs("usage: vorn_keygen [--master PASSWORD] [--key TEXT]\n", stderr);
            return 2;
        }
    }
    try {
        if (master.isEmpty())
            master = newMasterPassword();
        if (key.isEmpty())
            key = newKeyText();
        std::printf("master=%s\nkey=%s\nsave=%s\nload=%s\n", master.toUtf8().constData(), key.toUtf8().constData(),
                    encipher(key, master).constData(), encipher(key, master).constData());
    } catch (const vorn::Error &e) {
        std::fprintf(stderr, "vorn_keygen: %s\n", e.what());
        return 1;
    }
    return 0;
}
