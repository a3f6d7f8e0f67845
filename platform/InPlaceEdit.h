#pragma once
// The edit control a text area hosts over itself so that the user types its
// text in place: a multi-line child control of the score view, with a white
// background and the area's text colour. Score objects know it only through
// this interface; the score view makes the real control. Rectangles are
// client pixels of the view.

#include "platform/LogFont.h"

#include <QRect>
#include <QString>

#include <cstdint>

class InPlaceEdit {
public:
    // The text alignment the control is made with.
    enum Alignment { Left = 0, Centre = 1, Right = 2 };

    virtual ~InPlaceEdit() = default;  // destroys the control

    virtual QString GetText() const = 0;
    virtual void SetText(const QString& text) = 0;
    // A font made from the description: |height| logical pixels of the
    // view, the face (a sans-serif face when it is not installed), bold for
    // weight 700, italic, underline and strike-out. redraw: repaint now.
    virtual void SetFont(const LogFont& font, bool redraw) = 0;
    // The text colour as 0x00BBGGRR (red in the low byte).
    virtual void SetTextColour(uint32_t colour) = 0;
    // Moves the control over a client rectangle of the view, to the top
    // (true) or the bottom of the view's child controls, without activating
    // it and without changing whether it is shown.
    virtual void Place(const QRect& client, bool top) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    // Gives the control the keyboard focus.
    virtual void SetFocus() = 0;
};
