#include "platform/GlyphRasteriser.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
struct Library {
    FT_Library library = nullptr;
    Library()
    {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    ~Library()
    {
        if (library)
            FT_Done_FreeType(library);
    }
};

FT_Library TheLibrary()
{
    static Library instance;
    return instance.library;
}

// A premultiplied colour times a coverage of 0..255, each channel rounded
// as the paint engine's blending rounds it.
uint Scaled(uint color, uint coverage)
{
    uint redBlue = (color & 0xff00ff) * coverage;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint alphaGreen = ((color >> 8) & 0xff00ff) * coverage;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return alphaGreen | redBlue;
}

struct Target {
    QImage* image;
    uint color;  // premultiplied
    int roundUp;  // 1 to round a coverage up, as the paint engine does for the outline's turn
};

void Spans(int y, int count, const FT_Span* spans, void* user)
{
    const Target& target = *static_cast<Target*>(user);
    if (y < 0 || y >= target.image->height())
        return;
    uint* line = reinterpret_cast<uint*>(target.image->scanLine(y));
    for (const FT_Span* span = spans; span < spans + count; ++span) {
        const uint coverage = std::min(255u, uint(span->coverage) + uint(target.roundUp));
        const uint value = coverage == 255 ? target.color : Scaled(target.color, coverage);
        const int end = std::min(span->x + int(span->len), target.image->width());
        for (int x = std::max(0, int(span->x)); x < end; ++x)
            line[x] = value;
    }
}

// Whether the polygons turn the way whose coverage the paint engine rounds
// up: it takes the area under a pixel as negative for that turn and rounds
// it down, where FreeType rounds it the other way.
bool RoundsUp(const GlyphRasteriser::Polygons& polygons)
{
    double twiceArea = 0.0;
    size_t first = 0;
    for (int end : polygons.ends) {
        for (size_t i = first; i <= size_t(end); ++i) {
            const QPointF& a = polygons.points[i];
            const QPointF& b = polygons.points[i == size_t(end) ? first : i + 1];
            twiceArea += a.x() * b.y() - b.x() * a.y();
        }
        first = size_t(end) + 1;
    }
    return twiceArea > 0.0;
}

// A coordinate on the rasteriser's grid of 1/64 pixel, rounded as the
// paint engine rounds it.
FT_Pos Grid(qreal v)
{
    return FT_Pos(std::floor(v * 64.0 + 0.5));
}
}  // namespace

bool GlyphRasteriser::Fill(const Polygons& polygons, QPointF offset, Qt::FillRule rule, Argb color, QImage& image)
{
    // An outline numbers its points and contours in shorts.
    constexpr size_t kMaxPoints = std::numeric_limits<short>::max();
    FT_Library library = TheLibrary();
    if (!library || polygons.points.size() > kMaxPoints || polygons.ends.size() > kMaxPoints
        || image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    static std::vector<FT_Vector> points;
    static std::vector<char> tags;
    static std::vector<short> ends;
    points.resize(polygons.points.size());
    tags.assign(polygons.points.size(), FT_CURVE_TAG_ON);
    ends.assign(polygons.ends.begin(), polygons.ends.end());
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {Grid(polygons.points[i].x() + offset.x()), Grid(polygons.points[i].y() + offset.y())};

    FT_Outline outline{};
    outline.n_points = short(points.size());
    outline.n_contours = short(ends.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
    outline.flags = rule == Qt::OddEvenFill ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;

    // Spans straight into the image, rows numbered as the outline's y (the
    // device's, downwards), clipped to the image.
    Target target{&image, qPremultiply(color), RoundsUp(polygons) ? 1 : 0};
    FT_Raster_Params params{};
    params.source = &outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = Spans;
    params.user = &target;
    params.clip_box = {0, 0, image.width(), image.height()};
    return FT_Outline_Render(library, &outline, &params) == 0;
}
