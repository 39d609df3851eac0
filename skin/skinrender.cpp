#include "skin/skinrender.h"

#include "framework/colors.h"
#include "framework/error.h"
#include "framework/picturebudget.h"
#include "skin/launcherform.h"
#include "skin/peers/peerbase.h"

#include <QApplication>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>

namespace vorn {

QImage renderLauncherForm(TuForm &form)
{
    // The window is a picture too, and the largest: a skin of a few bytes may ask for one of gigabytes.
    const qint64 width = form.clientWidth(), height = form.clientHeight();
    if (width > kMaxWindowSide || height > kMaxWindowSide)
        throw Error(QStringLiteral("the launcher window of the skin is %1 x %2 pixels; a launcher window is at most "
                                   "%3 pixels on a side")
                        .arg(width)
                        .arg(height)
                        .arg(kMaxWindowSide));
    // Drawn, it is held three times at once as 32-bit pixels: the window's own surface, the picture taken of
    // it and that picture converted (measured: an 11000 x 11000 window peaked at three times 484 MB).
    const qint64 windowBytes = std::max<qint64>(0, width) * std::max<qint64>(0, height) * 4 * 3;
    PictureBudget &budget = *form.pictureBudget();
    if (!budget.take(windowBytes))
        throw Error(QStringLiteral("%1: the launcher window of %2 x %3 pixels does not fit, drawn, into the %4 MB "
                                   "that pictures may take (setting VORN_PICTURE_BUDGET_BYTES)")
                        .arg(kPictureTooBig)
                        .arg(width)
                        .arg(height)
                        .arg(budget.limit() / 1000000));
    const auto giveBack = qScopeGuard([&] { budget.give(windowBytes); });
    installLauncherPeers();
    QWidget *w = form.widget();
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->resize(form.clientWidth(), form.clientHeight());
    w->show();
    QApplication::processEvents();
    QImage image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    w->hide();
    form.releasePeer();
    // A picture left out for want of memory makes a picture of the skin that is not the skin.
    if (const int refused = form.pictureBudget()->refusedCount())
        throw Error(QStringLiteral("%1: %2 picture(s) of the skin do not fit, decoded, into the %3 MB that "
                                   "pictures may take (setting VORN_PICTURE_BUDGET_BYTES) or into memory")
                        .arg(kPictureTooBig)
                        .arg(refused)
                        .arg(form.pictureBudget()->limit() / 1000000));

    if (form.transparentColor()) {
        const QRgb key = toQColor(form.transparentColorValue()).rgb() & 0xFFFFFF;
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key)
                    line[x] = 0;
        }
    }
    if (form.alphaBlend()) {
        const int alpha = form.alphaBlendValue();
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x]) * alpha / 255);
        }
    }
    return image;
}

} // namespace vorn
