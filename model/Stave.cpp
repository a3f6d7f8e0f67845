#include "model/Stave.h"

#include "model/AbbreviationMap.h"
#include "model/BarConfig.h"
#include "model/BarEditScope.h"
#include "model/BarEx.h"
#include "model/MusicAreaLink.h"
#include "model/NoteEx.h"
#include "model/StaveGroup.h"
#include "platform/Archive.h"
#include "platform/Graphics.h"

#include <algorithm>
#include <array>
#include <optional>

TVQ_IMPLEMENT_SERIAL(CStave, CGraphObjContainer, 1)

namespace {
constexpr Argb kBlack = 0xFF000000;
constexpr int kLineRows[] = {5, 7, 9, 11, 13};

// Where the ink of the wider of the treble and bass clefs ends in a clef
// rectangle (nothing without the music font). Every part's header is as
// wide whatever its clef, so the bars of a line stand in columns.
std::optional<float> ClefSpaceRight(const RectF& clefRect)
{
    std::optional<float> right;
    for (int type : {CClef::Treble, CClef::Bass}) {
        CClef clef;
        clef.SetClefType(type);
        clef.m_rect = clefRect;
        if (const RectF ink = clef.GetInkBounds(); !ink.isEmpty())
            right = std::max(right.value_or(ink.right()), ink.right());
    }
    return right;
}
}  // namespace

CStave::CStave()
{
    m_clef.SetClefType(CClef::Treble);
    m_timeSig.SetOwnerStave(this);
}

void CStave::Serialize(Archive& ar)
{
    if (ar.IsStoring() && TakeAreaTimeSig())
        RefitHeader();
    CGraphObjContainer::Serialize(ar);
    m_clef.Serialize(ar);
    m_timeSig.Serialize(ar);
}

void CStave::CheckGeometry() const
{
    CGraphObjContainer::CheckGeometry();
    m_clef.CheckGeometry();
    m_timeSig.CheckGeometry();
}

const ClassInfo* CStave::GetChildClass() const
{
    return RUNTIME_CLASS(CBarEx);
}

float CStave::GetLineWidth() const
{
    return m_rect.height / 200.0f;
}

float CStave::GetRowOffset(int row) const
{
    return float(row) * (GetInnerRect().height / 19.0f);
}

float CStave::CalcLinePositions()
{
    for (int row = 0; row < kGridRows; ++row)
        m_fGrid[row] = GetRowOffset(row);
    return m_fGrid[2];
}

CBarEx* CStave::GetBar(int index) const
{
    return static_cast<CBarEx*>(GetChild(index));
}

int CStave::IndexOfBar(const CBarEx* bar) const
{
    return IndexOfChild(bar);
}

CStaveGroup* CStave::GetGroup() const
{
    return dynamic_cast<CStaveGroup*>(m_pParent);
}

bool CStave::IsWrittenStave() const
{
    const CStaveGroup* group = GetGroup();
    if (!group || group->IndexOfChild(this) != 0)
        return false;
    const MusicAreaLink* area = group->GetArea();
    return area && area->IsAbbreviationArea();
}

bool CStave::IsInFirstLine() const
{
    const CStaveGroup* group = GetGroup();
    return group && group->IsFirstLineOfArea();
}

bool CStave::ShowsKeySig() const
{
    const MusicAreaLink* area = MusicAreaLink::Of(this);
    return area && area->ShowsKeySig();
}

// As engraved music sets them: the clef, the key signature a line gap
// clear of the clef's ink, the time signature a line gap clear of the ink
// before it, in a space that holds two narrowed digits; then the bars. The
// space is kept on every line and whatever the signature, so all lines of
// an area start their bars alike.
void CStave::LayoutHeader(bool showKeySignature)
{
    const float x = m_rect.x;
    const float y = m_rect.y;
    const float h = m_rect.height;
    const float space = 2.0f * GetGridStep();  // a line gap

    m_clef.SetRect(x, y + 2.0f * space, h / 3.8f, 0.7f * h);
    if (m_clefSpaceFor.isEmpty() || !(m_clefSpaceFor == m_clef.GetRect())) {
        const std::optional<float> ink = ClefSpaceRight(m_clef.GetRect());
        m_clefSpaceFor = ink ? m_clef.GetRect() : RectF();
        m_fClefSpaceRight = ink.value_or(m_clef.GetRect().right());
    }
    float right = m_fClefSpaceRight;

    if (showKeySignature) {
        const RectF first(right, y, 0.5f * h, 1.7f * h);
        if (m_keySigFor.isEmpty() || !(m_keySigFor == first) || m_fKeySigGap != space) {
            m_keySig.SetRect(first.x, y, first.width, first.height);
            const RectF ink = m_keySig.GetInkBounds();
            const float inkLeft = ink.isEmpty() ? right : ink.x;
            m_fKeySigX = 2.0f * right - inkLeft + kHeaderGap * space;
            m_keySig.SetRect(m_fKeySigX, y, first.width, first.height);
            const RectF placed = m_keySig.GetInkBounds();
            m_fKeySigRight = placed.isEmpty() ? m_keySig.GetRect().right() : placed.right();
            m_keySigFor = ink.isEmpty() || placed.isEmpty() ? RectF() : first;
            m_fKeySigGap = space;
        }
        m_keySig.SetRect(m_fKeySigX, y, first.width, first.height);
        right = m_fKeySigRight;
    }

    // The numbers (or the sign) centred in their space: digits and signs
    // stand a quarter of the signature's width right of its x.
    const float centre = right + kHeaderGap * space + kTimeSigSpace * space / 2.0f;
    const float w = h / 6.0f;
    m_timeSig.SetRect(centre - w / 4.0f, y, w, 0.7f * h);
    if (const RectF ink = m_timeSig.GetInkBounds(); !ink.isEmpty())
        m_timeSig.SetRect(m_timeSig.m_rect.x + centre - ink.center().x, y, w, 0.7f * h);

    m_fMarginLeft = centre + kTimeSigSpace * space / 2.0f + kHeaderEndGap * space - x;
}

void CStave::OnRectChanged(const RectF& old)
{
    const RectF oldInner(old.x + m_fMarginLeft, old.y + m_fMarginTop,
                         old.width - (m_fMarginLeft + m_fMarginRight),
                         old.height - (m_fMarginTop + m_fMarginBottom));
    LayoutHeader(ShowsKeySig());
    FitBars(oldInner);
}

void CStave::RefitHeader()
{
    const RectF oldInner = GetInnerRect();
    LayoutHeader(ShowsKeySig());
    if (GetInnerRect() != oldInner)
        FitBars(oldInner);
}

void CStave::FitBars(const RectF& oldInner)
{
    // Bars keep their proportions. A stave that had no inner width (one
    // that gets its first rectangle after its bars: a new part) has none
    // to keep: its bars stand where their columns stand in the line's other
    // parts, so that its bar lines continue theirs, or share the width
    // equally in a line of no other part.
    if (!(oldInner.width > 0.0f)) {
        if (!TakeColumnPlaces())
            SpreadBars(false);
        return;
    }
    const RectF inner = GetInnerRect();
    const float scale = inner.width / oldInner.width;
    for (CTVQObj* bar : m_children) {
        const RectF b = bar->m_rect;
        bar->SetRect((b.x - oldInner.x) * scale + inner.x, inner.y, b.width * scale, inner.height);
    }
}

bool CStave::TakeColumnPlaces()
{
    const CStaveGroup* line = GetGroup();
    const RectF inner = GetInnerRect();
    for (int s = 0; line && s < line->GetStaveCount(); ++s) {
        const CStave* other = line->GetStave(s);
        const RectF from = other->GetInnerRect();
        if (other == this || other->GetBarCount() != GetBarCount() || !(from.width > 0.0f))
            continue;
        const float scale = inner.width / from.width;
        for (int k = 0; k < GetBarCount(); ++k) {
            const RectF b = other->GetBar(k)->m_rect;
            GetBar(k)->SetRect((b.x - from.x) * scale + inner.x, inner.y, b.width * scale, inner.height);
        }
        return true;
    }
    return false;
}

void CStave::SpreadBars(bool autoSpace)
{
    const RectF inner = GetInnerRect();
    const int n = GetBarCount();
    for (int i = 0; i < n; ++i) {
        CTVQObj* bar = m_children[size_t(i)];
        bar->SetRect(inner.x + float(i) * inner.width / float(n), inner.y, inner.width / float(n),
                     inner.height);
        if (autoSpace)
            bar->AutoArrange();
    }
}

void CStave::ArrangeBars(bool equalise, bool autoSpace)
{
    const BarEditScope edit(MusicAreaLink::Of(this));
    LayoutHeader(ShowsKeySig());
    if (equalise)
        SpreadBars(autoSpace);
}

bool CStave::CanTakeBar() const
{
    return !IsWrittenStave() || FirstFreeAbbreviationCode() != 0;
}

CBarEx* CStave::InsertBar(int index, CBarConfig* config)
{
    if (index < 0 || index > GetBarCount())
        return nullptr;
    const bool written = IsWrittenStave();
    AbbreviationType code = 0;
    if (written) {
        code = FirstFreeAbbreviationCode();
        if (code == 0)
            return nullptr;
    }

    auto* bar = new CBarEx(config);
    m_children.insert(m_children.begin() + index, bar);
    bar->SetParent(this);  // already listed: only the parent is set
    ArrangeBars(true, true);

    if (written) {
        const RectF inner = bar->GetInnerRect();
        CNoteEx* note = CNoteEx::CreateForAbbreviation(code).release();
        note->SetRect(inner);
        bar->AddChildSortedByX(note);
        bar->PlaceNote(note, inner.x + inner.width / 2.0f, inner.y + inner.height / 2.0f);
        bar->AutoArrange();
        if (MusicAreaLink* area = MusicAreaLink::Of(this))
            area->RegisterAbbreviation(code, bar);
    }
    return bar;
}

void CStave::DeleteBar(int index, bool arrange)
{
    const int count = GetBarCount();
    if (index < 0 || index >= count)
        return;

    // The time signature that opened the line, whole: type and the custom
    // numbers a "Custom" type shows.
    CBarEx* bar = GetBar(index);
    const CBarConfig* config = bar->GetConfig();
    const int type = config ? config->m_timeSig.GetType() : CTimeSig::None;
    const int numerator = config ? config->m_timeSig.GetCustomNumerator() : 4;
    const int denominator = config ? config->m_timeSig.GetCustomDenominator() : 4;

    // Destroying the bar frees the abbreviation sign it shows.
    RemoveChild(bar, true);
    if (arrange)
        ArrangeBars(true, true);

    if (index == 0 && config && IsInFirstLine() && GetBarCount() > 0) {
        if (CBarConfig* first = GetBar(0)->GetConfig()) {
            first->m_timeSig.SetCustomNumerator(numerator);
            first->m_timeSig.SetCustomDenominator(denominator);
            first->m_timeSig.SetType(type);
        }
    }

    if (arrange && GetBarCount() > 0)
        GetBar(std::min(index, GetBarCount() - 1))->SetSelected(true);
}

bool CStave::TakeAreaTimeSig()
{
    const MusicAreaLink* area = MusicAreaLink::Of(this);
    if (!area || !IsInFirstLine() || !area->ShowsTimeSig())
        return false;
    const auto shown = [this] {
        return std::array{m_timeSig.GetType(), m_timeSig.GetCustomNumerator(), m_timeSig.GetCustomDenominator(),
                          int(m_timeSig.GetGlyph(0).m_nCode), int(m_timeSig.GetGlyph(1).m_nCode),
                          int(m_timeSig.GetGlyph(2).m_nCode), int(m_timeSig.GetGlyph(3).m_nCode)};
    };
    const auto before = shown();
    const CTimeSig& initial = area->GetDefaultTimeSig();
    m_timeSig.SetCustomNumerator(initial.GetBeatsPerBar());
    m_timeSig.SetCustomDenominator(initial.GetBeatUnit());
    m_timeSig.SetType(initial.GetType());
    return shown() != before;
}

void CStave::Draw(Graphics& g, int mode)
{
    CalcLinePositions();
    const Pen pen(kBlack, GetLineWidth());
    const MusicAreaLink* area = MusicAreaLink::Of(this);
    const float top = m_rect.y + m_fMarginTop;

    // The header part of the staff takes the area's background, as the
    // bars do.
    if (area && GetBarCount() > 0) {
        const float firstBarX = GetBar(0)->m_rect.x;
        g.FillRectangle(Brush(area->GetBackgroundColour()),
                        RectF(m_rect.x, top + m_fGrid[kTopLineRow], firstBarX - m_rect.x,
                              m_fGrid[kBottomLineRow] - m_fGrid[kTopLineRow]));
    }

    // The bars' backgrounds lie under the lines, which keep one weight
    // across the whole stave.
    for (int i = 0; i < GetBarCount(); ++i)
        if (CBarEx* bar = GetBar(i); g.IsVisible(bar->GetRect()))
            bar->DrawBackground(g);

    for (int row : kLineRows)
        g.DrawLine(pen, PointF(m_rect.x, top + m_fGrid[row]),
                   PointF(m_rect.x + m_rect.width, top + m_fGrid[row]));

    if (area) {
        // The signature shown takes the area's before the header is laid
        // out, which centres it in its space.
        const bool showKey = area->ShowsKeySig();
        const bool showTime = IsInFirstLine() && area->ShowsTimeSig();
        TakeAreaTimeSig();
        LayoutHeader(showKey);
        m_clef.DrawIfVisible(g, mode);
        if (showKey)
            m_keySig.DrawIfVisible(g, mode);
        if (showTime)
            m_timeSig.DrawIfVisible(g, mode);
    } else {
        m_clef.DrawIfVisible(g, mode);
    }

    CGraphObjContainer::Draw(g, mode);
}
