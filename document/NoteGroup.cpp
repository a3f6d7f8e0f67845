/*
 * Reads a version-2 beam group record and answers whether a note id belongs to it.
 */
#include "document/NoteGroup.h"

#include "platform/Archive.h"

#include <algorithm>

TVQ_IMPLEMENT_SERIAL(CNoteGroup, Serializable, 1)

bool CNoteGroup::HasNote(int noteId) const
{
    return std::find(noteIds.begin(), noteIds.end(), noteId) != noteIds.end();
}

void CNoteGroup::Serialize(Archive& ar)
{
    if (!ar.IsLoading())
        return;
    ar >> count >> maxPitch >> minPitch >> maxX >> minX >> id >> linkId >> flag >> reserved1 >> reserved2 >>
        reserved3 >> reserved4 >> reserved5;
    // The ids are raw 4-byte values after their count.
    noteIds.clear();
    // noteIds was cleared just before, so a second read replaces the ids rather than appending to
    // them.
    for (uint32_t n = ar.ReadCount(sizeof(int32_t)); n > 0; --n) {
        int32_t noteId = 0;
        ar >> noteId;
        noteIds.push_back(noteId);
    }
}
