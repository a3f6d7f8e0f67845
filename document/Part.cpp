/*
 * Reads a version-2 part record and converts the older layout's flags on load.
 */
#include "document/Part.h"

#include "platform/Archive.h"

TVQ_IMPLEMENT_SERIAL(CPart, Serializable, 1)

void CPart::Serialize(Archive& ar)
{
    if (!ar.IsLoading())
        return;
    ar >> number >> oldShapeFlag >> repeatAtEnd >> oldEndingFlag >> barCount >> kind >> lineShape >>
        hasEndings >> noteId;
    // Kind 1: shape flag 0 becomes line shape 2, else 0; any nonzero ending flag gives 1.
    if (kind == 1) {
        lineShape = oldShapeFlag == 0 ? 2 : 0;
        hasEndings = oldEndingFlag != 0 ? 1 : 0;
    }
}
