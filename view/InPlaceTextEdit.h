#pragma once
// The edit control in which the user types a text area's text in place: a
// multi-line child control of the score view without a frame or scroll
// bars, whose lines do not wrap (it scrolls sideways as the user types),
// with a white background, the area's text colour and its alignment. The
// control belongs to the view's window: when the window goes first, this
// object finds the control gone and leaves it be, keeping the text it last
// held so that nothing typed is lost.

#include "platform/InPlaceEdit.h"

#include "view/TVQEdit.h"

#include <QPointer>

#include <functional>

class CTVQObj;

class InPlaceTextEdit : public InPlaceEdit {
public:
    // Made shown, with an empty rectangle, for the owner text area.
    InPlaceTextEdit(QWidget* parent, CTVQObj* owner, int alignment);
    ~InPlaceTextEdit() override;

    QString GetText() const override;
    void SetText(const QString& text) override;
    void SetFont(const LogFont& font, bool redraw) override;
    void SetTextColour(uint32_t colour) override;
    void Place(const QRect& client, bool top) override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void SetFocus() override;

    CTVQEdit* GetControl() const { return m_control; }
    // Called whenever the user changes the text (not when SetText does).
    void SetOnEdited(std::function<void()> onEdited) { m_onEdited = std::move(onEdited); }

private:
    QPointer<CTVQEdit> m_control;
    QString m_lastText;
    std::function<void()> m_onEdited;
};
