#pragma once
// The span of an edit of a music area's bars, columns or lines (inserting,
// deleting, widening or arranging bars, inserting or removing lines), over
// which the area's first/second-time endings follow their bars. Edits made
// inside another edit count as part of it.

#include "model/MusicAreaLink.h"

class BarEditScope {
public:
    // Nothing for an object outside any music area.
    explicit BarEditScope(MusicAreaLink* area) : m_pArea(area)
    {
        if (m_pArea)
            m_pArea->BeginBarEdit();
    }
    ~BarEditScope()
    {
        if (m_pArea)
            m_pArea->EndBarEdit();
    }
    BarEditScope(const BarEditScope&) = delete;
    BarEditScope& operator=(const BarEditScope&) = delete;

private:
    MusicAreaLink* m_pArea;
};
