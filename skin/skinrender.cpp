#include "skin/skinrender.h"

#include "framework/colors.h"
#include "framework/error.h"
#include "skin/launcherform.h"
#include "skin/peers/peerbase.h"

#include <QApplication>
#include <QWidget>

namespace vorn {

QImage renderLauncherForm(TuForm &form)
{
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
