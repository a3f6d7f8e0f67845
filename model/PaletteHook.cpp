/*
 * Keeps the installed palette hook in one slot that Palettes reads and SetPalettes replaces.
 */
#include "model/PaletteHook.h"

#include "platform/HookSlot.h"

namespace {
HookSlot<PaletteHook> g_slot;
}  // namespace

namespace Hooks {
PaletteHook& Palettes()
{
    return g_slot.Get();
}
void SetPalettes(PaletteHook* palettes)
{
    g_slot.Set(palettes);
}
}  // namespace Hooks
