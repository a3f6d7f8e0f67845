/*
 * Implements the music area that stacks its lines (stave groups) evenly in its inner rectangle and
 * keeps an owned list of repeat endings next to them. Loading registers the area with the
 * document, reads the endings, the default time signature, the container with its lines and the
 * version-gated settings, then refits each stave's header and checks the geometry. Line insertions
 * and removals run inside a BarEditScope. Begin/EndBarEdit nest by a counter, and only the
 * outermost pair records the endings' anchors and restores them. ArrangeGroups drives layout and
 * forces spacing 35 on the area and every line. Clone rebuilds lines, parts and columns before
 * copying bar settings, clefs and notes.
 */
#include "model/StaveArea.h"

#include "model/BarConfig.h"
#include "model/BarEditScope.h"
#include "model/BarEx.h"
#include "model/EndingAnchors.h"
#include "model/NoteBase.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/RepeatTiming.h"
#include "model/ScoreDocument.h"
#include "model/ScoreViewHook.h"
#include "model/Stave.h"
#include "model/StaveGroup.h"
#include "model/TieEx.h"
#include "platform/Archive.h"

#include <algorithm>
#include <limits>

TVQ_IMPLEMENT_SERIAL(CStaveArea, CPageArea, 1)

namespace {
// The format versions that added the display flags, the key-signature flag
// and the colour to the record.
constexpr uint32_t kVersionDisplayFlags = 4;
constexpr uint32_t kVersionKeySig = 5;
constexpr uint32_t kVersionColour = 7;

// Type and the custom numbers a "Custom" type shows.
void CopyTimeSig(const CTimeSig& from, CTimeSig& to)
{
    to.SetCustomNumerator(from.GetCustomNumerator());
    to.SetCustomDenominator(from.GetCustomDenominator());
    to.SetType(from.GetType());
}

// A column's bar lines and time change (not the repeat commands' marker,
// which belongs to an ending).
void CopyBarConfig(const CBarConfig& from, CBarConfig& to)
{
    to.m_bStartRepeat = from.m_bStartRepeat;
    to.m_bEndRepeat = from.m_bEndRepeat;
    to.m_bStartDoubleLine = from.m_bStartDoubleLine;
    to.m_bEndDoubleLine = from.m_bEndDoubleLine;
    CopyTimeSig(from.m_timeSig, to.m_timeSig);
}

// A clone of a note or movement at its page position. A beamed group's
// clone is an empty group: it takes a clone of each of its notes, added as
// they are so that none is shortened, before it is sorted into the bar, so
// that it goes in where its notes stand.
void CopyIntoBar(const CNoteBase& from, CBarEx& bar)
{
    // The released clone is handed to the bar below, and nothing here deletes it.
    CNoteBase* copy = from.Clone().release();
    if (from.IsKindOf(RUNTIME_CLASS(CNoteGroupEx))) {
        // Children of a group that are not notes are not copied.
        for (const CTVQObj* child : from.GetChildren()) {
            if (auto* note = dynamic_cast<const CNoteBase*>(child))
                copy->AddChild(note->Clone().release(), false);
        }
    }
    bar.AddChildSortedByX(copy);
}

// The copy's bars take the source's places and widths from the stave's
// first bar on (each from its own place, so that the copy draws its bar
// lines on the source's pixels), and clones of the source's notes at their
// positions.
void CopyBars(const CStave& from, CStave& to)
{
    // Bars beyond the shorter stave are left alone: a source with 5 bars and a copy with 4 copies
    // only the first 4.
    const int count = std::min(from.GetBarCount(), to.GetBarCount());
    if (count == 0)
        return;
    // dx is the offset between the two first bars. With the source's first bar at x=1.0 and the
    // copy's at x=3.0, dx=2.0, so a source bar at x=1.8 lands at 3.8.
    const float dx = to.GetBar(0)->m_rect.x - from.GetBar(0)->m_rect.x;
    for (int k = 0; k < count; ++k) {
        const CBarEx* source = from.GetBar(k);
        CBarEx* bar = to.GetBar(k);
        // Only x and width come from the source; the copy keeps the y and height its own stave
        // layout gave it.
        bar->SetRect(source->m_rect.x + dx, bar->m_rect.y, source->m_rect.width, bar->m_rect.height);
        for (const CTVQObj* child : source->GetChildren()) {
            if (auto* note = dynamic_cast<const CNoteBase*>(child))
                CopyIntoBar(*note, *bar);
        }
    }
}

// Brings a line to the number of columns; the last column always stays.
void SetColumnCount(CStaveGroup& line, int columns)
{
    while (line.GetColumnCount() < columns) {
        // A line that refuses a bar stops the growth, so the line may end with fewer columns than
        // asked.
        if (!line.InsertBar(line.GetColumnCount()))
            break;
    }
    // Zero or a negative target still keeps one column: asking for 0 when there are 3 deletes two.
    while (line.GetColumnCount() > std::max(columns, 1))
        line.DeleteBar(line.GetColumnCount() - 1, true);
    line.RecalcLayout();
}
}  // namespace

CStaveArea::CStaveArea() : m_timeSig(CTimeSig::Common)
{
    SetMargins(0.0f, 0.0f, 0.1f, 0.0f);
}

CStaveArea::~CStaveArea()
{
    // Bars are popped before deletion, so the list never holds a deleted ending, and each ending
    // is unlinked from the area first.
    while (!m_repeatTimings.empty()) {
        CRepeatTiming* ending = m_repeatTimings.back();
        m_repeatTimings.pop_back();
        ending->SetOwnerArea(nullptr);
        delete ending;
    }
    // The active view is told to drop this area before it goes.
    if (MusicChangeHook* view = Hooks::ActiveView())
        view->ForgetValueCheckArea(this);
}

const ClassInfo* CStaveArea::GetChildClass() const
{
    return RUNTIME_CLASS(CStaveGroup);
}

CStaveGroup* CStaveArea::GetStaveGroup(int index) const
{
    return dynamic_cast<CStaveGroup*>(GetChild(index));
}

// ---- The record ----------------------------------------------------------

void CStaveArea::Serialize(Archive& ar)
{
    if (ScoreDocument* document = ScoreDocument::Of(ar))
        document->SetLoadingStaveArea(this);

    if (ar.IsStoring()) {
        ar.WriteList<CRepeatTiming>(m_repeatTimings);
    } else {
        // Each ending read joins the list and is linked back to this area at once, before the
        // lines later in the record are read.
        for (uint32_t n = ar.ReadCount(); n > 0; --n) {
            CRepeatTiming* ending = ar.ReadOwned<CRepeatTiming>().release();
            m_repeatTimings.push_back(ending);
            ending->SetOwnerArea(this);
        }
    }
    m_timeSig.Serialize(ar);
    CPageArea::Serialize(ar);

    if (ar.IsStoring()) {
        // Both counts are written as unsigned 32-bit values. The colour goes out highest byte
        // first, so 0x11223344 is written as 0x11, 0x22, 0x33, 0x44.
        ar << uint32_t(m_nSpacing) << uint32_t(m_nStavesPerGroup);
        ar.WriteBool(m_bShowTimeSig);
        ar.WriteBool(m_bMidStaveBarLines);
        ar.WriteBool(m_bShowKeySig);
        ar << uint8_t(m_crBackground >> 24) << uint8_t(m_crBackground >> 16) << uint8_t(m_crBackground >> 8)
           << uint8_t(m_crBackground);
        return;
    }

    uint32_t spacing = 0;
    uint32_t staves = 0;
    ar >> spacing >> staves;
    // The part count is checked before it is stored, and a larger value aborts the load through
    // Archive::Fail.
    if (staves > uint32_t(kMaxStavesPerGroup))
        Archive::Fail(ArchiveException::Generic,
                      "a music area claims " + std::to_string(staves) + " parts per line");
    m_nSpacing = int32_t(spacing);
    m_nStavesPerGroup = int32_t(staves);
    const uint32_t version = ar.GetFormatVersion();
    // Older records lack these fields, so the members keep their initialised defaults.
    if (version >= kVersionDisplayFlags) {
        m_bShowTimeSig = ar.ReadBool();
        m_bMidStaveBarLines = ar.ReadBool();
    }
    if (version >= kVersionKeySig)
        m_bShowKeySig = ar.ReadBool();
    if (version >= kVersionColour) {
        uint8_t a = 0, r = 0, g = 0, b = 0;
        ar >> a >> r >> g >> b;
        // Reassembles the four bytes in the order they were written: a=0x11, r=0x22, g=0x33,
        // b=0x44 gives back 0x11223344.
        m_crBackground = Argb(a) << 24 | Argb(r) << 16 | Argb(g) << 8 | Argb(b);
    }
    // A score stored with a header of another width gets this one's, its
    // bars kept in proportion after it; what that lays out must still be
    // geometry a score can have.
    for (CTVQObj* child : m_children)
        if (auto* line = dynamic_cast<CStaveGroup*>(child))
            for (CTVQObj* stave : line->GetChildren())
                if (auto* s = dynamic_cast<CStave*>(stave))
                    s->RefitHeader();
    // This runs only after every header is refitted, so the check sees the final layout.
    for (const CTVQObj* line : m_children)
        line->CheckGeometry();
}

// ---- Drawing and layout --------------------------------------------------

void CStaveArea::Draw(Graphics& g, int mode)
{
    CPageArea::Draw(g, mode);
    // Ties follow the page area and endings come last, so each is painted over what precedes it.
    DrawTies(g, mode);
    for (CRepeatTiming* ending : m_repeatTimings)
        ending->DrawIfVisible(g, mode);
}

namespace {
// The ties whose first note lies in the container, each once.
void CollectTies(const CGraphObjContainer& container, std::vector<CTieEx*>& ties)
{
    for (CTVQObj* child : container.GetChildren()) {
        if (auto* note = dynamic_cast<CNoteEx*>(child)) {
            // Only a tie's first note contributes it, so a tie reachable from both its notes is
            // gathered once.
            if (CTieEx* tie = note->GetTie(); tie && tie->GetFirstNote() == note)
                ties.push_back(tie);
        }
        // Any child that is itself a container is searched recursively, so notes inside groups are
        // reached.
        if (auto* inner = dynamic_cast<const CGraphObjContainer*>(child))
            CollectTies(*inner, ties);
    }
}
}  // namespace

void CStaveArea::DrawTies(Graphics& g, int mode)
{
    // Gathered first: drawing a tie that has lost its notes dissolves it.
    std::vector<CTieEx*> ties;
    CollectTies(*this, ties);
    for (CTieEx* tie : ties)
        tie->DrawIfVisible(g, mode);
}

void CStaveArea::OnRectChanged(const RectF&)
{
    // Each ending spans the whole area rectangle, so it must follow every resize.
    for (CRepeatTiming* ending : m_repeatTimings)
        ending->SetRect(m_rect);
    ArrangeGroups();
}

void CStaveArea::OnChildRemoved(CTVQObj*)
{
    ArrangeGroups();
}

void CStaveArea::InsertChildAfter(int index, CTVQObj* child, bool notify)
{
    // The scope lasts until return, so the base insert runs entirely inside the bar edit.
    const BarEditScope edit(this);
    CPageArea::InsertChildAfter(index, child, notify);
}

void CStaveArea::RemoveChild(CTVQObj* child, bool destroy)
{
    const BarEditScope edit(this);
    CPageArea::RemoveChild(child, destroy);
}

void CStaveArea::ArrangeGroups()
{
    const int n = GetChildCount();
    if (n > 0) {
        const RectF inner = GetInnerRect();
        // Each line gets an equal share: an inner height of 4 with 2 lines gives heights of 2, at
        // inner.y and inner.y + 2.
        for (int i = 0; i < n; ++i)
            m_children[size_t(i)]->SetRect(inner.x, inner.y + float(i) * inner.height / float(n), inner.width,
                                           inner.height / float(n));
    }
    // The spacing is reset even when the area has no lines.
    m_nSpacing = kStackedSpacing;
    for (CTVQObj* child : m_children) {
        if (auto* line = dynamic_cast<CStaveGroup*>(child)) {
            line->m_nSpacing = kStackedSpacing;
            line->RecalcLayout();
        }
    }
}

void CStaveArea::ArrangeAll(bool equalise, bool autoSpace)
{
    const BarEditScope edit(this);
    ArrangeGroups();
    for (CTVQObj* child : m_children) {
        auto* line = dynamic_cast<CStaveGroup*>(child);
        if (!line)
            continue;
        line->RecalcLayout();
        // Every child of a line is treated as a stave without a type check.
        for (CTVQObj* stave : line->GetChildren())
            static_cast<CStave*>(stave)->ArrangeBars(equalise, autoSpace);
    }
    RedrawInActiveView();
}

void CStaveArea::SetStaveGroupCount(int lines)
{
    while (GetChildCount() < lines) {
        auto* line = new CStaveGroup;
        // A new line takes the area's spacing before its first layout.
        line->m_nSpacing = m_nSpacing;
        line->RecalcLayout();
        AddChild(line, true);
    }
    // A negative count removes every line.
    while (GetChildCount() > std::max(lines, 0))
        RemoveChild(m_children.back(), true);
    // With 2 parts per line and 3 lines the minimum height is 2 × 3 × 0.5 = 3.0; a part count of 0
    // counts as 1.
    m_fMinHeight = float(std::max(m_nStavesPerGroup, 1)) * float(std::max(lines, 0)) * kMinHeightPerStave;
    ArrangeGroups();
}

void CStaveArea::SetStavesPerGroup(int parts)
{
    m_nStavesPerGroup = parts;
    for (CTVQObj* child : m_children) {
        if (auto* line = dynamic_cast<CStaveGroup*>(child))
            line->SetStaveCount(parts);
    }
    // Unlike SetStaveGroupCount, the part count is used as given, so 0 parts gives a minimum
    // height of 0.
    m_fMinHeight = float(GetChildCount()) * float(parts) * kMinHeightPerStave;
}

void CStaveArea::InitLayout()
{
    const RectF inner = GetInnerRect();
    const int lines = std::max(int(inner.height), 1);
    // An inner rectangle of 8.3 by 5.5 gives int(5.5) = 5 lines and int(4.98) = 4 bars per line.
    const int bars = std::max(int(inner.width * 0.6f), 1);
    SetStaveGroupCount(lines);
    // Staves exist before columns are added, so each InsertBar places a bar in every stave of the
    // line.
    SetStavesPerGroup(1);
    for (CTVQObj* child : m_children) {
        if (auto* line = dynamic_cast<CStaveGroup*>(child))
            SetColumnCount(*line, bars);
    }
}

void CStaveArea::SetClefType(int part, int clefType)
{
    for (CTVQObj* child : m_children) {
        auto* line = dynamic_cast<CStaveGroup*>(child);
        CStave* stave = line ? line->GetStave(part) : nullptr;
        // Lines without a stave at that index are skipped.
        if (!stave)
            continue;
        stave->m_clef.SetClefType(clefType);
        stave->RedrawInActiveView();
    }
}

// ---- Copy ------------------------------------------------------------------

std::unique_ptr<CPageArea> CStaveArea::Clone() const
{
    auto copy = std::make_unique<CStaveArea>();
    copy->m_nSpacing = m_nSpacing;
    copy->m_crBackground = m_crBackground;
    copy->SetMargins(m_fMarginLeft, m_fMarginRight, m_fMarginTop, m_fMarginBottom);
    copy->m_bShowTimeSig = m_bShowTimeSig;
    copy->m_bShowKeySig = m_bShowKeySig;
    copy->m_bMidStaveBarLines = m_bMidStaveBarLines;
    CopyTimeSig(m_timeSig, copy->m_timeSig);
    copy->m_fMinWidth = m_fMinWidth;
    copy->SetRect(m_rect);

    // Lines and staves are created first, so the columns added per line below reach every stave.
    copy->SetStaveGroupCount(GetChildCount());
    copy->SetStavesPerGroup(std::max(m_nStavesPerGroup, 1));
    for (int i = 0; i < GetChildCount(); ++i) {
        const CStaveGroup* from = GetStaveGroup(i);
        CStaveGroup* to = copy->GetStaveGroup(i);
        if (!from || !to)
            continue;
        SetColumnCount(*to, from->GetColumnCount());
        // SetColumnCount may stop short, so copying uses the smaller of the two counts.
        const int columns = std::min(from->GetColumnCount(), to->GetColumnCount());
        for (int k = 0; k < columns; ++k)
            CopyBarConfig(*from->GetBarConfig(k), *to->GetBarConfig(k));
        const int staves = std::min(from->GetStaveCount(), to->GetStaveCount());
        for (int s = 0; s < staves; ++s) {
            // Each stave's clef is set before its bars and notes are copied.
            to->GetStave(s)->m_clef.SetClefType(from->GetStave(s)->m_clef.m_nClefType);
            CopyBars(*from->GetStave(s), *to->GetStave(s));
        }
    }
    return copy;
}

// ---- Repeat endings --------------------------------------------------------

int32_t CStaveArea::GetNextRepeatTimingId() const
{
    if (m_repeatTimings.empty())
        return 1;
    // Ids 3 and 7 give 8.
    int32_t largest = std::numeric_limits<int32_t>::min();
    for (const CRepeatTiming* ending : m_repeatTimings)
        largest = std::max(largest, ending->m_nId);
    if (largest < std::numeric_limits<int32_t>::max())
        return largest + 1;
    // Ids from a file may leave no room above the largest.
    for (int32_t id = 1;; ++id) {
        if (!FindRepeatTiming(uint32_t(id)))
            return id;
    }
}

void CStaveArea::AddRepeatTiming(CRepeatTiming* ending)
{
    // A null ending or one already listed is ignored, so an ending is never listed twice or
    // renumbered.
    if (!ending || std::find(m_repeatTimings.begin(), m_repeatTimings.end(), ending) != m_repeatTimings.end())
        return;
    // An ending still owned by another area leaves that area's list first.
    if (CStaveArea* other = ending->GetOwnerArea())
        other->RemoveRepeatTiming(ending);
    // The id is chosen before the ending is pushed, so the ending's old id plays no part.
    ending->m_nId = GetNextRepeatTimingId();
    m_repeatTimings.push_back(ending);
    ending->SetOwnerArea(this);
    ending->SetRect(m_rect);
}

void CStaveArea::RemoveRepeatTiming(CRepeatTiming* ending)
{
    auto it = std::find(m_repeatTimings.begin(), m_repeatTimings.end(), ending);
    if (it == m_repeatTimings.end())
        return;
    m_repeatTimings.erase(it);
    // The caller owns it now; it must not reach back into this area.
    ending->SetOwnerArea(nullptr);
    RedrawInActiveView();
}

CRepeatTiming* CStaveArea::HitTestRepeatTiming(float x, float y) const
{
    for (CRepeatTiming* ending : m_repeatTimings) {
        // A handle or label test counts as a hit when it returns a positive value.
        if (ending->HitTestHandle(x, y) > 0 || ending->HitTestLabel(x, y) > 0 || ending->HitTestLine(x, y))
            return ending;
    }
    return nullptr;
}

CRepeatTiming* CStaveArea::FindRepeatTiming(uint32_t id) const
{
    for (CRepeatTiming* ending : m_repeatTimings) {
        // Ids are compared as unsigned, so a negative stored id matches its unsigned
        // reinterpretation.
        if (uint32_t(ending->m_nId) == id)
            return ending;
    }
    return nullptr;
}

uint32_t CStaveArea::GetRepeatTimingId(const CRepeatTiming* ending) const
{
    const bool listed = std::find(m_repeatTimings.begin(), m_repeatTimings.end(), ending) != m_repeatTimings.end();
    // An ending not in this area's list gets 0.
    return listed ? uint32_t(ending->m_nId) : 0;
}

void CStaveArea::BeginBarEdit()
{
    // Post-increment means only the call that raises the depth from 0 to 1 records the anchors;
    // nested calls only count.
    if (m_nBarEdits++ == 0)
        m_pEndingAnchors = std::make_unique<EndingAnchors>(*this);
}

void CStaveArea::EndBarEdit()
{
    // An End with no matching Begin does nothing. Only the call that brings the depth back to 0
    // restores the endings.
    if (m_nBarEdits == 0 || --m_nBarEdits > 0)
        return;
    // Taken first: putting the endings back is no edit of its own.
    const std::unique_ptr<EndingAnchors> anchors = std::move(m_pEndingAnchors);
    anchors->Restore(*this);
}

// ---- Neighbour bars --------------------------------------------------------

CBarEx* CStaveArea::GetNextBar(const CBarEx* bar)
{
    const CStave* stave = bar ? bar->GetStave() : nullptr;
    if (!stave)
        return nullptr;
    const int index = stave->IndexOfBar(bar);
    // The last bar of a stave falls through to the next line.
    if (index + 1 < stave->GetBarCount())
        return stave->GetBar(index + 1);

    const auto* line = bar->FindAncestor<CStaveGroup>();
    const CGraphObjContainer* area = line ? line->GetParent() : nullptr;
    if (!area)
        return nullptr;
    const auto* next = dynamic_cast<const CStaveGroup*>(area->GetChild(area->IndexOfChild(line) + 1));
    // The same part is the stave at the same index in the next line.
    const CStave* same = next ? next->GetStave(line->IndexOfChild(stave)) : nullptr;
    return same ? same->GetBar(0) : nullptr;
}

