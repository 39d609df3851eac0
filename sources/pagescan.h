#pragma once
// Scanning the web pages of the download services: text between markers, JSON string escapes, and the
// check that a scraped address is a web address before anything fetches it.
#include <QString>

namespace vorn::sources {

// Finds `open` from *start (0 when null), then `close` after it. On success sets *value to what lies
// between them and *start (when given) to just after `close`. False when either marker is missing.
bool TextBetween(const QString &text, const QString &open, const QString &close, QString *value,
                 qsizetype *start = nullptr);

// The text after `marker` up to the next double quote (the raw, still escaped form); false without one.
bool quotedAfter(const QString &text, const QString &marker, QString *value, qsizetype *start = nullptr);

// Decodes the escapes of a JSON string body: \" \\ \/ \b \f \n \r \t and \uXXXX (surrogate pairs
// joined). A malformed escape is kept as it stands.
QString decodeJsonText(const QString &escaped);

// True for an absolute http or https address with a host.
bool isWebAddress(const QString &address);

// True for an absolute address whose scheme the download method uses (ftp and ftps for FTP).
bool isFtpAddress(const QString &address);

// An address as it may be shown or printed: a password in it (ftp://user:password@host/) is replaced by
// "***".
QString displayAddress(const QString &address);

// A value for a query string, percent-encoded.
QString queryValue(const QString &value);

} // namespace vorn::sources
