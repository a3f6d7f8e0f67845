/*
 * Holds the installed main frame in one file-local slot that the Hooks functions read and set.
 */
#include "document/MainFrameHook.h"

#include "platform/HookSlot.h"

namespace {
HookSlot<MainFrameHook> g_slot;
}  // namespace

namespace Hooks {
MainFrameHook& MainFrame()
{
    return g_slot.Get();
}
void SetMainFrame(MainFrameHook* frame)
{
    g_slot.Set(frame);
}
}  // namespace Hooks
