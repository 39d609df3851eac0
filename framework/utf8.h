#pragma once
// Checking UTF-8 byte by byte, for readers that must not let a damaged byte pass as U+FFFD unnoticed.
#include <QtGlobal>

namespace vorn {

// The length of the valid UTF-8 sequence at p (n bytes left), 0 when the bytes there are not one (overlong
// forms, surrogates and code points above U+10FFFF are not valid).
int utf8SequenceLength(const unsigned char *p, qsizetype n);

} // namespace vorn
