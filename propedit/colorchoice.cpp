#include "propedit/colorchoice.h"

#include "framework/colors.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>
#include <QSettings>

namespace vorn {

namespace {

const QString kCustomColors = QStringLiteral("Custom Colors/");

// The dialog's custom colours are shared by every use in the process; they are read from the settings once and
// written back after each use, so that the next session has them too.
void loadCustomColors()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    QSettings settings;
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        const QColor c(settings.value(kCustomColors + QStringLiteral("Color%1").arg(QChar(u'A' + i))).toString());
        if (c.isValid())
            QColorDialog::setCustomColor(i, c);
    }
}

void saveCustomColors()
{
    QSettings settings;
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        settings.setValue(kCustomColors + QStringLiteral("Color%1").arg(QChar(u'A' + i)),
                          QColorDialog::customColor(i).name());
}

} // namespace

std::optional<std::int32_t> chooseColor(std::int32_t current, QWidget *parent,
                                        const std::function<bool(QDialog &)> &run)
{
    loadCustomColors();
    const QColor start = toQColor(current);
    QColorDialog dialog(start, parent);
    const bool accepted = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
    saveCustomColors();
    if (!accepted)
        return std::nullopt;
    const QColor chosen = dialog.currentColor();
    // The colour shown at the start confirmed: a system colour stays a system colour, nothing is written.
    if (!chosen.isValid() || chosen.rgb() == start.rgb())
        return std::nullopt;
    return fromQColor(chosen);
}

QPixmap colorSwatch(std::int32_t color, int size)
{
    QPixmap pm(size, size);
    pm.fill(toQColor(color));
    QPainter p(&pm);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(0, 0, size - 1, size - 1);
    return pm;
}

} // namespace vorn
