/*
 * Models a first- and second-time repeat ending over the lines of a music area. Its start, split
 * and end ticks are each kept as a line index within the owning area plus a fraction of that
 * line's first stave's inner width, so they follow the layout. Draw rebuilds the tick, bracket and
 * label paths, and the hit tests read those paths, so they answer for the last drawing. MoveHandle
 * rewrites one tick keeping the three in order, and RefreshPlaySequence re-marks the active view's
 * play sequence notes with pass 1 or 2 and the ending's id.
 */
#include "model/RepeatTiming.h"

#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/PlaySequenceNotes.h"
#include "model/ScoreViewHook.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "platform/Archive.h"
#include "platform/Fonts.h"

#include <algorithm>
#include <cmath>

TVQ_IMPLEMENT_SERIAL(CRepeatTiming, CTVQObj, 1)

namespace {
constexpr Argb kBlack = 0xFF000000;
constexpr Argb kSelectedBlue = 0xFF0000FF;

// How far a handle placed from a bar's edge may stand off it in float
// rounding and still count as standing on it (inches).
constexpr float kEdgeSlack = 1e-4f;

// A downward tick of height h from a point.
void AddTick(GraphicsPath& path, float x, float y, float h)
{
    path.AddLine(PointF(x, y), PointF(x, y + h));
}
}  // namespace

CRepeatTiming::CRepeatTiming() : m_strLabel1(QStringLiteral("1")), m_strLabel2(QStringLiteral("2"))
{
}

CRepeatTiming::CRepeatTiming(CStaveArea* area, CBarEx* bar, bool fromImport, int16_t lineOffset, float x)
    : CRepeatTiming()
{
    m_pOwnerArea = area;
    m_nId = area ? area->GetNextRepeatTimingId() : 1;
    const CStave* stave = bar ? bar->GetStave() : nullptr;
    // Without a bar on a stave, the ending keeps only its area and id, with the default positions.
    if (!stave)
        return;
    m_fStart = FractionOf(bar->GetInnerRect().x, *stave);
    m_nFirstLine = LineIndexOf(bar) - lineOffset;

    if (!fromImport) {
        // The first-time half is the bar, the second-time half the next bar.
        if (const CBarEx* next = CStaveArea::GetNextBar(bar)) {
            const RectF inner = next->GetInnerRect();
            m_fSplit = FractionOf(inner.x, *stave);
            m_nSplitLine = m_nLastLine = LineIndexOf(next) - lineOffset;
            m_fEnd = FractionOf(inner.right(), *stave);
        } else {
            // No bar follows: the second-time half starts and ends at the
            // bar's end, where a handle can pull it out.
            m_fSplit = m_fEnd = FractionOf(bar->GetInnerRect().right(), *stave);
            m_nSplitLine = m_nLastLine = m_nFirstLine;
        }
        // A new ending marks the active view's play sequence at once; an imported one does not
        // here.
        RefreshPlaySequence();
        return;
    }

    m_fSplit = 0.0f;
    m_fEnd = 1.0f;
    if (x > 0.0f) {
        m_fStart = FractionOf(x, *stave);
        m_nSplitLine = m_nLastLine = m_nFirstLine + 2;
    } else {
        m_fStart = 0.0f;
        m_nSplitLine = m_nLastLine = m_nFirstLine + 1;
    }
}

CRepeatTiming::~CRepeatTiming()
{
    if (m_pOwnerArea)
        m_pOwnerArea->RemoveRepeatTiming(this);
}

void CRepeatTiming::Serialize(Archive& ar)
{
    CTVQObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_strLabel1 << m_strLabel2 << m_fStart << m_fSplit << m_fEnd << m_nFirstLine << m_nSplitLine
           << m_nLastLine << m_nId;
    } else {
        ar >> m_strLabel1 >> m_strLabel2 >> m_fStart >> m_fSplit >> m_fEnd >> m_nFirstLine >> m_nSplitLine
           >> m_nLastLine >> m_nId;
        // Lines are counted from the area's first, and the halves follow one
        // another. A line past the area's last is one the program writes
        // itself (a converted ending reaching past its tune's last line, or
        // lines since taken out of the area) and is drawn on the last line.
        if (m_nFirstLine < 0)
            Archive::Fail(ArchiveException::Generic, "a repeat ending starts before its music area's first line");
        if (m_nSplitLine < m_nFirstLine || m_nLastLine < m_nSplitLine)
            Archive::Fail(ArchiveException::Generic, "a repeat ending's lines are out of order");
    }
}

int CRepeatTiming::LineIndexOf(const CTVQObj* object) const
{
    // The line is the position of the object's stave group among the area's children; -1 without
    // such a group or without an owner area.
    const CStaveGroup* line = object ? object->FindAncestor<CStaveGroup>() : nullptr;
    if (!line || !m_pOwnerArea)
        return -1;
    return m_pOwnerArea->IndexOfChild(line);
}

float CRepeatTiming::FractionOf(float x, const CStave& stave)
{
    // A stave without width gives 0 rather than a number that cannot be
    // laid out or stored.
    const RectF inner = stave.GetInnerRect();
    // With a stave whose inner rectangle starts at 1 and is 6 wide, x = 2.5 gives (2.5 - 1) / 6 =
    // 0.25.
    return inner.width > 0.0f ? (x - inner.x) / inner.width : 0.0f;
}

CBarEx* CRepeatTiming::GetHandleBar(int handle) const
{
    int line = 0;
    float fraction = 0.0f;
    switch (handle) {
    case StartHandle:
        line = m_nFirstLine;
        fraction = m_fStart;
        break;
    case SplitHandle:
        line = m_nSplitLine;
        fraction = m_fSplit;
        break;
    case EndHandle:
        line = m_nLastLine;
        fraction = m_fEnd;
        break;
    default:
        return nullptr;
    }
    // A stored line outside the area has no bar here, though drawing clamps it onto the first or
    // last line.
    if (!m_pOwnerArea || line < 0 || line >= m_pOwnerArea->GetStaveGroupCount())
        return nullptr;
    CStave* stave = nullptr;
    const float x = LineX(line, stave, fraction);
    const int bars = stave ? stave->GetBarCount() : 0;
    if (bars == 0)
        return nullptr;
    // The end tick belongs to the first bar whose right edge reaches it, the others to the last
    // bar whose left edge is at or before them. With bars from 1 to 3 and 3 to 5, a start or split
    // at 3 opens the second bar, an end at 3 closes the first.
    if (handle == EndHandle) {
        for (int k = 0; k < bars; ++k)
            if (stave->GetBar(k)->m_rect.right() >= x - kEdgeSlack)
                return stave->GetBar(k);
        return stave->GetBar(bars - 1);
    }
    CBarEx* opened = stave->GetBar(0);
    for (int k = 1; k < bars && stave->GetBar(k)->m_rect.x <= x + kEdgeSlack; ++k)
        opened = stave->GetBar(k);
    return opened;
}

float CRepeatTiming::LineX(int line, CStave*& stave, float fraction) const
{
    stave = nullptr;
    const int count = m_pOwnerArea ? m_pOwnerArea->GetStaveGroupCount() : 0;
    if (count == 0)
        return 0.0f;
    // Out-of-range lines are clamped to the first or last line, which is how endings reaching past
    // the area's last line are drawn there.
    const CStaveGroup* group = m_pOwnerArea->GetStaveGroup(std::clamp(line, 0, count - 1));
    stave = group ? group->GetStave(0) : nullptr;
    if (!stave)
        return 0.0f;
    const RectF inner = stave->GetInnerRect();
    return inner.x + fraction * inner.width;
}

// ---- Drawing -------------------------------------------------------------

void CRepeatTiming::ResetPaths()
{
    // Every path is cleared before anything can return early, so an ending that cannot be placed
    // draws nothing and answers no hit test.
    for (GraphicsPath* path :
         {&m_startTick, &m_splitTick, &m_endTick, &m_bracketLine, &m_label1Outline, &m_label2Outline})
        path->Reset();
    m_labelTargets[0] = m_labelTargets[1] = RectF();
}

bool CRepeatTiming::PlaceEnds(Ends& ends) const
{
    ends.startX = LineX(m_nFirstLine, ends.startStave, m_fStart);
    ends.splitX = LineX(m_nSplitLine, ends.splitStave, m_fSplit);
    ends.endX = LineX(m_nLastLine, ends.endStave, m_fEnd);
    return ends.startStave && ends.splitStave && ends.endStave;
}

void CRepeatTiming::Draw(Graphics& g, int)
{
    ResetPaths();
    const Argb colour = m_bSelected ? kSelectedBlue : kBlack;
    Ends ends;
    if (!PlaceEnds(ends))
        return;
    const auto [startX, splitX, endX, startStave, splitStave, endStave] = ends;

    // The bracket stands two line gaps (four grid steps) above each line.
    const float h = 2.0f * startStave->CalcLinePositions();
    const float yA = startStave->m_rect.y - h;
    const float yB = splitStave->m_rect.y - h;
    const float yC = endStave->m_rect.y - h;

    AddTick(m_startTick, startX, yA, h);
    AddTick(m_splitTick, splitX, yB, h);
    AddTick(m_endTick, endX, yC, h);
    BuildBracket(startX, endX, *startStave, *endStave, h);

    const QString family = Fonts::GenericSansSerif();
    // Each label stands half a tick height right of its tick, at the bracket's height, in a
    // sans-serif font as tall as the tick.
    const PointF label1(startX + h / 2.0f, yA);
    const PointF label2(splitX + h / 2.0f, yB);
    m_label1Outline.AddString(family, m_strLabel1, h, label1);
    m_label2Outline.AddString(family, m_strLabel2, h, label2);
    // A label emptied (or made of blanks) still answers a click where it
    // stands, over the place a one-digit label fills.
    GraphicsPath digit;
    digit.AddString(family, QStringLiteral("0"), h, PointF(0.0f, 0.0f));
    const RectF place = digit.GetBounds();
    m_labelTargets[0] = RectF(label1.x + place.x, label1.y + place.y, place.width, place.height);
    m_labelTargets[1] = RectF(label2.x + place.x, label2.y + place.y, place.width, place.height);

    g.SetSmoothingMode(SmoothingMode::HighQuality);
    g.FillPath(Brush(colour), m_label1Outline);
    g.FillPath(Brush(colour), m_label2Outline);
    g.SetSmoothingMode(SmoothingMode::Default);
    const Pen pen(colour, GetScale());
    for (const GraphicsPath* path : {&m_bracketLine, &m_startTick, &m_splitTick, &m_endTick})
        g.DrawPath(pen, *path);
}

void CRepeatTiming::BuildBracket(float startX, float endX, const CStave& startStave, const CStave& endStave, float h)
{
    const float yA = startStave.m_rect.y - h;
    const float yC = endStave.m_rect.y - h;
    if (&startStave == &endStave) {
        m_bracketLine.AddLine(PointF(startX, yA), PointF(endX, yC));
        return;
    }
    m_bracketLine.AddLine(PointF(startX, yA), PointF(startStave.GetInnerRect().right(), yA));

    // The lines in between, each spanned in full; only lines the area has
    // (an index out of range stands for the first or last line, drawn
    // already).
    const int count = m_pOwnerArea->GetStaveGroupCount();
    const int from = std::max(m_nFirstLine + 1, 0);
    const int to = std::min(m_nLastLine - 1, count - 1);
    PointF lastMiddleEnd;
    bool middle = false;
    for (int line = from; line <= to; ++line) {
        CStave* t = nullptr;
        LineX(line, t, 0.0f);
        if (!t)
            continue;
        const RectF inner = t->GetInnerRect();
        const float y = t->m_rect.y - h;
        m_bracketLine.AddLine(PointF(inner.x, y), PointF(inner.right(), y));
        lastMiddleEnd = PointF(inner.right(), y);
        middle = true;
    }
    if (middle)
        AddTick(m_splitTick, lastMiddleEnd.x, lastMiddleEnd.y, h);

    m_bracketLine.AddLine(PointF(endStave.GetInnerRect().x, yC), PointF(endX, yC));
}

// ---- Hit tests -------------------------------------------------------------

int CRepeatTiming::HitTestHandle(float x, float y) const
{
    const GraphicsPath* ticks[] = {&m_startTick, &m_splitTick, &m_endTick};
    // Ticks are tried in the order start, split, end, answering 1, 2 or 3; a hit lies within the
    // tolerance of the tick's left bound and strictly between its top and bottom.
    for (int i = 0; i < 3; ++i) {
        if (ticks[i]->IsEmpty())
            continue;
        const RectF b = ticks[i]->GetBounds();
        if (std::fabs(x - b.x) < kHitTolerance && b.top() < y && y < b.bottom())
            return i + 1;
    }
    return NoHandle;
}

int CRepeatTiming::HitTestLabel(float x, float y) const
{
    const GraphicsPath* labels[] = {&m_label1Outline, &m_label2Outline};
    const auto inside = [x, y](const RectF& b) { return b.left() <= x && x < b.right() && b.top() <= y && y < b.bottom(); };
    for (int i = 0; i < 2; ++i) {
        // The glyph outline or the digit-sized target hits; label 1 is tried first, and 0 means
        // neither.
        if (inside(labels[i]->GetBounds()) || inside(m_labelTargets[i]))
            return i + 1;
    }
    return 0;
}

bool CRepeatTiming::HitTestLine(float x, float y) const
{
    if (m_bracketLine.IsEmpty())
        return false;
    const RectF b = m_bracketLine.GetBounds();
    // Only the height of the bounds' top is compared, so on a bracket over several lines a click
    // counts at the topmost segment's height anywhere across the bounds' width.
    return std::fabs(y - b.top()) < kHitTolerance && b.left() < x && x < b.right();
}

// ---- Handles ---------------------------------------------------------------

void CRepeatTiming::MoveHandle(int handle, CBarEx* bar, float dx)
{
    const CStave* stave = bar ? bar->GetStave() : nullptr;
    const int g = LineIndexOf(bar);
    if (!stave || g < 0 || handle < StartHandle || handle > EndHandle)
        return;
    // dx is measured from the left edge of the rectangle of the bar the handle was dropped on, and
    // the new fraction is taken on that bar's stave.
    float x = bar->m_rect.x + dx;
    CStave* unused = nullptr;
    const float startX = LineX(m_nFirstLine, unused, m_fStart);
    const float splitX = LineX(m_nSplitLine, unused, m_fSplit);
    const float endX = LineX(m_nLastLine, unused, m_fEnd);

    switch (handle) {
    case StartHandle:
        // The start cannot move onto a line after the split's; sharing the split's line, it stays
        // at least the minimum gap left of the split.
        m_nFirstLine = std::min(g, m_nSplitLine);
        if (m_nFirstLine == m_nSplitLine)
            x = std::min(x, splitX - kMinHandleGap);
        m_fStart = FractionOf(x, *stave);
        break;
    case SplitHandle:
        // The split stays between the first and last lines; on the first line it keeps the gap
        // right of the start, else on the last line the gap left of the end, the start's rule
        // being checked first.
        m_nSplitLine = std::max(m_nFirstLine, std::min(g, m_nLastLine));
        if (m_nSplitLine == m_nFirstLine && startX + kMinHandleGap > x) {
            m_fSplit = FractionOf(startX + kMinHandleGap, *stave);
        } else {
            if (m_nSplitLine == m_nLastLine)
                x = std::min(x, endX - kMinHandleGap);
            m_fSplit = FractionOf(x, *stave);
        }
        break;
    case EndHandle:
        // The end cannot go onto a line before the split's and, on the split's line, stays at
        // least the gap right of it.
        m_nLastLine = std::max(g, m_nSplitLine);
        if (m_nLastLine == m_nSplitLine)
            x = std::max(x, splitX + kMinHandleGap);
        m_fEnd = FractionOf(x, *stave);
        break;
    }
    RedrawInActiveView();
}

// ---- Play marks ------------------------------------------------------------

void CRepeatTiming::MarkPlaySequence(PlaySequenceNotes& sequence) const
{
    Ends ends;
    if (!PlaceEnds(ends))
        return;
    const auto [startX, splitX, endX, startStave, splitStave, endStave] = ends;

    for (int part = 0; part < PlaySequenceNotes::kParts; ++part) {
        const int count = sequence.GetEventCount(part);
        for (int i = 0; i < count; ++i) {
            CNoteEx* note = sequence.GetEventNote(part, i);
            const int g = LineIndexOf(note);
            if (!note || g < 0 || g < m_nFirstLine)
                continue;
            // Events come in score order, so the first note past the last line ends this part.
            if (g > m_nLastLine)
                break;
            const CStave* stave = note->FindAncestor<CStave>();
            const float r = stave->GetInnerRect().right();
            const float x = note->GetInnerRect().x;
            // The first-time half covers the lines from the first to the
            // split line, the second-time half those from the split to the
            // last line; each ends at the line's end between.
            if (g <= m_nSplitLine) {
                const float from = g == m_nFirstLine ? startX : 0.0f;
                const float to = g == m_nSplitLine ? splitX : r;
                if (from < x && x < to) {
                    note->m_nRepeatPass = 1;
                    note->m_nRepeatMarkerId = m_nId;
                }
            }
            if (g >= m_nSplitLine) {
                const float from = g == m_nSplitLine ? splitX : 0.0f;
                const float to = g == m_nLastLine ? endX : r;
                if (from < x && x < to) {
                    note->m_nRepeatPass = 2;
                    note->m_nRepeatMarkerId = m_nId;
                }
            }
        }
    }
}

void CRepeatTiming::ClearPlayMarks(PlaySequenceNotes& sequence) const
{
    // Ids are numbered per area: the notes of other areas carry marks of
    // their own endings.
    for (int part = 0; part < PlaySequenceNotes::kParts; ++part) {
        const int count = sequence.GetEventCount(part);
        for (int i = 0; i < count; ++i) {
            CNoteEx* note = sequence.GetEventNote(part, i);
            // Only the pass is reset; the id stays, and notes outside this area are left alone.
            if (note && note->m_nRepeatMarkerId == m_nId && LineIndexOf(note) >= 0)
                note->m_nRepeatPass = 0;
        }
    }
}

void CRepeatTiming::RefreshPlaySequence()
{
    MusicChangeHook* view = Hooks::ActiveView();
    PlaySequenceNotes* sequence = view ? view->RebuildPlaySequence() : nullptr;
    if (!sequence)
        return;
    // Clearing first takes the marks off notes the ending no longer covers before the covered ones
    // are marked again.
    ClearPlayMarks(*sequence);
    MarkPlaySequence(*sequence);
}

bool CRepeatTiming::HasConvertedShape() const
{
    const int lines = m_nLastLine - m_nFirstLine;
    // True for the shape an imported ending is given: the second half begins at a line's start,
    // ends at its end, and lies one or two lines after the first line.
    return m_fSplit == 0.0f && m_fEnd == 1.0f && m_nSplitLine == m_nLastLine && (lines == 1 || lines == 2);
}
