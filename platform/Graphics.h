#pragma once
// The drawing surface every score object draws on: a QPainter seen in page
// units of one inch, scaled by the page scale (the zoom), over a device of a
// given resolution. Pens are given in inches and never drawn thinner than one
// device pixel; paths, brushes, clip and text follow the same model.

#include "platform/Geometry.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <vector>

class QPainter;

using Argb = uint32_t;  // 0xAARRGGBB

enum class SmoothingMode { Default, None, HighQuality, AntiAlias };
enum class DashStyle { Solid, Dash, Dot, DashDot };
enum class HatchStyle { Percent20 };  // the pattern is defined in device pixels
enum class TextAlign { Near, Center, Far };

struct Pen {
    Argb color = 0xFF000000;
    float width = 0.0f;  // inches
    DashStyle dash = DashStyle::Solid;

    Pen() = default;
    Pen(Argb c, float w, DashStyle d = DashStyle::Solid) : color(c), width(w), dash(d) {}
};

struct Brush {
    enum Kind { Solid, Hatch };
    Kind kind = Solid;
    Argb color = 0xFF000000;       // solid colour, or the hatch foreground
    Argb background = 0xFFFFFFFF;  // hatch background
    HatchStyle hatch = HatchStyle::Percent20;

    Brush() = default;
    explicit Brush(Argb c) : color(c) {}
    static Brush HatchBrush(HatchStyle style, Argb fore, Argb back)
    {
        Brush b(fore);
        b.kind = Hatch;
        b.hatch = style;
        b.background = back;
        return b;
    }
};

// A path in page inches.
class GraphicsPath {
public:
    void Reset();
    bool IsEmpty() const;
    void StartFigure();
    void CloseFigure();
    void AddLine(PointF a, PointF b);  // each line is a figure of its own
    void AddRectangle(const RectF& r);
    void AddEllipse(const RectF& r);
    void AddBezier(PointF p1, PointF c1, PointF c2, PointF p2);
    void AddPath(const GraphicsPath& other);
    void Transform(const QTransform& matrix);
    RectF GetBounds() const;
    bool IsVisible(PointF p) const;  // inside the filled area (winding)

    // The outline of one character of a font family, at an em size in
    // inches, placed centred on a point: the advance width centred
    // horizontally, the line box (ascent plus descent) centred vertically.
    // Answers false (and adds nothing) when the family is not installed.
    bool AddGlyph(const QString& family, char16_t code, float emInches, PointF centre);

    const QPainterPath& qt() const { return m_path; }

private:
    QPainterPath m_path;
};

class Graphics {
public:
    enum Mode { Screen = 0, PrintPreview = 1, Printing = 2 };

    // dpi is the device resolution; the painter is not owned.
    Graphics(QPainter* painter, float dpiX, float dpiY, int mode = Screen);
    ~Graphics();

    QPainter* painter() const { return m_painter; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    float GetDpiX() const { return m_dpiX; }
    float GetDpiY() const { return m_dpiY; }

    // Page unit is always the inch; the page scale is the zoom.
    float GetPageScale() const { return m_pageScale; }
    void SetPageScale(float scale);
    // Moves the page origin, in inches (scrolling, page offsets).
    void TranslateTransform(float dx, float dy);
    void ResetTransform();
    // One device pixel in page inches (independent of the translation).
    float PixelSizeInInches() const;

    void SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }

    // Clip, in page inches.
    void SetClip(const RectF& r);
    void IntersectClip(const RectF& r);
    void ResetClip();
    RectF GetClipBounds() const;
    // Whether any part of the rectangle is inside the clip and the device.
    bool IsVisible(const RectF& r) const;

    void DrawLine(const Pen& pen, PointF a, PointF b);
    void DrawRectangle(const Pen& pen, const RectF& r);
    void FillRectangle(const Brush& brush, const RectF& r);
    void DrawEllipse(const Pen& pen, const RectF& r);
    void FillEllipse(const Brush& brush, const RectF& r);
    void DrawPath(const Pen& pen, const GraphicsPath& path);
    void FillPath(const Brush& brush, const GraphicsPath& path);

    // Text in a layout rectangle (inches); the font's size is in points.
    void DrawString(const QString& text, const QFont& font, Argb color, const RectF& layout,
                    TextAlign horizontal = TextAlign::Near, TextAlign vertical = TextAlign::Near);
    RectF MeasureString(const QString& text, const QFont& font) const;
    // The measured width of one character of a family at an em size in
    // inches: the one definition of a glyph's width that layout relies on.
    static float MeasureGlyphWidth(const QString& family, char16_t code, float emInches);

    void DrawImage(const QImage& image, const RectF& r);

    void Save();
    void Restore();

private:
    void applyTransform();
    QPen qtPen(const Pen& pen) const;
    QBrush qtBrush(const Brush& brush) const;

    QPainter* m_painter;
    float m_dpiX;
    float m_dpiY;
    int m_mode;
    float m_pageScale = 1.0f;
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    SmoothingMode m_smoothing = SmoothingMode::Default;
    bool m_hasClip = false;
    RectF m_clip;
    struct State {
        float pageScale, originX, originY;
        SmoothingMode smoothing;
        bool hasClip;
        RectF clip;
    };
    std::vector<State> m_saved;
};
