#pragma once
// The drawing surface every score object draws on: a QPainter seen in page
// units of one inch, scaled by the page scale (the zoom), over a device of a
// given resolution. Pens are given in inches and never drawn thinner than one
// device pixel; paths, brushes, clip and text follow the same model.
//
// Device coordinates are the painter's coordinates before any transform (the
// pixels of a QImage, the printable area of a printer); the dpi given to the
// surface says how many of them make an inch, so a test can draw on a 96-dpi
// image and printing on the printer's resolution.
//
// Page point p lands on the device at (p + origin) * pageScale * dpi, where
// the origin is the sum of TranslateTransform calls (inches).

#include "platform/Geometry.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <utility>
#include <vector>

class QPainter;
class QPen;
class QBrush;

using Argb = uint32_t;  // 0xAARRGGBB

// HighQuality and AntiAlias turn antialiasing on; Default and None turn it off.
enum class SmoothingMode { Default, None, HighQuality, AntiAlias };
// Dash lengths are in pen widths and dashes have flat ends: Dash 3 on 1 off,
// Dot 1 on 1 off, DashDot 3 on 1 off 1 on 1 off.
enum class DashStyle { Solid, Dash, Dot, DashDot };
// Percent20: an 8 x 8 device-pixel pattern of 13 foreground pixels (the 13
// lowest cells of the 8 x 8 ordered-dither matrix), aligned to the device
// origin so it neither scales with the zoom nor shifts with scrolling.
enum class HatchStyle { Percent20 };
enum class TextAlign { Near, Center, Far };

struct Pen {
    Argb color = 0xFF000000;
    float width = 0.0f;  // inches; anything below one device pixel draws one pixel wide
    DashStyle dash = DashStyle::Solid;
    bool inset = false;  // a rectangle's outline is drawn inside its edges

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

// A path in page inches. Every Add starts a figure of its own, so lines never
// join up into an area. Filling and IsVisible use the alternate (even-odd)
// rule: overlapping closed figures cancel each other out.
class GraphicsPath {
public:
    void Reset();
    bool IsEmpty() const;
    void StartFigure();  // kept for callers: every Add starts a new figure anyway
    void CloseFigure();
    void AddLine(PointF a, PointF b);  // each line is a figure of its own, enclosing nothing
    void AddRectangle(const RectF& r);
    void AddEllipse(const RectF& r);
    void AddBezier(PointF p1, PointF c1, PointF c2, PointF p2);
    void AddPath(const GraphicsPath& other);
    void Transform(const QTransform& matrix);
    RectF GetBounds() const;
    bool IsVisible(PointF p) const;  // inside the filled area (even-odd)

    // The outline of one character of a font family at an em size in
    // inches, placed centred on a point:
    //   x: the advance width is centred on centre.x
    //      (the glyph origin lies at centre.x - advance / 2);
    //   y: the line box, ascent plus descent as the font reports them, is
    //      centred on centre.y (the baseline lies at
    //      centre.y + (ascent - descent) / 2).
    // Nothing is clipped. Answers false and adds nothing when the family is
    // not installed (no other family stands in), when it has no glyph for
    // the code, for code 0, and for an em size that is not positive.
    bool AddGlyph(const QString& family, char16_t code, float emInches, PointF centre);

    // The outline of a one-line text in a family at an em size in inches,
    // with the top-left corner of its line box at origin and no padding.
    // Answers false and adds nothing when the family is not installed.
    bool AddString(const QString& family, const QString& text, float emInches, PointF origin);

    // The whole path. A glyph's outline joins it only when it is asked for:
    // a fill that draws the glyphs whole never needs it.
    const QPainterPath& qt() const;
    Qt::FillRule fillRule() const { return m_path.fillRule(); }

    // The glyphs the path holds whole (added by AddGlyph, carried through
    // AddPath and Transform), each as its reference outline (GlyphOutlines)
    // placed in page inches, and everything else the path holds: a fill
    // may draw the glyphs from pictures and fill only the rest.
    struct PlacedGlyph {
        QString family;
        char16_t code;
        QTransform toPage;
    };
    const std::vector<PlacedGlyph>& glyphs() const { return m_glyphs; }
    const QPainterPath& other() const { return m_other; }

private:
    // The path with the outlines of every glyph in it.
    QPainterPath& built() const;
    // The rest of the path, to be changed (the whole path is built again
    // when next asked for).
    QPainterPath& changeOther();

    mutable QPainterPath m_path;
    mutable bool m_pathBuilt = true;  // m_path holds the rest and every glyph
    std::vector<PlacedGlyph> m_glyphs;
    QPainterPath m_other;
};

class Graphics {
public:
    enum Mode { Screen = 0, PrintPreview = 1, Printing = 2 };

    // dpi is the device resolution; the painter is not owned and must be
    // active. The surface saves the painter's state and gives it back when
    // it is destroyed.
    Graphics(QPainter* painter, float dpiX, float dpiY, int mode = Screen);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    QPainter* painter() const { return m_painter; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    float GetDpiX() const { return m_dpiX; }
    float GetDpiY() const { return m_dpiY; }

    // Page unit is always the inch; the page scale is the zoom. A scale that
    // is not positive is refused and the old one kept.
    float GetPageScale() const { return m_pageScale; }
    void SetPageScale(float scale);
    // Moves the page origin, in inches (scrolling, page offsets). Kept in
    // double precision, so a scroll by whole pixels moves everything by
    // whole pixels and pictures of glyphs stay valid.
    void TranslateTransform(double dx, double dy);
    void ResetTransform();
    // One device pixel in page inches (the page scale only, never the translation).
    float PixelSizeInInches() const;
    PointF DeviceToPage(QPointF device) const;
    QPointF PageToDevice(PointF page) const;
    QTransform PageToDeviceTransform() const;

    void SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }

    // Clip, given in page inches. Like a device clip it stays where it was
    // put on the device when the transform changes later.
    void SetClip(const RectF& r);
    void IntersectClip(const RectF& r);
    void ResetClip();
    // The clip intersected with the device, in page inches.
    RectF GetClipBounds() const;
    // Whether any part of the rectangle is inside the clip and the device;
    // an empty rectangle is never visible, an edge touching is not enough.
    bool IsVisible(const RectF& r) const;

    void DrawLine(const Pen& pen, PointF a, PointF b);
    void DrawRectangle(const Pen& pen, const RectF& r);
    void FillRectangle(const Brush& brush, const RectF& r);
    void DrawEllipse(const Pen& pen, const RectF& r);
    void FillEllipse(const Brush& brush, const RectF& r);
    void DrawPath(const Pen& pen, const GraphicsPath& path);
    void FillPath(const Brush& brush, const GraphicsPath& path);

    // Text in a layout rectangle (inches) at an em size in inches; the font
    // gives the family (the generic sans-serif family when it is not
    // installed), weight, italic, underline and strike-out, its own size is
    // ignored. The text wraps at the layout width and is clipped to the
    // rectangle when it does not fit; a layout of zero width or height sets
    // no bound in that direction (alignment is then about the edge).
    void DrawString(const QString& text, const QFont& font, float emInches, Argb color,
                    const RectF& layout, TextAlign horizontal = TextAlign::Near,
                    TextAlign vertical = TextAlign::Near);
    // The unwrapped size of a text at an em size: the widest line's advance
    // by the number of lines times the line spacing, at (0, 0).
    static RectF MeasureString(const QString& text, const QFont& font, float emInches);
    // The size a text takes as DrawString lays it out in a layout of that
    // width (wrapped at it; a word wider than it makes the size wider).
    static RectF MeasureString(const QString& text, const QFont& font, float emInches, float wrapWidth);

    // The measured width of one character of a family at an em size in
    // inches, the one definition of a glyph's width that layout relies on:
    //     width = advance + emInches / 3
    // (the unhinted advance width, plus a padding of one sixth of the em on
    // each side). 0 when AddGlyph would add nothing (family not installed,
    // no glyph for the code, code 0, em not positive).
    static float MeasureGlyphWidth(const QString& family, char16_t code, float emInches);

    // The image scaled into the rectangle (smooth scaling).
    void DrawImage(const QImage& image, const RectF& r);

    // Save and Restore nest; they keep transform, clip and smoothing.
    void Save();
    void Restore();

private:
    void applyTransform();
    void applyClip();
    QRectF deviceBounds() const;
    float minPenWidth() const;
    QPen qtPen(const Pen& pen) const;
    void strokePath(const Pen& pen, const QPainterPath& path);
    void fillPath(const Brush& brush, const QPainterPath& path);
    bool fillPixelLine(const Pen& pen, PointF a, PointF b);
    bool canDrawGlyphPictures(const Brush& brush) const;
    void startGlyphBoxes(const QRectF& other);
    bool addGlyphBox(const QRectF& box);
    bool fillGlyphsFromPictures(const Brush& brush, const GraphicsPath& path);
    bool fillGlyphsAsText(const Brush& brush, const GraphicsPath& path);

    QPainter* m_painter;
    float m_dpiX;
    float m_dpiY;
    int m_mode;
    float m_pageScale = 1.0f;
    double m_originX = 0.0;
    double m_originY = 0.0;
    SmoothingMode m_smoothing = SmoothingMode::Default;
    bool m_hasClip = false;
    QRectF m_clipDevice;  // the clip in device coordinates
    struct State {
        float pageScale;
        double originX, originY;
        SmoothingMode smoothing;
        bool hasClip;
        QRectF clipDevice;
    };
    std::vector<State> m_saved;
    std::vector<std::pair<QImage, QPoint>> m_pictures;  // scratch for fillGlyphsFromPictures
    std::vector<QRectF> m_glyphBoxes;  // scratch for the glyph fills' overlap test
};
