#include "app/documenthost.h"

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

} // namespace vorn
