#pragma once
// Where a drop-down of the ribbon opens: under (or beside) the element that
// opened it, moved as little as needed to lie whole on that element's screen.

#include <QPoint>
#include <QSize>

class QWidget;

namespace PopupPlacement {
// The top-left corner for a popup of the given size wanted at a global
// point: kept inside the available area of the anchor's screen; one taller
// than the room below the anchor opens above it when there is more room there.
QPoint OnScreen(const QWidget* anchor, QPoint wanted, QSize size);
// Sizes a popup and moves it to that corner. The popup is a frameless
// window (it draws a frame of its own), so its corner is its frame's.
void Place(QWidget* popup, const QWidget* anchor, QPoint wanted);
}  // namespace PopupPlacement
