/*
 * Lets the operator view, replace, save or remove the picture bytes handed in, keeping them in
 * m_bytes until the caller reads bytes() after the dialog is accepted. The constructor builds a
 * preview label beside a column of buttons, and every change to m_bytes goes through updateView,
 * which redraws the preview and enables Save and Delete. The file chooser and the error reporter
 * are injected, so load and save do nothing when they are empty. loadFile also serves callers that
 * bring a path of their own.
 */
#include "propedit/buttonpicturedialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace vorn {

namespace {
// The open-dialog filter, with one entry for all supported picture types and then one per
// extension; it is passed to the chooser only when loading.
const QString kFilter = QStringLiteral("所有图片 (*.jpg *.jpeg *.gif *.bmp *.png);;JPEG 图片文件 (*.jpg);;"
                                       "JPEG 图片文件 (*.jpeg);;GIF 文件 (*.gif);;位图 (*.bmp);;PNG 文件 (*.png)");
} // namespace

ButtonPictureDialog::ButtonPictureDialog(const QString &title, const QByteArray &bytes, FileChooser chooser,
                                         Reporter report, QWidget *parent)
    : QDialog(parent), m_bytes(bytes), m_choose(std::move(chooser)), m_report(std::move(report))
{
    setWindowTitle(title);
    setMinimumSize(200, 220);
    resize(368, 326);
    m_view = new QLabel;
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setFrameShape(QFrame::StyledPanel);
    m_view->setMinimumSize(120, 120);
    auto *load = new QPushButton(QStringLiteral("载入(&L)..."));
    m_save = new QPushButton(QStringLiteral("另存为(&A)..."));
    m_clear = new QPushButton(QStringLiteral("删除(&D)"));
    connect(load, &QPushButton::clicked, this, &ButtonPictureDialog::load);
    connect(m_save, &QPushButton::clicked, this, &ButtonPictureDialog::save);
    connect(m_clear, &QPushButton::clicked, this, &ButtonPictureDialog::clear);
    auto *side = new QVBoxLayout;
    side->addWidget(m_clear);
    side->addWidget(load);
    side->addWidget(m_save);
    side->addStretch();
    auto *box = new QDialogButtonBox;
    box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    side->addWidget(box);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(side);
    // Sets the first preview and the Save and Delete states from the bytes handed in.
    updateView();
}

// `error` must not be null, since every failure writes through it. On failure m_bytes and the
// preview stay as they were.
bool ButtonPictureDialog::loadFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        *error = QStringLiteral("%1 不是文件").arg(path);
        return false;
    }
    if (info.size() > kMaxFileSize) {
        *error = QStringLiteral("%1 太大（超过 16 MB）").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取 %1：%2").arg(path, file.errorString());
        return false;
    }
    // Reading one byte past the limit catches a file that grew after the size check above.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    // Decoding with QImage only proves the bytes are a picture Qt can read; the decoded image is
    // discarded.
    if (bytes.size() > kMaxFileSize || QImage::fromData(bytes).isNull()) {
        *error = QStringLiteral("%1 不是可以使用的图片文件").arg(path);
        return false;
    }
    m_bytes = bytes; // the exact file, as the launcher will carry it
    updateView();
    return true;
}

void ButtonPictureDialog::load()
{
    // An empty path, from a cancelled chooser or a missing one, leaves everything unchanged.
    const QString path = m_choose ? m_choose(this, false, kFilter) : QString();
    if (path.isEmpty())
        return;
    QString error;
    if (!loadFile(path, &error) && m_report)
        m_report(error);
}

void ButtonPictureDialog::save()
{
    const QString path = m_choose ? m_choose(this, true, QString()) : QString();
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_bytes) != m_bytes.size() || !file.commit()) {
        if (m_report)
            m_report(QStringLiteral("无法写入 %1：%2").arg(path, file.errorString()));
    }
}

void ButtonPictureDialog::clear()
{
    m_bytes.clear();
    updateView();
}

void ButtonPictureDialog::updateView()
{
    // Bytes that do not decode show the same "(none)" text as empty bytes, yet Save and Delete
    // stay enabled because they test only for emptiness.
    const QImage image = QImage::fromData(m_bytes);
    if (m_bytes.isEmpty() || image.isNull()) {
        m_view->setPixmap({});
        m_view->setText(QStringLiteral("(无)"));
    } else {
        m_view->setText({});
        const QPixmap pm = QPixmap::fromImage(image);
        // Only pictures larger than 320 by 280 are scaled, keeping their aspect ratio; for
        // example, 640 by 280 is shown as 320 by 140. Smaller ones appear at their own size.
        m_view->setPixmap(pm.width() > 320 || pm.height() > 280
                              ? pm.scaled(320, 280, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : pm);
    }
    m_save->setEnabled(!m_bytes.isEmpty());
    m_clear->setEnabled(!m_bytes.isEmpty());
}

} // namespace vorn
