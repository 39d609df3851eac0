#pragma once
// Draws a launcher form as the launcher shows it, without putting a window on any screen.
#include <QImage>

namespace vorn {

class TuForm;

// The largest side of a launcher window that is drawn: beyond any screen a launcher runs on.
constexpr int kMaxWindowSide = 16384;

// The form's window as an image: see-through pixels (TransparentColor) become transparent, and the whole
// image takes the form's AlphaBlendValue when AlphaBlend is on. Needs a QApplication. Throws Error
// ("图片过大") when a picture had to be left out because it did not fit into the form's picture budget, or
// when the window itself does not (it counts as three pictures of its size); a window of more than
// kMaxWindowSide on a side is refused.
QImage renderLauncherForm(TuForm &form);

} // namespace vorn
