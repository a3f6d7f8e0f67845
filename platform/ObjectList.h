#pragma once
// A list of objects that an archive stores as one object, under the class
// name the framework's object list carries ("CObList"): the element count,
// then each element as an object. The list owns its elements. Reading
// refuses a null element; which classes may stand in it is the reader's
// registry's and the caller's to decide.

#include "platform/Serializable.h"

#include <memory>
#include <vector>

class ObjectList : public Serializable {
public:
    static const ClassInfo classObjectList;
    static const ClassInfo* GetThisClass() { return &classObjectList; }
    const ClassInfo* GetRuntimeClass() const override { return &classObjectList; }
    static Serializable* CreateObject();

    ObjectList() = default;
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;

    void Serialize(Archive& ar) override;

    std::vector<std::unique_ptr<Serializable>> m_items;
};
