#pragma once
// The object archive of score files, play-only exports, the clipboard and
// version-2 files: plain little-endian values, counts, strings, and objects
// with class tags and back-references, byte for byte as the older program
// wrote them. Everything read is outside input and is checked.

#include "platform/Serializable.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

class QIODevice;

// What class records may ask of the document an archive belongs to.
class ArchiveDocument {
public:
    virtual ~ArchiveDocument() = default;
    virtual uint32_t GetFormatVersion() const = 0;
    virtual bool IsPlayerExport() const = 0;
};

class ArchiveException : public std::runtime_error {
public:
    enum Cause { Generic, EndOfFile, BadClass, BadSchema, BadIndex, ReadOnly, WriteOnly };

    ArchiveException(Cause cause, const std::string& what);
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};

class Archive {
public:
    enum Mode { Load, Store };

    static constexpr uint32_t kDefaultFormatVersion = 7;
    // Far deeper than any record structure of these files needs.
    static constexpr int kMaxNesting = 256;

    // The device must be open in the matching direction; it is not owned.
    // Loading creates objects only of the registry's classes.
    Archive(QIODevice* device, Mode mode, const ClassRegistry* registry,
            ArchiveDocument* document = nullptr);
    ~Archive();  // destroys objects read as shared references and never claimed

    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsLoading() const { return m_mode == Load; }
    bool IsStoring() const { return m_mode == Store; }

    // Context for class records.
    ArchiveDocument* GetDocument() const { return m_document; }
    uint32_t GetFormatVersion() const;  // the document's, or 7 without one
    bool IsPlayerExport() const;
    quint64 BytesRemaining() const;

    // Plain values at their declared width.
    Archive& operator<<(uint8_t v);
    Archive& operator<<(int8_t v);
    Archive& operator<<(uint16_t v);
    Archive& operator<<(int16_t v);
    Archive& operator<<(uint32_t v);
    Archive& operator<<(int32_t v);
    Archive& operator<<(uint64_t v);
    Archive& operator<<(int64_t v);
    Archive& operator<<(float v);
    Archive& operator<<(double v);
    Archive& operator<<(const QString& s);  // always the wide form
    Archive& operator>>(uint8_t& v);
    Archive& operator>>(int8_t& v);
    Archive& operator>>(uint16_t& v);
    Archive& operator>>(int16_t& v);
    Archive& operator>>(uint32_t& v);
    Archive& operator>>(int32_t& v);
    Archive& operator>>(uint64_t& v);
    Archive& operator>>(int64_t& v);
    Archive& operator>>(float& v);
    Archive& operator>>(double& v);
    Archive& operator>>(QString& s);  // narrow (Windows-1252) or wide

    // A flag stored as one byte: written 0 or 1, any non-zero byte reads true.
    void WriteBool(bool b);
    bool ReadBool();

    // Raw blocks copied unchanged (printer settings, font records).
    void WriteRaw(const void* data, size_t size);
    void ReadRaw(void* data, size_t size);

    // Element counts. Reading refuses a count whose elements, at minBytes
    // each, cannot fit in the bytes that remain.
    void WriteCount(uint32_t count);
    uint32_t ReadCount(size_t minBytesPerElement = 2);

    // Objects: null, a back-reference to an object already in this archive,
    // or a class tag, a new index and the object's own record.
    void WriteObject(const Serializable* object);

    // Reading, by what the caller's slot allows:
    // - ReadOwned: a new object of the class (or derived), owned by the caller.
    //   Null, a back-reference and a wrong class are errors (allowNull admits null).
    // - ReadShared: a reference the caller does not own: a new object (kept by
    //   the archive until someone claims it) or a back-reference to any object
    //   of the class read earlier (allowNull admits null).
    // - ReadOwnedOrClaim: an element of an owning list that may also be
    //   referenced elsewhere: a new object, or a back-reference to a shared
    //   object not yet claimed, whose ownership passes to the caller.
    // A new object whose record fails is destroyed, and the archive then
    // refuses every further read (Generic). Objects nest at most
    // kMaxNesting records deep (Generic beyond).
    std::unique_ptr<Serializable> ReadOwned(const ClassInfo* expected, bool allowNull = false);
    Serializable* ReadShared(const ClassInfo* expected, bool allowNull = false);
    std::unique_ptr<Serializable> ReadOwnedOrClaim(const ClassInfo* expected);

    template <class T> std::unique_ptr<T> ReadOwned(bool allowNull = false)
    {
        return std::unique_ptr<T>(static_cast<T*>(ReadOwned(RuntimeClassOf<T>(), allowNull).release()));
    }
    template <class T> T* ReadShared(bool allowNull = false)
    {
        return static_cast<T*>(ReadShared(RuntimeClassOf<T>(), allowNull));
    }
    template <class T> std::unique_ptr<T> ReadOwnedOrClaim()
    {
        return std::unique_ptr<T>(static_cast<T*>(ReadOwnedOrClaim(RuntimeClassOf<T>()).release()));
    }

    // Whether shared objects read so far have all been claimed; a loader
    // calls this before it accepts what it read.
    bool AllSharedClaimed() const;
    void RequireAllSharedClaimed() const;  // raises Generic otherwise

    // Lists of objects in list form: a count, then each element as an object.
    template <class T, class List> void WriteList(const List& list)
    {
        WriteCount(uint32_t(list.size()));
        for (const auto& element : list)
            WriteObject(&*element);
    }
    template <class T> std::vector<std::unique_ptr<T>> ReadOwnedList()
    {
        std::vector<std::unique_ptr<T>> out;
        for (uint32_t n = ReadCount(); n > 0; --n)
            out.push_back(ReadOwned<T>());
        return out;
    }

    [[noreturn]] static void Fail(ArchiveException::Cause cause, const std::string& what);

private:
    struct MapEntry;
    enum class Slot { Owned, Shared, OwnedOrClaim };

    void put(const void* data, size_t size);
    void get(void* data, size_t size);
    void requireLoading() const;
    void requireStoring() const;
    void writeLength(quint64 length);
    quint64 readLength(bool* wide);
    void writeIndexTag(uint32_t index, bool isClass);
    const ClassInfo* readNewClass();
    const ClassInfo* loadedClass(uint32_t index) const;
    MapEntry& loadedObject(uint32_t index) const;
    void enterLoaded(const ClassInfo* cls, Serializable* object);
    // Ownership of the result passes to the caller for Owned and OwnedOrClaim.
    Serializable* readObject(const ClassInfo* expected, bool allowNull, Slot slot);

    QIODevice* m_device;
    Mode m_mode;
    const ClassRegistry* m_registry;
    ArchiveDocument* m_document;
    // Loading from a device of known size: its size when the archive began.
    qint64 m_loadSize = 0;

    // Storing: the index of every class and object written so far.
    std::unordered_map<const void*, uint32_t> m_storeMap;
    // Loading: what each index names (entry k is index k + 1); shared objects
    // not yet claimed are owned by their entries.
    std::vector<std::unique_ptr<MapEntry>> m_loadMap;
    size_t m_unclaimedCount = 0;
    uint32_t m_nextIndex = 1;
    // Set when an object's record failed: objects it made are gone, so
    // nothing more is read from this archive.
    bool m_failed = false;
    // Records being read inside one another; bounded so that a file cannot
    // nest objects deeper than the stack holds.
    int m_depth = 0;
};
