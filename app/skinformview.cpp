/*
 * The skin editor tab. A SkinDocument holds the form and its undo stack, and a FormDesigner edits
 * that form on a DesignCanvas; the inspector, picker, palette, layers and problems panes all
 * attach to that designer. Every path that replaces the form (loadSkin, openForm,
 * restoreRecovered, newSkin) ends in startDesign, updateTitle and updateCommands. m_template marks
 * the program's default copy: it hides the file path, forces saving through 另存为, and keeps layer
 * marks and recovery unnamed. A timer writes unsaved designs to SkinRecovery, and the entry is
 * removed once the document is unmodified again or the tab goes.
 */
#include "app/skinformview.h"

#include "app/batchbuild.h"
#include "app/embeddedfilesdialog.h"
#include "app/interactivebuild.h"
#include "app/skinrecovery.h"
#include "designer/componentpalette.h"
#include "designer/componentpicker.h"
#include "designer/designsurface.h"
#include "designer/formdesigner.h"
#include "designer/layerspanel.h"
#include "designer/layoutrules.h"
#include "designer/paletteicons.h"
#include "designer/problemspanel.h"
#include "designer/skindocument.h"
#include "framework/error.h"
#include "propedit/designertools.h"
#include "propedit/editorservices.h"
#include "propedit/propertygrid.h"
#include "skin/launcherform.h"
#include "skin/preview.h"
#include "vornversion.h"
#include "widgets/dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace vorn {

namespace {
constexpr int kBatchDelayMs = 1000; // the batch build starts once the window has settled
const QString kSkinFilter = QStringLiteral("登陆器皮肤文件 (*.vornskin)");
} // namespace

SkinFormView::SkinFormView(QWidget *parent)
    : SkinDocumentWindow(parent), m_doc(std::make_unique<SkinDocument>()),
      m_designer(std::make_unique<FormDesigner>(*m_doc)), m_recoveryId(SkinRecovery::newId())
{
    setWindowTitle(QStringLiteral("登陆器皮肤编辑"));
    // The order matters. setupPanes creates the build and the status-bar widgets that
    // followDocumentAndBuild connects to, and setupCommands creates the ruler action and zoom box
    // that startDesign reads.
    setupPanes();
    setupEditors();
    setupCommands();
    followDocumentAndBuild();
    startDesign();
    updateTitle();
    updateCommands();
}

// The inspector with the component picker above it, the design surface, the palette, the status bar.
void SkinFormView::setupPanes()
{
    m_surface = new DesignSurface(this);
    m_inspector = new PropertyGrid;
    m_inspector->setDocument(m_doc.get());
    // Inspector refusals appear as warnings parented to this tab, whereas designer messages are
    // informational boxes.
    m_inspector->setMessageReporter([this](const QString &text) { dialogs::warning(this, text); });
    m_inspector->setFileChooser([](QWidget *parent, bool save, const QString &filter) {
        return save ? dialogs::saveFileName(parent, QStringLiteral("另存为"), QString(), filter, QString())
                    : dialogs::openFileName(parent, QStringLiteral("打开"), QString(), filter);
    });
    m_picker = new ComponentPicker;
    m_picker->setDesigner(m_designer.get());
    m_palette = new ComponentPalette;
    m_palette->setDesigner(m_designer.get());
    // Placeholders on the canvas use the palette icon of the component's class, at 24 by 24
    // pixels.
    m_designer->setPlaceholderIcons([](const Component &c) { return paletteIcon(c.className()).pixmap(24, 24); });
    m_layers = new LayersPanel;
    m_layers->setDesigner(m_designer.get());
    // The designer asks the layers panel about each component, so a lock set in the panel takes
    // effect without being copied into the designer.
    m_designer->setLockFilter([this](const Component *c) { return m_layers->isLocked(c); });
    // Every change of hidden or locked marks is written to the settings at once; see storeMarks
    // for untitled skins.
    connect(m_layers, &LayersPanel::marksChanged, this, &SkinFormView::storeMarks);

    auto *left = new QWidget;
    left->setWindowTitle(QStringLiteral("属性编辑器"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    leftLayout->addWidget(m_picker);
    auto *layers = new QWidget;
    auto *layersLayout = new QVBoxLayout(layers);
    layersLayout->setContentsMargins(0, 0, 0, 0);
    layersLayout->setSpacing(2);
    layersLayout->addWidget(new QLabel(QStringLiteral("组件层次")));
    layersLayout->addWidget(m_layers, 1);
    // The left column holds the picker on top, then a vertical split of layers, inspector and
    // problems.
    auto *leftSplit = new QSplitter(Qt::Vertical);
    leftSplit->addWidget(layers);
    leftSplit->addWidget(m_inspector);
    m_problems = new ProblemsPanel;
    auto *problems = new QWidget;
    auto *problemsLayout = new QVBoxLayout(problems);
    problemsLayout->setContentsMargins(0, 0, 0, 0);
    problemsLayout->setSpacing(2);
    problemsLayout->addWidget(new QLabel(QStringLiteral("问题")));
    problemsLayout->addWidget(m_problems, 1);
    leftSplit->addWidget(problems);
    // Only the inspector (index 1) grows when the column is resized; 160, 340 and 120 are the
    // starting heights.
    leftSplit->setStretchFactor(1, 1);
    leftSplit->setSizes({160, 340, 120});
    leftLayout->addWidget(leftSplit, 1);
    auto *right = new QWidget;
    right->setWindowTitle(QStringLiteral("组件栏"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    rightLayout->addWidget(new QLabel(QStringLiteral("组件栏")));
    rightLayout->addWidget(m_palette, 1);
    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(m_surface);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // Left panes, design surface, palette: only the surface stretches, and the widths start at
    // 305, 800 and 170 pixels.
    split->setSizes({305, 800, 170});
    // Created here because the cancel button and progress signals are connected to it later. The
    // destructor deletes it explicitly, before the designer goes.
    m_build = new InteractiveBuild(this);
    auto *layout = new QVBoxLayout(this);
    QWidget *statusBar = createStatusBar();
    // Connected before the panel receives the designer, so counts reported as soon as it has one
    // also reach the label. For example, 2 errors and 1 warning read 问题: 2 个错误, 1 个警告, and zero of
    // both read 没有问题.
    connect(m_problems, &ProblemsPanel::countsChanged, this, [this](int errors, int warnings) {
        m_problemCount->setText(errors + warnings == 0
                                    ? QStringLiteral("没有问题")
                                    : QStringLiteral("问题: %1 个错误, %2 个警告").arg(errors).arg(warnings));
    });
    m_problems->setDesigner(m_designer.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(split, 1);
    layout->addWidget(statusBar);
}

// The designer's messages, what the inspector shows, and the component editors with their services.
void SkinFormView::setupEditors()
{
    m_designer->setMessageReporter([this](const QString &text) { dialogs::information(this, text); });
    // The inspector shows what the designer selects (the properties all selected components share).
    connect(m_designer.get(), &FormDesigner::selectionChanged, this, [this] {
        m_inspector->inspect(m_designer->selection());
        // The align and size commands need two or more selected components, so each selection
        // change re-evaluates them.
        updateCommands();
    });
    // Component editors' verbs, collection editors and the "属性(英文)" dock; their messages and files go
    // through the program's dialog service.
    m_editors = new DesignEditors(*m_designer, this);
    // The editor services are one shared set. Each new tab assigns the same capture-free functions
    // again, so no tab's state is kept in them.
    editorServices().report = [](QWidget *parent, const QString &text) { dialogs::information(parent, text); };
    editorServices().chooseFiles = [](QWidget *parent, bool save, const QString &title, const QString &filter,
                                      bool many) {
        // Several files are offered only for opening. A save, or a single open, becomes a list of
        // zero or one path.
        if (many && !save)
            return dialogs::openFileNames(parent, title, QString(), filter);
        const QString f = save ? dialogs::saveFileName(parent, title, QString(), filter, QString())
                               : dialogs::openFileName(parent, title, QString(), filter);
        return f.isEmpty() ? QStringList() : QStringList{f};
    };
    editorServices().ask = [](QWidget *parent, const QString &text, int buttons) {
        // Translates the editor's button bits into the dialog's; for example, Yes|No|Cancel
        // becomes YesButton|NoButton|CancelButton.
        static const std::pair<int, int> pairs[] = {{EditorServices::Yes, dialogs::YesButton},
                                                    {EditorServices::No, dialogs::NoButton},
                                                    {EditorServices::YesToAll, dialogs::YesToAllButton},
                                                    {EditorServices::NoToAll, dialogs::NoToAllButton},
                                                    {EditorServices::Ok, dialogs::OkButton},
                                                    {EditorServices::Cancel, dialogs::CancelButton}};
        int ours = 0;
        for (const auto &[editor, dialog] : pairs)
            if (buttons & editor)
                ours |= dialog;
        switch (dialogs::question(parent, text, ours)) {
        case dialogs::Answer::Yes:
            return int(EditorServices::Yes);
        case dialogs::Answer::No:
            return int(EditorServices::No);
        case dialogs::Answer::YesToAll:
            return int(EditorServices::YesToAll);
        case dialogs::Answer::NoToAll:
            return int(EditorServices::NoToAll);
        case dialogs::Answer::Ok:
            return int(EditorServices::Ok);
        case dialogs::Answer::Cancel:
            // Cancel falls through to the shared return, as does any answer not listed above.
            break;
        }
        return int(EditorServices::Cancel);
    };
}

// The toolbar's commands: files, undo, preview and build, layout, view, close.
void SkinFormView::setupCommands()
{
    // Every command is a child action of this view. With WidgetWithChildrenShortcut each open tab
    // owns its own Ctrl+S or Ctrl+F9, and only the focused tab's fires.
    auto action = [this](const QString &text, const QKeySequence &key, auto slot) {
        auto *a = new QAction(text, this);
        a->setToolTip(text);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a); // the shortcut works while the tab has the focus, even off the toolbar
        }
        // The connection's context is this view, so a command stops reaching it once the view is
        // gone; `slot` may be a member pointer or a lambda.
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto separator = [this] {
        auto *s = new QAction(this);
        s->setSeparator(true);
        return s;
    };
    // An empty key sequence means a toolbar button with no shortcut.
    QAction *newAction = action(QStringLiteral("新建"), {}, &SkinFormView::newSkin);
    QAction *openAction = action(QStringLiteral("打开"), {}, &SkinFormView::open);
    m_saveAction = action(QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save(); });
    QAction *saveAsAction = action(QStringLiteral("另存为"), {}, [this] { saveAs(); });
    // Undo and redo come from the document's undo stack, so their enabled state follows the stack
    // with no further code.
    QAction *undo = m_doc->undoStack()->createUndoAction(this, QStringLiteral("撤销"));
    undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QAction *redo = m_doc->undoStack()->createRedoAction(this, QStringLiteral("重做"));
    // Redo answers to both Ctrl+Y and Ctrl+Shift+Z.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction *a : {undo, redo}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // The buttons keep their short captions, so that the toolbar never shifts as the step's name changes;
    // the step's name is in the tooltip.
    auto fixCaption = [](QAction *a, const QString &caption) {
        // For a step named X the button keeps reading 撤销 while its tooltip becomes "撤销 X"; an
        // empty step name leaves just the caption.
        return [a, caption](const QString &step) {
            a->setText(caption);
            a->setToolTip(step.isEmpty() ? caption : caption + u' ' + step);
        };
    };
    connect(m_doc->undoStack(), &QUndoStack::undoTextChanged, undo, fixCaption(undo, QStringLiteral("撤销")));
    connect(m_doc->undoStack(), &QUndoStack::redoTextChanged, redo, fixCaption(redo, QStringLiteral("重做")));
    // The text signals fire only on a change, so the captions are set once here for the empty
    // stack.
    undo->setText(QStringLiteral("撤销"));
    redo->setText(QStringLiteral("重做"));
    m_previewAction =
        action(QStringLiteral("预览皮肤效果"), QKeySequence(Qt::CTRL | Qt::Key_F9), &SkinFormView::preview);
    m_embedAction = action(QStringLiteral("附加资源文件"), {}, &SkinFormView::editEmbeddedFiles);
    m_buildAction = action(QStringLiteral("生成登陆器"), {}, &SkinFormView::buildLauncher);
    m_batchAction = action(QStringLiteral("批量生成…"), {}, &SkinFormView::buildLaunchers);
    m_batchAction->setToolTip(QStringLiteral("按渠道表为每个渠道生成一个登陆器"));
    // 编译 carries a menu with the single and batch builds; pressing the button itself runs the
    // single build.
    auto *compile = new QAction(QStringLiteral("编译"), this);
    auto *compileMenu = new QMenu(this);
    compileMenu->addAction(m_buildAction);
    compileMenu->addAction(m_batchAction);
    compile->setMenu(compileMenu);
    connect(compile, &QAction::triggered, m_buildAction, &QAction::trigger);

    const std::pair<const char *, int> aligns[] = {{"顶部对齐", layout::AlignTops},
                                                   {"底部对齐", layout::AlignBottoms},
                                                   {"左对齐", layout::AlignLefts},
                                                   {"右对齐", layout::AlignRights},
                                                   {"水平居中", layout::AlignVerticalCentres},
                                                   {"垂直居中", layout::AlignHorizontalCentres},
                                                   {"相同宽度", layout::SameWidth},
                                                   {"相同高度", layout::SameHeight}};
    for (const auto &[text, code] : aligns) {
        // SameWidth and SameHeight resize the selection; every other code moves it.
        const bool isSize = code == layout::SameWidth || code == layout::SameHeight;
        m_alignActions << action(QString::fromUtf8(text), {}, [this, code, isSize] {
            if (isSize)
                m_designer->sizeSelection(code);
            else
                m_designer->alignSelection(code);
        });
    }

    QAction *closeAction = action(QStringLiteral("关闭"), {}, &SkinFormView::closeDocument);

    // This list is the order in which the main window's toolbar shows the tab's commands when the
    // tab becomes active.
    m_toolBar = {newAction, openAction,  m_saveAction,    saveAsAction,  separator(), undo,
                 redo,      separator(), m_previewAction, m_embedAction, compile,     separator()};
    m_toolBar << m_alignActions;
    m_toolBar << separator() << viewCommands() << m_editors->dockAction() << closeAction;
}

// Snapping, the ruler and the zoom.
QList<QAction *> SkinFormView::viewCommands()
{
    auto *snap = new QAction(QStringLiteral("吸附对齐"), this);
    snap->setToolTip(QStringLiteral("拖动时吸附到相邻控件和窗体的边与中线（按住 Alt 暂不吸附）"));
    snap->setCheckable(true);
    // Starts from the designer's current setting and writes straight back into it; no copy is kept
    // here.
    snap->setChecked(m_designer->settings().snapping);
    connect(snap, &QAction::toggled, this, [this](bool on) { m_designer->settings().snapping = on; });
    // Checked means the ruler is hidden. The canvas may not exist yet, and startDesign applies the
    // state to each new canvas.
    m_rulerAction = new QAction(QStringLiteral("隐藏标尺"), this);
    m_rulerAction->setCheckable(true);
    connect(m_rulerAction, &QAction::toggled, this, [this](bool hide) {
        m_rulerAction->setToolTip(hide ? QStringLiteral("显示标尺") : QStringLiteral("隐藏标尺"));
        if (m_canvas)
            m_canvas->setShowRuler(!hide);
    });
    m_zoomBox = new QComboBox;
    // Each item keeps its percent as data, so index 2 is 100 %.
    for (int z : {50, 67, 100, 150, 200, 300, 400})
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(z), z);
    m_zoomBox->setCurrentIndex(2);
    m_zoomBox->setToolTip(QStringLiteral("缩放（Ctrl+滚轮）"));
    // activated fires only on the operator's choice, not on setCurrentIndex, so the canvas's own
    // zoom reports do not loop back into setZoom.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) {
        if (m_canvas)
            m_canvas->setZoom(m_zoomBox->itemData(i).toInt());
    });
    // A widget action lets the combo box sit in the merged toolbar like any other command.
    auto *zoom = new QWidgetAction(this);
    zoom->setDefaultWidget(m_zoomBox);
    return {snap, m_rulerAction, zoom};
}

// The title and commands follow the document; the status bar follows the build; recovery runs on a timer.
void SkinFormView::followDocumentAndBuild()
{
    connect(m_doc.get(), &SkinDocument::modifiedChanged, this, [this](bool modified) {
        updateTitle();
        updateCommands();
        if (!modified)
            forgetRecovery(); // saved, or undone back to the saved state
    });
    connect(m_doc.get(), &SkinDocument::filePathChanged, this, &SkinFormView::updateTitle);

    connect(m_build, &InteractiveBuild::started, this, [this] {
        // A new build starts with the bar counting build steps, not embedded bytes.
        m_embedding = false;
        m_buildInfo->clear();
        m_progress->show();
        m_cancelBuild->show();
        m_buildAction->setEnabled(false);
        m_batchAction->setEnabled(false);
    });
    connect(m_build, &InteractiveBuild::progress, this, [this](int value, int maximum) {
        if (m_embedding || m_build->batchSize() > 0)
            return; // while the embedded files are written the bar counts their bytes; a batch its launchers
        m_progress->setMaximum(maximum);
        m_progress->setValue(value);
        // The bar stays hidden until the first step is reported; value 0 keeps it out of the
        // status bar.
        m_progress->setVisible(value > 0);
    });
    connect(m_build, &InteractiveBuild::embedProgress, this, [this](qint64 done, qint64 total) {
        // The files are nearly all of a large launcher's bytes: the bar shows how many of them are written.
        m_embedding = total > 0 && done < total;
        // A batch embeds the files once, into its first launcher: that is the first of its launchers' parts.
        const int launchers = std::max(1, m_build->batchSize());
        // The bar has 1000 parts per launcher. In a batch of 3 that is halfway through embedding,
        // the maximum is 3000 and the value 500, so the files fill part of the first launcher's
        // share.
        m_progress->setMaximum(1000 * launchers);
        // A total of 0 counts as all written, which fills the first launcher's 1000.
        m_progress->setValue(total > 0 ? int(done * 1000 / total) : 1000);
        m_progress->show();
        // Bytes are shown in megabytes with one decimal; for example, 5242880 of 10485760 bytes
        // reads 5.0 / 10.0 MB.
        m_buildInfo->setText(QStringLiteral("内嵌资源文件 %1 / %2 MB")
                                 .arg(double(done) / (1 << 20), 0, 'f', 1)
                                 .arg(double(total) / (1 << 20), 0, 'f', 1));
    });
    connect(m_build, &InteractiveBuild::launcherWritten, this, [this](int done, int count) {
        m_embedding = false;
        // Each written launcher fills one share; 2 of 3 launchers gives 2000 of 3000.
        m_progress->setMaximum(1000 * count);
        m_progress->setValue(1000 * done);
        m_progress->show();
        m_buildInfo->setText(QStringLiteral("已生成 %1 / %2 个登陆器").arg(done).arg(count));
    });
    connect(m_build, &InteractiveBuild::finished, this, [this](bool built) {
        // Also after a refused channel number: the bar is no longer of any use.
        m_progress->hide();
        m_cancelBuild->hide();
        // Only a cancellation leaves a message; a finished or failed build clears the line.
        m_buildInfo->setText(!built && m_build->wasCancelled() ? QStringLiteral("已取消生成登陆器") : QString());
        m_buildAction->setEnabled(true);
        m_batchAction->setEnabled(true);
    });
    // The cancel button asks the build to stop. Both stopped and finished hide the button.
    connect(m_cancelBuild, &QPushButton::clicked, m_build, &InteractiveBuild::cancel);
    connect(m_build, &InteractiveBuild::stopped, m_cancelBuild, &QWidget::hide);

    // Each tab autosaves on its own timer at SkinRecovery's interval; autosave itself skips
    // unmodified documents.
    m_autosave.setInterval(SkinRecovery::kIntervalMs);
    connect(&m_autosave, &QTimer::timeout, this, &SkinFormView::autosave);
    m_autosave.start();
}

SkinFormView::~SkinFormView()
{
    // Closing the tab is a decision about the changes: the recovery file has done its work.
    forgetRecovery();
    // The designer lets go of the form before the document frees it; the panes no longer listen.
    m_designer->disconnect(this);
    m_doc->disconnect(this);
    // The editors go before the designer they were built on.
    delete m_editors;
    // The panes are child widgets and outlive this body, so they are detached from the document
    // and designer before those are freed.
    m_inspector->setDocument(nullptr);
    m_picker->setDesigner(nullptr);
    m_palette->setDesigner(nullptr);
    delete m_build; // a running build is cancelled and waited for
    // Reset explicitly so that the designer is gone before the document member is destroyed.
    m_designer.reset();
}

QWidget *SkinFormView::createStatusBar()
{
    auto *bar = new QStatusBar;
    bar->setSizeGripEnabled(false);
    auto *version = new QLabel(QStringLiteral("版本: " VORN_VERSION));
    version->setAlignment(Qt::AlignCenter);
    version->setMinimumWidth(120);
    m_buildInfo = new QLabel;
    m_buildInfo->setMinimumWidth(250);
    m_progress = new QProgressBar;
    m_progress->setMaximumWidth(240);
    // The build replaces this range with its own counts before the bar is first shown.
    m_progress->setRange(0, 10);
    m_progress->hide();
    m_cancelBuild = new QPushButton(QStringLiteral("取消"));
    m_cancelBuild->setToolTip(QStringLiteral("停止生成登陆器（不留下输出文件）"));
    m_cancelBuild->hide();
    m_problemCount = new QLabel;
    m_problemCount->setMinimumWidth(160);
    // Left to right: version, problem count, build message, progress, cancel.
    bar->addWidget(version);
    bar->addWidget(m_problemCount);
    bar->addWidget(m_buildInfo);
    bar->addWidget(m_progress);
    bar->addWidget(m_cancelBuild);
    return bar;
}

TuForm *SkinFormView::form() const
{
    return m_doc->form();
}

QString SkinFormView::filePath() const
{
    // A template reports no path even when its document holds one, so callers treat it as
    // untitled.
    return m_template ? QString() : m_doc->filePath();
}

QList<QAction *> SkinFormView::toolBarActions() const
{
    return m_toolBar;
}

QAction *SkinFormView::command(const QString &text) const
{
    // Finds an action by its visible text among all child actions; the first match in findChildren
    // order wins, and null means none. Because undo and redo keep fixed captions, they are found
    // as 撤销 and 重做.
    for (QAction *a : findChildren<QAction *>())
        if (a->text() == text)
            return a;
    return nullptr;
}

void SkinFormView::setTemplate(bool on)
{
    m_template = on;
    updateTitle();
    updateCommands();
}

void SkinFormView::updateTitle()
{
    const QString path = m_doc->filePath();
    // For example, an edited skin at skins/a.vornskin reads "[皮肤]-skins\a.vornskin *" on Windows;
    // the template is always shown as the default skin, whatever its path.
    const QString title = m_template       ? QStringLiteral("[皮肤]-默认皮肤")
                          : path.isEmpty() ? QStringLiteral("登陆器皮肤编辑")
                                           : QStringLiteral("[皮肤]-") + QDir::toNativeSeparators(path);
    setWindowTitle(m_doc->isModified() ? title + QStringLiteral(" *") : title);
}

void SkinFormView::updateCommands()
{
    // A template can be saved even when unmodified, since saving it means choosing where the
    // design goes.
    m_saveAction->setEnabled(m_doc->isModified() || m_template);
    const bool several = m_designer->selection().size() > 1;
    for (QAction *a : m_alignActions)
        a->setEnabled(several);
}

void SkinFormView::startDesign()
{
    // Every form shown gets a fresh canvas; the zoom box returns to 100 % and the ruler follows
    // its toggle.
    m_canvas = new DesignCanvas;
    m_canvas->setDesigner(m_designer.get());
    m_canvas->setShowRuler(!m_rulerAction->isChecked());
    // findData gives -1 for a zoom not in the list, which the max turns into the first item (50
    // %).
    connect(m_canvas, &DesignCanvas::zoomChanged, this,
            [this](int z) { m_zoomBox->setCurrentIndex(std::max(0, m_zoomBox->findData(z))); });
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(100));
    m_canvas->showForm(m_doc->form()->widget());
    m_surface->setCanvas(m_canvas); // deletes the canvas of the form shown before
    // The designer starts on the new canvas only after the canvas shows the form.
    m_designer->beginDesign(m_canvas);
    // Marks are reloaded for the path now shown; an untitled or template skin gets none.
    loadMarks();
    m_canvas->setFocus();
}

namespace {
// The marks of the layers panel are the operator's, not the skin's: kept in the program's settings, under
// the skin file's path.
QString marksGroup(const QString &skinPath)
{
    // Hashing the absolute path gives a group name free of separators and drive letters;
    // storeMarks also keeps the readable path inside the group.
    const QByteArray path = QFileInfo(skinPath).absoluteFilePath().toUtf8();
    return QStringLiteral("designMarks/") +
           QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex());
}
} // namespace

void SkinFormView::loadMarks()
{
    if (m_doc->filePath().isEmpty() || m_template) {
        m_layers->setMarks({}, {});
        return;
    }
    QSettings settings;
    settings.beginGroup(marksGroup(m_doc->filePath()));
    m_layers->setMarks(settings.value(QStringLiteral("hidden")).toStringList(),
                       settings.value(QStringLiteral("locked")).toStringList());
}

void SkinFormView::storeMarks()
{
    if (m_doc->filePath().isEmpty() || m_template)
        return; // an untitled skin keeps its marks while it is open; saving it stores them
    QSettings settings;
    settings.beginGroup(marksGroup(m_doc->filePath()));
    const QStringList hidden = m_layers->hiddenNames(), locked = m_layers->lockedNames();
    // When no marks are left the whole group is removed, so the settings hold no entry for a skin
    // without marks.
    if (hidden.isEmpty() && locked.isEmpty()) {
        settings.remove(QString());
        return;
    }
    settings.setValue(QStringLiteral("path"), m_doc->filePath());
    settings.setValue(QStringLiteral("hidden"), hidden);
    settings.setValue(QStringLiteral("locked"), locked);
}

bool SkinFormView::loadSkin(const QString &path, bool batch)
{
    // A missing or empty path counts as success with nothing loaded, so the main window's new-skin
    // and start-up tabs still open, empty.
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
    // A skin read from a file is no longer the default copy.
    m_template = false;
    startDesign();
    updateTitle();
    updateCommands();
    // Sent only after a successful read, so a damaged file never enters the recent list.
    Q_EMIT skinFileUsed(path);
    if (batch)
        QTimer::singleShot(kBatchDelayMs, this, [this] { Q_EMIT batchFinished(runBatchBuild(*m_doc->form(), this)); });
    return true;
}

void SkinFormView::openForm(std::unique_ptr<TuForm> form)
{
    // Sends no skinFileUsed, so an in-memory form such as the default skin never enters the recent
    // list.
    m_doc->open(std::move(form));
    startDesign();
    updateTitle();
    updateCommands();
}

bool SkinFormView::restoreRecovered(const QString &recoveryPath, const QString &savePath)
{
    try {
        // The recovered design opens as unsaved changes of savePath; an empty savePath leaves it
        // untitled, so 保存 then asks where to put it.
        m_doc->loadAsModified(recoveryPath, savePath);
    } catch (const Error &) {
        // Any read error only returns false; offerRecovery then keeps the recovery file aside and
        // reports it.
        return false;
    }
    m_template = false;
    startDesign();
    updateTitle();
    updateCommands();
    return true;
}

bool SkinFormView::save()
{
    // A value still being typed in the inspector is committed first; if the inspector refuses it,
    // nothing is saved.
    if (!m_inspector->commitPending())
        return false;
    // Untitled and template skins go through 另存为, so a template is always saved under a path the
    // operator chooses.
    if (m_doc->filePath().isEmpty() || m_template)
        return saveAs();
    try {
        m_doc->save(m_doc->filePath());
    } catch (const Error &e) {
        dialogs::error(this, e.message());
        return false;
    }
    updateCommands();
    // Each save moves the file to the head of the recent list.
    Q_EMIT skinFileUsed(m_doc->filePath());
    return true;
}

bool SkinFormView::saveAs()
{
    if (!m_inspector->commitPending())
        return false;
    // The dialog starts in the working folder for an untitled or template skin, and at the current
    // file otherwise.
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
    // From here the design is an ordinary file-backed skin: its title, marks and autosave use the
    // new path.
    m_template = false;
    // The marks go with the design to its new path. Only a save moves them: opening a skin changes the
    // path too, and must load the marks kept for it, not overwrite them with the tab's current ones.
    storeMarks();
    updateTitle(); // the caption names the file the design now lives in
    updateCommands();
    Q_EMIT skinFileUsed(path);
    return true;
}

void SkinFormView::leaving()
{
    m_inspector->commitPending();
}

bool SkinFormView::queryClose()
{
    // A value typed into the inspector and not yet confirmed is part of the design; a refused one keeps
    // the window open with its message.
    if (!m_inspector->commitPending())
        return false;
    if (!m_doc->isModified())
        return true;
    const QString path = m_doc->filePath();
    const QString name = m_template       ? QStringLiteral("默认皮肤")
                         : path.isEmpty() ? QStringLiteral("未命名皮肤")
                                          : QDir::toNativeSeparators(path);
    const auto answer = dialogs::question(this, QStringLiteral("皮肤已经修改过，需要保存吗？\n%1").arg(name),
                                          dialogs::YesButton | dialogs::NoButton | dialogs::CancelButton);
    if (answer == dialogs::Answer::Cancel)
        return false;
    // Yes returns the save's result, so a cancelled 另存为 dialog keeps the tab open; No closes and
    // drops the changes.
    if (answer == dialogs::Answer::Yes)
        return save();
    return true;
}

void SkinFormView::newSkin()
{
    if (!queryClose())
        return;
    // The recovery entry goes before the document is cleared. The id stays, so later autosaves of
    // the new design reuse it.
    forgetRecovery();
    m_doc->clear(); // untitled: the next 保存 asks where, never overwrites the skin edited before
    m_template = false;
    startDesign();
    updateTitle();
    updateCommands();
}

void SkinFormView::open()
{
    const QString path =
        dialogs::openFileName(this, QStringLiteral("打开"), QFileInfo(m_doc->filePath()).absolutePath(), kSkinFilter);
    // The file is chosen before the unsaved-changes question, so cancelling the dialog asks
    // nothing.
    if (path.isEmpty() || !queryClose())
        return;
    forgetRecovery();
    // On success loadSkin reloads the marks for the new path and puts the file in the recent list.
    loadSkin(path, false);
}

void SkinFormView::editEmbeddedFiles()
{
    EmbeddedFilesDialog dialog(*m_doc, this);
    dialog.exec();
}

void SkinFormView::buildLauncher()
{
    if (!m_inspector->commitPending())
        return;
    // A build already running is left alone; the build shows and hides the progress bar itself.
    m_build->start(*m_doc->form());
}

void SkinFormView::buildLaunchers()
{
    if (!m_inspector->commitPending())
        return;
    // The batch build reports through the same build signals as a single build, with batchSize
    // above zero.
    m_build->startBatch(*m_doc->form());
}

void SkinFormView::autosave()
{
    // An unmodified document writes nothing, so a tab that is opened and left alone leaves no
    // recovery file.
    if (!m_doc->isModified())
        return;
    try {
        // A template is written with no skin path, so offerRecovery offers it back as an unnamed
        // skin.
        SkinRecovery::defaultInstance().write(m_recoveryId, *m_doc->form(), m_template ? QString() : m_doc->filePath());
    } catch (const Error &e) {
        // The operator's work is still in the window; a failed autosave must not interrupt it.
        qWarning("vorn: autosave failed: %s", qPrintable(e.message()));
    }
}

void SkinFormView::forgetRecovery()
{
    // Called when the document becomes unmodified, on a new skin, on opening another file and when
    // the tab is destroyed.
    SkinRecovery::defaultInstance().remove(m_recoveryId);
}

void SkinFormView::preview()
{
    // A pending inspector value is committed first, so the preview shows what the operator typed;
    // a refused value shows no preview.
    if (!m_inspector->commitPending())
        return;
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
