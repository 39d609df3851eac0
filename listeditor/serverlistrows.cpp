// The three lists of the launcher list editor (servers, update items, data-file passwords): their rows,
// one per item in collection order, and the commands on them.
#include "listeditor/serverlisteditor.h"

#include "launcherlist/serverinfo.h"
#include "listeditor/downloadtestwindow.h"
#include "listeditor/securityfiledialog.h"
#include "listeditor/serveritemdialog.h"
#include "listeditor/updateitemdialog.h"
#include "sources/pagescan.h"

#include <QAction>
#include <QTreeWidget>

namespace vorn {

namespace {

// A non-empty secret always shows as six asterisks, so the shown text never reveals its length; an
// empty one stays blank.
QString masked(const QString &secret)
{
    return secret.isEmpty() ? QString() : QStringLiteral("******");
}
QString yesNo(bool v)
{
    return v ? QStringLiteral("是") : QStringLiteral("否");
}

} // namespace

// Any kind other than Servers or Updates falls through to the data-file password collection.
TuCollection *TFrmServerList::collection(ListKind kind) const
{
    switch (kind) {
    case Servers:
        return m_list->serverList();
    case Updates:
        return m_list->updateItems();
    case SecurityFiles:
        break;
    }
    return m_list->securityFiles();
}

void TFrmServerList::fillRow(ListKind kind, QTreeWidgetItem *row, TuCollectionItem *item)
{
    // The update page has no show-passwords action, so the null check keeps showSecrets false
    // there.
    const bool showSecrets = m_pages[kind].showPasswords && m_pages[kind].showPasswords->isChecked();
    QStringList texts;
    if (kind == Servers) {
        const auto *s = static_cast<TServerItem *>(item);
        texts = {s->groupName(),
                 s->serverName(),
                 s->shownName(),
                 s->host(),
                 QString::number(s->port()),
                 showSecrets ? s->key() : masked(s->key())};
    } else if (kind == Updates) {
        const auto *u = static_cast<TUpdateItem *>(item);
        texts = {sources::displayAddress(u->url()),
                 yesNo(u->zip()),
                 u->path(),
                 u->fileName(),
                 u->code(),
                 downKindTexts().value(int(u->downKind())),
                 downTypeTexts().value(int(u->downType()))};
    } else {
        const auto *f = static_cast<TSecurityFile *>(item);
        texts = {f->fileName(), showSecrets ? f->password() : masked(f->password())};
    }
    // Column order follows the texts list: six columns for servers, seven for update items, two
    // for data-file passwords.
    for (int i = 0; i < texts.size(); ++i)
        row->setText(i, texts[i]);
    // Only servers and update items carry a check box; it mirrors the item's enable flag in column
    // 0.
    if (kind != SecurityFiles)
        row->setCheckState(0, item->enable() ? Qt::Checked : Qt::Unchecked);
}

QTreeWidgetItem *TFrmServerList::insertRow(ListKind kind, int index)
{
    // std::exchange keeps the previous flag, so a call made while already loading restores true
    // rather than clearing it; while m_loading is set, rowChanged ignores the check state fillRow
    // writes.
    const bool loading = std::exchange(m_loading, true);
    auto *row = new QTreeWidgetItem;
    // The item must already sit at this index in the collection, so view rows and collection items
    // stay in the same order.
    fillRow(kind, row, collection(kind)->item(index));
    QTreeWidget *view = m_pages[kind].view;
    view->insertTopLevelItem(index, row);
    view->setCurrentItem(row); // an added row is selected
    m_loading = loading;
    return row;
}

int TFrmServerList::selectedIndex(ListKind kind) const
{
    QTreeWidget *view = m_pages[kind].view;
    const QList<QTreeWidgetItem *> selected = view->selectedItems();
    // Gives -1 when nothing is selected; with several rows selected, only the first counts.
    return selected.isEmpty() ? -1 : view->indexOfTopLevelItem(selected.first());
}

void TFrmServerList::rowChanged(ListKind kind, QTreeWidgetItem *row, int column)
{
    if (m_loading || column != 0 || kind == SecurityFiles)
        return;
    const int index = m_pages[kind].view->indexOfTopLevelItem(row);
    if (index < 0 || index >= collection(kind)->count())
        return;
    TuCollectionItem *item = collection(kind)->item(index);
    const bool checked = row->checkState(0) == Qt::Checked;
    // Only a real change of the check box reaches the model, so refilled rows or edits in other
    // columns do not mark the list modified.
    if (item->enable() == checked)
        return;
    item->setEnable(checked);
    setModified();
}

bool TFrmServerList::runItemDialog(ListKind kind, TuCollectionItem &item, bool adding)
{
    std::unique_ptr<QDialog> dialog;
    if (kind == Servers)
        dialog = std::make_unique<ServerItemDialog>(static_cast<TServerItem &>(item), adding, this);
    else if (kind == Updates)
        dialog = std::make_unique<UpdateItemDialog>(static_cast<TUpdateItem &>(item), adding, this);
    else
        dialog = std::make_unique<SecurityFileDialog>(static_cast<TSecurityFile &>(item), adding, this);
    // The dialog works on the collection item itself; true only when the operator accepts.
    return dialog->exec() == QDialog::Accepted;
}

void TFrmServerList::addItem(ListKind kind)
{
    TuCollection *c = collection(kind);
    // The item is appended first so the dialog edits a real entry; on cancel the last one is
    // removed again, e.g. with 3 items the new one is index 3 and remove(3) drops it.
    TuCollectionItem *item = c->add();
    if (!runItemDialog(kind, *item, true)) {
        c->remove(c->count() - 1);
        return;
    }
    insertRow(kind, c->count() - 1);
    setModified();
}

void TFrmServerList::editItem(ListKind kind)
{
    const int index = selectedIndex(kind);
    if (index < 0)
        return;
    if (!runItemDialog(kind, *collection(kind)->item(index), false))
        return;
    const bool loading = std::exchange(m_loading, true);
    // The row is refilled from the edited item under m_loading, so its check box does not echo
    // back as a change.
    fillRow(kind, m_pages[kind].view->topLevelItem(index), collection(kind)->item(index));
    m_loading = loading;
    setModified();
}

void TFrmServerList::removeItem(ListKind kind)
{
    const int index = selectedIndex(kind);
    if (index < 0)
        return;
    // The row and the collection item share this index, so removing both keeps them aligned.
    delete m_pages[kind].view->takeTopLevelItem(index);
    collection(kind)->remove(index);
    setModified();
}

void TFrmServerList::moveItem(ListKind kind, int step)
{
    const int from = selectedIndex(kind);
    const int to = from + step;
    // A step of -1 moves up and +1 down; from 0 upward gives -1 and, with 5 items, from 4 downward
    // gives 5, both ignored.
    if (from < 0 || to < 0 || to >= collection(kind)->count())
        return;
    collection(kind)->move(from, to);
    // The collection is moved first, so the row rebuilt at the new index shows the moved item and
    // is selected again.
    delete m_pages[kind].view->takeTopLevelItem(from);
    insertRow(kind, to);
    setModified();
}

void TFrmServerList::testDownload()
{
    const int index = selectedIndex(Updates);
    if (index < 0)
        return;
    // Runs the download test on the selected update item only; nothing happens without a
    // selection.
    TDownloadTestForm::testItem(this, m_list->updateItems()->item(index));
}

} // namespace vorn
