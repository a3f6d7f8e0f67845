/*
 * Finds the music area for an object, for the record a score document is reading, or for a stave
 * area. It also finds the bar before a bar, going back across lines when the bar opens its stave.
 */
#include "model/MusicAreaLink.h"

#include "model/BarEx.h"
#include "model/GraphObjContainer.h"
#include "model/ScoreDocument.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"

MusicAreaLink* MusicAreaLink::Of(const CTVQObj* object)
{
    // The walk goes up through parents, so an object nested at any depth under a music area finds
    // it.
    for (const CTVQObj* obj = object; obj; obj = obj->GetParent()) {
        if (auto* link = dynamic_cast<MusicAreaLink*>(const_cast<CTVQObj*>(obj)))
            return link;
    }
    return nullptr;
}

MusicAreaLink* MusicAreaLink::Loading(const Archive& ar)
{
    ScoreDocument* document = ScoreDocument::Of(ar);
    return document ? FromStaveArea(document->GetLoadingStaveArea()) : nullptr;
}

MusicAreaLink* MusicAreaLink::FromStaveArea(CStaveArea* area)
{
    return area;
}

CBarEx* MusicAreaLink::GetPrevBar(const CBarEx* bar) const
{
    const CStave* stave = bar ? bar->GetStave() : nullptr;
    const CStaveGroup* line = stave ? stave->GetGroup() : nullptr;
    if (!line)
        return nullptr;
    const int index = stave->IndexOfBar(bar);
    if (index > 0)
        return stave->GetBar(index - 1);

    const CGraphObjContainer* area = line->GetParent();
    if (!area)
        return nullptr;
    // The stave's index in its line is taken as its part. Earlier lines are tried from the nearest
    // backwards, skipping children that are not lines and lines whose part is missing or has no
    // bars.
    const int part = line->IndexOfChild(stave);
    for (int i = area->IndexOfChild(line) - 1; i >= 0; --i) {
        const auto* earlier = dynamic_cast<const CStaveGroup*>(area->GetChild(i));
        const CStave* same = earlier ? earlier->GetStave(part) : nullptr;
        if (same && same->GetBarCount() > 0)
            return same->GetBar(same->GetBarCount() - 1);
    }
    return nullptr;
}
