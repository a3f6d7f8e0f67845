#pragma once
// A line of music: one stave per part, stacked inside the line's spacing.
// The line keeps the bar columns of its staves in step: it owns one bar
// configuration per column, shared by the bar of that column in every
// stave, inserts and deletes whole columns, and moves a bar line in every
// stave at once.

#include "model/GraphObjContainer.h"

#include <cstdint>
#include <vector>

class CBarConfig;
class CBarEx;
class CStave;
class MusicAreaLink;

class CStaveGroup : public CGraphObjContainer {
    TVQ_DECLARE_SERIAL(CStaveGroup)

public:
    CStaveGroup() = default;
    ~CStaveGroup() override;  // the configurations, then the staves

    // The container record (whose bars write the configurations the first
    // time they meet them), then the configuration list. Loading refuses a
    // line whose bars use a configuration that is not in its own list.
    void Serialize(Archive& ar) override;
    void OnRectChanged(const RectF& old) override;
    void OnChildRemoved(CTVQObj* child) override;
    const ClassInfo* GetChildClass() const override;

    // Sets one column's bar-line flags from bar-line codes (column 1-based):
    // start 12 repeat, 13 double line; end 2 repeat, 3 double line; any
    // other code leaves that side alone.
    void SetBarLineFlags(int column, int startCode, int endCode);
    // Removes staves from the end, or adds staves with a bar per column.
    void SetStaveCount(int count);
    // Margins from the spacing, then the staves stacked with equal heights.
    void RecalcLayout();
    // A new column at index (0 to the column count) in every stave; false
    // when refused (an index outside, or a "Written" stave that can take no
    // more abbreviation bars).
    bool InsertBar(int index);
    // Deletes a column; never the last one. With relayout the music area and
    // all its lines get stave spacing 35 and are stacked again.
    void DeleteBar(int index, bool relayout);
    // Column k (0-based, from 1) keeps its right edge and takes the width;
    // in each stave only when both bars stay wider than 0.1 inch.
    void MoveBarLine(int k, float width);
    // Moves the start line of the bar's column to point.x; in each stave
    // only when both bars stay wider than 0.5 inch.
    void MoveBarLineEx(CBarEx* bar, PointF point);

    int GetColumnCount() const { return int(m_barConfigs.size()); }
    CBarConfig* GetBarConfig(int index) const;  // 0-based; null outside
    const std::vector<CBarConfig*>& GetBarConfigs() const { return m_barConfigs; }
    int GetStaveCount() const { return GetChildCount(); }
    CStave* GetStave(int index) const;  // null outside

    // The music area the line lies in (its parent), or null.
    MusicAreaLink* GetArea() const;
    bool IsFirstLineOfArea() const;

    std::vector<CBarConfig*> m_barConfigs;  // owned, one per column in column order
    int32_t m_nSpacing = 0;                 // per cent of a third of the height, above and below

private:
    void CheckLoadedConfigs() const;
};
