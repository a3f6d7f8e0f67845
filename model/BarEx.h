#pragma once
// A bar of one stave: the band of a stave in which notes, beamed groups and
// gracenote movements stand, in x order. The bar places and spaces them,
// draws its bar lines, repeat dots, time-signature change and background,
// and checks whether the note values it holds fill it.
//
// The bar's lines and its change of time signature are the settings of its
// column (CBarConfig), shared with the bars of that column in every stave
// of the line; the line owns them.

#include "model/GraphObjContainer.h"
#include "model/NoteArray.h"
#include "platform/Graphics.h"

#include <memory>

class CBarConfig;
class CNoteBase;
class CRepeatTiming;
class CStave;
class CTimeSig;

class CBarEx : public CGraphObjContainer {
    TVQ_DECLARE_SERIAL(CBarEx)

public:
    // The note-value check's verdicts, translucent.
    static constexpr Argb kShortColour = 0x32FFFF00;
    static constexpr Argb kExactColour = 0x3200FF00;
    static constexpr Argb kOverColour = 0x32FF0000;
    static constexpr Argb kSelectedFill = 0x280000FF;
    // The ticks of a whole note: a bar of beat unit u expects 7680 / u.
    static constexpr uint32_t kWholeTicks = 7680;

    CBarEx();
    explicit CBarEx(CBarConfig* config);
    ~CBarEx() override;  // frees the abbreviation sign it shows

    // The container record, the configuration as an object (a back-
    // reference after its first bar), then the repeat ending's id (0 none).
    void Serialize(Archive& ar) override;
    bool IsSelectable() const override { return true; }
    bool CanAutoArrange() const override { return true; }
    void AutoArrange() override { SpaceNotesEvenly(); }
    void ArrangeNewChildren() override { PlaceNewNotes(); }
    void Draw(Graphics& g, int mode) override;
    // On the screen only: the bar's background (its selection, its note-value
    // verdict or the area's colour). The stave draws it before its lines,
    // so that the lines show through it whole.
    void DrawBackground(Graphics& g);
    // Margins first; then each child keeps its centre's relative place
    // across the bar's width, and takes the new height.
    void OnRectChanging(RectF& proposed) override;
    const ClassInfo* GetChildClass() const override;

    // A null child is ignored. Goes before the first child that lies
    // strictly right of it, so among equal x the newest comes last.
    virtual void AddChildSortedByX(CTVQObj* child);
    virtual void AppendChild(CTVQObj* child);
    // The rectangle (no margins, parent or children), the shared
    // configuration and repeat ending, the colour and its flag.
    virtual std::unique_ptr<CBarEx> Clone() const;

    // Puts a note object into the bar's band, centred on x within the inner
    // width and as high as the bar; a single note also takes its stave
    // position from y (clamped to High A .. Low G).
    void PlaceNote(CNoteBase* note, float x, float y);
    // Spaces the notes evenly; a gracenote or movement stands close to the
    // note after it, which takes the gap it gave up after itself.
    void SpaceNotesEvenly();
    // The narrowest width in which even spacing sets the notes side by side
    // without overlap: margins, the notes' widths and the end space; 0 for
    // a bar without notes.
    float GetEvenSpacingWidth();
    // Places the notes the paste code added after those already there,
    // keeping their layout, then spaces all evenly.
    void PlaceNewNotes();
    // Margins from the bar lines, the time-signature change and the grid:
    // the inner rectangle is the stave's five lines less the bar lines.
    void UpdateMargins();
    // Where the thick line of a start double line or start repeat stands,
    // and where its thin line (or a repeat's dots) end on the right.
    float StartLineX() const;
    float StartMarksRight() const;
    // Where the thick end line stands, and the left edge of the lines and
    // dots at the bar's end (its right edge when it ends with a plain line).
    float EndThickLineX() const;
    float EndMarksLeft() const;
    // The object lies between the inner left and right edges and between
    // the bar's top and bottom, edges counting as inside.
    bool FitsInside(const CTVQObj* object) const;
    // The point grabs the bar's start line (never the first bar's).
    bool HitTestStartLine(float x, float y) const;
    // The column's own change, else the nearest earlier bar's change in the
    // same part, else the music area's default; 4/4 outside any area.
    const CTimeSig* GetEffectiveTimeSig() const;
    // The note-value check. Disabled: the area colour again; answers true.
    // Enabled: an empty bar or one of a "Written" stave keeps its colour
    // (true); any other bar is coloured short, exact or over (false) by
    // what it plays (BarPlayTiming) against its metre.
    bool CheckBarTiming(bool enabled, bool redraw);

    CBarConfig* GetConfig() const { return m_pConfig; }
    CStave* GetStave() const;  // the parent as a stave, or null
    bool IsFirstInStave() const;
    bool IsLastInStave() const;
    // Row step of the stave's grid (of the bar's own height outside a stave).
    float GetGridStep() const;

    CBarConfig* m_pConfig = nullptr;           // not owned: the line's
    CRepeatTiming* m_pRepeatTiming = nullptr;  // not owned: the music area's
    Argb m_crColour = 0xFF000000;              // the check's verdict; not saved
    bool m_bUseAreaColour = true;              // fill with the area's colour; not saved

    // What even spacing moves, and the room it keeps at the bar's ends.
    CNoteArray SpacingItems() const;
    float EndSpace() const;

    // Even spacing's way along a bar: a gracenote or movement stands close
    // to the object after it, which takes the gap it gave up after itself.
    struct SpacingCursor {
        float x = 0.0f;
        bool afterGrace = false;
        // Moves on past an object of the width, the gap being the bar's
        // share of the room between objects.
        void Pass(const CNoteBase* item, float width, float gap);
    };

private:

    // 4/4 for a bar outside any music area, made when first asked for.
    mutable std::unique_ptr<CTimeSig> m_pFallbackTimeSig;
};
