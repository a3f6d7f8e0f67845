/*
 * Hands out each pitch slot's start within one zero-filled area, made once.
 */
#include "playback/SampleArea.h"

#include <memory>

int16_t* SampleArea::Slot(int slot)
{
    static const std::unique_ptr<int16_t[]> area(new int16_t[kSlots * kSlotValues]());
    return area.get() + size_t(slot) * kSlotValues;
}
