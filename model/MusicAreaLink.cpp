#include "model/MusicAreaLink.h"

#include "model/GraphObjContainer.h"
#include "model/ScoreDocument.h"
#include "model/StaveArea.h"

MusicAreaLink* MusicAreaLink::Of(const CTVQObj* object)
{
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
