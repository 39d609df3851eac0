#pragma once
// Preview of a designed launcher form: a working copy outside design state, as the launcher will show it.
#include <QString>

namespace vorn {

class Component;
class TuForm;

// Streams `designed` into a new launcher form owned by `owner`, named "_" + a new GUID (with "_" for "-"),
// placed at the desktop centre and shown modeless. The copy is destroyed when its window closes or when
// its owner goes. The designed form is hidden while it is streamed and shown again afterwards.
TuForm *showPreview(TuForm &designed, Component *owner);

// The name a preview form gets: "_" followed by a GUID whose hyphens became underscores.
QString previewFormName();

} // namespace vorn
