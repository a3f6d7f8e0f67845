#pragma once
// A music area: the page area that holds music, a column of lines (stave
// groups) of equal height, each with one stave per part. It owns the
// settings its lines and bars consult (background colour, stave spacing,
// which header symbols are shown, bar lines inside a line, the default time
// signature) and the first/second-time endings that span its lines; it
// stacks and re-arranges its lines and finds a bar's neighbours across
// lines.

#include "model/MusicAreaLink.h"
#include "model/PageArea.h"
#include "model/TimeSig.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBarEx;
class CRepeatTiming;
class CStaveGroup;
class EndingAnchors;

class CStaveArea : public CPageArea, public MusicAreaLink {
    TVQ_DECLARE_SERIAL(CStaveArea)

public:
    static constexpr Argb kDefaultBackground = 0x64FFFFFF;
    static constexpr int kDefaultSpacing = 25;
    // The stave spacing every stacking of the lines sets.
    static constexpr int kStackedSpacing = 35;
    // Each part of each line asks for half an inch of the area's height.
    static constexpr float kMinHeightPerStave = 0.5f;
    // Far more parts than any area has (the program makes at most four);
    // a file that claims more is damaged.
    static constexpr int32_t kMaxStavesPerGroup = 256;

    // No lines, one part's worth of settings, "Common" time, margins top
    // 0.1 inch only.
    CStaveArea();
    ~CStaveArea() override;  // the endings, then the lines

    // The endings, the default time signature, the container record with
    // the lines, then spacing, staves per group and, by format version, the
    // two display flags, the key-signature flag and the colour (A, R, G, B).
    // Sets itself as the document's current stave area first, so that the
    // bars read with it find their endings.
    void Serialize(Archive& ar) override;
    // The page area with its lines, the ties over them, then the visible
    // endings.
    void Draw(Graphics& g, int mode) override;
    // The endings take the area's rectangle, then the lines are stacked.
    void OnRectChanged(const RectF& old) override;
    void OnChildRemoved(CTVQObj* child) override;
    // A line inserted or removed is an edit of the lines, which the endings
    // follow.
    void InsertChildAfter(int index, CTVQObj* child, bool notify) override;
    void RemoveChild(CTVQObj* child, bool destroy) override;
    void ArrangeNewChildren() override { ArrangeAll(true, true); }
    bool CanAutoArrange() const override { return true; }
    const ClassInfo* GetChildClass() const override;
    // A deep copy: lines, parts, bar widths, bar-line settings, time
    // changes, clefs and notes; no endings. Lines are stacked again, so the
    // copy's spacing is 35.
    std::unique_ptr<CPageArea> Clone() const override;

    // Stacks the lines with equal heights inside the inner rectangle, then
    // gives the area and every line spacing 35 and re-lays each line.
    void ArrangeGroups();
    // Stacks the lines, re-lays each, and arranges every stave's bars.
    virtual void ArrangeAll(bool equalise, bool autoSpace);
    // Adds or removes lines at the end; new lines take the area's spacing
    // and have no staves yet. Sets the minimum height and stacks the lines.
    void SetStaveGroupCount(int lines);
    // Every line gets that many staves; sets the minimum height. The lines
    // are not stacked again.
    void SetStavesPerGroup(int parts);
    // Lines and bars that fit a newly drawn area: a line per whole inch of
    // inner height and 0.6 bar per inch of inner width, at least one each.
    void InitLayout();
    // The clef of the part (0-based) on every line that has that stave.
    void SetClefType(int part, int clefType);

    // Endings. Adding gives the ending the next id and the area's rectangle
    // and makes this its owner; removing unlinks it without destroying it
    // (the caller owns it then).
    void AddRepeatTiming(CRepeatTiming* ending);
    void RemoveRepeatTiming(CRepeatTiming* ending);
    // 1 for an area without endings, else the largest id + 1 (the smallest
    // unused id should the largest leave no room above it).
    int32_t GetNextRepeatTimingId() const;
    const std::vector<CRepeatTiming*>& GetRepeatTimings() const { return m_repeatTimings; }
    // The first ending, in list order, with a handle or a label at the
    // point or whose bracket line passes through it (as last drawn); null
    // for none.
    CRepeatTiming* HitTestRepeatTiming(float x, float y) const;

    // The bar after a bar in the same part: the next in its stave, else the
    // first of the same part on the next line; null at the end.
    static CBarEx* GetNextBar(const CBarEx* bar);

    int GetStaveGroupCount() const { return GetChildCount(); }
    CStaveGroup* GetStaveGroup(int index) const;  // null outside
    int GetSpacing() const { return m_nSpacing; }
    int GetStavesPerGroup() const { return m_nStavesPerGroup; }
    CTimeSig& GetTimeSig() { return m_timeSig; }

    // MusicAreaLink.
    const CTimeSig& GetDefaultTimeSig() const override { return m_timeSig; }
    Argb GetBackgroundColour() const override { return m_crBackground; }
    bool ShowsTimeSig() const override { return m_bShowTimeSig; }
    bool ShowsKeySig() const override { return m_bShowKeySig; }
    bool HasMidStaveBarLines() const override { return m_bMidStaveBarLines; }
    void SetStaveSpacing(int percent) override { m_nSpacing = percent; }
    bool IsAbbreviationArea() const override { return false; }
    // Only an abbreviation area has "Written" bars.
    void RegisterAbbreviation(AbbreviationType, CBarEx*) override {}
    // The first ending with the id, or null.
    CRepeatTiming* FindRepeatTiming(uint32_t id) const override;
    // The ending's id when it is one of this area's, else 0.
    uint32_t GetRepeatTimingId(const CRepeatTiming* ending) const override;
    // The outermost edit takes where the endings stand among the bars, and
    // puts them back there when it ends.
    void BeginBarEdit() override;
    void EndBarEdit() override;

    Argb m_crBackground = kDefaultBackground;
    int32_t m_nStavesPerGroup = 0;
    int32_t m_nSpacing = kDefaultSpacing;
    CTimeSig m_timeSig;
    bool m_bShowTimeSig = true;
    bool m_bShowKeySig = false;
    bool m_bMidStaveBarLines = true;

protected:
    // The ties of the area's notes, over all its lines: a tie spans bars,
    // so a repaint of any piece of its arc draws it whole, whichever of its
    // notes that repaint reaches.
    void DrawTies(Graphics& g, int mode);

private:
    std::vector<CRepeatTiming*> m_repeatTimings;  // owned, in list order
    // While an edit of the bars runs: how deep, and where the endings stood
    // when it began.
    int m_nBarEdits = 0;
    std::unique_ptr<EndingAnchors> m_pEndingAnchors;
};
