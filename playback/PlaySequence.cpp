/*
 * Turns the document's playing areas into timed records per part. Each part walks every area's
 * lines and columns, appending markers and bar sounds to its score array as its running time
 * advances. Endings then mark their notes again, and each playing array is rebuilt in sounding
 * order and cut to the selection.
 */
#include "playback/PlaySequence.h"

#include "document/TalvaskerrProDoc.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/BarPlayTiming.h"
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

// Compares pointers only, so a note that is already deleted can be asked about without being
// touched.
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
    // Only each area's first line counts: first lines of 2 and 3 staves give 3, and any count
    // above kParts is capped.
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
    // This is build state; if left over, it would carry the last build into this one.
    m_nRunningTime.fill(0);
    m_carriedTies.fill({});
    m_pTimeSig = nullptr;

    const std::vector<CStaveArea*> areas = PlayingAreas();
    const int partCount = PartCountOf(areas);

    for (int p = 0; p < partCount; ++p) {
        for (CStaveArea* area : areas) {
            // Each area starts from its own default signature, so no signature carries over from
            // the previous area or part.
            m_pTimeSig = &area->GetDefaultTimeSig();
            AddBarEvents(area, p);
        }
        // A tie into no bar at all sounds as the note it began on.
        if (BarPlayTiming::Sound held{}; BarPlayTiming::EndCarriedTie(m_carriedTies[size_t(p)], m_nRunningTime[size_t(p)], held))
            AppendRecord(p, held.start, held.length, held.note, held.note->FindAncestor<CBarEx>());
    }
    // This runs after every part is built, since endings mark notes found through this sequence's
    // score arrays. It runs before Rebuild, which reads those marks with GetRepeatMark.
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
            // A column without a config is skipped, bar and all; a config without a bar still adds
            // its markers and signature.
            if (!config)
                continue;
            // A signature stays in force for later columns and lines until another one replaces
            // it.
            if (config->m_timeSig.GetType() != CTimeSig::None)
                m_pTimeSig = &config->m_timeSig;
            // The start marker goes before the bar's notes and the end marker after them, so the
            // repeat takes in the bars between.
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
    // The kind is stored in the length field, and the marker takes one tick: a marker at 96 means
    // the next bar is timed from 97.
    m_scoreArrays[size_t(p)].push_back(marker);
    m_nRunningTime[size_t(p)] += 1;
}

void CPlaySequence::AppendRecord(int p, uint32_t start, uint32_t length, CNoteEx* note, CBarEx* bar)
{
    auto* record = new CNoteSample;
    record->m_nStart = start;
    record->m_nLength = length;
    record->m_pNote = note;
    record->m_pBar = bar;
    record->m_nPitchSlot = note->GetPitchSlot();
    // The sample comes from the pitch slot, and the time signature is the one in force when the
    // record is appended.
    record->m_pSample = SampleArea::Slot(record->m_nPitchSlot);
    record->m_pTimeSig = m_pTimeSig;
    m_scoreArrays[size_t(p)].push_back(record);
}

void CPlaySequence::AddNoteEvents(CBarEx* bar, int p)
{
    const BarPlayTiming timing(*bar, m_pTimeSig, m_nRunningTime[size_t(p)], m_carriedTies[size_t(p)]);
    for (const BarPlayTiming::Sound& sound : timing.Sounds())
        AppendRecord(p, sound.start, sound.length, sound.note, bar);
    // Time advances by the bar's whole length, whatever it sounds, so a bar of rests still moves
    // later bars on.
    m_nRunningTime[size_t(p)] += timing.Length();
}

int CPlaySequence::GetEventCount(int part) const
{
    if (part < 0 || part >= kParts)
        return 0;
    return int(m_scoreArrays[size_t(part)].size());
}

CNoteEx* CPlaySequence::GetEventNote(int part, int index) const
{
    // Counts include markers, so this returns null for a marker as well as for any index out of
    // range.
    if (index < 0 || index >= GetEventCount(part))
        return nullptr;
    return m_scoreArrays[size_t(part)][size_t(index)]->m_pNote;
}
