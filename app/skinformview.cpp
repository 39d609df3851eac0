#include "app/skinformview.h"

#include "app/batchbuild.h"
#include "app/dialogs.h"
#include "framework/error.h"
#include "skin/launcherform.h"
#include "skin/preview.h"
#include "skin/skinfile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace vorn {

namespace {
constexpr int kMargin = 12;         // white space around the form
constexpr int kBatchDelayMs = 1000; // the batch build starts once the window has settled
} // namespace

SkinFormView::SkinFormView(QWidget *parent) : SkinDocument(parent)
{
    setWindowTitle(QStringLiteral("登陆器皮肤编辑"));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setBackgroundRole(QPalette::Base);
    m_scroll->setAutoFillBackground(true);
    QPalette pal = m_scroll->palette();
    pal.setColor(QPalette::Base, Qt::white);
    m_scroll->setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    m_openAction = new QAction(QStringLiteral("打开"), this);
    m_openAction->setToolTip(QStringLiteral("打开"));
    connect(m_openAction, &QAction::triggered, this, &SkinFormView::open);
    m_separator = new QAction(this);
    m_separator->setSeparator(true);
    m_previewAction = new QAction(QStringLiteral("预览皮肤效果"), this);
    m_previewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    m_previewAction->setEnabled(false);
    connect(m_previewAction, &QAction::triggered, this, &SkinFormView::preview);
    m_closeAction = new QAction(QStringLiteral("关闭"), this);
    connect(m_closeAction, &QAction::triggered, this, &SkinFormView::closeDocument);
}

SkinFormView::~SkinFormView() = default;

QList<QAction *> SkinFormView::toolBarActions() const
{
    return {m_openAction, m_separator, m_previewAction, m_closeAction};
}

bool SkinFormView::loadSkin(const QString &path, bool batch)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return true;
    std::unique_ptr<TuForm> form;
    try {
        form = loadSkinFile(path);
    } catch (const Error &e) {
        // A damaged file is reported and leaves the document as it was; the program goes on.
        dialogs::warning(this,
                         QStringLiteral("无法读取皮肤文件 %1\n%2").arg(QDir::toNativeSeparators(path), e.message()));
        if (batch)
            Q_EMIT batchFinished(false);
        return false;
    }
    m_path = path;
    setWindowTitle(QStringLiteral("[皮肤]-") + QDir::toNativeSeparators(path));
    showForm(std::move(form));
    if (batch)
        QTimer::singleShot(kBatchDelayMs, this, [this] {
            if (m_form)
                Q_EMIT batchFinished(runBatchBuild(*m_form, this));
        });
    return true;
}

void SkinFormView::showForm(std::unique_ptr<TuForm> form)
{
    m_form = std::move(form);
    m_form->setDesigner(&m_sink);
    m_form->setDesigning(true);
    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    QWidget *w = m_form->widget();
    w->setParent(canvas);
    w->move(kMargin, kMargin);
    w->show();
    canvas->resize(w->width() + 2 * kMargin, w->height() + 2 * kMargin);
    m_scroll->setWidget(canvas); // deletes the canvas of the form shown before, which is gone already
    m_previewAction->setEnabled(true);
}

void SkinFormView::open()
{
    const QString path = dialogs::openFileName(this, QStringLiteral("打开"), QFileInfo(m_path).absolutePath(),
                                               QStringLiteral("登陆器皮肤文件 (*.vornskin)"));
    if (!path.isEmpty())
        loadSkin(path, false);
}

void SkinFormView::preview()
{
    if (m_form)
        showPreview(*m_form, &m_previewOwner);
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
