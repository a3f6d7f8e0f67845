/*
 * Runs a mouse drag through an application-wide event filter while the client widget holds the
 * mouse grab. Start grabs the mouse and installs the filter. eventFilter sends moves and the final
 * left release through DoStep to the step callback. It ends the drag on a right press, a key, the
 * window deactivating or hiding, or a lost grab. Finish removes the filter, releases the grab and
 * calls the finish callback; m_active makes any later Finish do nothing.
 */
#include "view/ViewDragLoop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

ViewDragLoop::ViewDragLoop(QWidget* client, Keys keys, Step step)
    : m_client(client), m_keys(keys), m_step(std::move(step))
{
}

ViewDragLoop::~ViewDragLoop()
{
    if (m_active) {
        // With the callback cleared, Finish here only removes the filter and releases the grab.
        m_onFinished = nullptr;  // the owner is going away
        Finish();
    }
}

bool ViewDragLoop::Start()
{
    // Refuses when already running, when the client widget is gone, or when any widget already
    // holds the grab.
    if (m_active || !m_client || QWidget::mouseGrabber())
        return false;
    m_client->grabMouse();
    m_active = true;
    qApp->installEventFilter(this);
    return true;
}

static QPoint ClientPoint(const QMouseEvent* event)
{
    // Mouse positions travel as signed 16-bit client coordinates.
    const QPoint p = event->position().toPoint();
    // Casting to int16_t wraps large values, so x = 40000 becomes -25536.
    return QPoint(int16_t(p.x()), int16_t(p.y()));
}

bool ViewDragLoop::eventFilter(QObject* watched, QEvent* event)
{
    // While the release is being re-sent, the client must receive it without the filter catching
    // it again.
    if (!m_active || m_dispatching)
        return false;
    if (!m_client || QWidget::mouseGrabber() != m_client) {
        Finish();
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        if (watched != m_client)
            return false;
        DoStep(ClientPoint(static_cast<QMouseEvent*>(event)));
        return true;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched != m_client || mouse->button() != Qt::LeftButton)
            return false;
        DoStep(ClientPoint(mouse));
        if (m_dispatchRelease) {
            m_dispatching = true;
            // The client's handler may delete this loop; the guard detects that, so no member is
            // touched afterwards.
            QPointer<ViewDragLoop> self(this);
            QApplication::sendEvent(m_client, event);
            if (!self)
                return true;
            m_dispatching = false;
        }
        Finish();
        return true;
    }
    case QEvent::MouseButtonPress:
        if (watched != m_client || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
            return false;
        Finish();
        return true;
    case QEvent::ShortcutOverride:
        // Taken as the drag's own key: it arrives as a key press below
        // instead of running a shortcut.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const bool escape = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        // Escape under EscapeEnds gives true == true, and any other key under EscapeIgnored gives
        // false == false; both cases finish. Every key is consumed either way.
        if (escape == (m_keys == Keys::EscapeEnds))
            Finish();
        return true;
    }
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        if (watched == m_client || watched == m_client->window())
            Finish();
        return false;
    default:
        return false;
    }
}

void ViewDragLoop::DoStep(QPoint client)
{
    // Only before the first step is the press point skipped; an unset press point never compares
    // equal, so the first move always steps.
    if (!m_stepped && m_pressPoint == client)
        return;
    m_stepped = true;
    m_step(client);
}

void ViewDragLoop::Finish()
{
    if (!m_active)
        return;
    m_active = false;
    qApp->removeEventFilter(this);
    if (m_client && QWidget::mouseGrabber() == m_client)
        m_client->releaseMouse();
    // m_active is already false, so a Finish reached from inside the callback returns at once.
    if (auto onFinished = std::move(m_onFinished))
        onFinished();
}
