#pragma once
// An array of note objects (notes and gracenote movements) that bar code and
// playback fill and sort from left to right. It does not own its elements.

#include <vector>

class CNoteBase;

class CNoteArray : public std::vector<CNoteBase*> {
public:
    // qsort-style comparison of the left edges of two objects' rectangles:
    // -1, 1, or 0 when they are equal or cannot be compared (not a number).
    static int CompareByPosition(const CNoteBase* a, const CNoteBase* b);

    // Left to right by CompareByPosition, objects without a position (not a
    // number) last. The sort is stable: equal positions keep their order.
    void SortByPosition();
};
