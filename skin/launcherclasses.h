#pragma once
// The launcher component classes by name: registration for the stream reader and the palette.
#include "framework/classinfo.h"

#include <vector>

namespace vorn {

// Registers every launcher component class (and the form) with the class registry; safe to call often.
void registerLauncherClasses();

struct PaletteEntry {
    const ClassInfo *cls;
    QString caption; // how the skin editor's palette offers the class
};
// The classes an operator can place on a launcher form, in palette order.
const std::vector<PaletteEntry> &launcherPalette();

} // namespace vorn
