#pragma once
// The dialogs of the design-time editors: the colour and font dialogs (Cancel writes nothing), the picture
// editor and the collection editor.
class QWidget;

namespace vorn {

class FormDesigner;
class PropertyEditor;

// Runs the dialog the editor asks for and writes what was chosen as one step; editors without a dialog
// take their next list value.
void runDesignDialog(PropertyEditor &editor, QWidget *parent, FormDesigner *designer);

} // namespace vorn
