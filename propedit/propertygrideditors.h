#pragma once
// The inspector's family of property editors: its registry (the general editors, then the launcher
// components' editors with their Chinese display names) and its settings. The skin editor's inspector
// shows a row only for a display name that does not begin with an ASCII letter, so the launcher table
// decides exactly what an operator sees.
#include "propedit/propertyeditor.h"

namespace vorn {

// The registry of the inspector family, filled once.
const EditorRegistry &inspectorRegistry();

// Settings of the inspector family; `write` and `writeData` are set by whoever owns the document.
EditorSettings inspectorSettings();

// True when the inspector shows a row of this display name.
bool inspectorShowsRow(const QString &displayName);

// The undo step text of a write to `path` of `target`: "修改" and the name the inspector shows for the
// property (a font's parts under the font's row), else the path. Both docks name their steps this way.
QString writeStepText(const Persistent &target, const QString &path);

// The four texts of the link kinds of a link button, in kind order.
QStringList urlKindTexts();

} // namespace vorn
