#include "model/PaletteHook.h"

namespace {
PaletteHook g_defaultPalettes;
PaletteHook* g_palettes = &g_defaultPalettes;
}  // namespace

namespace Hooks {
PaletteHook& Palettes()
{
    return *g_palettes;
}
void SetPalettes(PaletteHook* palettes)
{
    g_palettes = palettes ? palettes : &g_defaultPalettes;
}
}  // namespace Hooks
