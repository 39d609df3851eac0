#pragma once
// Image lists: equally sized images kept together, streamed as one strip picture. The launcher palette
// has no image list; the class is the base that the image list editor and its component editor work on.
#include "framework/component.h"

#include <QImage>
#include <vector>

namespace vorn {

// The images of an image list, as the owned object "Images" streams them: one PNG strip, the images
// side by side.
class ImageListImages : public Persistent {
    VORN_CLASS
public:
    ImageListImages() = default;
    const std::vector<QImage> &images() const { return m_images; }
    // Takes the images of a strip `width` wide each; false for bytes that are no strip of such images.
    bool readStrip(const QByteArray &png, int width, int height);
    QByteArray strip() const;
    void setImages(std::vector<QImage> images) { m_images = std::move(images); }
    int width = 16, height = 16; // of one image, kept in step by the owning list

private:
    std::vector<QImage> m_images;
};

class CustomImageList : public Component {
    VORN_CLASS
public:
    explicit CustomImageList(Component *owner = nullptr);
    ~CustomImageList() override;
    int width() const { return m_images->width; }
    int height() const { return m_images->height; }
    void setWidth(int w);
    void setHeight(int h);
    ImageListImages *images() const { return m_images.get(); }
    int count() const { return int(m_images->images().size()); }

private:
    std::unique_ptr<ImageListImages> m_images;
};

} // namespace vorn
