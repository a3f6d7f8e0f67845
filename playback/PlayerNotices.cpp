/*
 * Delivers playback notices to the installed player hook, queuing the calls to the application's
 * thread.
 */
#include "playback/PlayerNotices.h"

#include "playback/PlayerHook.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {
template <class F> void Post(F call)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}
}  // namespace

void PlayerNotices::PostHighlight(CNoteEx* note, bool on)
{
    Post([note, on] { Hooks::Player().OnNoteHighlight(note, on); });
}

void PlayerNotices::PlayEnded()
{
    QCoreApplication* app = QCoreApplication::instance();
    // On the application's thread the timer stops before this returns; on any other thread only a
    // queued call is made.
    if (app && QThread::currentThread() == app->thread())
        Hooks::Player().KillPlayTimer();
    else
        Post([] { Hooks::Player().KillPlayTimer(); });
}
