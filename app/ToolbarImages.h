#pragma once
// The pictures of a palette's buttons: a list of images of one size, filled
// from a strip of images side by side. The ribbon galleries take their item
// pictures from it by index.
//
// The strips carry an alpha channel, so nothing is keyed out by colour: a
// black head stays black on a transparent cell.

#include <QImage>
#include <QSize>

#include <vector>

class ToolbarImages {
public:
    void SetImageSize(QSize size) { m_size = size; }
    QSize GetImageSize() const { return m_size; }

    int GetCount() const { return int(m_images.size()); }
    // A null image outside 0 .. count - 1.
    QImage GetImage(int index) const;

    void Clear() { m_images.clear(); }
    // Appends one image; answers its index.
    int AddImage(const QImage& image);
    // Replaces the images with the strip's cells of the image size, left to
    // right; a last cell cut short by the strip's end is left out. Answers
    // the number of images.
    int Load(const QImage& strip);

private:
    QSize m_size{32, 32};  // a palette button
    std::vector<QImage> m_images;
};
