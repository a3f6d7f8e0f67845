#pragma once
// A first-time / second-time ending: a bracket over a run of bars of one
// music area that may cross its lines, labelled "1" over the first-time
// bars and "2" over the second-time bars. The music area owns it in its
// list of endings; bars and notes name it by its id. Positions are
// fractions of the inner width of a line's staves, so the bracket follows
// the layout. It writes its marks into the notes under each half so that
// playback plays the first-time notes on the first pass and the
// second-time notes on the repeat.

#include "model/TVQObj.h"
#include "platform/Graphics.h"

#include <QString>

#include <cstdint>

class CBarEx;
class CStave;
class CStaveArea;
class CNoteEx;
class PlaySequenceNotes;

class CRepeatTiming : public CTVQObj {
    TVQ_DECLARE_SERIAL(CRepeatTiming)

public:
    // Handles, as the hit test answers them.
    enum { NoHandle = 0, StartHandle = 1, SplitHandle = 2, EndHandle = 3 };
    // Handles on one line stay this far apart (inches).
    static constexpr float kMinHandleGap = 0.2f;
    // How near a click must come to a tick or the bracket line (inches).
    static constexpr float kHitTolerance = 0.03f;

    // Labels "1" and "2", no owner; loading fills in the rest.
    CRepeatTiming();
    // A new ending of the area starting at the bar, with the id the area
    // will give it when it is added. Made by the insert command, the
    // first-time half is the bar and the second-time half the next bar,
    // and the notes are marked at once. Made by the import, it runs from x
    // (from the line's start when x is not positive) to the end of the line
    // one or two lines further down, and nothing is marked.
    CRepeatTiming(CStaveArea* area, CBarEx* bar, bool fromImport, int16_t lineOffset, float x);
    ~CRepeatTiming() override;  // leaves its owner area's list first

    // The object record, the two labels, start, split and end, the first,
    // split and last line, then the id. Loading refuses a line before the
    // area's first and lines out of order.
    void Serialize(Archive& ar) override;
    // The ticks, the bracket line over every line it spans, and the two
    // labels; blue while selected. Nothing when a line cannot be resolved.
    void Draw(Graphics& g, int mode) override;

    // On the shapes of the last drawing: the handle under the point
    // (StartHandle, SplitHandle, EndHandle or NoHandle), the label under it
    // (1, 2 or 0), and whether it lies on the bracket line of the top line.
    int HitTestHandle(float x, float y) const;
    int HitTestLabel(float x, float y) const;
    bool HitTestLine(float x, float y) const;

    // Moves a handle into the bar at bar x + dx, keeping the lines in order
    // and handles on one line kMinHandleGap apart, and redraws. A bar
    // outside the owner area changes nothing.
    void MoveHandle(int handle, CBarEx* bar, float dx);
    // The x of a fraction of the inner width of a line's first stave (the
    // first line for a negative index, the last past the end), with that
    // stave; 0 and no stave when there is none.
    float LineX(int line, CStave*& stave, float fraction) const;
    // An x as a fraction of the stave's inner width (0 for a stave without
    // width).
    static float FractionOf(float x, const CStave& stave);
    // The bar of its line's first stave that a handle stands in: the bar a
    // start or split handle opens, the bar the end handle closes. Null for
    // a line outside the owner area or one without bars.
    CBarEx* GetHandleBar(int handle) const;

    // Puts pass 0 on the notes of the owner area that carry this ending's
    // id; the id stays.
    void ClearPlayMarks(PlaySequenceNotes& sequence) const;
    // Writes pass 1 and the id into the notes under the first-time half,
    // pass 2 and the id into those under the second-time half.
    void MarkPlaySequence(PlaySequenceNotes& sequence) const;
    // Clears and writes the marks again on the active view's rebuilt play
    // sequence; nothing without an active score view.
    void RefreshPlaySequence();
    // The shape the conversion of older scores gives an ending: from a
    // point to the end of the line one or two lines down. The marks of its
    // notes are the ones the conversion read from the score, which that
    // rough shape cannot give again, so playing leaves them as they are.
    bool HasConvertedShape() const;

    // The music area whose list holds the ending (set by the area when it
    // adds or loads it), or null.
    CStaveArea* GetOwnerArea() const { return m_pOwnerArea; }
    void SetOwnerArea(CStaveArea* area) { m_pOwnerArea = area; }

    float m_fStart = 0.0f;  // the first-time ending's start on the first line
    float m_fSplit = 0.0f;  // the second-time ending's start on the split line
    float m_fEnd = 0.0f;    // the second-time ending's end on the last line
    int32_t m_nFirstLine = 0;
    int32_t m_nSplitLine = 0;
    int32_t m_nLastLine = 0;
    int32_t m_nId = 0;  // 1 and up, given by the area
    // The shapes of the last drawing, which the hit tests look at.
    GraphicsPath m_startTick;
    GraphicsPath m_splitTick;
    GraphicsPath m_endTick;
    GraphicsPath m_bracketLine;
    GraphicsPath m_label1Outline;
    GraphicsPath m_label2Outline;
    RectF m_labelTargets[2];  // where a one-digit label would stand: clicks land there whatever the text
    QString m_strLabel1;
    QString m_strLabel2;

private:
    // The start, split and end points on their lines, with each line's first
    // stave; false when any of the three has no stave.
    struct Ends {
        float startX = 0.0f, splitX = 0.0f, endX = 0.0f;
        CStave* startStave = nullptr;
        CStave* splitStave = nullptr;
        CStave* endStave = nullptr;
    };
    bool PlaceEnds(Ends& ends) const;
    // The index in the owner area of the line an object lies in; -1 when
    // it lies in no line of that area.
    int LineIndexOf(const CTVQObj* object) const;
    void ResetPaths();
    void BuildBracket(float startX, float endX, const CStave& startStave, const CStave& endStave, float h);

    CStaveArea* m_pOwnerArea = nullptr;  // not owned
};
