#pragma once
// The system ANSI code page of the launchers' Windows hosts, as a program-wide setting. Texts that the
// launcher reads as 8-bit strings (base64 texts, short string fields, the channel options) are converted
// through it. The default is GBK (Windows code page 936).
#include <QByteArray>
#include <QString>

namespace vorn::ansi {

// The code page that conversions use: the environment variable VORN_ANSI_CODEPAGE when set and not empty,
// else the value given to setCodePage, else "GBK". Names are iconv names ("GBK", "CP1252"); a plain number
// such as "936" means "CP936". The code page must be ASCII-compatible, as every Windows ANSI code page is.
QByteArray codePage();

// Sets the configured code page; an empty name goes back to the default. Returns false, and changes
// nothing, when the system cannot convert to and from that code page.
bool setCodePage(const QByteArray &name);

// True when the system can convert to and from the named code page.
bool isSupported(const QByteArray &name);

// Converts to and from the code page; characters or bytes that cannot be converted become '?'.
// Throws vorn::Error when the code page is unknown to the system and the text is not plain ASCII.
QByteArray fromUnicode(const QString &text);
QString toUnicode(const QByteArray &bytes);

// The same with an explicit code page, for callers and tests that must not depend on the setting.
QByteArray fromUnicode(const QString &text, const QByteArray &codePage);
QString toUnicode(const QByteArray &bytes, const QByteArray &codePage);

} // namespace vorn::ansi
