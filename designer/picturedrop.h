#pragma once
// Picture files dropped on the designed form. Onto a picture button, one file sets the state picture of
// the quarter under the pointer (top left normal, top right hover, bottom left down, bottom right
// disabled). Anywhere else each file becomes a picture component at the drop point, and files named
// CLASS@STATE (the naming rules of design import) become one button of that class per CLASS. Either way
// the drop is one undo step.
#include <QPoint>
#include <QStringList>

namespace vorn {

class FormDesigner;

// The picture files the designer takes (by name): PNG, JPEG, BMP, GIF.
bool isDroppablePicture(const QString &path);

// Drops `paths` at `formPoint` (form client coordinates). Files that cannot be read or are no picture are
// reported through the designer and left out. Returns the number of pictures placed or set.
int dropPictures(FormDesigner &designer, const QStringList &paths, QPoint formPoint);

} // namespace vorn
