/*
 * Edits the skin form's embedded-file list in a grid of rows and writes it back only on save. On
 * save, every row becomes an item of a scratch collection, which goes to the document in one
 * setCollection call. The flag m_filling silences the grid's itemChanged handler while code fills
 * rows or icons, so only the operator's edits refresh a row and mark a change. The enabled state
 * of the save action is the unsaved-changes flag itself. Paths arrive by typing, by the "…"
 * chooser or by dropping files; the last two pass acceptedFile first. Every way of closing goes
 * through reject, which asks about unsaved changes.
 */
#include "app/embeddedfilesdialog.h"

#include "designer/skindocument.h"
#include "framework/error.h"
#include "skin/launcherform.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Lists the same thirteen extensions that acceptedFile accepts. A file picked through the filter
// still goes through setFileOfCurrentRow's check.
const QString kFileFilter =
    QStringLiteral("Rar压缩文件 (*.rar);;Serak资源文件 (*.data *.wzl *.wzx *.wil *.wix *.mp3 *.wav "
                   "*.map *.lst *.dat);;其他文件 (*.txt *.html)");

// The file column's editor: the path as text and a "…" button that opens the file chooser.
class FileCellDelegate : public QStyledItemDelegate {
public:
    // The chooser is run after the cell editor has closed, so the file it picks is written
    // straight into the model.
    FileCellDelegate(QObject *parent, std::function<void()> choose)
        : QStyledItemDelegate(parent), m_choose(std::move(choose))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only the file column gets the composite editor; the path and check columns keep the
        // default editors.
        if (index.column() != EmbeddedFilesDialog::FileColumn)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *box = new QWidget(parent);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *edit = new QLineEdit(box);
        // setEditorData and setModelData find the line edit by this name. Any other editor falls
        // back to the base class.
        edit->setObjectName(QStringLiteral("fileEdit"));
        auto *more = new QToolButton(box);
        more->setText(QStringLiteral("…"));
        layout->addWidget(edit, 1);
        layout->addWidget(more);
        // Opening the editor then puts the keyboard focus in the text field, not in the
        // surrounding box.
        box->setFocusProxy(edit);
        // createEditor is const, but emitting the delegate's signals needs a non-const object.
        auto *self = const_cast<FileCellDelegate *>(this);
        // The typed text is committed and the editor closed before the chooser runs. The chosen
        // file then sets the cell afterwards, and no later commit of the old text can overwrite
        // it.
        QObject::connect(more, &QToolButton::clicked, box, [self, box] {
            Q_EMIT self->commitData(box);
            Q_EMIT self->closeEditor(box);
            self->m_choose();
        });
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *edit = editor->findChild<QLineEdit *>(QStringLiteral("fileEdit")))
            edit->setText(index.data().toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *edit = editor->findChild<QLineEdit *>(QStringLiteral("fileEdit")))
            model->setData(index, edit->text());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    std::function<void()> m_choose;
};

} // namespace

// The grid is filled from the form with m_filling set, so opening the window leaves save disabled.
EmbeddedFilesDialog::EmbeddedFilesDialog(SkinDocument &document, QWidget *parent) : QDialog(parent), m_doc(document)
{
    setWindowTitle(QStringLiteral("登陆器内嵌资源编辑器"));
    setAcceptDrops(true);
    resize(717, 233 + 60);

    auto *bar = new QToolBar(QStringLiteral("工具条"), this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_saveAction = bar->addAction(QStringLiteral("保存"), this, [this] { save(); });
    // Stays disabled until markChanged. hasUnsavedChanges reads this state, and a successful save
    // clears it again.
    m_saveAction->setEnabled(false);
    bar->addSeparator();
    QAction *add = bar->addAction(QStringLiteral("添加文件资源"), this, &EmbeddedFilesDialog::addRow);
    m_deleteAction = bar->addAction(QStringLiteral("删除文件资源"), this, &EmbeddedFilesDialog::deleteSelectedRows);
    m_deleteAction->setEnabled(false);
    bar->addSeparator();
    // Goes through the reject override below, so 关闭 also asks about unsaved changes.
    bar->addAction(QStringLiteral("关闭"), this, &QDialog::reject);

    m_grid = new QTreeWidget(this);
    m_grid->setRootIsDecorated(false);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    m_grid->setHeaderLabels(
        {QStringLiteral("资源文件"), QStringLiteral("客户端路径"), QStringLiteral("压缩"), QStringLiteral("强制替换")});
    m_grid->header()->resizeSection(FileColumn, 359);
    m_grid->header()->resizeSection(PathColumn, 184);
    m_grid->header()->resizeSection(ZLibColumn, 70);
    m_grid->header()->resizeSection(ReplaceColumn, 70);
    m_grid->headerItem()->setToolTip(FileColumn, QStringLiteral("位于登陆器设计机器上的资源文件"));
    m_grid->headerItem()->setToolTip(
        PathColumn, QStringLiteral("相对路径，如\"Data\"表示客户端下Data文件夹，TeskResource下的路径可以使用$标记，如"
                                   "\"$Data\"表示\"TeskResource\\Data\"文件夹"));
    m_grid->headerItem()->setToolTip(ZLibColumn, QStringLiteral("如果是Rar压缩文件，请勾选"));
    m_grid->headerItem()->setToolTip(ReplaceColumn, QStringLiteral("选择此项后，如果客户端文件存在则会删除后重新生成"));
    // The delegate is owned by the grid, and its "…" button ends in chooseFile.
    m_grid->setItemDelegate(new FileCellDelegate(m_grid, [this] { chooseFile(); }));
    // Right-clicking the grid shows the add and delete commands added just below.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_grid->addAction(add);
    m_grid->addAction(m_deleteAction);
    connect(m_grid, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_deleteAction->setEnabled(!m_grid->selectedItems().isEmpty()); });
    // itemChanged fires for text edits and for check boxes alike. Both refresh the file icon and
    // enable save, unless m_filling is set.
    connect(m_grid, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *row, int) {
        if (m_filling)
            return;
        refreshRow(row);
        markChanged();
    });

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    m_total = new QLabel(this);
    m_total->setMinimumWidth(170);
    auto *hint = new QLabel(
        QStringLiteral("建议使用RAR压缩需要内嵌的资源,客户端路径为相对路径，TeskResource下的路径可以使用$标记"), this);
    hint->setStyleSheet(QStringLiteral("color: red"));
    hint->setToolTip(hint->text());
    status->addWidget(m_total);
    status->addWidget(hint, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(status);

    m_filling = true;
    // A form without an embedded-file list opens as an empty grid.
    if (TEmbeddedFiles *files = document.form()->embeddedFiles())
        for (int i = 0; i < files->count(); ++i) {
            const TEmbeddedFileItem *item = files->item(i);
            newRow(item->fileName(), item->path(), item->zlib(), item->replace());
        }
    m_filling = false;
    // Called once here because markChanged, which normally updates the total, was never reached
    // while filling.
    updateTotal();
}

// "pack.tar.Rar" gives ".Rar", upper-cased to ".RAR", which is accepted. "rar", with no dot, is
// refused. "x.rar/readme" is refused, because only the last path part counts.
bool EmbeddedFilesDialog::acceptedFile(const QString &path)
{
    static const QStringList accepted = {QStringLiteral(".RAR"), QStringLiteral(".DATA"), QStringLiteral(".WZL"),
                                         QStringLiteral(".WZX"), QStringLiteral(".WIL"),  QStringLiteral(".WIX"),
                                         QStringLiteral(".MP3"), QStringLiteral(".WAV"),  QStringLiteral(".MAP"),
                                         QStringLiteral(".LST"), QStringLiteral(".DAT"),  QStringLiteral(".TXT"),
                                         QStringLiteral(".HTML")};
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(u'.');
    return dot >= 0 && accepted.contains(name.mid(dot).toUpper());
}

QString EmbeddedFilesDialog::sizeTotalText(qint64 bytes)
{
    // 3670016 bytes divided by 1048576 gives 3.5, shown with two decimals as "3.50MB"; 0 gives
    // "0.00MB".
    return QStringLiteral("资源文件体积总和：%1MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 2);
}

QTreeWidgetItem *EmbeddedFilesDialog::newRow(const QString &file, const QString &path, bool zlib, bool replace)
{
    // Giving the grid as parent appends the row at the end.
    auto *row = new QTreeWidgetItem(m_grid);
    row->setFlags(row->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    row->setText(FileColumn, file);
    row->setText(PathColumn, path);
    row->setCheckState(ZLibColumn, zlib ? Qt::Checked : Qt::Unchecked);
    row->setCheckState(ReplaceColumn, replace ? Qt::Checked : Qt::Unchecked);
    // refreshRow restores m_filling as it found it, so the caller's guard stays in force.
    refreshRow(row);
    return row;
}

void EmbeddedFilesDialog::refreshRow(QTreeWidgetItem *row)
{
    // Tests the text exactly as it stands: a relative path is looked up from the current working
    // folder, and a folder gets the cross icon.
    const bool exists = QFileInfo(row->text(FileColumn)).isFile();
    // Saved and restored rather than simply cleared, so a call made during filling does not end
    // the fill guard early.
    const bool wasFilling = m_filling;
    m_filling = true; // the icon is no edit
    row->setIcon(FileColumn,
                 style()->standardIcon(exists ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton));
    row->setToolTip(FileColumn, exists ? row->text(FileColumn) : QStringLiteral("文件不存在"));
    m_filling = wasFilling;
}

void EmbeddedFilesDialog::addRow()
{
    m_filling = true;
    // A blank row with client path "\\"; it counts as a change even before a file is chosen.
    QTreeWidgetItem *row = newRow(QString(), QStringLiteral("\\"), false, false);
    m_filling = false;
    // Puts the current cell in the file column, so the edit triggers or "…" act on this row.
    m_grid->setCurrentItem(row, FileColumn);
    markChanged();
}

void EmbeddedFilesDialog::deleteSelectedRows()
{
    const QList<QTreeWidgetItem *> rows = m_grid->selectedItems();
    if (rows.isEmpty())
        return;
    // Deleting the items takes them out of the tree. The selection change then disables the delete
    // command.
    qDeleteAll(rows);
    markChanged();
}

void EmbeddedFilesDialog::chooseFile()
{
    // An empty result means the chooser was cancelled, and the row is left as it was.
    const QString path = dialogs::openFileName(this, QStringLiteral("选择资源文件"), QString(), kFileFilter);
    if (!path.isEmpty())
        setFileOfCurrentRow(path);
}

bool EmbeddedFilesDialog::setFileOfCurrentRow(const QString &path)
{
    // With no current row, nothing is changed and no message is shown.
    QTreeWidgetItem *row = m_grid->currentItem();
    if (!row)
        return false;
    if (!acceptedFile(path)) {
        dialogs::information(this, QStringLiteral("只允许添加压缩文件及Serak相关的资源文件类型"));
        return false;
    }
    // Not under m_filling, so the itemChanged handler updates the icon and the total and enables
    // save.
    row->setText(FileColumn, QDir::toNativeSeparators(path)); // itemChanged marks the change
    m_grid->setCurrentItem(row, PathColumn);
    return true;
}

int EmbeddedFilesDialog::addFiles(const QStringList &paths)
{
    QStringList refused;
    int added = 0;
    // Rows added here do not trigger markChanged one by one; one call follows the loop instead.
    m_filling = true;
    for (const QString &path : paths) {
        // The extension must be accepted and the path must name an existing file. A folder called
        // "x.rar" is refused.
        if (!acceptedFile(path) || !QFileInfo(path).isFile()) {
            refused << QDir::toNativeSeparators(path);
            continue;
        }
        m_grid->setCurrentItem(newRow(QDir::toNativeSeparators(path), QStringLiteral("\\"), false, false));
        ++added;
    }
    m_filling = false;
    // When every path was refused, the saved state and the total stay as they were.
    if (added > 0)
        markChanged();
    if (!refused.isEmpty())
        dialogs::information(this, QStringLiteral("只允许添加压缩文件及Serak相关的资源文件类型") + u'\n' +
                                       refused.join(u'\n'));
    return added;
}

void EmbeddedFilesDialog::markChanged()
{
    // Recomputes the total on every change, so added, deleted or retyped rows show at once.
    m_saveAction->setEnabled(true);
    updateTotal();
}

bool EmbeddedFilesDialog::hasUnsavedChanges() const
{
    return m_saveAction->isEnabled();
}

void EmbeddedFilesDialog::updateTotal()
{
    qint64 total = 0;
    for (int i = 0; i < m_grid->topLevelItemCount(); ++i) {
        // A row whose text names no existing file adds nothing. Files of 1 MiB and 512 KiB give
        // "1.50MB".
        const QFileInfo info(m_grid->topLevelItem(i)->text(FileColumn));
        if (info.isFile())
            total += info.size();
    }
    m_total->setText(sizeTotalText(total));
}

QString EmbeddedFilesDialog::totalText() const
{
    return m_total->text();
}

bool EmbeddedFilesDialog::save()
{
    TEmbeddedFiles *files = m_doc.form()->embeddedFiles();
    // With no list on the form, save returns false without a message and the save action stays
    // enabled.
    if (!files)
        return false;
    // Rows without a file still become items: the list is kept as the operator typed it.
    std::unique_ptr<Collection> content = files->makeScratch();
    for (int i = 0; i < m_grid->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_grid->topLevelItem(i);
        // The scratch collection's items are used as TEmbeddedFileItem.
        auto *item = static_cast<TEmbeddedFileItem *>(content->add());
        item->setFileName(row->text(FileColumn));
        item->setPath(row->text(PathColumn));
        item->setZLib(row->checkState(ZLibColumn) == Qt::Checked);
        item->setReplace(row->checkState(ReplaceColumn) == Qt::Checked);
    }
    // When the document refuses the collection, the message is shown and the grid keeps its
    // unsaved state.
    try {
        m_doc.setCollection(m_doc.form(), QStringLiteral("EmbeddedFiles"), *content, QStringLiteral("内嵌资源文件"));
    } catch (const Error &e) {
        dialogs::error(this, e.message());
        return false;
    }
    m_saveAction->setEnabled(false);
    // Stays true even if later edits make the grid unsaved again.
    m_savedOnce = true;
    return true;
}

void EmbeddedFilesDialog::reject()
{
    // The close button, Escape and 关闭 all end here.
    if (hasUnsavedChanges()) {
        const auto answer = dialogs::question(this, QStringLiteral("登陆器内嵌资源已经发生改变，需要保存吗？"),
                                              dialogs::YesButton | dialogs::NoButton | dialogs::CancelButton);
        // Cancel keeps the window open, and so does Yes when saving fails; No closes it and
        // discards the grid's edits.
        if (answer == dialogs::Answer::Cancel || (answer == dialogs::Answer::Yes && !save()))
            return;
    }
    QDialog::reject();
}

void EmbeddedFilesDialog::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepts any drag carrying URLs; the files are filtered only when dropped.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void EmbeddedFilesDialog::dropEvent(QDropEvent *event)
{
    QStringList paths;
    // Non-local URLs are skipped. If none is left, the drop is not accepted and nothing is added.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (!paths.isEmpty()) {
        addFiles(paths);
        event->acceptProposedAction();
    }
}

} // namespace vorn
