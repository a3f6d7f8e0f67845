#pragma once
// A bar of one stave: the band of a stave in which notes, beamed groups and
// gracenote movements stand, in x order.

#include "model/GraphObjContainer.h"

class CNoteBase;

class CBarEx : public CGraphObjContainer {
    TVQ_DECLARE_SERIAL(CBarEx)

public:
    CBarEx() = default;

    bool IsSelectable() const override { return true; }
    bool CanAutoArrange() const override { return true; }

    // Puts a note object into the bar's band, centred on x within the inner
    // width and as high as the bar; a single note also takes its stave
    // position from y (clamped to High A .. Low G).
    void PlaceNote(CNoteBase* note, float x, float y);
};
