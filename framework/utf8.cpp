/*
 * Measures the valid UTF-8 sequence at p and returns 0 for stray continuation bytes, unknown lead
 * bytes, truncated or overlong forms, surrogates and values above U+10FFFF.
 */
#include "framework/utf8.h"

namespace vorn {

int utf8SequenceLength(const unsigned char *p, qsizetype n)
{
    const unsigned c = p[0];
    int length = 0;
    unsigned minimum = 0, code = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        length = 2, minimum = 0x80, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        length = 3, minimum = 0x800, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        length = 4, minimum = 0x10000, code = c & 0x07;
    else
        return 0;
    if (n < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (p[i] & 0x3F);
    }
    // For the bytes C0 80 the code decodes to 0, which is below the minimum of 0x80, so the
    // overlong form is rejected.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace vorn
