/*
 * Holds the installed recent-files hook in one file-wide slot, read and replaced through the Hooks
 * functions.
 */
#include "platform/RecentFilesHook.h"

#include "platform/HookSlot.h"

namespace {
HookSlot<RecentFilesHook> g_slot;
}  // namespace

namespace Hooks {
RecentFilesHook& RecentFiles()
{
    return g_slot.Get();
}
void SetRecentFiles(RecentFilesHook* files)
{
    g_slot.Set(files);
}
}  // namespace Hooks
