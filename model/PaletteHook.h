#pragma once
// The palettes of movements as the score view reaches them: one combined
// list of the palettes' items, kept by the main frame. It installs itself;
// tests install fakes. Until then the palettes are empty.

class CNoteBase;

class PaletteHook {
public:
    virtual ~PaletteHook() = default;
    // The template of an entry (null outside the list), and the combined
    // index of the item chosen in the gallery of an insert command, whose
    // button then shows the item (-1 for none).
    virtual CNoteBase* GetPaletteTemplate(int /*combinedIndex*/) const { return nullptr; }
    virtual int ChoosePaletteItem(int /*insertCommandId*/) { return -1; }
};

namespace Hooks {
PaletteHook& Palettes();
void SetPalettes(PaletteHook* palettes);  // null restores the default
}  // namespace Hooks
