#include "sources/pagescan.h"

#include <QUrl>

namespace vorn::sources {

bool TextBetween(const QString &text, const QString &open, const QString &close, QString *value, qsizetype *start)
{
    const qsizetype from = start ? *start : 0;
    const qsizetype openAt = text.indexOf(open, from);
    if (openAt < 0)
        return false;
    const qsizetype valueAt = openAt + open.size();
    const qsizetype closeAt = text.indexOf(close, valueAt);
    if (closeAt < 0)
        return false;
    *value = text.mid(valueAt, closeAt - valueAt);
    if (start)
        *start = closeAt + close.size();
    return true;
}

bool quotedAfter(const QString &text, const QString &marker, QString *value, qsizetype *start)
{
    return TextBetween(text, marker, QStringLiteral("\""), value, start);
}

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The code unit of "\uXXXX" at `at` (the backslash), or -1.
int unicodeEscape(const QString &s, qsizetype at)
{
    if (at + 6 > s.size() || s[at + 1] != u'u')
        return -1;
    int value = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int h = hexValue(s[i]);
        if (h < 0)
            return -1;
        value = value * 16 + h;
    }
    return value;
}

} // namespace

QString decodeJsonText(const QString &escaped)
{
    QString out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped[i];
        if (c != u'\\' || i + 1 >= escaped.size()) {
            out.append(c);
            continue;
        }
        const QChar next = escaped[i + 1];
        QChar simple;
        switch (next.unicode()) {
        case '"':
            simple = u'"';
            break;
        case '\\':
            simple = u'\\';
            break;
        case '/':
            simple = u'/';
            break;
        case 'b':
            simple = u'\b';
            break;
        case 'f':
            simple = u'\f';
            break;
        case 'n':
            simple = u'\n';
            break;
        case 'r':
            simple = u'\r';
            break;
        case 't':
            simple = u'\t';
            break;
        default:
            break;
        }
        if (!simple.isNull()) {
            out.append(simple);
            ++i;
            continue;
        }
        const int unit = unicodeEscape(escaped, i);
        if (unit < 0) {
            out.append(c); // not an escape: kept as it stands
            continue;
        }
        out.append(QChar(char16_t(unit)));
        i += 5;
    }
    // Unpaired surrogates cannot name anything in an address; drop them rather than pass them on.
    QString clean;
    clean.reserve(out.size());
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            clean.append(c);
            clean.append(out[++i]);
        } else if (!c.isSurrogate()) {
            clean.append(c);
        }
    }
    return clean;
}

namespace {
bool hasScheme(const QString &address, std::initializer_list<const char *> schemes)
{
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    for (const char *scheme : schemes)
        if (url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

bool isWebAddress(const QString &address)
{
    return hasScheme(address, {"http", "https"});
}

bool isFtpAddress(const QString &address)
{
    return hasScheme(address, {"ftp", "ftps"});
}

QString displayAddress(const QString &address)
{
    QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.password().isEmpty())
        return address;
    url.setPassword(QStringLiteral("***"));
    return url.toString();
}

QString queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace vorn::sources
