#pragma once
// Test-only writer of version-2 files (the program itself never writes them):
// the header, inline text records and object lists with class tags, in the
// byte layout the older program used. Records are written field by field
// from plain descriptions, independently of the reader's classes.

#include "platform/Archive.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace V2 {

struct Text {
    int left = 10, top = 20, right = 300, bottom = 60;
    double pointSize = 12.0;
    int word1 = 0, word2 = 0;
    QString faceName = QStringLiteral("Arial");
    QString text = QStringLiteral("Text");
    int alignment = 3, word3 = 0, style = 0, word4 = 0;
    bool narrow = true;  // the older program wrote 8-bit strings
};

struct Note {
    int id = 1, sequence = 1, pitch = 24, typeId = 2, x = 0, dotCut = 0;
    int recordVersion = 2, reserved1 = 0, reserved2 = 0, reserved3 = 0;
    double weighting = 1.0;  // written only from record version 2
};

struct Group {
    int count = 0, maxPitch = -32767, minPitch = 32767, maxX = -32767, minX = 32767;
    int id = 1, linkId = 1, flag = 1;
    int reserved1 = 0, reserved2 = 1, reserved3 = 0, reserved4 = 0, reserved5 = 0;
    std::vector<int> noteIds;
};

struct Bar {
    int x = 500, y = 1895, width = 1831, height = 991;
    double fontBase = 82.0;
    int reserved1 = 3, reserved2 = 4, endLine = 1, startLine = 11, line = 1, barInLine = 1, active = 1;
    int recordVersion = 2, reserved3 = 0, reserved4 = 0, reserved5 = 0;
    double scale = 1.0;  // written only from record version 2
    std::vector<Note> notes;
    std::vector<Group> groups;
};

struct Part {
    int number = 1, oldShapeFlag = 0, repeatAtEnd = 0, oldEndingFlag = 0, barCount = 4;
    int kind = 2, lineShape = 0, hasEndings = 0, noteId = 0;
};

struct Tie {
    int firstId = 0, middleId = 0, lastId = 0, kind = 0, flag = 1;
    int reserved1 = 0, reserved2 = 0, reserved3 = 0;
};

struct File {
    double pageWidth = 9.6, pageHeight = 13.8;
    double leftMargin = 0.75, rightMargin = 0.6, topMargin = 0.4, bottomMargin = 0.3;
    double titleHeight = 0.9;
    int barsPerLine = 4, linesPerPage = 12, nextLine = 2, nextBarInLine = 6;
    double reservedValue = 2.5;
    int layoutStyle = 0;
    QString timeSignatureText = QStringLiteral("$");
    int groupIdCounter = 7, noteIdCounter = 9;
    int version = 3, extraValue = 42, optionFlag = 0, storedWord = 17;
    Text titleText, typeText, composerText;
    std::vector<Bar> bars;
    std::vector<Part> parts;
    std::vector<Tie> ties;
};

// Writes one archive; keeps every written record alive until it is done, so
// that no two records share an address.
class Writer {
public:
    Writer();
    ~Writer();

    Archive& ar() { return *m_archive; }
    QByteArray Finish();

    void Header(const File& file);  // items 1 to 20
    void WriteText(const Text& text);
    void WriteString(const QString& s, bool narrow);
    void WriteBar(const Bar& bar);
    void WritePart(const Part& part);
    void WriteTie(const Tie& tie);
    void WriteNote(const Note& note);
    void WriteGroup(const Group& group);
    // An object of the named class whose record the function writes.
    void WriteObject(const char* className, std::function<void(Archive&)> record);

    template <class T, class F> void WriteList(const std::vector<T>& list, F writeOne)
    {
        ar().WriteCount(uint32_t(list.size()));
        for (const T& element : list)
            (this->*writeOne)(element);
    }

private:
    class Record;
    QByteArray m_data;
    QBuffer m_buffer;
    std::unique_ptr<Archive> m_archive;
    std::deque<std::unique_ptr<Record>> m_records;
};

// The whole file.
QByteArray Write(const File& file);

}  // namespace V2
