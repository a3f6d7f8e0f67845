/*
 * Builds, for tests, the bytes of a version-2 file in memory. A Writer opens a storing Archive
 * over a QBuffer that fills its own byte array. Header and WriteText write plain fields, and
 * WriteList writes a count followed by one tagged object per element. Each object is a Record that
 * takes its class from ClassNamed and whose Serialize runs the captured lambda, so a bar's notes
 * and groups are written inside the bar's record. Finish comes last and returns the bytes.
 */
#include "Version2Writer.h"

#include <QStringConverter>

#include <map>
#include <string>

namespace V2 {

namespace {
// One class description per name, so that the archive writes each class tag
// once and refers back to it afterwards.
const ClassInfo* ClassNamed(const char* name)
{
    // std::map never moves its nodes on insert, so the same name always yields the same ClassInfo
    // pointer, valid for the rest of the process.
    static std::map<std::string, ClassInfo> classes;
    auto it = classes.find(name);
    if (it == classes.end())
        it = classes.emplace(name, ClassInfo{nullptr, 1, nullptr, &Serializable::classSerializable}).first;
    // The name points into the map's key string, which stays put as long as the entry exists.
    it->second.name = it->first.c_str();
    return &it->second;
}
}  // namespace

class Writer::Record : public Serializable {
public:
    Record(const ClassInfo* cls, std::function<void(Archive&)> write) : m_cls(cls), m_write(std::move(write)) {}
    const ClassInfo* GetRuntimeClass() const override { return m_cls; }
    void Serialize(Archive& ar) override { m_write(ar); }

private:
    const ClassInfo* m_cls;
    std::function<void(Archive&)> m_write;
};

// This relies on m_data being declared before m_buffer, so the buffer's target already exists when
// the buffer is built.
Writer::Writer() : m_buffer(&m_data)
{
    m_buffer.open(QIODevice::WriteOnly);
    // The empty registry is static, so it outlives every Writer's archive.
    static const ClassRegistry none;
    m_archive = std::make_unique<Archive>(&m_buffer, Archive::Store, &none);
}

Writer::~Writer() = default;

QByteArray Writer::Finish()
{
    // The archive writes into the buffer, so it is destroyed before the buffer closes and the data
    // is copied out.
    m_archive.reset();
    m_buffer.close();
    return m_data;
}

void Writer::WriteString(const QString& s, bool narrow)
{
    // Wide strings use the archive's own QString encoding.
    if (!narrow) {
        ar() << s;
        return;
    }
    // Narrow form: a one-byte length, then the raw windows-1252 bytes with no terminator. For
    // example "Arial" becomes 5 followed by five bytes.
    auto encode = QStringEncoder("windows-1252");
    const QByteArray bytes = encode(s);
    ar() << uint8_t(bytes.size());  // short texts only
    ar().WriteRaw(bytes.constData(), size_t(bytes.size()));
}

void Writer::Header(const File& f)
{
    ar() << f.pageWidth << f.pageHeight << f.leftMargin << f.rightMargin << f.topMargin << f.bottomMargin
         << f.titleHeight << int32_t(f.barsPerLine) << int32_t(f.linesPerPage) << int32_t(f.nextLine)
         << int32_t(f.nextBarInLine) << f.reservedValue << int32_t(f.layoutStyle);
    WriteString(f.timeSignatureText, true);
    ar() << int32_t(f.groupIdCounter) << int32_t(f.noteIdCounter) << int32_t(f.version)
         << int32_t(f.extraValue) << int32_t(f.optionFlag) << int32_t(f.storedWord);
}

void Writer::WriteText(const Text& t)
{
    ar() << int32_t(t.left) << int32_t(t.top) << int32_t(t.right) << int32_t(t.bottom) << t.pointSize
         << int32_t(t.word1) << int32_t(t.word2);
    WriteString(t.faceName, t.narrow);
    WriteString(t.text, t.narrow);
    ar() << int32_t(t.alignment) << int32_t(t.word3) << int32_t(t.style) << int32_t(t.word4);
}

void Writer::WriteObject(const char* className, std::function<void(Archive&)> record)
{
    // The deque keeps every record alive until the Writer goes, and the archive receives the
    // record just pushed.
    m_records.push_back(std::make_unique<Record>(ClassNamed(className), std::move(record)));
    ar().WriteObject(m_records.back().get());
}

void Writer::WriteNote(const Note& n)
{
    // The note is captured by copy, so the record does not depend on the caller's Note.
    WriteObject("CNote", [n](Archive& a) {
        a << int32_t(n.id) << int32_t(n.sequence) << int32_t(n.pitch) << int32_t(n.typeId) << int32_t(n.x)
          << int32_t(n.dotCut) << int32_t(n.recordVersion) << int32_t(n.reserved1) << int32_t(n.reserved2)
          << int32_t(n.reserved3);
        // A record of version 1 stops after the ten integers.
        if (n.recordVersion >= 2)
            a << n.weighting;
    });
}

void Writer::WriteGroup(const Group& g)
{
    WriteObject("CNoteGroup", [g](Archive& a) {
        a << int32_t(g.count) << int32_t(g.maxPitch) << int32_t(g.minPitch) << int32_t(g.maxX) << int32_t(g.minX)
          << int32_t(g.id) << int32_t(g.linkId) << int32_t(g.flag) << int32_t(g.reserved1) << int32_t(g.reserved2)
          << int32_t(g.reserved3) << int32_t(g.reserved4) << int32_t(g.reserved5);
        // The ids follow their count. For example, ids {4,5,6} write the count 3, then three int32
        // values.
        a.WriteCount(uint32_t(g.noteIds.size()));
        for (int id : g.noteIds)
            a << int32_t(id);
    });
}

void Writer::WriteBar(const Bar& b)
{
    // this is captured so the nested WriteList calls write through the same archive, after the
    // bar's own fields.
    WriteObject("CBar", [this, b](Archive& a) {
        a << int32_t(b.x) << int32_t(b.y) << int32_t(b.width) << int32_t(b.height) << b.fontBase
          << int32_t(b.reserved1) << int32_t(b.reserved2) << int32_t(b.endLine) << int32_t(b.startLine)
          << int32_t(b.line) << int32_t(b.barInLine) << int32_t(b.active) << int32_t(b.recordVersion)
          << int32_t(b.reserved3) << int32_t(b.reserved4) << int32_t(b.reserved5);
        // Only versions above 1 carry scale, matching the weighting rule for notes.
        if (b.recordVersion > 1)
            a << b.scale;
        WriteList(b.notes, &Writer::WriteNote);
        WriteList(b.groups, &Writer::WriteGroup);
    });
}

void Writer::WritePart(const Part& p)
{
    WriteObject("CPart", [p](Archive& a) {
        a << int32_t(p.number) << int32_t(p.oldShapeFlag) << int32_t(p.repeatAtEnd) << int32_t(p.oldEndingFlag)
          << int32_t(p.barCount) << int32_t(p.kind) << int32_t(p.lineShape) << int32_t(p.hasEndings)
          << int32_t(p.noteId);
    });
}

void Writer::WriteTie(const Tie& t)
{
    WriteObject("CTie", [t](Archive& a) {
        a << int32_t(t.firstId) << int32_t(t.middleId) << int32_t(t.lastId) << int32_t(t.kind) << int32_t(t.flag)
          << int32_t(t.reserved1) << int32_t(t.reserved2) << int32_t(t.reserved3);
    });
}

// The header, the title, type and composer texts, then the bar, part and tie lists are written in
// this fixed order.
QByteArray Write(const File& file)
{
    Writer w;
    w.Header(file);
    w.WriteText(file.titleText);
    w.WriteText(file.typeText);
    w.WriteText(file.composerText);
    w.WriteList(file.bars, &Writer::WriteBar);
    w.WriteList(file.parts, &Writer::WritePart);
    w.WriteList(file.ties, &Writer::WriteTie);
    return w.Finish();
}

}  // namespace V2
