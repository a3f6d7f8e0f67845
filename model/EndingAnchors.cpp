#include "model/EndingAnchors.h"

#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/RepeatTiming.h"
#include "model/ScoreViewHook.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"

#include <algorithm>
#include <cmath>

namespace {
// A place found again within this of where it was is left as it was, so
// that an edit that moved nothing under an ending changes none of its bytes.
constexpr float kSameFraction = 1e-5f;

// The line and place of one of an ending's handles.
template <class Ending> auto HandleOf(Ending& ending, int handle)
{
    using Handle = std::pair<decltype((ending.m_nFirstLine)), decltype((ending.m_fStart))>;
    switch (handle) {
    case CRepeatTiming::StartHandle:
        return Handle(ending.m_nFirstLine, ending.m_fStart);
    case CRepeatTiming::SplitHandle:
        return Handle(ending.m_nSplitLine, ending.m_fSplit);
    default:
        return Handle(ending.m_nLastLine, ending.m_fEnd);
    }
}

CStave* FirstStave(const CStaveArea& area, int line)
{
    const CStaveGroup* group = area.GetStaveGroup(line);
    return group ? group->GetStave(0) : nullptr;
}

template <class Visit> void ForEachBar(const CStaveArea& area, Visit visit)
{
    for (int i = 0; i < area.GetStaveGroupCount(); ++i) {
        const CStaveGroup* line = area.GetStaveGroup(i);
        for (int s = 0; line && s < line->GetStaveCount(); ++s) {
            const CStave* stave = line->GetStave(s);
            for (int k = 0; k < stave->GetBarCount(); ++k)
                visit(*stave->GetBar(k));
        }
    }
}

// The notes that carry an ending's marks play on both passes again.
void ForgetMarks(const CGraphObjContainer& container, int32_t id)
{
    for (CTVQObj* child : container.GetChildren()) {
        if (auto* note = dynamic_cast<CNoteEx*>(child); note && note->m_nRepeatMarkerId == id)
            note->m_nRepeatPass = 0;
        if (auto* inner = dynamic_cast<const CGraphObjContainer*>(child))
            ForgetMarks(*inner, id);
    }
}

bool AnyBarLinks(const CStaveArea& area, const CRepeatTiming* ending)
{
    bool found = false;
    ForEachBar(area, [&](const CBarEx& bar) { found = found || bar.m_pRepeatTiming == ending; });
    return found;
}

// The bars that named the ending as theirs no longer do, and their columns
// may take an ending again.
void Unlink(const CStaveArea& area, const CRepeatTiming* ending)
{
    ForEachBar(area, [&](CBarEx& bar) {
        if (bar.m_pRepeatTiming != ending)
            return;
        bar.m_pRepeatTiming = nullptr;
        if (CBarConfig* config = bar.GetConfig(); config && config->m_nMarkerNumber == 1)
            config->m_nMarkerNumber = 0;
    });
}
}  // namespace

EndingAnchors::EndingAnchors(const CStaveArea& area) : m_nLines(area.GetStaveGroupCount())
{
    for (int i = 0; i < m_nLines; ++i) {
        m_lineColumns.push_back(m_columns.size());
        if (const CStaveGroup* line = area.GetStaveGroup(i))
            for (const CBarConfig* config : line->GetBarConfigs())
                m_columns.push_back(config->GetSerial());
    }
    for (CRepeatTiming* ending : area.GetRepeatTimings()) {
        Held held;
        held.ending = ending;
        held.converted = ending->HasConvertedShape();
        held.start = Hold(*ending, CRepeatTiming::StartHandle, held.converted && ending->m_fStart == 0.0f);
        if (!held.converted) {
            held.split = Hold(*ending, CRepeatTiming::SplitHandle, false);
            held.end = Hold(*ending, CRepeatTiming::EndHandle, false);
        }
        m_endings.push_back(held);
    }
}

EndingAnchors::Anchor EndingAnchors::Hold(const CRepeatTiming& ending, int handle, bool lineStart) const
{
    const auto [line, fraction] = HandleOf(ending, handle);
    Anchor anchor;
    anchor.line = line;
    anchor.fraction = fraction;
    // Only a line of the area has a bar to stand in.
    const CBarEx* bar = ending.GetHandleBar(handle);
    const CStave* stave = bar ? bar->GetStave() : nullptr;
    if (!stave)
        return anchor;
    const size_t column = m_lineColumns[size_t(line)] + size_t(stave->IndexOfBar(bar));
    const size_t lineEnd = line + 1 < m_nLines ? m_lineColumns[size_t(line) + 1] : m_columns.size();
    if (column >= lineEnd)
        return anchor;

    anchor.kind = lineStart ? Anchor::LineStart : Anchor::InColumn;
    anchor.column = column;
    CStave* first = nullptr;
    const float x = ending.LineX(line, first, fraction);
    const RectF inner = bar->GetInnerRect();
    anchor.offset = inner.width > 0.0f ? (x - inner.x) / inner.width : 0.0f;
    return anchor;
}

std::optional<EndingAnchors::Place> EndingAnchors::Find(const CStaveArea& area, const Columns& columns,
                                                        const Anchor& anchor, bool opening) const
{
    Place place;
    if (anchor.kind == Anchor::Outside) {
        // A line past the area's end stays past it, however many lines the
        // area gained or lost.
        place.line = anchor.line >= m_nLines ? anchor.line + (area.GetStaveGroupCount() - m_nLines) : anchor.line;
        place.fraction = place.x = anchor.fraction;
        return place;
    }

    auto at = columns.find(m_columns[anchor.column]);
    float offset = anchor.offset;
    if (at == columns.end()) {
        // Its column went: the nearest one left on its side, from its edge.
        place.moved = true;
        offset = opening ? 0.0f : 1.0f;
        if (opening) {
            for (size_t j = anchor.column + 1; j < m_columns.size() && at == columns.end(); ++j)
                at = columns.find(m_columns[j]);
        } else {
            for (size_t j = anchor.column; j-- > 0 && at == columns.end();)
                at = columns.find(m_columns[j]);
        }
        if (at == columns.end())
            return std::nullopt;
    }
    const auto [line, column] = at->second;
    const CStave* stave = FirstStave(area, line);
    const CBarEx* bar = stave ? stave->GetBar(column) : nullptr;
    if (!bar)
        return std::nullopt;
    place.line = line;
    place.column = column;
    if (anchor.kind == Anchor::LineStart) {
        place.x = stave->GetInnerRect().x;
        place.fraction = 0.0f;
    } else {
        const RectF inner = bar->GetInnerRect();
        place.x = inner.x + offset * inner.width;
        place.fraction = CRepeatTiming::FractionOf(place.x, *stave);
    }
    return place;
}

bool EndingAnchors::Follow(CStaveArea& area, const Columns& columns, const Held& held) const
{
    CRepeatTiming& ending = *held.ending;
    const auto put = [&ending](int handle, const Place& place) {
        auto [line, fraction] = HandleOf(ending, handle);
        if (line != place.line || std::fabs(fraction - place.fraction) > kSameFraction)
            fraction = place.fraction;
        line = place.line;
    };
    const std::optional<Place> start = Find(area, columns, held.start, true);
    if (!start)
        return false;

    if (held.converted) {
        // The rough shape of a converted ending runs from its start to the
        // end of a later line: it keeps the lines' distances.
        const int32_t split = ending.m_nSplitLine - ending.m_nFirstLine;
        const int32_t last = ending.m_nLastLine - ending.m_nFirstLine;
        put(CRepeatTiming::StartHandle, *start);
        ending.m_nSplitLine = start->line + split;
        ending.m_nLastLine = start->line + last;
    } else {
        const std::optional<Place> end = Find(area, columns, held.end, false);
        if (!end || !(*start < *end))
            return false;
        // A second time whose bars all went closes with the first.
        const Place split = std::clamp(Find(area, columns, held.split, true).value_or(*end), *start, *end);
        put(CRepeatTiming::StartHandle, *start);
        put(CRepeatTiming::SplitHandle, split);
        put(CRepeatTiming::EndHandle, *end);
        if (split.moved && split.column >= 0) {
            CBarConfig* config = FirstStave(area, split.line)->GetBar(split.column)->GetConfig();
            if (config && config->m_nMarkerNumber == 0)
                config->m_nMarkerNumber = 2;
        }
    }

    // The bar it began at went: it begins at its first bar left, which
    // Delete repeats then reaches it from.
    if (start->moved && start->column >= 0 && !AnyBarLinks(area, &ending)) {
        CBarEx* bar = FirstStave(area, start->line)->GetBar(start->column);
        bar->m_pRepeatTiming = &ending;
        if (CBarConfig* config = bar->GetConfig())
            config->m_nMarkerNumber = 1;
    }
    return true;
}

void EndingAnchors::Restore(CStaveArea& area) const
{
    Columns columns;
    for (int i = 0; i < area.GetStaveGroupCount(); ++i) {
        const CStaveGroup* line = area.GetStaveGroup(i);
        for (int k = 0; line && k < line->GetColumnCount(); ++k)
            columns[line->GetBarConfig(k)->GetSerial()] = {i, k};
    }

    std::vector<CRepeatTiming*> gone;
    for (const Held& held : m_endings) {
        const std::vector<CRepeatTiming*>& endings = area.GetRepeatTimings();
        if (std::find(endings.begin(), endings.end(), held.ending) == endings.end())
            continue;  // taken away during the edit
        if (!Follow(area, columns, held))
            gone.push_back(held.ending);
    }
    for (CRepeatTiming* ending : gone) {
        Unlink(area, ending);
        ForgetMarks(area, ending->m_nId);
        if (SelectionHook* selection = Hooks::ActiveView())
            selection->SelectionRemove(ending);
        area.RemoveRepeatTiming(ending);
        delete ending;
    }
}
