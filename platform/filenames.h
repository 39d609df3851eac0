#pragma once
// File names as the system gives them. Linux file names are bytes; Qt keeps them as UTF-8 text and cannot
// represent a name that is not valid UTF-8. Such names are decoded losslessly instead: every byte that is
// not part of a valid UTF-8 sequence becomes the lone surrogate U+DC80 + (byte - 0x80), which no valid name
// contains, and encodeFileName turns it back into that byte. Files opened through platform/ (inputfile.h,
// atomicfile.h) use the encoded bytes, so such names can be read and written.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vorn {

// The file name of `bytes`: QFile::decodeName for valid UTF-8, the escapes above for the other bytes.
QString decodeFileName(const QByteArray &bytes);
// The bytes of a file name from decodeFileName (QFile::encodeName for names without escapes).
QByteArray encodeFileName(const QString &name);
// The command-line arguments after the program name, decoded with decodeFileName.
QStringList argumentsAsFileNames(int argc, char **argv);

} // namespace vorn
