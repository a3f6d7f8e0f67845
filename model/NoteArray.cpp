#include "model/NoteArray.h"

#include "model/NoteBase.h"

#include <algorithm>
#include <cmath>

int CNoteArray::CompareByPosition(const CNoteBase* a, const CNoteBase* b)
{
    const float xa = a->GetRect().x;
    const float xb = b->GetRect().x;
    if (xa < xb)
        return -1;
    if (xa > xb)
        return 1;
    return 0;
}

void CNoteArray::SortByPosition()
{
    // CompareByPosition alone is no strict order once a position is not a
    // number (such a position "equals" every other), and a sort given such
    // an order may misbehave. Objects without a position go last; all others
    // are ordered by CompareByPosition, and the stable sort keeps equal ones
    // in their order.
    std::stable_sort(begin(), end(), [](const CNoteBase* a, const CNoteBase* b) {
        const bool aNan = std::isnan(a->GetRect().x);
        const bool bNan = std::isnan(b->GetRect().x);
        if (aNan || bNan)
            return !aNan && bNan;
        return CompareByPosition(a, b) < 0;
    });
}
