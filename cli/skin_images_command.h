#pragma once
#include <QStringList>

namespace vorn::cli {

// `vorn skin images SKIN -o DIR` and `vorn skin images SKIN --replace DIR -o NEWSKIN [--resize]`: the
// arguments after "images". Converting pictures that are not PNG needs the image library, so the command
// is carried by vorn-full.
int runSkinImages(QStringList args);

} // namespace vorn::cli
