#pragma once
// One stave of a line of music: the five stave lines, a header with clef,
// optional key signature and (on the first line of a music area) the time
// signature, and the bars laid out across the width left after the header.
//
// Notes, bars, ties, repeat endings and the stave symbols take their
// vertical positions from its grid of 20 rows: row i lies i grid steps
// (inner height / 19) below the inner top, and the five stave lines lie on
// rows 5, 7, 9, 11 and 13.

#include "model/Clef.h"
#include "model/GraphObjContainer.h"
#include "model/KeySig.h"
#include "model/TimeSig.h"

class CBarConfig;
class CBarEx;
class CStaveGroup;

class CStave : public CGraphObjContainer {
    TVQ_DECLARE_SERIAL(CStave)

public:
    static constexpr int kGridRows = 20;
    static constexpr int kTopLineRow = 5;
    static constexpr int kBottomLineRow = 13;
    // The header, in line gaps: the white between two of its symbols, the
    // space of the time signature's numbers, and the white before the bars.
    static constexpr float kHeaderGap = 1.0f;
    static constexpr float kTimeSigSpace = 1.8f;
    static constexpr float kHeaderEndGap = 0.75f;

    // A treble clef, no time signature, the key signature's sharps.
    CStave();

    // The container record (with the bars), the clef's record, then the
    // time signature's. The key signature is not stored.
    void Serialize(Archive& ar) override;
    // The stave's, its clef's and time signature's, and its bars'.
    void CheckGeometry() const override;
    // The header's background, the lines, the header symbols, the bars.
    void Draw(Graphics& g, int mode) override;
    // Lays out the header and scales the bars into the new inner width.
    void OnRectChanged(const RectF& old) override;
    const ClassInfo* GetChildClass() const override;

    // The pen width of the stave lines: the stave's height / 200.
    virtual float GetLineWidth() const;

    // Recomputes the grid from the rectangle and margins; answers the gap
    // between two stave lines (two grid steps).
    float CalcLinePositions();
    // The offset of a row below the inner top, from the current rectangle.
    float GetRowOffset(int row) const;
    float GetGridStep() const { return GetRowOffset(1); }

    // A stave of an area's first line that shows the time signature takes
    // the area's as its own; answers whether that changed it. Drawing does
    // so, and so does storing (laying the header out for it), so that what
    // is saved does not depend on what has been drawn.
    bool TakeAreaTimeSig();
    // Places clef, key signature (when shown) and time signature each clear
    // of the ink before it, and sets the left margin after them. The time
    // signature's space is reserved whether or not it is shown.
    void LayoutHeader(bool showKeySignature);
    // The header laid out again with the bars kept in proportion in the
    // inner width it leaves (a score stored with another header width).
    void RefitHeader();
    // The header, then (equalise) equal widths for the bars in list order,
    // each spacing its notes right after it is placed (autoSpace).
    void ArrangeBars(bool equalise, bool autoSpace);

    // A new bar sharing the configuration at index (0 to the bar count);
    // null when the index is outside, or when this is a "Written" stave and
    // every abbreviation sign is in use. A "Written" bar gets its sign.
    CBarEx* InsertBar(int index, CBarConfig* config);
    // Deletes the bar at index (nothing outside the bars). Deleting the first
    // bar of the first line moves its time signature to the new first bar.
    // With arrange the bars are re-laid and the bar now at index selected.
    void DeleteBar(int index, bool arrange);
    // Whether InsertBar can make a bar now: false only for a "Written"
    // stave while every abbreviation sign is in use.
    bool CanTakeBar() const;

    int GetBarCount() const { return GetChildCount(); }
    CBarEx* GetBar(int index) const;  // null outside the bars
    int IndexOfBar(const CBarEx* bar) const;  // -1 when not one of its bars
    CStaveGroup* GetGroup() const;    // the line it lies in, or null
    // The first stave of the line of an abbreviation area.
    bool IsWrittenStave() const;
    // Whether the stave's line is the first line of a music area.
    bool IsInFirstLine() const;

    float m_fGrid[kGridRows] = {};  // row offsets, recomputed before use, not saved
    CClef m_clef;
    CTimeSig m_timeSig;  // drawn on the first line from the area's default
    CKeySig m_keySig;    // not saved

private:
    // Where the clefs' ink ends in the clef rectangle last laid out: the
    // header is laid out on every paint, and the clefs' outlines need not be
    // built again (nothing is kept while the music font is missing).
    RectF m_clefSpaceFor;
    float m_fClefSpaceRight = 0.0f;
    // The same for the key signature: where it goes and where its ink ends,
    // for the rectangle it was first put in and the line gap.
    RectF m_keySigFor;
    float m_fKeySigGap = 0.0f;
    float m_fKeySigX = 0.0f;
    float m_fKeySigRight = 0.0f;
    bool ShowsKeySig() const;
    void SpreadBars(bool autoSpace);
    // Moves the bars from the inner rectangle they had into the one the
    // stave has now, keeping their proportions.
    void FitBars(const RectF& oldInner);
    // Gives the bars the places of their columns in another stave of the
    // line that has been laid out; false when there is none.
    bool TakeColumnPlaces();
};
