#pragma once
// What both fuzz targets share: one-time class registration and the checks that hold for any form the
// reader accepted.
#include "framework/componentstream.h"
#include "framework/error.h"
#include "framework/textform.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"

#include <cstdio>
#include <cstdlib>

namespace vorn::fuzz {

inline void registerOnce()
{
    static const bool done = (registerLauncherClasses(), true);
    (void)done;
}

// Stops the run with a message; libFuzzer keeps the input that got here.
[[noreturn]] inline void broken(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "invariant broken: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// Reads `stream` into a fresh launcher form. When the reader accepts it, whatever we write back from that
// form must read again and must survive the text form unchanged: a skin we save is one we can open.
// `limits` bound what the first read may build.
inline void readAndRewrite(const QByteArray &stream, const StreamLimits &limits = {})
{
    auto form = newLauncherForm();
    ReadReport report;
    try {
        readComponentStream(stream, *form, &report, limits);
    } catch (const Error &) {
        return;
    }
    const QByteArray written = writeComponentStream(*form);
    try {
        auto again = newLauncherForm();
        readComponentStream(written, *again);
        if (writeComponentStream(*again) != written)
            broken("a written form reads back differently");
        if (textToStream(streamToText(written)) != written)
            broken("the text form of a written stream does not convert back");
    } catch (const Error &e) {
        broken("a written form does not read back:", e.message());
    }
}

} // namespace vorn::fuzz
