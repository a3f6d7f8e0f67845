#pragma once
// A bar of the version-2 model: its notes and beam groups, its place on the
// page in thousandths of an inch (y is the bar's vertical middle), its
// bar-line codes and its line and position in the line.

#include "document/Note.h"
#include "document/NoteGroup.h"
#include "platform/LogFont.h"
#include "platform/Serializable.h"

#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class CPipeDoc;

class CBar : public Serializable {
    TVQ_DECLARE_SERIAL(CBar)
public:
    // Lowest and highest pitch rows of a bar.
    static constexpr int kLowestPitch = 16;
    static constexpr int kHighestPitch = 27;

    std::vector<std::unique_ptr<CNote>> notes;
    std::vector<std::unique_ptr<CNoteGroup>> groups;
    LogFont font;
    double fontBase = 0.0;  // the unit of the pitch rows
    double scale = 1.0;
    int x = 0;
    int y = 0;  // vertical middle
    int width = 1000;
    int height = 500;
    int reserved1 = 3;
    int reserved2 = 4;
    int startLine = 10;  // 11 plain; 12, 13, 14 open the first line of a part
    int endLine = 1;     // 0 none, 1 plain, 2 and 3 close a part
    int line = 0;        // from 1
    int barInLine = 1;   // from 1
    int recordVersion = 2;
    int reserved3 = 0;
    int reserved4 = 0;
    int reserved5 = 0;
    int active = 1;  // 0: takes no notes
    double stretch = 1.0;
    // A time signature that starts at this bar, as a legacy notation-font
    // character; empty when the bar keeps the one before. Set by the BWW
    // importer only (version-2 files carry one signature per tune).
    QString timeSignatureText;
    // The file writes the signature in force again at this bar, as a set
    // does at the start of its next tune.
    bool restatesTimeSignature = false;
    CPipeDoc* document = nullptr;

    // A new note of the type at a point in absolute thousandths of an inch,
    // on the pitch row nearest to it; null for an inactive bar.
    CNote* AddNote(int typeId, QPoint point);
    // Appends copies of the other bar's notes (same ids); 0 when it has none, else 1.
    int CopyNotesFrom(const CBar& other);

    CNoteGroup* NewNoteGroup();
    // Adds a plain note lying inside the bar to the bar's last group.
    void AddNoteToGroup(const CNote& note);
    bool IsNoteGrouped(const CNote& note) const;
    CNoteGroup* FindNoteGroup(const CNote& note) const;
    void CopyNoteGroupsFrom(const CBar& other);
    void RemoveAllNoteGroups();

    // The note's outline by its type, stored in the note and returned.
    CNote::Rect GetNoteRect(CNote& note) const;
    // Numbers the notes from 1 by x, the first in list order at each x.
    void RenumberNotes();
    // Derives the pitch-row unit and the music font from the bar's height.
    void SetupFont();

    // Offset of a pitch row below y: truncated, and rounded; 0 outside 16..27.
    int PitchRow(int pitch) const;
    int RoundedPitchRow(int pitch) const;

    bool HasNote(const CNote* note) const;

    // Reads the record with its notes and groups; version-2 files are never written.
    void Serialize(Archive& ar) override;
};
