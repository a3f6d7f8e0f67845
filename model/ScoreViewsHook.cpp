/*
 * Views reads, and SetViews replaces, the hook kept in one file-level slot.
 */
#include "model/ScoreViewsHook.h"

#include "platform/HookSlot.h"

namespace {
HookSlot<ScoreViewsHook> g_slot;
}  // namespace

namespace Hooks {
ScoreViewsHook& Views()
{
    return g_slot.Get();
}
void SetViews(ScoreViewsHook* views)
{
    g_slot.Set(views);
}
}  // namespace Hooks
