/*
 * Qt widgets for windowless launcher parts: captions and images. LabelWidget paints the caption
 * through a kept CaptionLayout; ImageWidget either plays an animation through QMovie or decodes a
 * still picture lazily in paint, at the size drawn and only over the part the form shows.
 * ImagePeer calls ImageWidget::reload() when the picture or its transparency changes, which drops
 * everything decoded so the next paint starts over. Both peers let a press on them move the
 * launcher window.
 */
#include "skin/peers/labelpeers.h"

#include "framework/colors.h"
#include "skin/launchercontrols.h"
#include "skin/peers/peerutil.h"

#include <QBuffer>
#include <QMovie>
#include <QPainter>

namespace vorn {

namespace {

class LabelWidget : public QWidget {
public:
    explicit LabelWidget(CustomLabel &label) : m_label(label) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // A transparent label leaves the widget below visible and draws only the text.
        if (!m_label.transparent())
            p.fillRect(rect(), toQColor(m_label.color()));
        p.setPen(toQColor(m_label.font()->color()));
        p.setFont(font());
        // An alignment of 1 draws right, 2 centred, and any other value left; the caption is
        // always top-aligned.
        const int align = m_label.alignment() == 1   ? Qt::AlignRight
                          : m_label.alignment() == 2 ? Qt::AlignHCenter
                                                     : Qt::AlignLeft;
        // The painter's font is the widget font that PeerBase sets from the control's Font
        // property.
        m_caption.draw(p, rect(), align | Qt::AlignTop | (m_label.wordWrap() ? Qt::TextWordWrap : 0),
                       m_label.caption());
    }

private:
    CustomLabel &m_label;
    CaptionLayout m_caption;
};

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TuImage &image) : m_image(image) {}

    void reload()
    {
        // The movie is deleted before the buffer it reads from.
        delete m_movie;
        m_movie = nullptr;
        delete m_buffer;
        m_buffer = nullptr;
        // Decoded when drawn, at the size drawn and only as far as it shows.
        m_picture.reset();
        m_corner.reset();
        m_pixmap = QPixmap();
        // Zeroing the key forces the next paint to rebuild m_pixmap, even when the new picture
        // would reuse a cache key.
        m_pixmapOf = 0;
        if (m_image.animate()) {
            m_buffer = new QBuffer;
            m_buffer->setData(m_image.picture()->graphicData());
            m_buffer->open(QIODevice::ReadOnly);
            // An empty format lets QMovie detect the format from the bytes; every new frame
            // schedules a repaint.
            m_movie = new QMovie(m_buffer, QByteArray(), this);
            connect(m_movie, &QMovie::frameChanged, this, [this] { update(); });
            m_movie->start();
        }
        update();
    }
    ~ImageWidget() override
    {
        delete m_movie;
        delete m_buffer;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (m_movie) {
            const QPixmap frame = m_movie->currentPixmap();
            // A frame the movie has not produced yet leaves the widget blank, and the
            // still-picture path is skipped whatever the frame.
            if (!frame.isNull()) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawPixmap(target(frame.size()), frame);
            }
            return;
        }
        const QByteArray &bytes = m_image.picture()->graphicData();
        const QRect drawn = target(imageFileSize(bytes));
        // For a 200 by 100 picture whose right half the form clips away, shown is (100, 0, 100,
        // 100); translated into drawn coordinates that is the part requested, so only that half is
        // decoded.
        const QRect shown = shownOnForm(this, m_image) & drawn;
        const QImage &image =
            m_picture.image(bytes, drawn.size(), shown.translated(-drawn.topLeft()), pictureBudgetOf(m_image));
        if (m_picture.refused()) {
            drawRefusedPicture(p, drawn & rect());
            return;
        }
        // The pixmap and its mask are rebuilt only when the decoded image changes, not on every
        // paint.
        if (!image.isNull() && m_pixmapOf != image.cacheKey()) {
            m_pixmap = QPixmap::fromImage(image);
            if (m_image.transparent() && m_image.picture()->graphicClass() == QLatin1String("TBitmap")) {
                // A transparent bitmap drops the colour of the bottom-left pixel of the whole picture, which
                // need not be among the pixels shown.
                const QSize natural = imageFileSize(bytes);
                // The corner pixel comes from its own DisplayPicture at the natural size, so it
                // does not drop the main decode held in m_picture.
                const QImage &corner =
                    m_corner.image(bytes, natural, QRect(0, natural.height() - 1, 1, 1), pictureBudgetOf(m_image));
                if (!corner.isNull())
                    m_pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(corner.pixel(0, 0))));
            }
            m_pixmapOf = image.cacheKey();
        }
        // A null image means nothing to draw now, even if m_pixmap still holds an earlier picture.
        const QPixmap pix = image.isNull() ? QPixmap() : m_pixmap;
        if (pix.isNull()) {
            if (m_image.designing()) { // show where an empty image sits while designing
                p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
                p.drawRect(rect().adjusted(0, 0, -1, -1));
            }
            return;
        }
        // The image covers only the shown part, so it goes at that part's corner, not at drawn's.
        p.drawPixmap(shown.topLeft(), pix);
    }

private:
    QRect target(QSize size) const
    {
        // Scales when stretching, or when proportional and the picture is larger than the widget
        // in either direction. A smaller proportional picture keeps its size. A 400 by 200 picture
        // in a 100 by 100 widget becomes 100 by 50, and centred it sits at (0, 25).
        if (m_image.stretch() || (m_image.proportional() && (size.width() > width() || size.height() > height()))) {
            if (m_image.proportional())
                size.scale(this->size(), Qt::KeepAspectRatio);
            else
                size = this->size();
        }
        QPoint at(0, 0);
        if (m_image.center())
            at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
        return QRect(at, size);
    }

    TuImage &m_image;
    DisplayPicture m_picture, m_corner;
    QPixmap m_pixmap; // m_picture as drawn, with the mask of a transparent bitmap
    qint64 m_pixmapOf = 0;
    QMovie *m_movie = nullptr;
    QBuffer *m_buffer = nullptr;
};

} // namespace

LabelPeer::LabelPeer(CustomLabel &label) : PeerBase(label, new LabelWidget(label)) {}

void LabelPeer::apply(const QString &name)
{
    PeerBase::apply(name);
}

ImagePeer::ImagePeer(TuImage &image) : PeerBase(image, new ImageWidget(image)) {}

void ImagePeer::apply(const QString &name)
{
    PeerBase::apply(name);
    // Other properties, such as stretch or centring, need no reload: the base apply repaints, and
    // paint recomputes the target.
    if (name.isEmpty() || name == QLatin1String("Picture") || name == QLatin1String("Transparent"))
        static_cast<ImageWidget *>(widget())->reload();
}

} // namespace vorn
