#pragma once
// Pictures as the launcher form stores them. A button picture or an icon is the bytes of one image file,
// kept exactly as loaded. A framework picture holds one graphic of a named graphic class and streams the
// class name in front of the graphic's own data.
#include "framework/persistent.h"

#include <QByteArray>
#include <QImage>

namespace vorn {

// Decodes image file bytes for display; a null image for empty or unknown data. A crafted header cannot
// make it allocate more than a launcher picture ever needs.
QImage decodeImage(const QByteArray &bytes);

class PictureBudget;

// The size an image file gives in its header, without decoding it; invalid when the format does not tell.
QSize imageFileSize(const QByteArray &bytes);

// Decodes for display only what is seen: the picture is drawn scaled to `drawn` (its natural size when not
// scaled), and `visible` (in the coordinates of the drawn picture) is the part of it that shows. The result
// is that part at the drawn scale, charged to `budget` (when given) until the caller gives it back with
// the image's size in bytes (decodedBytes). A picture that does not fit into what is left of the budget, or
// into memory, is a null image with *refused set; so is one larger than a single picture may be.
QImage decodeImageForDisplay(const QByteArray &bytes, QSize drawn, QRect visible, PictureBudget *budget, bool *refused);
qint64 decodedBytes(QSize size);

// The bytes of one image file (PNG, JPEG, BMP, GIF, ...) or, for the form's icon, one ICO file.
class ImageBytes : public Persistent {
    VORN_CLASS
public:
    ImageBytes() = default;
    bool isEmpty() const { return m_data.isEmpty(); }
    const QByteArray &data() const { return m_data; }
    void setData(const QByteArray &bytes);
    void clear() { setData({}); }
    // Decodes the picture for display; a null image when the bytes are not a known format.
    QImage image() const;

private:
    QByteArray m_data;
};

class ButtonPicture : public ImageBytes {
    VORN_CLASS
public:
    ButtonPicture() = default;
};

class Icon : public ImageBytes {
    VORN_CLASS
public:
    Icon() = default;
};

// A picture holding a graphic of one of the classes TBitmap, TJPEGImage, TPngImage, TGIFImage, TIcon.
class Picture : public Persistent {
    VORN_CLASS
public:
    Picture() = default;
    bool isEmpty() const { return m_graphicClass.isEmpty(); }
    QString graphicClass() const { return m_graphicClass; }
    const QByteArray &graphicData() const { return m_data; } // the image file of the graphic
    void setGraphic(const QString &graphicClass, const QByteArray &fileBytes);
    // Takes an image file and picks the graphic class from its signature; false for an unknown format.
    bool loadFromBytes(const QByteArray &fileBytes);
    void clear() { setGraphic({}, {}); }
    QImage image() const;

    static QStringList graphicClasses();
    // The streamed form: length byte, class name, the graphic's data (with a length in front for
    // TBitmap and TJPEGImage).
    QByteArray streamData() const;
    bool readStreamData(QByteArray data, QString *error);
    // The graphic class whose files start like `fileBytes`, or an empty text.
    static QString graphicClassOf(const QByteArray &fileBytes);

private:
    QString m_graphicClass;
    QByteArray m_data;
};

// A list of texts (combo box items), streamed as "Items.Strings".
class StringList : public Persistent {
    VORN_CLASS
public:
    StringList() = default;
    const QStringList &strings() const { return m_strings; }
    void setStrings(const QStringList &s);
    int count() const { return int(m_strings.size()); }

private:
    QStringList m_strings;
};

} // namespace vorn
