#pragma once
// Page geometry in inches, single precision as the score file stores it.

#include <QPointF>
#include <QRectF>

struct PointF {
    float x = 0.0f;
    float y = 0.0f;

    constexpr PointF() = default;
    constexpr PointF(float px, float py) : x(px), y(py) {}

    bool operator==(const PointF&) const = default;
    QPointF toQt() const { return QPointF(x, y); }
};

struct RectF {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr RectF() = default;
    constexpr RectF(float px, float py, float w, float h) : x(px), y(py), width(w), height(h) {}

    bool operator==(const RectF&) const = default;

    float left() const { return x; }
    float top() const { return y; }
    float right() const { return x + width; }
    float bottom() const { return y + height; }
    PointF center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    bool isEmpty() const { return width <= 0.0f || height <= 0.0f; }

    // Half-open: the left and top edges are inside, the right and bottom edges outside.
    bool contains(float px, float py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool contains(PointF p) const { return contains(p.x, p.y); }

    // Strict overlap: rectangles that only touch do not intersect.
    bool intersectsWith(const RectF& r) const
    {
        return r.x + r.width > x && r.y + r.height > y && x + width > r.x && y + height > r.y;
    }

    RectF inflated(float dx, float dy) const { return {x - dx, y - dy, width + 2 * dx, height + 2 * dy}; }
    RectF offset(float dx, float dy) const { return {x + dx, y + dy, width, height}; }
    // The smallest rectangle holding both, an empty one (a line, a point) too.
    RectF bounding(const RectF& r) const
    {
        const float l = x < r.x ? x : r.x;
        const float t = y < r.y ? y : r.y;
        return {l, t, (right() > r.right() ? right() : r.right()) - l, (bottom() > r.bottom() ? bottom() : r.bottom()) - t};
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    RectF united(const RectF& r) const
    {
        if (r.isEmpty())
            return *this;
        if (isEmpty())
            return r;
        return bounding(r);
    }

    QRectF toQt() const { return QRectF(x, y, width, height); }
    static RectF fromQt(const QRectF& r)
    {
        return {float(r.x()), float(r.y()), float(r.width()), float(r.height())};
    }
};
