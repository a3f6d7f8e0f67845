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
    // note in the first note's stave (to the end of its line when the tie
    // goes on over it, and over the next line's part of the tie when that
    // lies in the same music area), over the staves' height and the highest
    // an arc rises above them; all zero without notes or when the first
    // note lies in no stave.
    RectF GetRect() const override;
    // The arc from the leftmost to the rightmost note of the first note's
    // stave, and over a triplet the value. A tie that goes on over the line
    // end is drawn in two halves: to the end of the line, and from the start
    // of the next line to its notes there (when that line lies in the same
    // music area; on the next page the first half ends at the line end).
    // Notes that have left the tie's staves leave the tie first; when only
    // one note would be left the tie is dissolved instead (a listed tie is
    // destroyed) and nothing is drawn.
    void Draw(Graphics& g, int mode) override;

    // The id alone, as a u32.
    void Serialize(Archive& ar) override;

    std::vector<CNoteEx*> m_notes;  // in the order they joined; not owned
    int32_t m_nValue = 2;  // the number drawn over a tie of three or more notes
    int32_t m_nId = 0;     // the tie's number in its document
    GraphicsPath m_outline;  // the number's outline as last drawn (hit test)

private:
    static CStave* StaveOf(const CNoteEx* note);
    // The stave the tie goes on to over the end of the stave's line, or
    // null: its notes outside the stave all lie in the same stave of the
    // next line, and the notes meet at the line end (no other melody note
    // after them on the one line, or before them on the other).
    const CStave* ContinuationOf(const CStave* stave) const;
    // Lets every note outside the stave and its continuation go; false when
    // the tie was dissolved.
    bool KeepNotesOf(const CStave* stave);
    // The part of the tie on one stave: its leftmost and rightmost notes
    // there (the earlier wins a tie in x) and the highest row; the arc runs
    // from the line's start when the tie comes over the line end, and to
    // the line's end when it goes on over it.
    struct Span {
        const CNoteEx* left = nullptr;
        const CNoteEx* right = nullptr;
        int highest = 0;
        bool fromLineStart = false;
        bool toLineEnd = false;
    };
    Span SpanOn(const CStave& stave, bool fromLineStart, bool toLineEnd) const;
    RectF SpanRect(const CStave& stave, const Span& span) const;
    // Draws the span's arc; false when it joins nothing. The ends and top
    // of the arc come back for the value.
    bool DrawSpan(Graphics& g, const CStave& stave, const Span& span, float& x1, float& x2, float& y0) const;
    // The last note goes too and the tie ends (destroyed when listed).
    void Dissolve();
    void DrawValue(Graphics& g, const CStave& stave, float x1, float x2, float y0);

    ScoreDocument* m_pDocument = nullptr;  // not owned: the list that owns the tie
};
