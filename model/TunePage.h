#pragma once
// One sheet of the score: the document's paper size with margins, holding the
// page areas in drawing order. The document stacks its pages one under the
// other, so moving a page moves everything on it.

#include "model/GraphObjContainer.h"

class CTunePage : public CGraphObjContainer {
    TVQ_DECLARE_SERIAL(CTunePage)

public:
    static constexpr float kDefaultMargin = 0.4f;

    CTunePage();

    // On screen: the sheet with its shadow, outline and margin hatching;
    // in every mode the areas.
    void Draw(Graphics& g, int mode) override;
    bool IsPageSized() const override { return true; }
    bool IsSheet() const override { return true; }
    // Moves every area by the page's vertical move.
    void OnRectChanged(const RectF& old) override;
    // Brings the areas inside the inner rectangle (after a change of paper
    // or margins), keeping how they lie to one another: taken together as
    // one block they move in, and a block wider or taller than the inner
    // rectangle shrinks to fit in that direction. Areas already inside stay
    // as they are. Answers whether any area changed.
    bool FitAreasInside();
    const ClassInfo* GetChildClass() const override;
};
