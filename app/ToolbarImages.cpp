#include "app/ToolbarImages.h"

QImage ToolbarImages::GetImage(int index) const
{
    return index >= 0 && index < GetCount() ? m_images[size_t(index)] : QImage();
}

int ToolbarImages::Load(const QImage& strip)
{
    m_images.clear();
    if (strip.isNull() || m_size.isEmpty())
        return 0;
    const QImage argb = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A strip lower than the image size leaves the rest of each cell transparent.
    for (int x = 0; x + m_size.width() <= argb.width(); x += m_size.width())
        m_images.push_back(argb.copy(x, 0, m_size.width(), m_size.height()));
    return GetCount();
}

int ToolbarImages::AddImage(const QImage& image)
{
    m_images.push_back(image);
    return GetCount() - 1;
}
