/*
 * Supplies the program's document host. Skin tabs are SkinFormView windows. A launcher list opens
 * in a modal TFrmServerList editor, and the callback hears each file that editor uses.
 */
#include "app/programdocuments.h"

#include "app/skinformview.h"
#include "listeditor/serverlisteditor.h"

namespace vorn {

namespace {

class ProgramDocuments : public DocumentHost {
public:
    SkinDocumentWindow *createSkinDocument(QWidget *parent) override { return new SkinFormView(parent); }

    void openLauncherList(QWidget *parent, const QString &path,
                          const std::function<void(const QString &)> &fileUsed) override
    {
        TFrmServerList editor(parent);
        QObject::connect(&editor, &TFrmServerList::listFileUsed, fileUsed);
        if (!path.isEmpty())
            editor.openFile(path);
        // exec blocks until the editor closes, so the whole list session happens inside this call;
        // the editor and its connection end with it.
        editor.exec();
    }
};

} // namespace

std::unique_ptr<DocumentHost> createDocumentHost()
{
    return std::make_unique<ProgramDocuments>();
}

} // namespace vorn
