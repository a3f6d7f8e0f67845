/*
 * Stores an owned object list as its count followed by each element as an object, and reads it
 * back the same way.
 */
#include "platform/ObjectList.h"

#include "platform/Archive.h"

// The framework's object list has schema 0.
const ClassInfo ObjectList::classObjectList = {"CObList", 0, &ObjectList::CreateObject,
                                               RUNTIME_CLASS(Serializable)};

Serializable* ObjectList::CreateObject()
{
    return new ObjectList;
}

void ObjectList::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(uint32_t(m_items.size()));
        for (const auto& item : m_items)
            ar.WriteObject(item.get());
        return;
    }
    // Loading appends to the items already held; each element is read as any Serializable and
    // owned by the list.
    for (uint32_t n = ar.ReadCount(); n > 0; --n)
        m_items.push_back(ar.ReadOwned(RUNTIME_CLASS(Serializable)));
}
