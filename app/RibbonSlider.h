#pragma once
// A ribbon slider of a given width, optionally with zoom buttons (- and +)
// that move it one step. Its command runs whenever the position changes by
// the user's hand; SetPos moves it silently.

#include "app/RibbonElement.h"

class QSlider;
class QToolButton;

class RibbonSlider : public RibbonElement {
public:
    RibbonSlider(int id, int width);

    void SetZoomButtons(bool on = true);
    bool HasZoomButtons() const { return m_bZoomButtons; }
    void SetRange(int min, int max);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetStep(int step);
    void SetPos(int pos);
    int GetPos() const;
    int GetWidth() const { return m_nWidth; }
    QSlider* GetSlider() const { return m_pSlider; }
    bool IsLarge() const override { return false; }

private:
    int m_nWidth;
    bool m_bZoomButtons = false;
    QSlider* m_pSlider;
    QToolButton* m_pMinus;
    QToolButton* m_pPlus;
};
