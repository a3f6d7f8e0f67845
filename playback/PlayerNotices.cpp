#include "playback/PlayerNotices.h"

#include "platform/Hooks.h"

#include <QCoreApplication>
#include <QMetaObject>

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

void PlayerNotices::PostPlayEnded()
{
    Post([] { Hooks::MainFrame().KillPlayTimer(); });
}
