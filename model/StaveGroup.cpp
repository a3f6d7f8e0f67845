/*
 * Implements a line of a music area: a stack of staves sharing one list of bar configurations, one
 * per column, so that column k of every stave uses the same CBarConfig. The line owns and deletes
 * those configurations, and on load it fails any bar whose configuration it does not hold. Column
 * edits (inserting, deleting, moving bar lines) apply the same column to every stave inside a
 * BarEditScope on the parent area. RecalcLayout derives the top and bottom margins from the
 * spacing percentage and splits the rest of the height evenly among the staves.
 */
#include "model/StaveGroup.h"

#include "model/BarConfig.h"
#include "model/BarEditScope.h"
#include "model/BarEx.h"
#include "model/BarLineCode.h"
#include "model/MusicAreaLink.h"
#include "model/Stave.h"
#include "platform/Archive.h"

#include <algorithm>

TVQ_IMPLEMENT_SERIAL(CStaveGroup, CGraphObjContainer, 1)

namespace {
// The spacing every line of an area takes when the area re-stacks them.
constexpr int kRelayoutSpacing = 35;
// A dragged bar line keeps both bars wider than 0.5; a width set directly keeps them wider than
// 0.1.
constexpr float kMinDragWidth = 0.5f;
constexpr float kMinSetWidth = 0.1f;

// Bar b starts at x with the width, and the bar p before it ends at x; only
// when both stay wider than minWidth. Both are redrawn.
void MoveStartLine(CBarEx& p, CBarEx& b, float x, float width, float minWidth)
{
    // With p at x=2, a new x of 3.5 and a width of 1.2, prevWidth is 1.5. Both values exceed 0.5,
    // so the move applies.
    const float prevWidth = x - p.m_rect.x;
    // Written as a negation, the test also rejects NaN widths.
    if (!(prevWidth > minWidth && width > minWidth))
        return;
    p.SetRect(p.m_rect.x, p.m_rect.y, prevWidth, p.m_rect.height);
    b.SetRect(x, b.m_rect.y, width, b.m_rect.height);
    p.RedrawInActiveView();
    b.RedrawInActiveView();
}

// Sets one of a side's two bar-line flags and clears the other.
void SetOnly(bool& set, bool& cleared)
{
    set = true;
    cleared = false;
}
}  // namespace

CStaveGroup::~CStaveGroup()
{
    // Bars never touch their configuration while they are destroyed.
    for (CBarConfig* config : m_barConfigs)
        delete config;
    m_barConfigs.clear();
}

void CStaveGroup::Serialize(Archive& ar)
{
    CGraphObjContainer::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteList<CBarConfig>(m_barConfigs);
        return;
    }
    // Configurations come after the staves and bars, so the check below compares each bar with the
    // finished list.
    for (uint32_t n = ar.ReadCount(); n > 0; --n)
        m_barConfigs.push_back(ar.ReadOwnedOrClaim<CBarConfig>().release());
    CheckLoadedConfigs();
}

// A bar whose configuration this line does not own would outlive it, or be
// deleted by another line while still in use: such a file is damaged.
void CStaveGroup::CheckLoadedConfigs() const
{
    for (CTVQObj* child : m_children) {
        // Every child is taken as a stave and every stave child as a bar, with no type check.
        for (CTVQObj* barObj : static_cast<CStave*>(child)->GetChildren()) {
            const CBarConfig* config = static_cast<CBarEx*>(barObj)->GetConfig();
            if (std::find(m_barConfigs.begin(), m_barConfigs.end(), config) == m_barConfigs.end())
                Archive::Fail(ArchiveException::Generic,
                              "a bar uses a bar configuration that its line does not hold");
        }
    }
}

const ClassInfo* CStaveGroup::GetChildClass() const
{
    return RUNTIME_CLASS(CStave);
}

void CStaveGroup::OnRectChanged(const RectF&)
{
    RecalcLayout();
}

void CStaveGroup::OnChildRemoved(CTVQObj*)
{
    RecalcLayout();
}

CBarConfig* CStaveGroup::GetBarConfig(int index) const
{
    // Returns null outside 0 to count − 1.
    return index >= 0 && index < GetColumnCount() ? m_barConfigs[size_t(index)] : nullptr;
}

CStave* CStaveGroup::GetStave(int index) const
{
    return static_cast<CStave*>(GetChild(index));
}

MusicAreaLink* CStaveGroup::GetArea() const
{
    return dynamic_cast<MusicAreaLink*>(m_pParent);
}

bool CStaveGroup::IsFirstLineOfArea() const
{
    return GetArea() && m_pParent->GetChild(0) == this;
}

void CStaveGroup::SetBarLineFlags(int column, int startCode, int endCode)
{
    // Columns are 1-based here, so column 1 edits configuration 0.
    CBarConfig* config = GetBarConfig(column - 1);
    if (!config)
        return;
    // Other codes leave that side unchanged. A repeat and a double line on the same side exclude
    // each other.
    if (startCode == BarLineCode::kStartRepeat)
        SetOnly(config->m_bStartRepeat, config->m_bStartDoubleLine);
    else if (startCode == BarLineCode::kStartDoubleLine)
        SetOnly(config->m_bStartDoubleLine, config->m_bStartRepeat);
    if (endCode == BarLineCode::kEndRepeat)
        SetOnly(config->m_bEndRepeat, config->m_bEndDoubleLine);
    else if (endCode == BarLineCode::kEndDoubleLine)
        SetOnly(config->m_bEndDoubleLine, config->m_bEndRepeat);
}

void CStaveGroup::SetStaveCount(int count)
{
    // Staves are removed before any are added, and a negative count removes them all.
    while (GetStaveCount() > std::max(count, 0))
        RemoveChild(m_children.back(), true);
    while (GetStaveCount() < count) {
        auto* stave = new CStave;
        AddChild(stave, true);
        // A new stave gets one bar per existing configuration, in order, so it lines up with the
        // other staves.
        for (CBarConfig* config : m_barConfigs)
            stave->InsertBar(stave->GetBarCount(), config);
    }
    RecalcLayout();
}

void CStaveGroup::RecalcLayout()
{
    // With spacing 35 and a height of 1.2, each margin is 0.35 × 1.2 / 3 = 0.14. The margins are
    // set even when the line has no staves.
    m_fMarginTop = float(m_nSpacing) / 100.0f * m_rect.height / 3.0f;
    m_fMarginBottom = m_fMarginTop;
    const int n = GetStaveCount();
    if (n == 0)
        return;
    const RectF inner = GetInnerRect();
    const float h = inner.height / float(n);
    for (int i = 0; i < n; ++i)
        m_children[size_t(i)]->SetRect(inner.x, inner.y + float(i) * inner.height / float(n), inner.width, h);
}

bool CStaveGroup::InsertBar(int index)
{
    const BarEditScope edit(GetArea());
    // An index equal to the column count appends.
    if (index < 0 || index > GetColumnCount())
        return false;
    // Every stave must take its bar, or the columns fall out of step.
    for (CTVQObj* child : m_children) {
        const auto* stave = static_cast<const CStave*>(child);
        if (index > stave->GetBarCount() || !stave->CanTakeBar())
            return false;
    }
    // The configuration is created only after every stave has agreed, so a refusal leaves the line
    // unchanged.
    auto* config = new CBarConfig;
    m_barConfigs.insert(m_barConfigs.begin() + index, config);
    for (CTVQObj* child : m_children)
        static_cast<CStave*>(child)->InsertBar(index, config);
    return true;
}

void CStaveGroup::DeleteBar(int index, bool relayout)
{
    const BarEditScope edit(GetArea());
    // The last column is never deleted. The staves drop their bars before the configuration they
    // share is deleted.
    if (index >= 0 && index < GetColumnCount() && GetColumnCount() >= 2) {
        for (CTVQObj* child : m_children)
            static_cast<CStave*>(child)->DeleteBar(index, relayout);
        delete m_barConfigs[size_t(index)];
        m_barConfigs.erase(m_barConfigs.begin() + index);
    }

    MusicAreaLink* area = GetArea();
    // The re-spacing below runs even when nothing was deleted.
    if (!relayout || !area)
        return;
    area->SetStaveSpacing(kRelayoutSpacing);
    for (CTVQObj* line : m_pParent->GetChildren()) {
        if (auto* group = dynamic_cast<CStaveGroup*>(line)) {
            group->m_nSpacing = kRelayoutSpacing;
            group->RecalcLayout();
        }
    }
}

void CStaveGroup::MoveBarLine(int k, float width)
{
    const BarEditScope edit(GetArea());
    for (CTVQObj* child : m_children) {
        const auto* stave = static_cast<const CStave*>(child);
        if (k >= 1 && k < stave->GetBarCount()) {
            CBarEx* b = stave->GetBar(k);
            // The bar's right edge stays put while its left edge moves to give it the width. A bar
            // at x=4 with width 2 and a new width of 1.5 starts at 4.5, and the previous bar ends
            // there.
            MoveStartLine(*stave->GetBar(k - 1), *b, b->m_rect.x + b->m_rect.width - width, width,
                          kMinSetWidth);
        }
    }
}

void CStaveGroup::MoveBarLineEx(CBarEx* bar, PointF point)
{
    const auto* own = bar ? dynamic_cast<const CStave*>(bar->GetParent()) : nullptr;
    if (!own)
        return;
    // The column comes from the bar's own stave and is applied to that column on every stave.
    const int k = own->IndexOfBar(bar);
    const BarEditScope edit(GetArea());
    for (CTVQObj* child : m_children) {
        const auto* stave = static_cast<const CStave*>(child);
        if (k >= 1 && k < stave->GetBarCount()) {
            CBarEx* b = stave->GetBar(k);
            // The bar keeps its right edge, so its new width is that edge minus point.x.
            MoveStartLine(*stave->GetBar(k - 1), *b, point.x, b->m_rect.x + b->m_rect.width - point.x,
                          kMinDragWidth);
        }
    }
}
