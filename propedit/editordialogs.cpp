/*
 * Opens the dialog that an editor's dialog kind names and writes back only what the operator
 * changed. Colour and picture results go through the editor itself. Font results are written part
 * by part under the editor's path. A collection is handed, with its owning component, to the
 * installed collection opener.
 */
#include "propedit/editordialogs.h"

#include "designer/formdesigner.h"
#include "framework/colors.h"
#include "framework/font.h"
#include "propedit/colorchoice.h"
#include "propedit/componenteditors.h"
#include "propedit/editorservices.h"
#include "propedit/fontdialog.h"
#include "propedit/pictureeditor.h"
#include "propedit/propertyeditor.h"
#include "propedit/propertygrideditors.h"

namespace vorn {

void runDesignDialog(PropertyEditor &editor, QWidget *parent, FormDesigner *designer)
{
    switch (editor.dialog()) {
    case DialogKind::Color: {
        // The current value goes in as a 32-bit colour; a chosen one is stored back widened to 64
        // bits.
        if (const auto chosen = chooseColor(std::int32_t(editor.value().toInt()), parent, runModal))
            editor.setValue(Value(std::int64_t(*chosen)));
        return;
    }
    case DialogKind::Font: {
        auto *font = dynamic_cast<Font *>(editor.value().toObject());
        if (!font)
            return;
        const FontChoice before = FontChoice::of(*font);
        FontDialog dialog(before, parent);
        if (!runModal(dialog))
            return;
        // Only the parts the operator changed are written (to every selected component), as one step.
        const auto changes = dialog.choice().changesFrom(before);
        if (changes.empty())
            return;
        const EditorSettings &s = *editor.targets().settings;
        auto writes = [&] {
            for (const auto &[part, value] : changes)
                s.write(editor.objects(), editor.path() + u'.' + part, value);
        };
        // With a grouping function, the writes become one undo step labelled after the first
        // selected object; without one, each write stands alone.
        if (s.group)
            s.group(writeStepText(*editor.objects().front(), editor.path()), writes);
        else
            writes();
        return;
    }
    case DialogKind::Picture:
    case DialogKind::ButtonPicture: {
        auto *picture = dynamic_cast<PictureEditor *>(&editor);
        if (!picture)
            return;
        PictureEditorDialog dialog(parent);
        const QByteArray before = picture->imageBytes();
        dialog.setPicture(before);
        // Nothing is written when the dialog is cancelled or when the bytes are unchanged.
        if (dialog.execute() && dialog.picture() != before)
            picture->setImageBytes(dialog.picture());
        return;
    }
    case DialogKind::Collection:
        // The first selected object's component owns the collection; when no opener is installed,
        // nothing opens.
        if (Component *owner = componentOf(editor.objects().empty() ? nullptr : editor.objects().front()))
            if (const CollectionOpener &open = collectionOpener())
                open(designer ? designer->designerInterface() : nullptr, owner, editor.prop().name);
        return;
    case DialogKind::None:
        editor.edit();
        return;
    }
}

} // namespace vorn
