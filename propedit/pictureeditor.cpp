/*
 * A modal dialog edits a picture held as raw file bytes in m_bytes. The bytes are decoded only for
 * display in a PictureView. load checks and reads a file, then goes through setPicture. setPicture
 * also refreshes the view and the enabled state of the save and clear buttons. save writes the
 * held bytes back unchanged. placement is the shared rule for where the view draws the decoded
 * image.
 */
#include "propedit/pictureeditor.h"

#include "framework/picture.h"
#include "propedit/editorservices.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace vorn {

class PictureView : public QFrame {
public:
    QImage image;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The frame is painted first, then the contents rect is filled, so the border stays
        // outside the filled area.
        QFrame::paintEvent(event);
        QPainter p(this);
        const QRect area = contentsRect();
        p.fillRect(area, palette().window());
        if (image.isNull() || image.width() < 1) {
            p.drawText(area, Qt::AlignCenter, QStringLiteral("(无)"));
            return;
        }
        // placement works in contents coordinates from (0,0), so the result is shifted by the
        // frame's contents offset.
        const QRect r = PictureEditorDialog::placement(image.size(), area.size()).translated(area.topLeft());
        p.drawImage(r, image);
    }
};

PictureEditorDialog::PictureEditorDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("图片编辑器"));
    auto *group = new QGroupBox;
    m_view = new PictureView;
    m_view->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_view->setMinimumSize(240, 200);
    m_load = new QPushButton(QStringLiteral("载入(&L)..."));
    m_save = new QPushButton(QStringLiteral("保存(&S)..."));
    m_clear = new QPushButton(QStringLiteral("清除(&C)"));
    auto *side = new QVBoxLayout;
    side->addWidget(m_load);
    side->addWidget(m_save);
    side->addWidget(m_clear);
    side->addStretch();
    auto *inner = new QHBoxLayout(group);
    inner->addWidget(m_view, 1);
    inner->addLayout(side);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(buttons);
    resize(357, 306);

    connect(m_load, &QPushButton::clicked, this, [this] {
        const QStringList files = chooseFiles(this, false, QStringLiteral("载入图片"), fileFilter(), false);
        if (!files.isEmpty())
            load(files.front());
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Saving needs bytes. The button is disabled in that case too, but the handler checks on
        // its own.
        if (m_bytes.isEmpty())
            return;
        const QStringList files = chooseFiles(this, true, QStringLiteral("图片另存为"), fileFilter(), false);
        if (!files.isEmpty())
            save(files.front());
    });
    connect(m_clear, &QPushButton::clicked, this, &PictureEditorDialog::clear);
    // The dialog starts with no bytes, so save and clear start disabled until setPicture receives
    // some.
    updateButtons();
}

QString PictureEditorDialog::fileFilter()
{
    return QStringLiteral("所有图片 (*.bmp *.ico *.png *.jpg *.jpeg *.gif);;位图 (*.bmp);;图标 (*.ico);;"
                          "PNG 图片 (*.png);;JPEG 图片 (*.jpg *.jpeg);;GIF 图片 (*.gif)");
}

void PictureEditorDialog::setPicture(const QByteArray &fileBytes)
{
    m_bytes = fileBytes;
    m_view->image = decodeImage(m_bytes);
    m_view->update();
    updateButtons();
}

bool PictureEditorDialog::execute()
{
    return runModal(*this);
}

bool PictureEditorDialog::load(const QString &path)
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // A file is refused when it cannot be read, when it is empty, when Picture::graphicClassOf
    // finds no graphic class for it, or when it does not decode. In every refused case m_bytes is
    // untouched.
    if (bytes.isEmpty() || Picture::graphicClassOf(bytes).isEmpty() || decodeImage(bytes).isNull()) {
        reportProblem(this, QStringLiteral("\"%1\" 不是可以使用的图片文件").arg(path));
        return false;
    }
    setPicture(bytes);
    return true;
}

bool PictureEditorDialog::save(const QString &path)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit. A short write
    // or a failed commit therefore leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_bytes) != m_bytes.size() || !file.commit()) {
        reportProblem(this, QStringLiteral("无法写入文件 \"%1\"").arg(path));
        return false;
    }
    return true;
}

void PictureEditorDialog::clear()
{
    setPicture({});
}

void PictureEditorDialog::updateButtons()
{
    const bool has = !m_bytes.isEmpty();
    m_save->setEnabled(has);
    m_clear->setEnabled(has);
}

QRect PictureEditorDialog::placement(QSize picture, QSize view)
{
    if (picture.width() <= view.width() && picture.height() <= view.height())
        return QRect(QPoint((view.width() - picture.width()) / 2, (view.height() - picture.height()) / 2), picture);
    const double ratio = std::min(double(view.width()) / picture.width(), double(view.height()) / picture.height());
    // For example, 480x200 in 240x200 gives ratio min(0.5, 1.0) = 0.5, so it is drawn 240x100. The
    // max(1, ...) keeps a very thin picture visible: 10000x1 would otherwise get height 0.
    return QRect(0, 0, std::max(1, int(picture.width() * ratio)), std::max(1, int(picture.height() * ratio)));
}

} // namespace vorn
