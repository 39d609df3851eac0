#pragma once
// The design-time family of property editors (the properties manager and the component editors). Its
// registry comes with those windows; its settings already differ from the inspector's in what operators
// see: its own message texts, the longer text limit and colours shown by name.
#include "propedit/propertyeditor.h"

namespace vorn {

EditorSettings designTimeSettings();

} // namespace vorn
