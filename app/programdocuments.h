#pragma once
// The program's own documents: skins shown in a skin editor window, launcher lists in the modal list editor.
#include "app/documenthost.h"

#include <memory>

namespace vorn {

std::unique_ptr<DocumentHost> createDocumentHost();

} // namespace vorn
