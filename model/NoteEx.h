#pragma once
// A single note: one pitch on the stave with a duration type, optionally
// dotted or cut, drawn with one glyph of the music font. It lives in a bar,
// directly or inside a beamed group or a gracenote movement.

#include "model/NoteBase.h"
#include "model/TVQChar.h"
#include "platform/Graphics.h"

#include <cstdint>
#include <memory>

class CTieEx;
class CTimeSig;

class CNoteEx : public CNoteBase {
    TVQ_DECLARE_SERIAL(CNoteEx)

public:
    // Stave positions, from the top: High A on the top line's ledger line
    // down to Low G. The position is the note's grid row on its stave.
    enum { HighA = 3, HighG = 4, F = 5, E = 6, D = 7, C = 8, B = 9, LowA = 10, LowG = 11 };
    static constexpr int kPitchSlots = 9;  // one per position from High A to Low G

    // Duration types: 1 semibreve ... 32 demisemiquaver; 64 single
    // gracenote, 128 a further gracenote kind, 256 gracenote of a movement,
    // 512 a further kind timed as a demisemiquaver.
    enum { Semibreve = 1, Minim = 2, Crotchet = 4, Quaver = 8, Semiquaver = 16,
           Demisemiquaver = 32, Gracenote = 64, Gracenote128 = 128, MovementGracenote = 256,
           Type512 = 512 };

    enum { NoDotCut = 0, Dotted = 1, Cut = 2 };

    // The longest a note is ever weighted: a movement's longest gracenote
    // (a cadence's 2.1). The note dialog offers 0.25 to 1.75.
    static constexpr float kMaxWeighting = 2.1f;

    // For loading and the converter, which set type, position, flags and weighting.
    CNoteEx();
    // A stand-alone note of the type on the B line, weighting 1.0.
    explicit CNoteEx(int type);
    CNoteEx(const CNoteEx& source);  // see Clone
    CNoteEx& operator=(const CNoteEx&) = delete;
    ~CNoteEx() override;  // leaves its tie first

    // A crotchet carrying an abbreviation sign (the abbreviation area's notes).
    static std::unique_ptr<CNoteEx> CreateForAbbreviation(int abbreviationCode);
    // A note of the type a palette glyph stands for; a crotchet for any
    // code that stands for none.
    static std::unique_ptr<CNoteEx> CreateFromGlyph(uint16_t code);
    static int TypeFromGlyph(uint16_t code);
    // The head glyph of a stand-alone note of the type; 0 outside the table.
    static uint16_t HeadGlyphForType(int type);
    // A gracenote of any kind (64, 128, 256): timed apart from the melody.
    static bool IsGracenoteType(int type);
    bool IsGracenote() const { return IsGracenoteType(m_nType); }

    // The record: the object part (no child list), then the note's fields.
    // Loading refuses a weighting beyond 0 to kMaxWeighting (or no number),
    // and joins the note to its tie when the archive has a document.
    void Serialize(Archive& ar) override;

    bool HitTest(float x, float y) override;
    bool IsInsideRect(float x, float y, float w, float h) override;
    void BeginDrag() override;
    void CancelDrag() override;
    // A stand-alone, untied, deselected copy with no container.
    std::unique_ptr<CNoteBase> Clone() const override;
    int GetNoteCount() const override { return 1; }
    float GetSpacingWidth() const override { return m_rect.height / 8.0f; }
    void GetRepeatMark(int& pass, int& markerId) const override;
    // The palette picture: the glyph (upside down below the B line), and
    // the ledger line of High A; drawStave is ignored.
    void DrawAt(Graphics& g, float x, float y, float w, float h, bool drawStave) override;

    // Places the note in the bar under the point; a tied note, or a grouped
    // note taken outside its own bar, does not move. Answers the offset of
    // the top-left corner.
    PointF DropAt(float x, float y) override;
    // One step of a drag: the note moves into the bar under its top centre
    // and answers whether it lies wholly inside that bar; outside every bar
    // it turns translucent red and answers false.
    bool MoveBy(float dx, float dy) override;
    void Draw(Graphics& g, int mode) override;

    // The head glyph from the note's state, and the abbreviation glyph from
    // the low 16 bits of the abbreviation code.
    void UpdateGlyphs();
    void SetDotCut(int dotCut);
    // The length in ticks under the governing time signature, without dot
    // or cut. A "None" signature (and none at all) times as 4/4, and a type
    // outside the table as a crotchet.
    uint32_t GetTicks(const CTimeSig* timeSig) const;
    static uint32_t TicksFor(int type, float weighting, int beatsPerBar, int beatUnit);
    // The length GetTicks truncates to whole ticks: the share of the bar a
    // melody note's value and weighting give it. A gracenote's length is
    // its ticks.
    double GetExactTicks(const CTimeSig* timeSig) const;
    static double ExactMelodyTicks(int type, float weighting, int beatsPerBar);
    int GetBeamCount() const;
    // Places the head for a movement's drawing; the caller resets the paths.
    // Answers the measured width of the head.
    float LayoutHeadInGroup(Graphics& g, GraphicsPath& outline, bool large);

    // A note stands on one of its stave's grid rows: a position read from a
    // file or the clipboard, or converted from an older score, is brought
    // onto the nearest row. Rows outside High A to Low G (below the stave,
    // from older scores) are kept; code that indexes by pitch uses these:
    // the position clamped into High A to Low G, and the pitch slot 0
    // (Low G) to 8 (High A) of that position.
    static int BringOntoStave(int64_t position);
    static int ClampStavePosition(int position);
    int GetPitchSlot() const { return LowG - ClampStavePosition(m_nStavePosition); }

    CTieEx* GetTie() const { return m_pTie; }

    int32_t m_nRepeatPass = 0;      // 0 none, 1 first time, 2 on the repeat
    int32_t m_nRepeatMarkerId = 0;  // the repeat ending that set the pass
    CTVQChar m_head;
    CTVQChar m_abbreviation;        // code 0: none
    int32_t m_nStavePosition = B;
    GraphicsPath m_headPath;        // head and dot of the last drawing; the hit test's shape
    GraphicsPath m_ledgerPath;
    RectF m_dragRect;
    CGraphObjContainer* m_pDragParent = nullptr;  // not owned
    RectF m_headRect;               // the drawn head, narrowed to the glyph
    bool m_bStandalone = true;      // has its own stem (not in a beamed group)
    bool m_bInMovement = false;     // a gracenote of a multi-note movement
    int32_t m_nType = Crotchet;
    int32_t m_nAbbreviation = 0;
    CTieEx* m_pTie = nullptr;       // not owned; set by the tie
    float m_fWeighting = 1.0f;
    int32_t m_nDotCut = NoDotCut;

private:
    void DrawAbbreviation(Graphics& g, const RectF& inner);
};
