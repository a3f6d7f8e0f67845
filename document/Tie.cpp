/*
 * Reads the tie and triplet records of version-2 files in field order, and copies a record's three
 * note ids and kind into a new tie whose other fields keep their defaults.
 */
#include "document/Tie.h"

#include "platform/Archive.h"

TVQ_IMPLEMENT_SERIAL(CTie, Serializable, 1)

std::unique_ptr<CTie> CTie::CopyIdsAndKind() const
{
    auto copy = std::make_unique<CTie>();
    copy->firstId = firstId;
    copy->middleId = middleId;
    copy->lastId = lastId;
    copy->kind = kind;
    return copy;
}

void CTie::Serialize(Archive& ar)
{
    if (!ar.IsLoading())
        return;
    ar >> firstId >> middleId >> lastId >> kind >> flag >> reserved1 >> reserved2 >> reserved3;
}
