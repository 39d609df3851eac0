#pragma once
// The default skin the program carries (":/FILE_SKIN"): a complete launcher design to start from.
#include <QByteArray>

namespace vorn {

// The carried launcher form as a component stream. Throws Error when the program carries none.
QByteArray defaultSkinStream();
// The default skin as skin file bytes, enciphered under the current skin password.
QByteArray defaultSkinBytes();

} // namespace vorn
