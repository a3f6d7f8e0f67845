#pragma once
// Rendering helpers for the glyph and stave-symbol tests.

#include "common/TestSupport.h"
#include "model/TVQChar.h"
#include "platform/Graphics.h"

#include <QImage>
#include <QRect>

#include <functional>

namespace GlyphTest {

constexpr float kDpi = 200.0f;

// Paints on a white image of the given size in inches at kDpi.
inline QImage Render(float widthInches, float heightInches, const std::function<void(Graphics&)>& paint)
{
    return TestSupport::Paint(int(widthInches * kDpi), int(heightInches * kDpi), kDpi, paint);
}

// The bounding box of every pixel darker than the given grey, mid grey by
// default (empty when none).
inline QRect InkBounds(const QImage& image, int below = 128)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < below)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Looks the music font up under another face while it lives (one that is
// not installed stands for a machine without the font), and restores the
// face name whatever happens in a test. The face is looked up by the first
// glyph owner, so none may be alive when it is made.
class FaceName {
public:
    explicit FaceName(const QString& face) : m_previous(CTVQChar::SetFaceName(face)) {}
    ~FaceName() { CTVQChar::SetFaceName(m_previous); }
    FaceName(const FaceName&) = delete;
    FaceName& operator=(const FaceName&) = delete;

private:
    QString m_previous;
};

inline bool IsBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

}  // namespace GlyphTest
