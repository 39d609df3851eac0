#pragma once
// Components on the clipboard: the component list under a private format, and its text form as plain
// text so that a copied design can be read, kept and pasted back from a text editor.
#include <QByteArray>
#include <QString>

class QMimeData;

namespace vorn {

inline constexpr char kComponentListMime[] = "application/x-vorn-components";
// Accepted on paste like the list format; nothing writes it.
inline constexpr char kComponentMime[] = "application/x-vorn-component";

// Puts a component list (see writeComponentList) on the clipboard: unchanged under the private format,
// and as text (each component's "object ... end" block).
void putComponentsOnClipboard(const QByteArray &list);
// The component list on the clipboard: the private formats first, else plain text that begins with
// "object" or "inline" converted block by block. Throws Error when the text does not convert; returns
// empty bytes when the clipboard holds no components.
QByteArray componentsFromClipboard();
bool clipboardHasComponents();

// The text form of a component list, and back. Throw Error for damage.
QString componentListToText(const QByteArray &list);
QByteArray textToComponentList(const QString &text);

} // namespace vorn
