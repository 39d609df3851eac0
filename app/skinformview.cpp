#include "app/skinformview.h"

#include "app/batchbuild.h"
#include "app/dialogs.h"
#include "designer/componentpicker.h"
#include "designer/designcanvas.h"
#include "designer/formdesigner.h"
#include "designer/skindocument.h"
#include "framework/error.h"
#include "propedit/designeditors.h"
#include "propedit/editorservices.h"
#include "propedit/propertygrid.h"
#include "skin/launcherform.h"
#include "skin/preview.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace vorn {

namespace {
constexpr int kBatchDelayMs = 1000; // the batch build starts once the window has settled
const QString kSkinFilter = QStringLiteral("登陆器皮肤文件 (*.vornskin)");
} // namespace

SkinFormView::SkinFormView(QWidget *parent)
    : SkinDocumentWindow(parent), m_doc(std::make_unique<SkinDocument>()),
      m_designer(std::make_unique<FormDesigner>(*m_doc))
{
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setBackgroundRole(QPalette::Base);
    m_scroll->setAutoFillBackground(true);
    QPalette pal = m_scroll->palette();
    pal.setColor(QPalette::Base, Qt::white);
    m_scroll->setPalette(pal);
    m_inspector = new PropertyGrid;
    m_inspector->setDocument(m_doc.get());
    m_inspector->setMessageReporter([this](const QString &text) { dialogs::warning(this, text); });
    m_inspector->setFileChooser([](QWidget *parent, bool save, const QString &filter) {
        return save ? dialogs::saveFileName(parent, QStringLiteral("另存为"), QString(), filter, QString())
                    : dialogs::openFileName(parent, QStringLiteral("打开"), QString(), filter);
    });
    m_picker = new ComponentPicker;
    m_picker->setDesigner(m_designer.get());
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    leftLayout->addWidget(m_picker);
    leftLayout->addWidget(m_inspector, 1);
    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(m_scroll);
    split->setStretchFactor(1, 1);
    split->setSizes({280, 900});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    m_designer->setMessageReporter([this](const QString &text) { dialogs::information(this, text); });
    // The inspector shows what the designer selects (the properties all selected components share).
    connect(m_designer.get(), &FormDesigner::selectionChanged, this,
            [this] { m_inspector->inspect(m_designer->selection()); });
    // Component editors' verbs, collection editors and the "属性(英文)" dock; their messages and files go
    // through the program's dialog service.
    m_editors = new DesignEditors(*m_designer, this);
    editorServices().report = [](QWidget *parent, const QString &text) { dialogs::information(parent, text); };
    editorServices().chooseFiles = [](QWidget *parent, bool save, const QString &title, const QString &filter,
                                      bool many) {
        Q_UNUSED(many); // the dialog service chooses one file at a time
        const QString f = save ? dialogs::saveFileName(parent, title, QString(), filter, QString())
                               : dialogs::openFileName(parent, title, QString(), filter);
        return f.isEmpty() ? QStringList() : QStringList{f};
    };

    auto action = [this](const QString &text, const QKeySequence &key, auto slot) {
        auto *a = new QAction(text, this);
        a->setToolTip(text);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a); // the shortcut works while the tab has the focus, even off the toolbar
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_openAction = action(QStringLiteral("打开"), {}, &SkinFormView::open);
    m_saveAction = action(QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save(); });
    m_saveAsAction = action(QStringLiteral("另存为"), {}, [this] { saveAs(); });
    m_undoAction = m_doc->undoStack()->createUndoAction(this, QStringLiteral("撤销"));
    m_undoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    m_redoAction = m_doc->undoStack()->createRedoAction(this, QStringLiteral("重做"));
    m_redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction *a : {m_undoAction, m_redoAction}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    m_snapAction = new QAction(QStringLiteral("吸附对齐"), this);
    m_snapAction->setToolTip(QStringLiteral("拖动时吸附到相邻控件和窗体的边与中线（按住 Alt 暂不吸附）"));
    m_snapAction->setCheckable(true);
    m_snapAction->setChecked(m_designer->settings().snapping);
    connect(m_snapAction, &QAction::toggled, this, [this](bool on) { m_designer->settings().snapping = on; });
    m_rulerAction = new QAction(QStringLiteral("隐藏标尺"), this);
    m_rulerAction->setCheckable(true);
    connect(m_rulerAction, &QAction::toggled, this, [this](bool hide) {
        if (m_canvas)
            m_canvas->setShowRuler(!hide);
    });
    m_zoomBox = new QComboBox;
    for (int z : {50, 67, 100, 150, 200, 300, 400})
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(z), z);
    m_zoomBox->setCurrentIndex(2);
    m_zoomBox->setToolTip(QStringLiteral("缩放（Ctrl+滚轮）"));
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) {
        if (m_canvas)
            m_canvas->setZoom(m_zoomBox->itemData(i).toInt());
    });
    auto *zoom = new QWidgetAction(this);
    zoom->setDefaultWidget(m_zoomBox);
    m_zoomAction = zoom;
    m_separator = new QAction(this);
    m_separator->setSeparator(true);
    m_previewAction =
        action(QStringLiteral("预览皮肤效果"), QKeySequence(Qt::CTRL | Qt::Key_F9), &SkinFormView::preview);
    m_closeAction = action(QStringLiteral("关闭"), {}, &SkinFormView::closeDocument);

    connect(m_doc.get(), &SkinDocument::modifiedChanged, this, &SkinFormView::updateTitle);
    connect(m_doc.get(), &SkinDocument::filePathChanged, this, &SkinFormView::updateTitle);
    startDesign();
    updateTitle();
}

SkinFormView::~SkinFormView()
{
    // The designer lets go of the form before the document frees it; the panes no longer listen.
    m_designer->disconnect(this);
    delete m_editors;
    m_inspector->setDocument(nullptr);
    m_picker->setDesigner(nullptr);
    m_designer.reset();
}

TuForm *SkinFormView::form() const
{
    return m_doc->form();
}

QString SkinFormView::filePath() const
{
    return m_doc->filePath();
}

QList<QAction *> SkinFormView::toolBarActions() const
{
    return {m_openAction,    m_saveAction, m_saveAsAction, m_separator,  m_undoAction,
            m_redoAction,    m_snapAction, m_rulerAction,  m_zoomAction, m_editors->dockAction(),
            m_previewAction, m_closeAction};
}

void SkinFormView::updateTitle()
{
    const QString path = m_doc->filePath();
    const QString title =
        path.isEmpty() ? QStringLiteral("登陆器皮肤编辑") : QStringLiteral("[皮肤]-") + QDir::toNativeSeparators(path);
    setWindowTitle(m_doc->isModified() ? title + QStringLiteral(" *") : title);
}

void SkinFormView::startDesign()
{
    m_canvas = new DesignCanvas;
    m_canvas->setDesigner(m_designer.get());
    m_canvas->setShowRuler(!m_rulerAction->isChecked());
    connect(m_canvas, &DesignCanvas::zoomChanged, this,
            [this](int z) { m_zoomBox->setCurrentIndex(std::max(0, m_zoomBox->findData(z))); });
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(100));
    m_canvas->showForm(m_doc->form()->widget());
    m_scroll->setWidget(m_canvas); // deletes the canvas of the form shown before
    m_designer->beginDesign(m_canvas);
    m_canvas->setFocus();
}

bool SkinFormView::loadSkin(const QString &path, bool batch)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return true;
    try {
        m_doc->load(path);
    } catch (const Error &e) {
        // A damaged file is reported and leaves the document as it was; the program goes on.
        dialogs::warning(this,
                         QStringLiteral("无法读取皮肤文件 %1\n%2").arg(QDir::toNativeSeparators(path), e.message()));
        if (batch)
            Q_EMIT batchFinished(false);
        return false;
    }
    m_template = false;
    startDesign();
    updateTitle();
    if (batch)
        QTimer::singleShot(kBatchDelayMs, this, [this] { Q_EMIT batchFinished(runBatchBuild(*m_doc->form(), this)); });
    return true;
}

bool SkinFormView::save()
{
    if (m_doc->filePath().isEmpty() || m_template)
        return saveAs();
    try {
        m_doc->save(m_doc->filePath());
    } catch (const Error &e) {
        dialogs::error(this, e.message());
        return false;
    }
    return true;
}

bool SkinFormView::saveAs()
{
    const QString start = m_doc->filePath().isEmpty() || m_template ? QDir::currentPath() : m_doc->filePath();
    const QString path =
        dialogs::saveFileName(this, QStringLiteral("另存为"), start, kSkinFilter, QStringLiteral("vornskin"));
    if (path.isEmpty())
        return false;
    try {
        m_doc->save(path);
    } catch (const Error &e) {
        dialogs::error(this, e.message());
        return false;
    }
    m_template = false;
    return true;
}

bool SkinFormView::queryClose()
{
    if (!m_doc->isModified())
        return true;
    const auto answer = dialogs::question(this, QStringLiteral("皮肤已经修改过，需要保存吗？"),
                                          dialogs::YesButton | dialogs::NoButton | dialogs::CancelButton);
    if (answer == dialogs::Answer::Cancel)
        return false;
    if (answer == dialogs::Answer::Yes)
        return save();
    return true;
}

void SkinFormView::open()
{
    const QString path =
        dialogs::openFileName(this, QStringLiteral("打开"), QFileInfo(m_doc->filePath()).absolutePath(), kSkinFilter);
    if (path.isEmpty())
        return;
    if (!queryClose())
        return;
    loadSkin(path, false);
}

void SkinFormView::preview()
{
    showPreview(*m_doc->form(), &m_previewOwner);
}

void SkinFormView::closeDocument()
{
    // The tab is the window around the document.
    if (auto *tab = qobject_cast<QMdiSubWindow *>(parentWidget()))
        tab->close();
    else
        close();
}

} // namespace vorn
