/*
 * Builds the about window: a painted product banner, two label rows, a sunken rule and a row of
 * two buttons. The Banner frame asks productBanner for a fresh pixmap at its contents size on
 * every paint, so the picture follows the panel's width instead of being scaled. Both value labels
 * are filled from version(), the string compiled in from VORN_VERSION. Closing the window rejects
 * the dialog, and the dialog's size is fixed once, at construction.
 */
#include "app/aboutdialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

QPixmap productBanner(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(0x12, 0x2B, 0x55));
    sky.setColorAt(1, QColor(0x2E, 0x6C, 0xB5));
    // The opaque gradient covers the whole rectangle, so the pixmap's uninitialised contents never
    // show.
    p.fillRect(pixmap.rect(), sky);
    // A few light arcs behind the name.
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPoint(size.width() - 40, size.height() + 10), 40 + i * 22, 40 + i * 22);
    QFont name = p.font();
    // The name takes two fifths of the height, never below 12 px: a 60 px banner gives 24 px.
    name.setPixelSize(qMax(12, size.height() * 2 / 5));
    name.setBold(true);
    p.setFont(name);
    p.setPen(Qt::white);
    // The name's box ends a third above the bottom and the subtitle's box starts two thirds down;
    // for a 60 px banner the name sits on y 39 and the subtitle begins at y 40.
    const QRect text = pixmap.rect().adjusted(14, 0, -10, -size.height() / 3);
    p.drawText(text, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Ostra引擎"));
    QFont sub = p.font();
    sub.setPixelSize(qMax(9, size.height() / 5));
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(QColor(0xD6, 0xE4, 0xF5));
    p.drawText(pixmap.rect().adjusted(16, size.height() * 2 / 3, -10, 0), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("登录器配置器"));
    return pixmap;
}

namespace {

// The banner in a lowered panel, drawn at whatever size the panel has.
class Banner : public QFrame {
public:
    Banner()
    {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setFixedHeight(64);
    }
    QSize sizeHint() const override { return {300, 64}; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        // The painter is ended before the frame paints, because QFrame::paintEvent opens its own
        // painter on the same widget; the sunken bevel is then drawn over the picture.
        p.drawPixmap(contentsRect().topLeft(), productBanner(contentsRect().size()));
        p.end();
        QFrame::paintEvent(event);
    }
};

} // namespace

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *panel = new Banner;
    panel->setObjectName(QStringLiteral("banner"));

    auto *grid = new QGridLayout;
    const QString labels[] = {QStringLiteral("当前版本:"), QStringLiteral("最新版本:")};
    const char *names[] = {"currentVersion", "latestVersion"};
    for (int row = 0; row < 2; ++row) {
        grid->addWidget(new QLabel(labels[row]), row, 0);
        // Both rows, current and latest, show the same compiled-in version.
        auto *value = new QLabel(version());
        value->setObjectName(QString::fromLatin1(names[row]));
        grid->addWidget(value, row, 1);
    }
    grid->setColumnStretch(1, 1);

    auto *bevel = new QFrame;
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    auto *download = new QPushButton(QStringLiteral("下载"));
    download->setObjectName(QStringLiteral("downloadButton"));
    download->setEnabled(false); // the update check is not part of this program
    // Without auto-default, Enter reaches the close button, which is the default.
    download->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(download);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(grid);
    layout->addWidget(bevel);
    layout->addLayout(buttons);
    // Fixed to the layout's preferred size, but never smaller than 320 × 154.
    setFixedSize(sizeHint().expandedTo(QSize(320, 154)));
}

} // namespace vorn
