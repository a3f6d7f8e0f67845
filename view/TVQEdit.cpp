/*
 * Paints the in-place text editor and routes its input: the colour setters rebuild the palette
 * through CtlColor. A context-menu request is accepted and re-sent to the parent widget at the
 * mapped point. Mouse events are handled by QTextEdit and then accepted, so none reaches the
 * parent.
 */
#include "view/TVQEdit.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>

CTVQEdit::CTVQEdit(CTVQObj* owner, QWidget* parent) : QTextEdit(parent), m_pOwner(owner)
{
    // Sets the palette before the first paint: white background, black text.
    CtlColor();
}

CTVQEdit::~CTVQEdit() = default;

void CTVQEdit::SetTextColour(uint32_t colour)
{
    m_textColour = colour;
    CtlColor();
}

void CTVQEdit::CtlColor()
{
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Base, m_backgroundBrush);
    // The colour is 0x00BBGGRR, so 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    palette.setColor(QPalette::Text, QColor(int(m_textColour & 0xFF), int((m_textColour >> 8) & 0xFF),
                                            int((m_textColour >> 16) & 0xFF)));
    setPalette(palette);
}

void CTVQEdit::contextMenuEvent(QContextMenuEvent* event)
{
    OnContextMenu(event);
}

void CTVQEdit::OnContextMenu(QContextMenuEvent* event)
{
    // Accepted even when there is no parent, so the control never shows a menu of its own.
    event->accept();
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // The position moves into the parent's coordinates; the global position stays as it is.
    QContextMenuEvent handedOver(event->reason(), mapToParent(event->pos()), event->globalPos(), event->modifiers());
    QCoreApplication::sendEvent(parent, &handedOver);
}

void CTVQEdit::mousePressEvent(QMouseEvent* event)
{
    QTextEdit::mousePressEvent(event);
    // Accepting after the base handler keeps the event from propagating to the parent, even where
    // QTextEdit ignored it.
    event->accept();
}

void CTVQEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    event->accept();
}

void CTVQEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTextEdit::mouseDoubleClickEvent(event);
    event->accept();
}

void CTVQEdit::mouseMoveEvent(QMouseEvent* event)
{
    QTextEdit::mouseMoveEvent(event);
    event->accept();
}
