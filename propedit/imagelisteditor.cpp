/*
 * Implements the image list editor dialog and registers it as the "编辑" verb of the image list's
 * component editor. edit() turns away lists wider or taller than 256, then runs the dialog with an
 * apply callback. That callback writes the edited images through the skin document as one undo
 * step, or straight into the list when there is no document. The dialog keeps all edits in an
 * ImageListWork copy, and the handlers that change the copy then call updateControls, which
 * rebuilds the rows and sets the controls from the first selected image. m_updating is raised
 * while the code itself moves the controls, so their signals do not feed back into the copy.
 */
#include "propedit/imagelisteditor.h"

#include "designer/formdesigner.h"
#include "framework/colors.h"
#include "framework/error.h"
#include "framework/imagelist.h"
#include "propedit/componenteditors.h"
#include "propedit/editorservices.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Largest width or height of a list that edit() will open, checked before the dialog is built.
constexpr int kMaxSide = 256;
// QSettings key under which done() stores the window geometry and the constructor restores it.
const QString kBoundsKey = QStringLiteral("Property Editors/Image List Editor/Bounds");
// Side in pixels of the square thumbnails in the image list.
constexpr int kPreview = 24;

// Fits the image inside a 24×24 square without distortion; a 48×16 image, for example, becomes
// 24×8.
QIcon preview(const QImage &img)
{
    return QIcon(QPixmap::fromImage(img.scaled(kPreview, kPreview, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The entries of a colour box: the default marker, the named colours, and a custom colour.
void fillColorBox(QComboBox *box)
{
    // The default marker's data is kDefaultColor itself, so showColor finds it again by value.
    box->addItem(QStringLiteral("(默认)"), QVariant::fromValue(uint(kDefaultColor)));
    for (const auto &e : colorIdents().entries)
        if (e.value >= 0 && e.value <= 0xFFFFFF) { // plain colours; system colours depend on the desktop
            const QColor c = toQColor(std::int32_t(e.value));
            QPixmap swatch(12, 12);
            swatch.fill(c);
            box->addItem(QIcon(swatch), QString::fromLatin1(e.name), QVariant::fromValue(uint(c.rgb() & 0xFFFFFF)));
        }
    // The last entry carries an invalid QVariant; chooseColor recognises "自定义..." by that, and
    // showColor inserts one-off colours just before it.
    box->addItem(QStringLiteral("自定义..."), QVariant());
}

void showColor(QComboBox *box, QRgb color)
{
    // Colours match by their stored uint data, and named entries store 24-bit RGB. A colour with
    // no entry gets one named in hex, e.g. 0x1A2B3C becomes "$1A2B3C", placed before the last
    // item; after the insert that entry sits at count-2.
    int at = box->findData(QVariant::fromValue(uint(color)));
    if (at < 0) { // a colour of its own: shown in the entry before "自定义..."
        const QString name = QStringLiteral("$%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
        box->insertItem(box->count() - 1, name, QVariant::fromValue(uint(color & 0xFFFFFF)));
        at = box->count() - 2;
    }
    box->setCurrentIndex(at);
}

// Component editor whose single verb opens the image list editor. The verb acts only when the
// component really is a CustomImageList.
class ImageListComponentEditor : public ComponentEditor {
public:
    using ComponentEditor::ComponentEditor;
    int verbCount() const override { return 1; }
    QString verbCaption(int) const override { return QStringLiteral("编辑"); }
    void executeVerb(int index) override
    {
        auto *list = dynamic_cast<CustomImageList *>(component());
        // The designer may be absent. Then the editor has no parent window and edit() writes
        // straight into the list.
        FormDesigner *designer = FormDesigner::from(this->designer());
        if (index == 0 && list)
            ImageListEditor::edit(*list, designer, designer ? designer->host() : nullptr);
    }
};

} // namespace

void registerImageListEditor()
{
    // A function-local static runs the registration once per process, however often
    // registerImageListEditor is called.
    static const bool once = [] {
        componentEditors().add(&CustomImageList::staticClassInfo(), [](Component *c, IDesigner *d) {
            return std::make_unique<ImageListComponentEditor>(c, d);
        });
        return true;
    }();
    Q_UNUSED(once);
}

bool ImageListEditor::edit(CustomImageList &list, FormDesigner *designer, QWidget *parent)
{
    // Either side over 256 refuses the edit before any window opens.
    if (list.width() > kMaxSide || list.height() > kMaxSide) {
        reportProblem(parent, QStringLiteral("图片长宽不可超过256"));
        return false;
    }
    // Guarded pointer: if the document is destroyed while the modal window is open, applying falls
    // back to writing the list directly.
    QPointer<SkinDocument> doc = designer ? &designer->document() : nullptr;
    ImageListEditor editor(
        list,
        [&list, doc](const std::vector<QImage> &images) {
            // Packs the edited images into one strip of the list's tile size. The whole strip is
            // set as the "Images" picture, so one apply is one undo step.
            ImageListImages strip;
            strip.width = list.width();
            strip.height = list.height();
            strip.setImages(images);
            if (doc) {
                doc->setPicture({&list}, QStringLiteral("Images"), strip.strip(), QStringLiteral("修改 图片列表"));
            } else {
                list.images()->setImages(images);
            }
        },
        parent);
    return runModal(editor);
}

ImageListEditor::ImageListEditor(const CustomImageList &component, Apply apply, QWidget *parent)
    : QDialog(parent), m_component(component), m_apply(std::move(apply)),
      m_work(QSize(component.width(), component.height()))
{
    setWindowTitle(QStringLiteral("图片列表编辑器"));
    setMinimumSize(600, 333);
    resize(592, 299);
    m_work.setImages(component.images()->images());

    auto *currentGroup = new QGroupBox(QStringLiteral("当前图片"));
    m_current = new QLabel;
    // The panel is at least 64 pixels plus a 14-pixel margin on each axis: a 16×16 list gives
    // 78×78, a 100×40 list gives 114×78.
    m_current->setFixedSize(std::max(64, component.width()) + 14, std::max(64, component.height()) + 14);
    m_current->setAlignment(Qt::AlignCenter);
    m_current->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_current->installEventFilter(this);
    auto *options = new QGroupBox(QStringLiteral("选项"));
    m_placement = new QButtonGroup(this);
    auto *optionRow = new QHBoxLayout(options);
    // Each button's id is its index. The ids are cast to ImageInfo::Placement when clicked and
    // looked up by info.placement, so this order has to follow that enum.
    const char *const placements[] = {"平铺", "拉伸", "居中"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(placements[i]));
        m_placement->addButton(b, i);
        optionRow->addWidget(b);
    }
    m_fill = new QComboBox;
    m_transparent = new QComboBox;
    fillColorBox(m_fill);
    fillColorBox(m_transparent);
    auto *colors = new QFormLayout;
    colors->addRow(QStringLiteral("填充色"), m_fill);
    colors->addRow(QStringLiteral("透明色"), m_transparent);
    auto *side = new QVBoxLayout;
    side->addWidget(options);
    side->addLayout(colors);
    auto *currentRow = new QHBoxLayout(currentGroup);
    currentRow->addWidget(m_current);
    currentRow->addLayout(side, 1);

    auto *imagesGroup = new QGroupBox(QStringLiteral("图片"));
    m_list = new QListWidget;
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(kPreview, kPreview));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setMovement(QListView::Snap);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    m_addButton = new QPushButton(QStringLiteral("增加..."));
    m_deleteButton = new QPushButton(QStringLiteral("删除"));
    m_clearButton = new QPushButton(QStringLiteral("清空"));
    m_exportButton = new QPushButton(QStringLiteral("导出"));
    m_replaceButton = new QPushButton(QStringLiteral("替换..."));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_addButton, m_deleteButton, m_clearButton, m_exportButton, m_replaceButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *imagesRow = new QHBoxLayout(imagesGroup);
    imagesRow->addWidget(m_list, 1);
    imagesRow->addLayout(buttons);

    auto *bottom = new QDialogButtonBox;
    bottom->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    bottom->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    m_applyButton = bottom->addButton(QStringLiteral("应用"), QDialogButtonBox::ApplyRole);
    // OK writes only while Apply is enabled, that is while there are unapplied changes, so OK on
    // an untouched list writes nothing.
    connect(bottom, &QDialogButtonBox::accepted, this, [this] {
        if (m_applyButton->isEnabled())
            this->apply();
        accept();
    });
    connect(bottom, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_applyButton, &QPushButton::clicked, this, &ImageListEditor::apply);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(currentGroup);
    layout->addWidget(imagesGroup, 1);
    layout->addWidget(bottom);

    const QString filter = QStringLiteral("图片 (*.bmp *.png *.jpg *.jpeg *.gif *.ico)");
    connect(m_addButton, &QPushButton::clicked, this,
            [this, filter] { addFiles(chooseFiles(this, false, QStringLiteral("添加图片"), filter, true), false); });
    connect(m_replaceButton, &QPushButton::clicked, this,
            [this, filter] { addFiles(chooseFiles(this, false, QStringLiteral("添加图片"), filter, true), true); });
    connect(m_deleteButton, &QPushButton::clicked, this, &ImageListEditor::deleteSelected);
    connect(m_clearButton, &QPushButton::clicked, this, &ImageListEditor::clearAll);
    connect(m_exportButton, &QPushButton::clicked, this, [this] {
        const QStringList f = chooseFiles(this, true, QStringLiteral("导出"), QStringLiteral("Bitmaps (*.bmp)"), false);
        // The extension test ignores case; a name typed without ".bmp" gets it appended.
        if (!f.isEmpty())
            exportTo(f.front().endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? f.front() : f.front() + ".bmp");
    });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        // Selection changes made by selectRows or updateControls are ignored here; those callers
        // refresh the controls themselves.
        if (!m_updating)
            updateControls(false);
    });
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                if (m_updating)
                    return;
                // rowsMoved gives the destination row before the source is removed. Moving row 1
                // down to row 4 therefore lands it at 3, while a move upward keeps row as it is.
                const int to = row > start ? row - 1 : row;
                m_work.move(start, to);
                updateControls(true);
                selectRows({to});
            });
    connect(m_placement, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_updating)
            return;
        // The chosen placement goes to every selected image, not only the first one whose settings
        // the controls show.
        m_work.setPlacement(selectedRows(), ImageInfo::Placement(id));
        updateControls(true);
    });
    // activated fires even when the same entry is picked again, so choosing "自定义..." a second time
    // reopens the colour dialog.
    connect(m_fill, &QComboBox::activated, this, [this] { chooseColor(m_fill, true); });
    connect(m_transparent, &QComboBox::activated, this, [this] { chooseColor(m_transparent, false); });

    // The window opens where and as large as it was last closed.
    restoreGeometry(QSettings().value(kBoundsKey).toByteArray());
    // Apply starts disabled, and updateControls(false) never enables it, so only a real edit does.
    m_applyButton->setEnabled(false);
    updateControls(false);
    if (m_work.count() > 0)
        selectRows({0});
}

// Saving here covers OK, Cancel, Esc and closing the window alike.
void ImageListEditor::done(int result)
{
    QSettings().setValue(kBoundsKey, saveGeometry());
    QDialog::done(result);
}

std::vector<int> ImageListEditor::selectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void ImageListEditor::selectRows(const std::vector<int> &rows)
{
    // Suppresses the per-item selection signals; one updateControls at the end refreshes
    // everything. Rows beyond the list have no item and are skipped.
    m_updating = true;
    m_list->clearSelection();
    for (int r : rows)
        if (QListWidgetItem *it = m_list->item(r)) {
            it->setSelected(true);
            m_list->scrollToItem(it);
        }
    m_updating = false;
    updateControls(false);
}

void ImageListEditor::chooseColor(QComboBox *box, bool fill)
{
    if (m_updating)
        return;
    QVariant data = box->currentData();
    // For a custom colour, cancelling the colour dialog re-shows the selected image's current
    // colour instead of leaving "自定义..." selected.
    if (!data.isValid()) { // "自定义..."
        const QColor c = QColorDialog::getColor(Qt::white, this);
        if (!c.isValid()) {
            updateControls(false);
            return;
        }
        data = QVariant::fromValue(uint(c.rgb() & 0xFFFFFF));
    }
    // Colours are kept as 24-bit RGB. The setter applies to all selected images.
    const QRgb color = QRgb(data.toUInt());
    if (fill)
        m_work.setFill(selectedRows(), color);
    else
        m_work.setTransparent(selectedRows(), color);
    updateControls(true);
}

void ImageListEditor::updateControls(bool modified)
{
    // Raised so that the item, radio and combo changes below do not trigger the handlers connected
    // in the constructor.
    m_updating = true;
    // The rows: one per image, its index as caption (first, so that the selection names only images).
    while (m_list->count() > m_work.count())
        delete m_list->takeItem(m_list->count() - 1);
    for (int i = 0; i < m_work.count(); ++i) {
        QListWidgetItem *it = m_list->item(i);
        if (!it)
            it = new QListWidgetItem(m_list);
        it->setText(QString::number(i));
        it->setIcon(preview(m_work.image(i)));
    }
    const std::vector<int> rows = selectedRows();
    const bool any = m_work.count() > 0;
    m_clearButton->setEnabled(any);
    m_exportButton->setEnabled(any);
    m_deleteButton->setEnabled(!rows.empty());
    m_replaceButton->setEnabled(!rows.empty());
    // Enabling, colours and placement all follow the first selected row, even when several are
    // selected.
    if (!rows.empty()) {
        const ImageInfo &info = m_work.info(rows.front());
        m_transparent->setEnabled(info.mayTransparent);
        m_fill->setEnabled(info.mayFill);
        for (QAbstractButton *b : m_placement->buttons())
            b->setEnabled(info.mayPlacement);
        showColor(m_fill, info.fill);
        showColor(m_transparent, info.transparent);
        m_placement->button(info.placement)->setChecked(true);
    } else {
        showColor(m_fill, kDefaultColor);
        showColor(m_transparent, kDefaultColor);
        m_fill->setEnabled(false);
        m_transparent->setEnabled(false);
        m_placement->button(ImageInfo::Tile)->setChecked(true);
        for (QAbstractButton *b : m_placement->buttons())
            b->setEnabled(false);
    }
    QPixmap current(m_current->size());
    current.fill(palette().window().color());
    // The large preview shows an image only when exactly one is selected, centred in the panel.
    if (rows.size() == 1) {
        QPainter p(&current);
        const QImage &img = m_work.image(rows.front());
        p.drawImage((current.width() - img.width()) / 2, (current.height() - img.height()) / 2, img);
    }
    m_current->setPixmap(current);
    // This only ever enables Apply; apply() alone disables it again.
    if (modified)
        m_applyButton->setEnabled(true);
    if (!any)
        m_addButton->setFocus();
    m_updating = false;
}

bool ImageListEditor::addFiles(const QStringList &files, bool replace)
{
    // An empty list means the file chooser was cancelled, which counts as success.
    if (files.isEmpty())
        return true;
    std::vector<int> rows = selectedRows();
    // Adding goes after the first selected image, or to the end when nothing is selected.
    // Replacing starts at the first selected image and needs a selection.
    int at = rows.empty() ? m_work.count() : rows.front() + (replace ? 0 : 1);
    if (replace && rows.empty())
        return true;
    enum { Ask, AllYes, AllNo } standing = Ask;
    auto decideCut = [&](const QString &file, const QImage &img) {
        const QSize t = ImageListWork::tiles(img.size(), m_work.size());
        // n is the number of tiles ImageListWork::tiles reports for the picture at the list's
        // size. With one tile or fewer nothing is asked and the picture goes in whole.
        const int n = t.width() * t.height();
        if (n <= 1)
            return false;
        if (standing != Ask)
            return standing == AllYes;
        int buttons = EditorServices::Yes | EditorServices::No;
        // "Yes to all" and "No to all" are offered only for several files; standing then answers
        // the rest of this call without asking.
        if (files.size() > 1)
            buttons |= EditorServices::YesToAll | EditorServices::NoToAll;
        const int answer = askQuestion(
            this, QStringLiteral("是否将图片\"%1\"分割成%2张独立的小图片?").arg(QFileInfo(file).fileName()).arg(n),
            buttons);
        if (answer == EditorServices::YesToAll)
            standing = AllYes;
        else if (answer == EditorServices::NoToAll)
            standing = AllNo;
        return answer == EditorServices::Yes || answer == EditorServices::YesToAll;
    };
    auto load = [this](const QString &file, QImage &out) {
        QImageReader reader(file);
        // QImageReader's allocation limit is in megabytes, so a picture needing more fails to load
        // and is reported like any unreadable file.
        reader.setAllocationLimit(256);
        out = reader.read();
        if (out.isNull()) {
            reportProblem(this, QStringLiteral("无法读取图片文件 \"%1\": %2").arg(file, reader.errorString()));
            return false;
        }
        return true;
    };
    int inserted = 0;
    bool ok = true;
    if (replace) {
        // Every new picture is in hand before the old images go: a file that fails to load loses nothing.
        std::vector<QImage> pictures;
        std::vector<bool> cut;
        for (const QString &file : files) {
            QImage img;
            if (!load(file, img))
                return false;
            cut.push_back(decideCut(file, img));
            pictures.push_back(img);
        }
        inserted = m_work.replace(rows, pictures, cut);
        // Keeps at + inserted - 1 on the last new image. Replacing rows {2,3} with one image,
        // leaving 5, gives at = min(2, 4) = 2, so row 2 is selected.
        at = std::min(*std::min_element(rows.begin(), rows.end()), m_work.count() - inserted);
    } else {
        for (const QString &file : files) {
            QImage img;
            if (!load(file, img)) {
                ok = false; // the pictures added before stay
                break;
            }
            // Icons go in as one image each and are never offered for cutting.
            if (file.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive)) {
                m_work.insertIcon(at + inserted, img);
                ++inserted;
            } else {
                // insert reports how many images it added, one per tile when the picture is cut.
                inserted += m_work.insert(at + inserted, img, decideCut(file, img));
            }
        }
    }
    // Only when something was added: the last new image becomes the selection.
    if (inserted > 0) {
        updateControls(true);
        selectRows({at + inserted - 1});
    }
    return ok;
}

void ImageListEditor::deleteSelected()
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    // The focused row is the current row if it is selected, otherwise the first selected row.
    const int focused =
        m_list->currentRow() >= 0 && m_list->currentItem()->isSelected() ? m_list->currentRow() : rows.front();
    // The image after the focused one, counted after the deletion.
    int deletedBefore = 0;
    for (int r : rows)
        if (r < focused)
            ++deletedBefore;
    m_work.remove(rows, -1);
    // With rows {1,3,4} deleted and row 3 focused, one selected row lies before it, so next is 2,
    // which now holds the image that was at row 5.
    int next = focused - deletedBefore; // the first image after the deleted block starting at the focused one
    // Clamped to the last image; an emptied list gives -1 and an empty selection.
    if (next >= m_work.count())
        next = m_work.count() - 1;
    updateControls(true);
    selectRows(next >= 0 ? std::vector<int>{next} : std::vector<int>{});
}

// Removes every image without asking; Apply then becomes enabled.
void ImageListEditor::clearAll()
{
    m_work.clear();
    updateControls(true);
}

bool ImageListEditor::exportTo(const QString &path)
{
    // Only the selected images go into the grid. A null grid and a failed save get the same
    // report.
    const QImage grid = m_work.exportGrid(selectedRows());
    if (grid.isNull() || !grid.save(path, "BMP")) {
        reportProblem(this, QStringLiteral("无法写入文件 \"%1\"").arg(path));
        return false;
    }
    return true;
}

bool ImageListEditor::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (watched == m_current && (press || event->type() == QEvent::MouseMove)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const std::vector<int> rows = selectedRows();
        // A press of any button, or a move with the left button held, picks a colour. It needs
        // exactly one selected image whose transparent colour may change.
        if ((press || (mouse->buttons() & Qt::LeftButton)) && rows.size() == 1 && m_transparent->isEnabled()) {
            // The image is drawn centred in the panel.
            const QSize size = m_work.size();
            // Converts panel coordinates to image coordinates: in a 78×78 panel a 16×16 image
            // starts at (31,31), so a click at (35,40) becomes (4,9).
            const QPoint origin((m_current->width() - size.width()) / 2, (m_current->height() - size.height()) / 2);
            pickTransparent(mouse->position().toPoint() - origin);
        }
    }
    // The event is always passed on; the filter never consumes it.
    return QDialog::eventFilter(watched, event);
}

void ImageListEditor::pickTransparent(QPoint pos)
{
    const std::vector<int> rows = selectedRows();
    // Positions outside the list's tile size are ignored.
    if (rows.empty() || !QRect(QPoint(0, 0), m_work.size()).contains(pos))
        return;
    const ImageInfo &info = m_work.info(rows.front());
    // The picture the image was rendered from holds the colour (the rendered image may have masked it).
    QImage source = info.graphic.isNull() ? m_work.image(rows.front()) : info.graphic;
    // Maps the position onto the source graphic: stretched graphics are scaled to the tile size,
    // centred ones are offset by half the size difference, and tiled ones are read at the position
    // as it is.
    if (!info.graphic.isNull() && info.placement == ImageInfo::Stretch)
        source = source.scaled(m_work.size());
    if (!info.graphic.isNull() && info.placement == ImageInfo::Center)
        pos -= QPoint((m_work.size().width() - source.width()) / 2, (m_work.size().height() - source.height()) / 2);
    if (!source.rect().contains(pos))
        return;
    // The alpha is dropped, and the colour goes to every selected image.
    m_work.setTransparent(rows, source.pixel(pos) & 0xFFFFFF);
    updateControls(true);
}

void ImageListEditor::apply()
{
    // A failed write is reported and Apply stays enabled, so the same edits can be applied again.
    try {
        if (m_apply)
            m_apply(m_work.images());
    } catch (const Error &e) {
        reportProblem(this, e.message());
        return;
    }
    m_applyButton->setEnabled(false);
}

} // namespace vorn
