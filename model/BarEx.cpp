#include "model/BarEx.h"

#include "model/AbbreviationMap.h"
#include "model/BarConfig.h"
#include "model/BarPlayTiming.h"
#include "model/FixedNoteGroup.h"
#include "model/MusicAreaLink.h"
#include "model/NoteArray.h"
#include "model/NoteEx.h"
#include "model/ScoreDocument.h"
#include "model/ScoreViewHook.h"
#include "model/Stave.h"
#include "model/StaveGroup.h"
#include "model/TieEx.h"
#include "model/TimeSig.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <optional>

TVQ_IMPLEMENT_SERIAL(CBarEx, CGraphObjContainer, 1)

namespace {
constexpr Argb kBlack = 0xFF000000;
constexpr float kStartLineTolerance = 0.03f;
constexpr float kFirstBarLineOffset = 0.07f;
constexpr float kTimeSigGap = 0.2f;
// A start line: its thin line and a repeat's dots, in grid steps right of
// the thick line.
constexpr float kThinLineStep = 1.2f;
constexpr float kDotsStep = 1.8f;
constexpr float kDotStep = 0.8f;  // a dot's diameter
// The end lines: the thin line's distance left of the thick one, and the
// right edge of the repeat dots'.
constexpr float kEndThinLineStep = 1.1f;
constexpr float kEndDotsStep = 1.65f;

// A gracenote movement is spaced as one item.
bool IsMovement(const CTVQObj* obj)
{
    return obj->IsKindOf(RUNTIME_CLASS(CFixedNoteGroup));
}

float WidthOf(const CTVQObj* obj)
{
    auto* note = dynamic_cast<const CNoteBase*>(obj);
    return note ? note->GetWidth() : obj->GetRect().width;
}
}  // namespace

CBarEx::CBarEx() = default;

CBarEx::CBarEx(CBarConfig* config) : m_pConfig(config)
{
}

CBarEx::~CBarEx()
{
    // An abbreviation sign this bar showed is free again.
    ForgetAbbreviationBar(this);
}

const ClassInfo* CBarEx::GetChildClass() const
{
    return RUNTIME_CLASS(CNoteBase);
}

// ---- The record ----------------------------------------------------------

void CBarEx::Serialize(Archive& ar)
{
    CGraphObjContainer::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pConfig);
        uint32_t id = 0;
        if (m_pRepeatTiming) {
            if (const MusicAreaLink* area = MusicAreaLink::Of(this))
                id = area->GetRepeatTimingId(m_pRepeatTiming);
        }
        ar << id;
        return;
    }
    // Owned by the line whose list claims it; the line checks that it does.
    m_pConfig = ar.ReadShared<CBarConfig>();
    uint32_t id = 0;
    ar >> id;
    m_pRepeatTiming = nullptr;
    if (id >= 1) {
        if (const MusicAreaLink* area = MusicAreaLink::Loading(ar))
            m_pRepeatTiming = area->FindRepeatTiming(id);
    }
}

// ---- Where the bar stands ------------------------------------------------

CStave* CBarEx::GetStave() const
{
    return dynamic_cast<CStave*>(m_pParent);
}

bool CBarEx::IsFirstInStave() const
{
    const CStave* stave = GetStave();
    return stave && stave->GetChild(0) == this;
}

bool CBarEx::IsLastInStave() const
{
    const CStave* stave = GetStave();
    return stave && stave->GetChild(stave->GetChildCount() - 1) == this;
}

float CBarEx::GetGridStep() const
{
    // A bar spans its stave's inner height, so both measures agree.
    const CStave* stave = GetStave();
    return stave ? stave->GetGridStep() : m_rect.height / 19.0f;
}

// ---- Margins and placing -------------------------------------------------

void CBarEx::UpdateMargins()
{
    const float s = GetGridStep();
    float start = 0.0f;
    float end = 0.0f;
    float left = 0.0f;
    if (m_pConfig) {
        m_pConfig->m_timeSig.SetOwnerStave(GetStave());
        if (m_pConfig->m_bStartDoubleLine || m_pConfig->m_bStartRepeat)
            start = s;
        if (m_pConfig->m_bEndDoubleLine || m_pConfig->m_bEndRepeat)
            end = s;
        left = start;
        if (m_pConfig->m_timeSig.GetType() != CTimeSig::None) {
            CTimeSig& timeSig = m_pConfig->m_timeSig;
            timeSig.SetRect(m_rect.x + start, m_rect.y, start + kTimeSigGap, m_rect.height);
            left = start + kTimeSigGap;
            // After a start line the numbers stand a line gap clear of it
            // and of a repeat's dots; the bar's notes start as far after them.
            if (start > 0.0f) {
                const RectF ink = timeSig.GetInkBounds();
                const float clear = StartMarksRight() + 2.0f * s;
                if (!ink.isEmpty() && ink.x < clear) {
                    timeSig.SetRect(timeSig.m_rect.x + clear - ink.x, m_rect.y, timeSig.m_rect.width, m_rect.height);
                    left += clear - ink.x;
                }
            }
        }
    }
    m_fMarginLeft = left;
    m_fMarginRight = end;
    m_fMarginTop = float(CStave::kTopLineRow) * s;
    m_fMarginBottom = m_rect.height - float(CStave::kBottomLineRow) * s;
}

void CBarEx::PlaceNote(CNoteBase* note, float x, float y)
{
    if (!note)
        return;
    float w = note->GetWidth();
    if (w < 0.001f) {
        // A note never placed (a palette's template, a new movement) has no
        // height for its spacing width to follow from: it takes the bar's.
        if (const RectF r = note->GetRect(); r.height <= 0.0f)
            note->SetRect(r.x, m_rect.y, r.width, m_rect.height);
        w = note->GetSpacingWidth();
    }

    // A note wider than the inner width starts left of it.
    const float left = m_rect.x + m_fMarginLeft;
    const float right = left + GetInnerRect().width;
    float nx = left;
    if (x + w / 2.0f > right)
        nx = right - w;
    else if (x - w / 2.0f > left)
        nx = x - w / 2.0f;
    note->SetRect(nx, m_rect.y, w, m_rect.height);

    if (auto* single = dynamic_cast<CNoteEx*>(note)) {
        const float row = (y - m_rect.y) / m_rect.height * 19.0f + 0.5f;
        // Compared before truncating, so that a degenerate bar cannot give a
        // row outside what an int holds.
        int position = CNoteEx::HighA;
        if (row >= float(CNoteEx::LowG))
            position = CNoteEx::LowG;
        else if (row >= float(CNoteEx::HighA))
            position = int(row);
        single->m_nStavePosition = position;
    }
}

void CBarEx::OnRectChanging(RectF& proposed)
{
    UpdateMargins();
    const RectF o = m_rect;
    const RectF& n = proposed;
    const int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        CTVQObj* child = m_children[size_t(i)];
        const RectF c = child->GetRect();
        // A bar that had no width gives no relative place to keep: its
        // children share the new width equally.
        const float centre = o.width > 0.0f
            ? (c.x + c.width / 2.0f - o.x) / o.width * n.width + n.x
            : n.x + (float(i) + 0.5f) * n.width / float(count);
        child->SetRect(centre - c.width / 2.0f, n.y, c.width, n.height);
    }
}

CNoteArray CBarEx::SpacingItems() const
{
    // Notes and movements stand alone; a beamed group's notes are spaced one by one.
    CNoteArray items;
    for (CTVQObj* child : m_children) {
        auto* note = dynamic_cast<CNoteBase*>(child);
        if (!note)
            continue;
        if (dynamic_cast<CNoteEx*>(note) || IsMovement(note)) {
            items.push_back(note);
            continue;
        }
        for (CTVQObj* inner : note->GetChildren()) {
            if (auto* member = dynamic_cast<CNoteBase*>(inner))
                items.push_back(member);
        }
    }
    return items;
}

float CBarEx::EndSpace() const
{
    return IsFirstInStave() || IsLastInStave() ? 0.2f : 0.1f;
}

float CBarEx::GetEvenSpacingWidth()
{
    UpdateMargins();
    const CNoteArray items = SpacingItems();
    if (items.empty())
        return 0.0f;
    float total = 0.0f;
    for (const CNoteBase* item : items)
        total += item->GetWidth();
    return m_fMarginLeft + m_fMarginRight + total + EndSpace();
}

void CBarEx::SpaceNotesEvenly()
{
    UpdateMargins();

    CNoteArray items = SpacingItems();
    if (items.empty())
        return;
    float total = 0.0f;
    for (const CNoteBase* item : items)
        total += item->GetWidth();
    items.SortByPosition();

    const bool first = IsFirstInStave();
    const float gap = (GetInnerRect().width - total - EndSpace()) / float(items.size());
    SpacingCursor cursor{m_rect.x + m_fMarginLeft + gap / 2.0f + (first ? 0.2f : 0.1f)};
    for (CNoteBase* item : items) {
        const float w = item->GetWidth();
        item->SetRect(cursor.x, m_rect.y, w, m_rect.height);
        cursor.Pass(item, w, gap);
    }
}

void CBarEx::SpacingCursor::Pass(const CNoteBase* item, float width, float gap)
{
    const auto* note = dynamic_cast<const CNoteEx*>(item);
    if (IsMovement(item) || (note && note->m_nType == CNoteEx::Gracenote)) {
        x += width + 0.2f * gap;
        afterGrace = true;
    } else {
        x += width + gap;
        if (afterGrace)
            x += 0.8f * gap;
        afterGrace = false;
    }
}

void CBarEx::PlaceNewNotes()
{
    UpdateMargins();
    if (m_children.empty())
        return;

    // The extent of the notes already placed, from the first of them.
    float total = 0.0f;
    bool haveStart = false;
    float x0 = 0.0f;
    float extent = 0.0f;
    for (const CTVQObj* child : m_children) {
        total += WidthOf(child);
        auto* note = dynamic_cast<const CNoteBase*>(child);
        if (!note || note->m_bPendingPlacement)
            continue;
        const RectF r = note->GetRect();
        if (!haveStart) {
            x0 = r.x;
            haveStart = true;
        }
        extent = std::max(extent, r.x + note->GetWidth() - x0);
    }
    float gap = (GetInnerRect().width - total) / float(m_children.size());
    if (!(gap > 0.0f))
        gap = 0.0f;
    gap = std::min(gap, 0.1f);

    // The new ones after them, keeping their own layout. The extent is
    // measured from the first placed note, so it is counted from there: from
    // the inner left it would put the new notes among the old ones whenever
    // those do not start at the inner left, as evenly spaced notes do not.
    const float start = haveStart ? x0 : m_rect.x + m_fMarginLeft + gap / 2.0f;
    bool haveOrigin = false;
    float nx = 0.0f;
    float ny = 0.0f;
    for (CTVQObj* child : m_children) {
        auto* note = dynamic_cast<CNoteBase*>(child);
        if (!note || !note->m_bPendingPlacement)
            continue;
        const RectF r = note->GetRect();
        if (!haveOrigin) {
            nx = r.x;
            ny = r.y;
            haveOrigin = true;
        }
        note->SetRect(start + extent + gap + (r.x - nx), r.y - ny + m_rect.y, note->GetWidth(),
                      m_rect.height);
        note->m_bPendingPlacement = false;
    }
    SpaceNotesEvenly();
}

void CBarEx::AddChildSortedByX(CTVQObj* child)
{
    if (!child)
        return;
    const float x = child->GetRect().x;
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [x](const CTVQObj* other) { return other->GetRect().x > x; });
    m_children.insert(it, child);
    child->SetParent(this);  // already listed: only the parent is set
    OnChildAdded(child, true);
}

void CBarEx::AppendChild(CTVQObj* child)
{
    if (!child)
        return;
    m_children.push_back(child);
    child->SetParent(this);
    OnChildAdded(child, true);
}

std::unique_ptr<CBarEx> CBarEx::Clone() const
{
    auto bar = std::make_unique<CBarEx>(m_pConfig);
    bar->m_rect = m_rect;
    bar->m_pRepeatTiming = m_pRepeatTiming;
    bar->m_crColour = m_crColour;
    bar->m_bUseAreaColour = m_bUseAreaColour;
    return bar;
}

// ---- Tests ---------------------------------------------------------------

bool CBarEx::FitsInside(const CTVQObj* object) const
{
    if (!object)
        return false;
    const RectF r = object->GetRect();
    const float left = m_rect.x + m_fMarginLeft;
    const float right = m_rect.x + m_rect.width - m_fMarginRight;
    return r.x >= left && r.x + r.width <= right && r.y >= m_rect.y
        && r.y + r.height <= m_rect.y + m_rect.height;
}

bool CBarEx::HitTestStartLine(float x, float y) const
{
    if (IsFirstInStave())
        return false;
    const float s = GetGridStep();
    return std::fabs(x - m_rect.x) < kStartLineTolerance
        && y >= m_rect.y + float(CStave::kTopLineRow) * s
        && y <= m_rect.y + float(CStave::kBottomLineRow) * s;
}

// ---- The note-value check ------------------------------------------------

const CTimeSig* CBarEx::GetEffectiveTimeSig() const
{
    if (m_pConfig && m_pConfig->m_timeSig.GetType() != CTimeSig::None)
        return &m_pConfig->m_timeSig;
    const MusicAreaLink* area = MusicAreaLink::Of(this);
    if (!area) {
        if (!m_pFallbackTimeSig)
            m_pFallbackTimeSig = std::make_unique<CTimeSig>(CTimeSig::FourFour);
        return m_pFallbackTimeSig.get();
    }
    for (const CBarEx* bar = area->GetPrevBar(this); bar; bar = area->GetPrevBar(bar)) {
        if (bar->m_pConfig && bar->m_pConfig->m_timeSig.GetType() != CTimeSig::None)
            return &bar->m_pConfig->m_timeSig;
    }
    return &area->GetDefaultTimeSig();
}

bool CBarEx::CheckBarTiming(bool enabled, bool redraw)
{
    if (!enabled) {
        m_bUseAreaColour = true;
        if (const MusicAreaLink* area = MusicAreaLink::Of(this))
            m_crColour = area->GetBackgroundColour();
        if (redraw)
            RedrawInActiveView();
        return true;
    }
    const CStave* stave = GetStave();
    if (m_children.empty() || (stave && stave->IsWrittenStave()))
        return true;

    // What the bar plays against the metre. A note's length is cut to
    // whole ticks, so a full bar plays up to a few ticks short of it (nine
    // quavers of 9/8 play 954 of 960): what counts is the length before
    // that cut.
    const CTimeSig* t = GetEffectiveTimeSig();
    const double expected = double(kWholeTicks / uint32_t(t->GetTimingBeatUnit()));
    BarPlayTiming::CarriedTie carried;
    const double played = BarPlayTiming(*this, t, 0, carried).ExactLength();
    constexpr double kTickRounding = 0.5;
    const bool shortBar = played < expected - kTickRounding;
    const bool overBar = played > expected + kTickRounding;

    m_bUseAreaColour = false;
    m_crColour = shortBar ? kShortColour : overBar ? kOverColour : kExactColour;
    if (redraw)
        RedrawInActiveView();
    return false;
}

// ---- Drawing -------------------------------------------------------------

float CBarEx::StartLineX() const
{
    return m_rect.x + (IsFirstInStave() ? kFirstBarLineOffset : 0.0f);
}

float CBarEx::StartMarksRight() const
{
    const float s = GetGridStep();
    const bool repeat = m_pConfig && m_pConfig->m_bStartRepeat;
    return StartLineX() + (repeat ? kDotsStep + kDotStep : kThinLineStep) * s;
}

float CBarEx::EndThickLineX() const
{
    return m_rect.x + m_rect.width - 4.0f * GetScale();
}

float CBarEx::EndMarksLeft() const
{
    const float s = GetGridStep();
    if (m_pConfig && m_pConfig->m_bEndRepeat)
        return EndThickLineX() - (kEndDotsStep + kDotStep) * s;
    if (m_pConfig && m_pConfig->m_bEndDoubleLine)
        return EndThickLineX() - kEndThinLineStep * s;
    return m_rect.x + m_rect.width;
}

void CBarEx::DrawBackground(Graphics& g)
{
    const ViewCanvasHook* view = Hooks::ActiveView();
    if (const ScoreDocument* document = view ? view->GetDocument() : nullptr) {
        if (document->IsValueCheck())
            CheckBarTiming(true, false);
    }
    UpdateMargins();
    if (!view || !view->IsScreen())
        return;
    std::optional<Argb> fill;
    if (m_bSelected)
        fill = kSelectedFill;
    else if (!m_bUseAreaColour)
        fill = m_crColour;
    else if (const MusicAreaLink* area = MusicAreaLink::Of(this))
        fill = area->GetBackgroundColour();
    if (fill)
        g.FillRectangle(Brush(*fill), RectF(m_rect.x, m_rect.y + m_fMarginTop, m_rect.width, GetInnerRect().height));
}

void CBarEx::Draw(Graphics& g, int mode)
{
    UpdateMargins();

    const float scale = GetScale();
    const Pen thin(kBlack, scale);
    const Pen thick(kBlack, 8.0f * scale);
    const float s = GetGridStep();
    const CStave* stave = GetStave();
    const MusicAreaLink* area = MusicAreaLink::Of(this);
    const bool midStaveLines = area && area->HasMidStaveBarLines();

    // The bar lines of a line's staves join into one, from the top line of
    // its first stave to the bottom line of its last.
    float top = 5.0f * s;
    float length = 8.0f * s;
    if (const CStaveGroup* group = stave ? stave->GetGroup() : nullptr) {
        const int index = group->IndexOfChild(stave);
        const int staves = group->GetChildCount();
        if (staves > 1) {
            if (index == 0) {
                length = 14.0f * s;
            } else if (index == staves - 1) {
                top = 0.0f;
                length = 13.0f * s;
            } else {
                top = 0.0f;
                length = 19.0f * s;
            }
        }
    }
    const float y0 = m_rect.y + top;
    const float y1 = y0 + length;
    auto vertical = [&](const Pen& pen, float x) { g.DrawLine(pen, PointF(x, y0), PointF(x, y1)); };
    auto dots = [&](float left) {
        g.SetSmoothingMode(SmoothingMode::HighQuality);
        const float d = kDotStep * s;
        g.FillEllipse(Brush(kBlack), RectF(left, m_rect.y + 7.0f * s + 0.6f * s, d, d));
        g.FillEllipse(Brush(kBlack), RectF(left, m_rect.y + 9.0f * s + 0.6f * s, d, d));
        g.SetSmoothingMode(SmoothingMode::Default);
    };

    const bool first = IsFirstInStave();
    const CBarConfig* config = m_pConfig;
    if (config && (config->m_bStartDoubleLine || config->m_bStartRepeat)) {
        const float x0 = StartLineX();
        vertical(thick, x0);
        vertical(thin, x0 + kThinLineStep * s);
        if (config->m_bStartRepeat)
            dots(x0 + kDotsStep * s);
    } else if (midStaveLines && !first) {
        vertical(thin, m_rect.x);
    }

    if (config && area && area->ShowsTimeSig() && g.IsVisible(config->m_timeSig.GetRect()))
        m_pConfig->m_timeSig.Draw(g, mode);

    if (config && (config->m_bEndDoubleLine || config->m_bEndRepeat)) {
        const float thickX = EndThickLineX();
        vertical(thick, thickX);
        vertical(thin, thickX - kEndThinLineStep * s);
        if (config->m_bEndRepeat)
            dots(EndMarksLeft());
    } else if (midStaveLines || IsLastInStave()) {
        vertical(thin, m_rect.x + m_rect.width);
    }

    CGraphObjContainer::Draw(g, mode);
}
