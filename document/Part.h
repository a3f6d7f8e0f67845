#pragma once
// One musical part of the version-2 model: its number, bar count, line shape,
// ending and end-repeat flags, and the note its endings may hang on.

#include "platform/Serializable.h"

#include <QString>

class CBar;
class CNote;
class CPipeDoc;

class CPart : public Serializable {
    TVQ_DECLARE_SERIAL(CPart)
public:
    CNote* note = nullptr;    // resolved from noteId after loading, not owned
    CBar* noteBar = nullptr;  // the bar holding note, not owned
    int number = 0;           // from 1
    int barCount = 0;         // without the header bar of each line
    int hasEndings = 0;
    int noteId = 0;           // 0 none
    int lineShape = 0;        // 2: no header bars; 0 or 1: every line starts with one
    int kind = 2;             // 1: the older layout, converted on load
    int oldShapeFlag = 0;
    int oldEndingFlag = 0;
    int repeatAtEnd = 0;
    int firstLineShortened = 0;
    CPipeDoc* document = nullptr;
    // From a BWW file: the last note of the first time, and the first and
    // last note of the second time (0 when there is none). Not stored.
    int firstLastNoteId = 0;
    int secondNoteId = 0;
    int secondLastNoteId = 0;
    QString secondLabel = QStringLiteral("2");  // the second time's label as the file writes it

    // Reads the record and converts the older layout; version-2 files are never written.
    void Serialize(Archive& ar) override;
};
