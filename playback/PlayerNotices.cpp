#include "playback/PlayerNotices.h"

#include "platform/Hooks.h"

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
    Post([note, on] { Hooks::MainFrame().OnNoteHighlight(note, on); });
}

void PlayerNotices::PlayEnded()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        Hooks::MainFrame().KillPlayTimer();
    else
        Post([] { Hooks::MainFrame().KillPlayTimer(); });
}
