#pragma once
// A tie or triplet: joins notes of one stave, drawn as an arc over them with
// the triplet's number above it. It belongs to the document's tie list, has
// no parent, and files store only its id, by which notes find it again while
// loading.
//
// Ownership: a tie in a document's list belongs to that list. When its last
// note leaves, or drawing finds it can no longer join two notes, it takes
// itself out of the list and is destroyed with it, so no emptied tie is left
// behind. A tie that no list holds belongs to whoever made it.

#include "model/TVQObj.h"
#include "platform/Graphics.h"

#include <cstdint>
#include <vector>

class CNoteEx;
class CStave;
class ScoreDocument;

class CTieEx : public CTVQObj {
    TVQ_DECLARE_SERIAL(CTieEx)

public:
    // Grid steps above the stave that the arc over a High A reaches.
    static constexpr float kArcRise = 3.0f;
    // The most the arc's control points rise above its higher end, as a
    // part of the distance between its ends: its top stays within a third
    // of that distance, as over notes at their usual spacing.
    static constexpr float kFlatness = 0.45f;

    CTieEx() = default;
    // The notes still in the tie become untied, and a listed tie leaves its
    // document's list.
    ~CTieEx() override;

    // Joins a note; a note without a tie takes this one. The value follows
    // the number of notes: 1, 2, 3, 3, 4, 5 ... A note already in this tie,
    // or tied by another one, is refused: a note stands in one tie at most.
    void AddNote(CNoteEx* note);
    // A note leaves (the tie is redrawn); its own pointer to the tie is the
    // caller's to clear. When no note is left a listed tie leaves its list
    // and is destroyed: the caller must not use it afterwards.
    void RemoveNote(CNoteEx* note);
    const std::vector<CNoteEx*>& GetNotes() const { return m_notes; }
    CNoteEx* GetFirstNote() const { return m_notes.empty() ? nullptr : m_notes.front(); }
    int32_t GetId() const { return m_nId; }
    // Three or more melody notes, not all on one pitch: a triplet, which
    // plays each note in two thirds of its length and shows its value over
    // the arc. Notes tied on one pitch are held as one, however many.
    bool IsTriplet() const;

    // The document whose tie list holds the tie, or null; kept by the list.
    ScoreDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(ScoreDocument* document) { m_pDocument = document; }

    // From the left edge of the leftmost to the right edge of the rightmost
    // note in the first note's stave, over that stave's height and the
    // highest an arc rises above it; all zero without notes or when the
    // first note lies in no stave.
    RectF GetRect() const override;
    // The arc from the leftmost to the rightmost note of the first note's
    // stave, and over a triplet the value. Notes that have left
    // that stave leave the tie first; when only one note would be left the
    // tie is dissolved instead (a listed tie is destroyed) and nothing is
    // drawn.
    void Draw(Graphics& g, int mode) override;

    // The id alone, as a u32.
    void Serialize(Archive& ar) override;

    std::vector<CNoteEx*> m_notes;  // in the order they joined; not owned
    int32_t m_nValue = 2;  // the number drawn over a tie of three or more notes
    int32_t m_nId = 0;     // the tie's number in its document
    GraphicsPath m_outline;  // the number's outline as last drawn (hit test)

private:
    static CStave* StaveOf(const CNoteEx* note);
    // Lets every note outside the stave go; false when the tie was dissolved.
    bool KeepNotesOf(const CStave* stave);
    // The last note goes too and the tie ends (destroyed when listed).
    void Dissolve();
    void DrawValue(Graphics& g, const CStave& stave, float x1, float x2, float y0);

    ScoreDocument* m_pDocument = nullptr;  // not owned: the list that owns the tie
};
