#pragma once
// A score view's zoom as its document sets it: the zoom stored with the
// score, or the page width when the paper changes. The view reads its zoom
// back through its canvas.

class ViewZoomHook {
public:
    virtual ~ViewZoomHook() = default;
    virtual void SetZoom(float) {}
    virtual void SetFitToWidth(bool) {}
    virtual void Update() {}  // re-fit scroll sizes and repaint
};
