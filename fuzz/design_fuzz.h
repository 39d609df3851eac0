#pragma once
// What the two layered-design targets share: every layer decoded as far as a bounded amount of work allows,
// then the import under the same kind of bound, with the checks that hold for any design it accepts.
#include "designimport/designimport.h"
#include "designimport/pngcodec.h"
#include "framework/error.h"
#include "framework/picture.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"

#include <QRect>

#include <cstdio>
#include <cstdlib>

namespace vorn::fuzz {

// Pixels one input may have decoded and encoded: enough for every shape of a small file, little enough that
// a file naming one huge member from many layers (or thousands of large empty layers) runs in a second.
constexpr qint64 kDesignWork = qint64(1) << 25;

[[noreturn]] inline void designBroken(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// A picture the import kept must be one the image library reads.
inline void checkKept(const QByteArray &png)
{
    if (png.isEmpty())
        return;
    try {
        design::verifyPng(png);
    } catch (const Error &) {
        designBroken("a picture kept that does not read");
    }
}

inline void runDesign(const design::LayeredDesign &d)
{
    qint64 work = 0;
    for (size_t i = 0; i < d.layers.size(); ++i) {
        const design::DesignLayer &l = d.layers[i];
        if (l.noData || l.group || l.bounds.isEmpty())
            continue;
        work += qint64(l.bounds.width()) * l.bounds.height();
        if (work > kDesignWork)
            break;
        const design::RgbaImage image = d.pixels(int(i));
        if (size_t(image.width) * size_t(image.height) * 4 != image.pixels.size() ||
            QSize(image.width, image.height) != l.bounds.size())
            designBroken("decoded pixels of another size than the layer");
    }
    design::ImportReport report;
    const auto form = design::importDesign(d, &report, {}, kDesignWork);
    if (report.layers.size() != d.layers.size())
        designBroken("a report that does not list every layer");
    for (const design::ImportedLayer &l : report.layers)
        if (l.became != QLatin1String("skipped") && !QRect(0, 0, d.width, d.height).contains(l.bounds))
            designBroken("a component outside the canvas");
    for (Component *c : form->components()) {
        if (auto *image = dynamic_cast<TuImage *>(c))
            checkKept(image->picture()->graphicData());
        else if (auto *button = dynamic_cast<TuImageButton *>(c))
            for (ButtonPicture *p :
                 {button->picture(), button->pictureHot(), button->pictureDown(), button->pictureDisabled()})
                checkKept(p->data());
    }
}

} // namespace vorn::fuzz
