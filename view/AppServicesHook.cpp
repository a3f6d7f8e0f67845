/*
 * Holds the installed AppServicesHook in a single HookSlot, which AppServices reads and
 * SetAppServices replaces.
 */
#include "view/AppServicesHook.h"

#include "platform/HookSlot.h"

namespace {
HookSlot<AppServicesHook> g_slot;
}  // namespace

namespace Hooks {
AppServicesHook& AppServices()
{
    return g_slot.Get();
}
void SetAppServices(AppServicesHook* services)
{
    g_slot.Set(services);
}
}  // namespace Hooks
