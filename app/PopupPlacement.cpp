#include "app/PopupPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace PopupPlacement {

QPoint OnScreen(const QWidget* anchor, QPoint wanted, QSize size)
{
    const QScreen* screen = anchor ? anchor->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(wanted);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    const QRect room = screen->availableGeometry();
    QPoint corner = wanted;
    if (anchor && corner.y() + size.height() > room.bottom() + 1) {
        // Above the anchor when it does not fit below and there is more room above.
        const int anchorTop = anchor->mapToGlobal(QPoint(0, 0)).y();
        if (anchorTop - room.top() > room.bottom() + 1 - wanted.y())
            corner.setY(anchorTop - size.height());
    }
    corner.setX(std::max(room.left(), std::min(corner.x(), room.right() + 1 - size.width())));
    corner.setY(std::max(room.top(), std::min(corner.y(), room.bottom() + 1 - size.height())));
    return corner;
}

void Place(QWidget* popup, const QWidget* anchor, QPoint wanted)
{
    if (!popup)
        return;
    // Sized as it will show: styled, with its layout settled.
    popup->ensurePolished();
    if (QLayout* layout = popup->layout())
        layout->activate();
    popup->adjustSize();
    popup->move(OnScreen(anchor, wanted, popup->size()));
}

}  // namespace PopupPlacement
