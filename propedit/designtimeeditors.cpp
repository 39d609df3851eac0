#include "propedit/designtimeeditors.h"

namespace vorn {

EditorSettings designTimeSettings()
{
    EditorSettings s;
    s.stringLimit = 2047;
    s.notInteger = QStringLiteral("'%1' is not a valid integer value");
    s.colorText = IdentStyle::Names;
    return s;
}

} // namespace vorn
