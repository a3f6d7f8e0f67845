/*
 * Null when the archive has no document, or one that is not a score document.
 */
#include "model/ScoreDocument.h"

ScoreDocument* ScoreDocument::Of(const Archive& ar)
{
    return dynamic_cast<ScoreDocument*>(ar.GetDocument());
}
