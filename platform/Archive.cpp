/*
 * Reads and writes the archive's byte stream through a QIODevice: fixed-width little-endian
 * values, counts and string lengths that escape to wider forms, and objects tagged by class and
 * index. When storing, a map from each class and object pointer to its index lets a repeat write
 * only a back-reference. When loading, a list in which entry k names index k + 1 is filled in the
 * same order, so the indices of both sides agree. Every read goes through get, which refuses to
 * run past the bytes remaining, and every failure throws ArchiveException. A failed object record
 * sets a flag that stops all further reads.
 */
#include "platform/Archive.h"

#include "platform/Windows1252.h"

#include <QIODevice>
#include <QtEndian>

#include <climits>
#include <cstring>

namespace {

// Tags of the object stream.
constexpr uint16_t kNullTag = 0x0000;
// Introduces a class description not seen before: schema word, name length word, then the name
// bytes.
constexpr uint16_t kNewClassTag = 0xFFFF;
// In a 16-bit tag this bit marks the low 15 bits as a class index rather than an object index.
constexpr uint16_t kClassTag = 0x8000;
// Also the escape word: a word equal to it is followed by a 32-bit tag, used for indices from this
// value up.
constexpr uint16_t kBigObjectTag = 0x7FFF;
// In the 32-bit tag the top bit marks a class.
constexpr uint32_t kBigClassTag = 0x80000000;
constexpr uint32_t kMaxIndex = 0x7FFFFFFE;
// Also the size of the stack buffer readNewClass reads names into.
constexpr size_t kMaxClassNameLength = 63;

// Markers of the string length form.
constexpr uint8_t kByteLengthEscape = 0xFF;
// The 16-bit length form stops below this value, leaving it free to mark a wide string.
constexpr uint16_t kWideMarker = 0xFFFE;
constexpr uint16_t kWordLengthEscape = 0xFFFF;
constexpr uint32_t kDwordLengthEscape = 0xFFFFFFFF;

// A class name from a file, fit for an error message.
std::string printable(const char* name, size_t length)
{
    // Bytes from 0x80 up fail the test whether char is signed or not, so they too become '?'.
    std::string out;
    for (size_t i = 0; i < length; ++i)
        out += (name[i] >= 0x20 && name[i] < 0x7F) ? name[i] : '?';
    return out;
}

template <class T> T fromLittle(const unsigned char* bytes)
{
    return qFromLittleEndian<T>(bytes);
}

}  // namespace

ArchiveException::ArchiveException(Cause cause, const std::string& what)
    : std::runtime_error(what), m_cause(cause)
{
}

// Class entries set cls only, object entries set object; unclaimed owns a shared object until it
// is claimed, and the map's destruction frees what is left.
struct Archive::MapEntry {
    const ClassInfo* cls = nullptr;           // set for a class
    Serializable* object = nullptr;           // set for an object
    std::unique_ptr<Serializable> unclaimed;  // a shared object nobody owns yet
};

Archive::Archive(QIODevice* device, Mode mode, const ClassRegistry* registry, ArchiveDocument* document)
    : m_device(device), m_mode(mode), m_registry(registry), m_document(document)
{
    // Asked once: a file answers its size with a system call.
    if (mode == Load && !device->isSequential())
        m_loadSize = device->size();
}

Archive::~Archive() = default;

void Archive::Fail(ArchiveException::Cause cause, const std::string& what)
{
    throw ArchiveException(cause, what);
}

uint32_t Archive::GetFormatVersion() const
{
    return m_document ? m_document->GetFormatVersion() : kDefaultFormatVersion;
}

bool Archive::IsPlayerExport() const
{
    return m_document && m_document->IsPlayerExport();
}

quint64 Archive::BytesRemaining() const
{
    // Counts only what the device has available now, so a length beyond that is refused even if
    // more data would arrive later.
    if (m_device->isSequential())
        return quint64(std::max<qint64>(0, m_device->bytesAvailable()));
    // Clamped at zero so a position past the recorded size cannot wrap the unsigned result.
    return quint64(std::max<qint64>(0, m_loadSize - m_device->pos()));
}

// ---------------------------------------------------------------------------
// Raw bytes

void Archive::requireLoading() const
{
    if (m_mode != Load)
        Fail(ArchiveException::WriteOnly, "cannot read from an archive opened for storing");
    // Checked after the mode so that every read after a failed object record throws.
    if (m_failed)
        Fail(ArchiveException::Generic, "the archive cannot be read after an earlier error");
}

void Archive::requireStoring() const
{
    if (m_mode != Store)
        Fail(ArchiveException::ReadOnly, "cannot write to an archive opened for loading");
}

void Archive::put(const void* data, size_t size)
{
    requireStoring();
    // A short write is an error; a zero-size write skips the device.
    if (size > 0 && m_device->write(static_cast<const char*>(data), qint64(size)) != qint64(size))
        Fail(ArchiveException::Generic, "write failed: " + m_device->errorString().toStdString());
}

void Archive::get(void* data, size_t size)
{
    requireLoading();
    // Checked first so that a truncated file gives EndOfFile instead of a partial read.
    if (size > BytesRemaining())
        Fail(ArchiveException::EndOfFile, "unexpected end of data");
    if (size > 0 && m_device->read(static_cast<char*>(data), qint64(size)) != qint64(size))
        Fail(ArchiveException::EndOfFile, "unexpected end of data");
}

// No length is written; the reader must know the size.
void Archive::WriteRaw(const void* data, size_t size)
{
    put(data, size);
}

void Archive::ReadRaw(void* data, size_t size)
{
    get(data, size);
}

// ---------------------------------------------------------------------------
// Plain values, little-endian at their declared width

namespace {
template <class T> void putLittle(Archive& ar, T v)
{
    unsigned char bytes[sizeof(T)];
    // Floats and doubles go through the same path, as their bit patterns.
    qToLittleEndian<T>(v, bytes);
    ar.WriteRaw(bytes, sizeof(T));
}
template <class T> T getLittle(Archive& ar)
{
    unsigned char bytes[sizeof(T)];
    ar.ReadRaw(bytes, sizeof(T));
    return fromLittle<T>(bytes);
}
}  // namespace

// Single bytes need no byte order.
Archive& Archive::operator<<(uint8_t v) { put(&v, 1); return *this; }
Archive& Archive::operator<<(int8_t v) { put(&v, 1); return *this; }
Archive& Archive::operator<<(uint16_t v) { putLittle(*this, v); return *this; }
Archive& Archive::operator<<(int16_t v) { putLittle(*this, v); return *this; }
Archive& Archive::operator<<(uint32_t v) { putLittle(*this, v); return *this; }
Archive& Archive::operator<<(int32_t v) { putLittle(*this, v); return *this; }
Archive& Archive::operator<<(uint64_t v) { putLittle(*this, v); return *this; }
Archive& Archive::operator<<(int64_t v) { putLittle(*this, v); return *this; }
Archive& Archive::operator<<(float v) { putLittle(*this, v); return *this; }
Archive& Archive::operator<<(double v) { putLittle(*this, v); return *this; }

Archive& Archive::operator>>(uint8_t& v) { get(&v, 1); return *this; }
Archive& Archive::operator>>(int8_t& v) { get(&v, 1); return *this; }
Archive& Archive::operator>>(uint16_t& v) { v = getLittle<uint16_t>(*this); return *this; }
Archive& Archive::operator>>(int16_t& v) { v = getLittle<int16_t>(*this); return *this; }
Archive& Archive::operator>>(uint32_t& v) { v = getLittle<uint32_t>(*this); return *this; }
Archive& Archive::operator>>(int32_t& v) { v = getLittle<int32_t>(*this); return *this; }
Archive& Archive::operator>>(uint64_t& v) { v = getLittle<uint64_t>(*this); return *this; }
Archive& Archive::operator>>(int64_t& v) { v = getLittle<int64_t>(*this); return *this; }
Archive& Archive::operator>>(float& v) { v = getLittle<float>(*this); return *this; }
Archive& Archive::operator>>(double& v) { v = getLittle<double>(*this); return *this; }

void Archive::WriteBool(bool b)
{
    *this << uint8_t(b ? 1 : 0);
}

bool Archive::ReadBool()
{
    uint8_t b;
    *this >> b;
    // Any non-zero byte counts as true.
    return b != 0;
}

// ---------------------------------------------------------------------------
// Counts

void Archive::WriteCount(uint32_t count)
{
    // Example: 70000 is written as the word 0xFFFF and then 70000 as 32 bits, six bytes; 0xFFFF
    // itself also takes the long form because it is the escape.
    if (count < 0xFFFF) {
        *this << uint16_t(count);
    } else {
        *this << uint16_t(0xFFFF) << count;
    }
}

uint32_t Archive::ReadCount(size_t minBytesPerElement)
{
    uint16_t w;
    *this >> w;
    uint32_t count = w;
    if (w == 0xFFFF)
        *this >> count;
    // A count from a file is checked before anyone trusts it.
    if (quint64(count) * minBytesPerElement > BytesRemaining())
        Fail(ArchiveException::EndOfFile, "count of " + std::to_string(count) + " exceeds the data");
    return count;
}

// ---------------------------------------------------------------------------
// Strings

void Archive::writeLength(quint64 length)
{
    // Example: 300 is written as 0xFF, then 300 as a word; 70000 is written as 0xFF, 0xFFFF, then
    // 70000 as 32 bits.
    if (length < kByteLengthEscape) {
        *this << uint8_t(length);
        return;
    }
    *this << kByteLengthEscape;
    if (length < kWideMarker) {
        *this << uint16_t(length);
        return;
    }
    *this << kWordLengthEscape;
    if (length < kDwordLengthEscape) {
        *this << uint32_t(length);
        return;
    }
    *this << kDwordLengthEscape << uint64_t(length);
}

// The length of the string that follows, and whether its characters are wide.
quint64 Archive::readLength(bool* wide)
{
    *wide = false;
    uint8_t b;
    *this >> b;
    if (b < kByteLengthEscape)
        return b;
    uint16_t w;
    *this >> w;
    // After the marker the length starts again at the byte form.
    if (w == kWideMarker) {
        // A wide string: its length starts over in the same form.
        *wide = true;
        *this >> b;
        if (b < kByteLengthEscape)
            return b;
        *this >> w;
    }
    if (w < kWordLengthEscape)
        return w;
    uint32_t d;
    *this >> d;
    if (d < kDwordLengthEscape)
        return d;
    uint64_t q;
    *this >> q;
    // The 64-bit form is limited to INT_MAX so the length fits a Qt size.
    if (q > quint64(INT_MAX))
        Fail(ArchiveException::Generic, "string length " + std::to_string(q) + " is too large");
    return q;
}

Archive& Archive::operator<<(const QString& s)
{
    *this << kByteLengthEscape << kWideMarker;
    writeLength(quint64(s.size()));
    // Two bytes per UTF-16 unit, so characters outside the BMP go as their surrogate pairs.
    QByteArray units(s.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        qToLittleEndian<uint16_t>(s[i].unicode(), units.data() + 2 * i);
    put(units.constData(), size_t(units.size()));
    return *this;
}

Archive& Archive::operator>>(QString& s)
{
    bool wide;
    const quint64 length = readLength(&wide);
    // A wide length counts units of two bytes; it is checked against the remaining data before the
    // buffer is allocated.
    const quint64 bytes = wide ? length * 2 : length;
    if (bytes > BytesRemaining())
        Fail(ArchiveException::EndOfFile, "string of " + std::to_string(length) + " characters exceeds the data");
    QByteArray raw(qsizetype(bytes), Qt::Uninitialized);
    get(raw.data(), size_t(bytes));
    // The text ends at the first NUL, as in the program that wrote these files.
    if (!wide) {
        const qsizetype nul = raw.indexOf('\0');
        // Narrow text is decoded as Windows-1252.
        s = DecodeWindows1252(nul < 0 ? raw : raw.left(nul));
        return *this;
    }
    QString text(qsizetype(length), Qt::Uninitialized);
    qsizetype n = 0;
    for (; n < qsizetype(length); ++n) {
        const auto unit = fromLittle<uint16_t>(reinterpret_cast<const unsigned char*>(raw.constData()) + 2 * n);
        if (unit == 0)
            break;
        text[n] = QChar(unit);
    }
    // Drops the uninitialized units after a NUL.
    text.truncate(n);
    s = text;
    return *this;
}

// ---------------------------------------------------------------------------
// Objects, storing

void Archive::writeIndexTag(uint32_t index, bool isClass)
{
    // Example: object index 5 is written as word 0x0005 and class index 3 as 0x8003; index 0x7FFF
    // or above takes the escape word plus 32 bits.
    if (index < kBigObjectTag) {
        *this << uint16_t((isClass ? kClassTag : 0) | index);
    } else {
        *this << kBigObjectTag << uint32_t((isClass ? kBigClassTag : 0) | index);
    }
}

void Archive::WriteObject(const Serializable* object)
{
    requireStoring();
    // Null is tag 0, which is why indices start at 1.
    if (!object) {
        *this << kNullTag;
        return;
    }
    // A repeat writes only its index, so each object's record appears once in the stream.
    if (auto known = m_storeMap.find(object); known != m_storeMap.end()) {
        writeIndexTag(known->second, false);
        return;
    }
    // Leaves room for two new indices, since a new class and the object each take one.
    if (m_nextIndex + 1 > kMaxIndex)
        Fail(ArchiveException::Generic, "too many objects in one archive");

    const ClassInfo* cls = object->GetRuntimeClass();
    if (auto known = m_storeMap.find(cls); known != m_storeMap.end()) {
        writeIndexTag(known->second, true);
    } else {
        // The name goes without its terminator; its length word bounds it.
        const size_t nameLength = std::strlen(cls->name);
        *this << kNewClassTag << cls->schema << uint16_t(nameLength);
        put(cls->name, nameLength);
        // The class takes an index exactly as readNewClass enters one, keeping both sides'
        // numbering in step.
        m_storeMap[cls] = m_nextIndex++;
    }
    // The object has its index before its record, so the record may refer to it.
    m_storeMap[object] = m_nextIndex++;
    const_cast<Serializable*>(object)->Serialize(*this);
}

// ---------------------------------------------------------------------------
// Objects, loading

void Archive::enterLoaded(const ClassInfo* cls, Serializable* object)
{
    // Classes and objects share one index sequence. Entries are pushed in stream order, so entry k
    // is index k + 1.
    if (m_nextIndex > kMaxIndex)
        Fail(ArchiveException::BadIndex, "too many objects in one archive");
    auto entry = std::make_unique<MapEntry>();
    entry->cls = cls;
    entry->object = object;
    m_loadMap.push_back(std::move(entry));
    ++m_nextIndex;
}

const ClassInfo* Archive::readNewClass()
{
    uint16_t schema, nameLength;
    *this >> schema >> nameLength;
    // Zero is refused and the upper bound keeps the name inside the fixed buffer.
    if (nameLength == 0 || nameLength > kMaxClassNameLength)
        Fail(ArchiveException::BadClass, "class name of length " + std::to_string(nameLength));
    char name[kMaxClassNameLength];
    get(name, nameLength);

    // Found by exact name; a class without a create function cannot be loaded.
    const ClassInfo* cls = m_registry ? m_registry->Find(std::string(name, nameLength)) : nullptr;
    if (!cls || !cls->create)
        Fail(ArchiveException::BadClass, "unknown class " + printable(name, nameLength));
    if (schema != cls->schema)
        Fail(ArchiveException::BadSchema, std::string("class ") + cls->name + " has schema " + std::to_string(schema));
    // The class's entry holds no object, which is what loadedClass checks.
    enterLoaded(cls, nullptr);
    return cls;
}

const ClassInfo* Archive::loadedClass(uint32_t index) const
{
    // m_nextIndex - 1 equals the list size, so this bounds index - 1 and requires a class entry.
    if (index == 0 || index >= m_nextIndex || m_loadMap[index - 1]->object)
        Fail(ArchiveException::BadIndex, "class reference " + std::to_string(index) + " names no class");
    return m_loadMap[index - 1]->cls;
}

Archive::MapEntry& Archive::loadedObject(uint32_t index) const
{
    // The same bound, but the entry must hold an object.
    if (index == 0 || index >= m_nextIndex || !m_loadMap[index - 1]->object)
        Fail(ArchiveException::BadIndex, "object reference " + std::to_string(index) + " names no object");
    return *m_loadMap[index - 1];
}

Serializable* Archive::readObject(const ClassInfo* expected, bool allowNull, Slot slot)
{
    requireLoading();
    const ClassInfo* cls = nullptr;
    uint16_t word;
    *this >> word;
    if (word == kNewClassTag) {
        cls = readNewClass();
    } else {
        uint32_t tag;
        if (word == kBigObjectTag)
            *this >> tag;
        else
            tag = (uint32_t(word & kClassTag) << 16) | (word & kBigObjectTag);

        if (!(tag & kBigClassTag)) {
            if (tag == 0) {
                if (!allowNull)
                    Fail(ArchiveException::Generic, "an object is missing where one is required");
                return nullptr;
            }
            // A back-reference to an object read earlier.
            MapEntry& entry = loadedObject(tag);
            // A back-reference is checked against the expected class by its actual runtime class.
            if (expected && !entry.object->IsKindOf(expected))
                Fail(ArchiveException::BadClass, std::string("object of class ") +
                                                     entry.object->GetRuntimeClass()->name + " where " +
                                                     expected->name + " is expected");
            switch (slot) {
            case Slot::Shared:
                return entry.object;
            case Slot::Owned:
                // Fail never returns, so this case does not fall through.
                Fail(ArchiveException::Generic, "an object that must be new refers to an earlier one");
            case Slot::OwnedOrClaim:
                // Only a shared object still held by its entry can be claimed. Its entry keeps the
                // pointer, so later shared references still find it.
                if (!entry.unclaimed)
                    Fail(ArchiveException::Generic, "an object is owned twice");
                --m_unclaimedCount;
                return entry.unclaimed.release();
            }
        }
        // Strips the class bit to get the class's index.
        cls = loadedClass(tag & ~kBigClassTag);
    }

    // Checked before create, so a wrong class makes no object.
    if (expected && !cls->IsDerivedFrom(expected))
        Fail(ArchiveException::BadClass,
             std::string("object of class ") + cls->name + " where " + expected->name + " is expected");

    if (m_depth >= kMaxNesting)
        Fail(ArchiveException::Generic, "objects are nested too deeply");

    // A new object: entered before its record is read, so the record may
    // refer to it. It is not claimable until its record is complete.
    std::unique_ptr<Serializable> object(cls->create());
    // Entered before Serialize, so a record that refers to its own object reads a back-reference.
    enterLoaded(nullptr, object.get());
    MapEntry& entry = *m_loadMap.back();
    ++m_depth;
    try {
        object->Serialize(*this);
    } catch (...) {
        --m_depth;
        // The unique_ptr destroys the object during unwinding while its entry still names it, so
        // the archive refuses every further read.
        m_failed = true;
        throw;
    }
    --m_depth;
    // The caller owns it at once; it is never unclaimed, so a later ReadOwnedOrClaim of it fails
    // as owned twice.
    if (slot != Slot::Shared)
        return object.release();
    // A shared object stays with its entry until claimed or the archive is destroyed.
    entry.unclaimed = std::move(object);
    ++m_unclaimedCount;
    return entry.object;
}

std::unique_ptr<Serializable> Archive::ReadOwned(const ClassInfo* expected, bool allowNull)
{
    return std::unique_ptr<Serializable>(readObject(expected, allowNull, Slot::Owned));
}

Serializable* Archive::ReadShared(const ClassInfo* expected, bool allowNull)
{
    return readObject(expected, allowNull, Slot::Shared);
}

std::unique_ptr<Serializable> Archive::ReadOwnedOrClaim(const ClassInfo* expected)
{
    // Null is never accepted here.
    return std::unique_ptr<Serializable>(readObject(expected, false, Slot::OwnedOrClaim));
}

bool Archive::AllSharedClaimed() const
{
    // Counts objects read by ReadShared as new and not yet taken by ReadOwnedOrClaim.
    return m_unclaimedCount == 0;
}

void Archive::RequireAllSharedClaimed() const
{
    if (!AllSharedClaimed())
        Fail(ArchiveException::Generic, std::to_string(m_unclaimedCount) + " referenced objects have no owner");
}
