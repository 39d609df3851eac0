#pragma once
// Icons of the launcher classes, drawn by the program itself (24 x 24), so that an operator tells buttons,
// labels, edits and the server list apart at a glance in the palette.
#include <QIcon>
#include <QString>

namespace vorn {

// The icon of a launcher class by its class name; a plain square for any other class.
QIcon paletteIcon(const QString &className);
// The palette's "no class" entry.
QIcon cancelPlacementIcon();

} // namespace vorn
