/*
 * One file-local slot holds the installed hook; Player reads it and SetPlayer replaces it.
 */
#include "playback/PlayerHook.h"

#include "platform/HookSlot.h"

namespace {
HookSlot<PlayerHook> g_slot;
}  // namespace

namespace Hooks {
PlayerHook& Player()
{
    return g_slot.Get();
}
void SetPlayer(PlayerHook* player)
{
    g_slot.Set(player);
}
}  // namespace Hooks
