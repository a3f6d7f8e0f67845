#pragma once
// The process-wide sample area: nine slots of 1 MiB, one per pitch slot
// (0 Low G to 8 High A), holding the current instrument's samples as 16-bit
// values. The note records of a play sequence point at the start of their
// slot; the sample loaders write into the slots.

#include <cstddef>
#include <cstdint>

namespace SampleArea {
constexpr int kSlots = 9;
constexpr size_t kSlotBytes = 1048576;
constexpr size_t kSlotValues = kSlotBytes / 2;

// The start of a slot (0 to 8); the area is made, silent, on first use.
int16_t* Slot(int slot);
}  // namespace SampleArea
