#include "app/documenthost.h"

#include "widgets/dialogs.h"
#include "app/skinformview.h"
#include "listeditor/serverlisteditor.h"

#include <QCloseEvent>
#include <QFileInfo>

namespace vorn {

DocumentType documentTypeOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return DocumentType::Other;
    const QStringView extension = QStringView(name).mid(dot);
    if (extension == u".vornproject")
        return DocumentType::Project;
    if (extension == u".txt")
        return DocumentType::LauncherList;
    if (extension == u".vornskin")
        return DocumentType::Skin;
    return DocumentType::Other;
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    if (queryClose())
        event->accept();
    else
        event->ignore();
}

namespace {

class ProgramDocuments : public DocumentHost {
public:
    SkinDocumentWindow *createSkinDocument(QWidget *parent) override { return new SkinFormView(parent); }

    void openLauncherList(QWidget *parent, const QString &path) override
    {
        TFrmServerList editor(parent);
        if (!path.isEmpty())
            editor.openFile(path);
        editor.exec();
    }
};

} // namespace

std::unique_ptr<DocumentHost> createDocumentHost()
{
    return std::make_unique<ProgramDocuments>();
}

} // namespace vorn
