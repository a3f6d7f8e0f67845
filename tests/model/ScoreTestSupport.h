#pragma once
// Helpers for the tie and repeat-ending tests: a music area of lines and
// bars with notes placed in them, a document whose tie list owns its ties,
// and a play sequence that lists the notes of an area part by part.

#include "FakeScoreDocument.h"
#include "common/FakeActiveView.h"

#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/PlaySequenceNotes.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TieEx.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace ScoreTest {

// A music area at (0.5, 0.5), 7 inches wide with a line per 1.5 inch (the
// height of a printed line), parts staves per line and bars columns on
// each line.
inline std::unique_ptr<CStaveArea> MusicArea(int lines, int parts, int bars)
{
    auto area = std::make_unique<CStaveArea>();
    area->SetRect(0.5f, 0.5f, 7.0f, 0.1f + 1.5f * float(lines * parts));
    area->SetStaveGroupCount(lines);
    area->SetStavesPerGroup(parts);
    for (int line = 0; line < lines; ++line)
        for (int k = 0; k < bars; ++k)
            area->GetStaveGroup(line)->InsertBar(k);
    area->ArrangeAll(true, false);
    return area;
}

inline CBarEx* Bar(const CStaveArea& area, int line, int part, int k)
{
    return area.GetStaveGroup(line)->GetStave(part)->GetBar(k);
}

// A crotchet in the bar at a fraction of its inner width, on a row.
inline CNoteEx* AddNote(CBarEx* bar, float fraction, int position)
{
    auto* note = new CNoteEx(CNoteEx::Crotchet);
    const RectF inner = bar->GetInnerRect();
    note->m_rect = RectF(inner.x + fraction * inner.width, bar->m_rect.y, 0.12f, bar->m_rect.height);
    note->m_nStavePosition = position;
    bar->AddChildSortedByX(note);
    return note;
}

// A score document reduced to a tie list that owns its ties.
class TieListDocument : public FakeScoreDocument {
public:
    ~TieListDocument() override
    {
        while (!ties.empty()) {
            CTieEx* last = ties.back();
            ties.pop_back();
            delete last;
        }
    }
    CTieEx* Add(CTieEx* tie)
    {
        ties.push_back(tie);
        tie->SetDocument(this);
        return tie;
    }
    bool RemoveTie(CTieEx* tie, bool destroy) override
    {
        auto it = std::find(ties.begin(), ties.end(), tie);
        if (it == ties.end())
            return false;
        ties.erase(it);
        tie->SetDocument(nullptr);
        if (destroy)
            delete tie;
        return true;
    }
    std::vector<CTieEx*> ties;
};

// The notes of an area as a play sequence lists them: per part, line by
// line and bar by bar, each bar's notes from left to right, with a note-less
// event (a repeat marker) before every bar.
class FakePlaySequence : public PlaySequenceNotes {
public:
    void Fill(const CStaveArea& area)
    {
        for (auto& part : parts)
            part.clear();
        for (int line = 0; line < area.GetStaveGroupCount(); ++line) {
            const CStaveGroup* group = area.GetStaveGroup(line);
            for (int p = 0; p < std::min(group->GetStaveCount(), kParts); ++p) {
                const CStave* stave = group->GetStave(p);
                for (int k = 0; k < stave->GetBarCount(); ++k) {
                    parts[size_t(p)].push_back(nullptr);
                    std::vector<CNoteEx*> notes;
                    for (CTVQObj* child : stave->GetBar(k)->GetChildren())
                        notes.push_back(static_cast<CNoteEx*>(child));
                    std::stable_sort(notes.begin(), notes.end(),
                                     [](const CNoteEx* a, const CNoteEx* b) { return a->m_rect.x < b->m_rect.x; });
                    parts[size_t(p)].insert(parts[size_t(p)].end(), notes.begin(), notes.end());
                }
            }
        }
    }
    int GetEventCount(int part) const override { return int(parts[size_t(part)].size()); }
    CNoteEx* GetEventNote(int part, int index) const override { return parts[size_t(part)][size_t(index)]; }

    std::array<std::vector<CNoteEx*>, kParts> parts;
};

// An active view whose play sequence is rebuilt from one area.
class ViewWithSequence : public FakeActiveView {
public:
    explicit ViewWithSequence(const CStaveArea* a) : area(a) {}
    PlaySequenceNotes* RebuildPlaySequence() override
    {
        ++rebuilds;
        sequence.Fill(*area);
        return &sequence;
    }
    const CStaveArea* area;
    FakePlaySequence sequence;
    int rebuilds = 0;
};

}  // namespace ScoreTest
