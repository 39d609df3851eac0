#pragma once
// The fonts skins name are the fonts of a Chinese Windows desktop, where the launcher runs. Where such a font is
// not installed, an installed look-alike draws it: one table, used by everything that draws a skin (designer,
// preview, `vorn skin render`, the default skin's pictures). The name stored in the skin never changes.
// docs/fonts.md lists the table and the packages that bring the look-alikes.
#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn {

class Font;

struct WindowsFont {
    QString name;           // as a Chinese Windows launcher names it
    QStringList aliases;    // the same font under its other names
    QStringList lookAlikes; // faces that stand in for it, best first
};

// The table, in the order the font dialog lists the Windows fonts.
const std::vector<WindowsFont> &windowsFonts();
// The table's entry for a name or one of its aliases (case ignored); null when the table does not know it.
const WindowsFont *findWindowsFont(const QString &name);

// The installed family that draws `name`: the font itself when installed, else the first installed look-alike;
// `name` unchanged when neither is there (the system's own fallback then draws it).
QString drawingFamily(const QString &name);
// True when `name` is not installed and a look-alike from the table draws it.
bool drawnByLookAlike(const QString &name);
// True when `name` itself, one of its aliases or one of its look-alikes is installed; false when the
// system's own fallback, of some other look, would draw it.
bool drawnAsMeant(const QString &name);
// A font of the family that draws `name`, with `name`'s own installed look-alikes after it for missing glyphs.
QFont drawingFont(const QString &name);
// The font a skin font is drawn with: its drawing font at the skin font's pixel size and style. The designer,
// the launcher preview and the skin check's caption measuring all take it from here.
QFont toQFont(const Font &font);

} // namespace vorn
