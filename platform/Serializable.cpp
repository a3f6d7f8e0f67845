/*
 * Gives the root class its run-time information and implements the checks built on it. IsKindOf
 * takes the object's most derived ClassInfo and walks its base chain up to the root. ClassRegistry
 * maps each stored name to its ClassInfo, so an archive can look a class up by name.
 */
#include "platform/Serializable.h"

const ClassInfo Serializable::classSerializable = {"Serializable", 0xFFFF, nullptr, nullptr};

bool ClassInfo::IsDerivedFrom(const ClassInfo* other) const
{
    for (const ClassInfo* c = this; c; c = c->base) {
        if (c == other)
            return true;
    }
    return false;
}

const ClassInfo* Serializable::GetRuntimeClass() const
{
    return &classSerializable;
}

void Serializable::Serialize(Archive&)
{
}

bool Serializable::IsKindOf(const ClassInfo* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

ClassRegistry::ClassRegistry(std::initializer_list<const ClassInfo*> classes)
{
    for (const ClassInfo* c : classes)
        Add(c);
}

void ClassRegistry::Add(const ClassInfo* cls)
{
    // A second class registered under the same name replaces the first.
    m_classes[cls->name] = cls;
}

const ClassInfo* ClassRegistry::Find(const std::string& name) const
{
    auto it = m_classes.find(name);
    return it == m_classes.end() ? nullptr : it->second;
}
