/*
 * Classifies document paths by file extension, and gives every document window a close check and
 * every skin document a default for opening a form.
 */
#include "app/documenthost.h"

#include "skin/launcherform.h"

#include <QCloseEvent>
#include <QFileInfo>

namespace vorn {

DocumentType documentTypeOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return DocumentType::Other;
    // For "a.b.txt" the last dot gives ".txt", a LauncherList. A name with no dot, such as
    // "README", is Other. Only the file name is searched, so a dot in a folder name never counts.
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
    // queryClose decides alone; an ignored event leaves the window open.
    if (queryClose())
        event->accept();
    else
        event->ignore();
}

void SkinDocumentWindow::openForm(std::unique_ptr<TuForm> form)
{
    Q_UNUSED(form); // a document without a design of its own shows nothing
}

} // namespace vorn
