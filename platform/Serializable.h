#pragma once
// Run-time class information and the root of every class that an archive can
// store as an object. Each storable class names itself with TVQ_DECLARE_SERIAL
// in its declaration and TVQ_IMPLEMENT_SERIAL in its source file; classes that
// are only bases of storable ones use the DYNAMIC pair.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

class Archive;
class Serializable;

struct ClassInfo {
    const char* name;                 // as written into archives, e.g. "CTunePage"
    uint16_t schema;                  // 1 for every stored class of the score file
    Serializable* (*create)();        // null for classes never created from an archive
    const ClassInfo* base;            // null at the root

    bool IsDerivedFrom(const ClassInfo* other) const;
};

class Serializable {
public:
    virtual ~Serializable() = default;
    virtual const ClassInfo* GetRuntimeClass() const;
    virtual void Serialize(Archive& ar);

    bool IsKindOf(const ClassInfo* cls) const;

    static const ClassInfo classSerializable;
    static const ClassInfo* GetThisClass() { return &classSerializable; }
};

#define RUNTIME_CLASS(cls) (&cls::class##cls)
// The same for a template parameter, which RUNTIME_CLASS cannot name.
template <class T> const ClassInfo* RuntimeClassOf() { return T::GetThisClass(); }

#define TVQ_DECLARE_DYNAMIC(cls)                                                        \
public:                                                                                 \
    static const ClassInfo class##cls;                                                  \
    static const ClassInfo* GetThisClass() { return &class##cls; }                      \
    const ClassInfo* GetRuntimeClass() const override { return &class##cls; }

#define TVQ_DECLARE_SERIAL(cls)                                                         \
    TVQ_DECLARE_DYNAMIC(cls)                                                            \
    static Serializable* CreateObject();

#define TVQ_IMPLEMENT_DYNAMIC(cls, basecls)                                             \
    const ClassInfo cls::class##cls = {#cls, 0xFFFF, nullptr, RUNTIME_CLASS(basecls)};

#define TVQ_IMPLEMENT_SERIAL(cls, basecls, schemaNumber)                                \
    Serializable* cls::CreateObject() { return new cls; }                               \
    const ClassInfo cls::class##cls = {#cls, schemaNumber, &cls::CreateObject,          \
                                       RUNTIME_CLASS(basecls)};

// The classes one kind of archive may create, by name. The score file, the
// clipboard and the version-2 reader each have their own.
class ClassRegistry {
public:
    ClassRegistry() = default;
    ClassRegistry(std::initializer_list<const ClassInfo*> classes);

    void Add(const ClassInfo* cls);
    const ClassInfo* Find(const std::string& name) const;

private:
    std::map<std::string, const ClassInfo*> m_classes;
};
