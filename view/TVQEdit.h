#pragma once
// The edit control a text area puts over itself so that the user types its
// text in place, as a child control of the score view. It paints a white
// background and the text in the colour its text area gives it, and it never
// shows a text menu of its own: a context-menu request goes on to its parent,
// the score view, whose own context menu answers it.

#include <QBrush>
#include <QTextEdit>

#include <cstdint>

class CTVQObj;
class QContextMenuEvent;

class CTVQEdit : public QTextEdit {
public:
    // owner: the text area that makes the control; not owned.
    CTVQEdit(CTVQObj* owner, QWidget* parent);
    ~CTVQEdit() override;

    // The text colour as 0x00BBGGRR (red in the low byte); black at first.
    void SetTextColour(uint32_t colour);
    uint32_t GetTextColour() const { return m_textColour; }
    CTVQObj* GetOwner() const { return m_pOwner; }

    // Paints with the background brush and the text colour.
    void CtlColor();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The control's mouse input stays its own: none of it goes on to the
    // view, which hears of presses through its parent notification.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The request goes to the parent as its own, at the same point.
    void OnContextMenu(QContextMenuEvent* event);

    QBrush m_backgroundBrush{Qt::white};
    uint32_t m_textColour = 0;
    CTVQObj* m_pOwner;
};
