#pragma once
// Checking and decoding UTF-8 byte by byte, for readers that must not let a damaged byte pass as U+FFFD
// unnoticed.
#include <QtGlobal>

namespace vorn {

// The code point of the valid UTF-8 sequence at p (n >= 1 bytes left), with its length in `length`; the
// length is 0 when the bytes there are not one (overlong forms, surrogates and code points above U+10FFFF
// are not valid). Inline: the XML reader decodes every character of a list through it.
inline char32_t utf8CodePoint(const unsigned char *p, qsizetype n, int *length)
{
    const unsigned c = p[0];
    unsigned minimum = 0;
    char32_t code = 0;
    int size = 0;
    *length = 0;
    if (c < 0x80) {
        *length = 1;
        return c;
    }
    if ((c & 0xE0) == 0xC0)
        size = 2, minimum = 0x80, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        size = 3, minimum = 0x800, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        size = 4, minimum = 0x10000, code = c & 0x07;
    else
        return 0;
    if (n < size)
        return 0;
    for (int i = 1; i < size; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (p[i] & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    *length = size;
    return code;
}

// The length of the valid UTF-8 sequence at p (n bytes left), 0 when the bytes there are not one.
inline int utf8SequenceLength(const unsigned char *p, qsizetype n)
{
    int length = 0;
    utf8CodePoint(p, n, &length);
    return length;
}

} // namespace vorn
