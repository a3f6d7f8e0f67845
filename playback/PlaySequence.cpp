#include "playback/PlaySequence.h"

#include "document/TalvaskerrProDoc.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/NoteArray.h"
#include "model/NoteEx.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TieEx.h"
#include "model/TimeSig.h"
#include "model/TunePage.h"
#include "playback/SampleArea.h"

#include <algorithm>
#include <cmath>

CPlaySequence::CPlaySequence(CTalvaskerrProDoc* document) : m_pDocument(document) {}

CPlaySequence::~CPlaySequence()
{
    Clear();
}

void CPlaySequence::Clear()
{
    for (int p = 0; p < kParts; ++p) {
        m_scoreArrays[size_t(p)].DeleteAll();
        m_playingArrays[size_t(p)].DeleteAll();
    }
}

bool CPlaySequence::PlaysNote(const CNoteEx* note) const
{
    for (const CNoteSampleArray& playing : m_playingArrays) {
        for (const CNoteSample* record : playing) {
            if (record->m_pNote == note)
                return true;
        }
    }
    return false;
}

std::vector<CStaveArea*> CPlaySequence::PlayingAreas() const
{
    std::vector<CStaveArea*> areas;
    if (!m_pDocument)
        return areas;
    for (CTunePage* page : m_pDocument->GetPages()) {
        if (!page)
            continue;
        for (CTVQObj* child : page->GetChildren()) {
            auto* area = dynamic_cast<CStaveArea*>(child);
            if (area && !area->IsAbbreviationArea())
                areas.push_back(area);
        }
    }
    return areas;
}

int CPlaySequence::PartCountOf(const std::vector<CStaveArea*>& areas)
{
    int partCount = 0;
    for (const CStaveArea* area : areas) {
        if (const CStaveGroup* first = area->GetStaveGroup(0))
            partCount = std::max(partCount, first->GetStaveCount());
    }
    return std::min(partCount, int(kParts));
}

int CPlaySequence::GetPartCount() const
{
    return PartCountOf(PlayingAreas());
}

void CPlaySequence::Build(const PlaySelection* selection)
{
    Clear();
    m_nRunningTime.fill(0);
    m_nCarriedTie.fill(0);
    m_pTimeSig = nullptr;

    const std::vector<CStaveArea*> areas = PlayingAreas();
    const int partCount = PartCountOf(areas);

    for (int p = 0; p < partCount; ++p) {
        for (CStaveArea* area : areas) {
            m_pTimeSig = &area->GetDefaultTimeSig();
            AddBarEvents(area, p);
        }
    }
    MarkEndings(areas);
    for (int p = 0; p < partCount; ++p) {
        m_playingArrays[size_t(p)].Rebuild(m_scoreArrays[size_t(p)]);
        m_playingArrays[size_t(p)].RestrictToSelection(selection);
    }
}

void CPlaySequence::MarkEndings(const std::vector<CStaveArea*>& areas)
{
    for (CStaveArea* area : areas) {
        for (CRepeatTiming* ending : area->GetRepeatTimings()) {
            if (ending->HasConvertedShape())
                continue;
            ending->ClearPlayMarks(*this);
            ending->MarkPlaySequence(*this);
        }
    }
}

void CPlaySequence::AddBarEvents(CStaveArea* area, int p)
{
    for (int line = 0; line < area->GetStaveGroupCount(); ++line) {
        const CStaveGroup* group = area->GetStaveGroup(line);
        // A line with fewer staves than the part adds nothing for it.
        const CStave* stave = group ? group->GetStave(p) : nullptr;
        if (!stave)
            continue;
        const std::vector<CBarConfig*>& configs = group->GetBarConfigs();
        for (size_t column = 0; column < configs.size(); ++column) {
            const CBarConfig* config = configs[column];
            CBarEx* bar = stave->GetBar(int(column));
            if (!config)
                continue;
            if (config->m_timeSig.GetType() != CTimeSig::None)
                m_pTimeSig = &config->m_timeSig;
            if (config->m_bStartRepeat)
                AppendMarker(p, CNoteSample::RepeatStart);
            if (bar)
                AddNoteEvents(bar, p);
            if (config->m_bEndRepeat)
                AppendMarker(p, CNoteSample::RepeatEnd);
        }
    }
}

void CPlaySequence::AppendMarker(int p, uint32_t kind)
{
    auto* marker = new CNoteSample;
    marker->m_nStart = m_nRunningTime[size_t(p)];
    marker->m_nLength = kind;
    m_scoreArrays[size_t(p)].push_back(marker);
    m_nRunningTime[size_t(p)] += 1;
}

bool CPlaySequence::AppendRecord(int p, uint32_t start, uint32_t length, CNoteEx* note, CBarEx* bar)
{
    if (length == 0)
        return false;  // a note without time does not sound
    auto* record = new CNoteSample;
    record->m_nStart = start;
    record->m_nLength = length;
    record->m_pNote = note;
    record->m_pBar = bar;
    record->m_nPitchSlot = note->GetPitchSlot();
    record->m_pSample = SampleArea::Slot(record->m_nPitchSlot);
    record->m_pTimeSig = m_pTimeSig;
    m_scoreArrays[size_t(p)].push_back(record);
    return true;
}

namespace {

// A bar's notes, those of its groups and movements in their place, from left
// to right.
std::vector<CNoteEx*> CollectNotes(const CBarEx* bar)
{
    CNoteArray sorted;
    for (CTVQObj* child : bar->GetChildren()) {
        if (auto* note = dynamic_cast<CNoteEx*>(child)) {
            sorted.push_back(note);
        } else if (auto* container = dynamic_cast<CGraphObjContainer*>(child)) {
            for (CTVQObj* inner : container->GetChildren()) {
                if (auto* note = dynamic_cast<CNoteEx*>(inner))
                    sorted.push_back(note);
            }
        }
    }
    sorted.SortByPosition();
    std::vector<CNoteEx*> notes;
    for (CNoteBase* note : sorted)
        notes.push_back(static_cast<CNoteEx*>(note));
    return notes;
}
}  // namespace

void CPlaySequence::AddNoteEvents(CBarEx* bar, int p)
{
    // Lengths and times are unsigned 32-bit. Gracenotes borrow their time
    // from the melody note after them; where they would take more than half
    // of it, they are shortened together, so no record ever comes out
    // negative, empty or wrapped, and the bar keeps its length.
    uint32_t& carried = m_nCarriedTie[size_t(p)];
    const uint32_t running = m_nRunningTime[size_t(p)];
    uint32_t b = 0;  // ticks placed in this bar
    uint32_t g = 0;  // ticks taken by gracenotes not yet paid for
    uint32_t s = 0;  // pending start; 0 is unset
    uint32_t a = carried;
    bool f = false;
    const CTieEx* tie = nullptr;
    CNoteEx* runFirst = nullptr;  // the first note of the tied run under way
    std::vector<CNoteSample*> graces;  // the records of the gracenotes that g counts

    const std::vector<CNoteEx*> notes = CollectNotes(bar);
    for (CNoteEx* n : notes) {
        if (f && n->GetTie() != tie) {
            // The run of tied notes has ended, at a note of another tie or
            // of none: it sounds as its first note, and this note begins
            // afresh.
            if (a != 0) {
                AppendRecord(p, s, a, runFirst ? runFirst : n, bar);
                b += a;
                a = 0;
                s = running + b;
            }
            f = false;
        }
        if (!f) {
            tie = n->GetTie();
            f = tie != nullptr;
            runFirst = n;
        }
        if (s == 0)
            s = running + b;

        uint32_t d = n->GetTicks(m_pTimeSig);
        if (f && tie && tie->GetNotes().size() > 2) {
            // A triplet: each note of it is a record of its own.
            d = uint32_t(std::trunc(double(d) * 2.0 / 3.0));
            f = false;
            tie = nullptr;
        }

        const bool grace = n->IsGracenote();
        if (grace) {
            g += d;
        } else {
            if (n->m_nDotCut == CNoteEx::Cut)
                d = d / 2;
            else if (n->m_nDotCut == CNoteEx::Dotted)
                d = d + d / 2;
            const uint32_t lendable = d - (d + 1) / 2;  // the melody note keeps at least half
            if (g > lendable) {
                const uint32_t taken = ShortenGracenotes(p, graces, g, lendable);
                if (s == running + b)
                    s -= taken;
                b -= taken;
                g -= taken;
            }
            // Gracenotes that could not be shortened (tied ones) leave the
            // melody note its half all the same.
            d = g <= lendable ? d - g : (d + 1) / 2;
            g = 0;
            graces.clear();
        }
        a += d;

        if (f) {
            if (carried == 0)
                continue;  // the tied notes accumulate
            s -= carried;  // the second note of a tie begun in the bar before
            f = false;
        }

        if (AppendRecord(p, s, a, n, bar) && grace)
            graces.push_back(m_scoreArrays[size_t(p)].back());
        if (carried != 0) {
            b += a - carried;
            carried = 0;
        } else {
            b += a;
        }
        a = 0;
        s = 0;
    }

    if (a != 0 && !notes.empty() && notes.back()->GetTie()) {
        CNoteEx* last = notes.back();
        const CTieEx* lastTie = last->GetTie();
        if (!lastTie->GetNotes().empty() && lastTie->GetFirstNote() == last)
            carried = a;  // the tie goes on into the next bar
        else
            AppendRecord(p, s, a, last, bar);
        b += a;
    }
    m_nRunningTime[size_t(p)] += b;
}

uint32_t CPlaySequence::ShortenGracenotes(int p, const std::vector<CNoteSample*>& graces, uint32_t total,
                                          uint32_t target)
{
    // Only the plain case is shortened: the gracenote records are the last
    // records of the part and hold exactly the borrowed ticks.
    CNoteSampleArray& records = m_scoreArrays[size_t(p)];
    if (graces.empty() || graces.size() > records.size() ||
        !std::equal(graces.begin(), graces.end(), records.end() - std::ptrdiff_t(graces.size())))
        return 0;
    uint64_t sum = 0;
    for (const CNoteSample* r : graces)
        sum += r->m_nLength;
    if (sum != total || total == 0)
        return 0;

    // Each keeps its share of the target, the remainders going to the
    // largest fractions; a gracenote left without time does not sound.
    std::vector<uint32_t> lengths(graces.size());
    std::vector<std::pair<uint64_t, size_t>> fractions;
    uint32_t given = 0;
    for (size_t i = 0; i < graces.size(); ++i) {
        const uint64_t scaled = uint64_t(graces[i]->m_nLength) * target;
        lengths[i] = uint32_t(scaled / total);
        given += lengths[i];
        fractions.emplace_back(scaled % total, i);
    }
    std::stable_sort(fractions.begin(), fractions.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    for (size_t k = 0; given < target && k < fractions.size(); ++k, ++given)
        ++lengths[fractions[k].second];

    uint32_t start = graces.front()->m_nStart;
    records.erase(records.end() - std::ptrdiff_t(graces.size()), records.end());
    for (size_t i = 0; i < graces.size(); ++i) {
        CNoteSample* record = graces[i];
        if (lengths[i] == 0) {
            delete record;
            continue;
        }
        record->m_nStart = start;
        record->m_nLength = lengths[i];
        start += lengths[i];
        records.push_back(record);
    }
    return total - target;
}

int CPlaySequence::GetEventCount(int part) const
{
    if (part < 0 || part >= kParts)
        return 0;
    return int(m_scoreArrays[size_t(part)].size());
}

CNoteEx* CPlaySequence::GetEventNote(int part, int index) const
{
    if (index < 0 || index >= GetEventCount(part))
        return nullptr;
    return m_scoreArrays[size_t(part)][size_t(index)]->m_pNote;
}
