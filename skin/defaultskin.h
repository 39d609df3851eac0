#pragma once
// The default skin the program carries (":/FILE_SKIN"): a complete launcher design to start from.
#include <QByteArray>

#include <memory>

namespace vorn {

class TuForm;

// The carried launcher form as a component stream. Throws Error when the program carries none.
QByteArray defaultSkinStream();
// The default skin as skin file bytes, enciphered under the current skin password.
QByteArray defaultSkinBytes();
// The carried launcher form read straight into a new form: no skin file bytes, nothing on disk. Throws Error.
std::unique_ptr<TuForm> defaultSkinForm();

} // namespace vorn
