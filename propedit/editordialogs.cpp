#include "propedit/editordialogs.h"

#include "designer/formdesigner.h"
#include "framework/colors.h"
#include "framework/font.h"
#include "propedit/componenteditors.h"
#include "propedit/editorservices.h"
#include "propedit/pictureeditor.h"
#include "propedit/propertyeditor.h"

#include <QColorDialog>
#include <QFontDialog>
#include <cmath>

namespace vorn {

void runDesignDialog(PropertyEditor &editor, QWidget *parent, FormDesigner *designer)
{
    switch (editor.dialog()) {
    case DialogKind::Color: {
        QColorDialog dialog(toQColor(std::int32_t(editor.value().toInt())), parent);
        if (runModal(dialog))
            editor.setValue(Value(std::int64_t(fromQColor(dialog.currentColor()))));
        return;
    }
    case DialogKind::Font: {
        auto *font = dynamic_cast<Font *>(editor.value().toObject());
        if (!font)
            return;
        QFont current(font->name());
        current.setPixelSize(std::max(1, font->pixelSize()));
        QFontDialog dialog(current, parent);
        if (!runModal(dialog))
            return;
        const QFont chosen = dialog.currentFont();
        const int px =
            chosen.pixelSize() > 0 ? chosen.pixelSize() : int(std::lround(chosen.pointSizeF() * 96.0 / 72.0));
        const EditorSettings &s = *editor.targets().settings;
        auto writes = [&] {
            s.write(editor.objects(), editor.path() + QStringLiteral(".Name"), chosen.family());
            s.write(editor.objects(), editor.path() + QStringLiteral(".Height"), -std::max(1, px));
        };
        if (s.group)
            s.group(QStringLiteral("修改 %1").arg(editor.path()), writes);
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
        if (dialog.execute() && dialog.picture() != before)
            picture->setImageBytes(dialog.picture());
        return;
    }
    case DialogKind::Collection:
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
