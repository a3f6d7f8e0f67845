/*
 * Keeps the settings hook in a HookSlot that AppSettings reads and SetAppSettings replaces.
 */
#include "document/AppSettingsHook.h"

#include "platform/HookSlot.h"

namespace {
HookSlot<AppSettingsHook> g_slot;
}  // namespace

namespace Hooks {
AppSettingsHook& AppSettings()
{
    return g_slot.Get();
}
void SetAppSettings(AppSettingsHook* settings)
{
    g_slot.Set(settings);
}
}  // namespace Hooks
