#include "playback/PlayerHook.h"

namespace {
PlayerHook g_defaultPlayer;
PlayerHook* g_player = &g_defaultPlayer;
}  // namespace

namespace Hooks {
PlayerHook& Player()
{
    return *g_player;
}
void SetPlayer(PlayerHook* player)
{
    g_player = player ? player : &g_defaultPlayer;
}
}  // namespace Hooks
