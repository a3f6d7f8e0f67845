#include "model/NoteGroupEx.h"

#include "model/NoteEx.h"
#include "model/Stave.h"
#include "platform/Archive.h"

#include <algorithm>

TVQ_IMPLEMENT_SERIAL(CNoteGroupEx, CNoteBase, 1)

namespace {
// The stem line lies this many grid rows below the stave's inner top, four
// rows below the bottom stave line.
constexpr int kStemRow = 17;
// Further beam levels lie this many stave gaps above the one before.
constexpr float kBeamLevelGaps = 0.7f;
// A partial beam is this part of its head's width long.
constexpr float kPartialBeam = 0.8f;

int BeamsOf(const CNoteEx* note)
{
    return note ? note->GetBeamCount() : 0;
}
}  // namespace

CNoteGroupEx::CNoteGroupEx() = default;

CNoteGroupEx::CNoteGroupEx(int)
{
}

// The containers' destruction does what a group needs: each note leaves the
// list before it is deleted (so the group does not react to it), then the
// group leaves its own container, which hears of it and is redrawn.
CNoteGroupEx::~CNoteGroupEx() = default;

const ClassInfo* CNoteGroupEx::GetChildClass() const
{
    return RUNTIME_CLASS(CNoteEx);
}

void CNoteGroupEx::Serialize(Archive& ar)
{
    // The stored rectangle is the group's own: that of its notes.
    if (ar.IsStoring())
        m_rect = GetRect();
    CGraphObjContainer::Serialize(ar);
    if (ar.IsLoading())
        CheckExtent();
}

void CNoteGroupEx::CheckGeometry() const
{
    CNoteBase::CheckGeometry();
    CheckExtent();
}

// The rectangle stored for the group is that of its notes, which must be
// one a page holds.
void CNoteGroupEx::CheckExtent() const
{
    const RectF r = GetRect();
    if (!(r.width <= kMaxPageSide && r.height <= kMaxPageSide))
        Archive::Fail(ArchiveException::Generic, "a beamed group's notes lie further apart than any page");
}

CNoteEx* CNoteGroupEx::GetNote(int index) const
{
    return dynamic_cast<CNoteEx*>(GetChild(index));
}

// ---- Geometry ------------------------------------------------------------

RectF CNoteGroupEx::GetRect() const
{
    if (m_children.empty())
        return RectF();
    const RectF first = m_children.front()->GetRect();
    float left = first.x;
    float top = first.y;
    float right = first.right();
    float bottom = first.bottom();
    for (const CTVQObj* child : m_children) {
        const RectF r = child->GetRect();
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    return RectF(left, top, right - left, bottom - top);
}

void CNoteGroupEx::OnRectChanging(RectF& proposed)
{
    const RectF old = GetRect();
    for (CTVQObj* child : m_children) {
        const RectF r = child->GetRect();
        // Notes that all stand at one x give no width to scale from: they
        // move with the group instead.
        const float x = old.width > 0.0f ? proposed.x + (r.x - old.x) / old.width * proposed.width
                                         : r.x + (proposed.x - old.x);
        child->SetRect(x, proposed.y, r.width, proposed.height);
    }
}

void CNoteGroupEx::AutoArrange()
{
    const int count = GetChildCount();
    if (count == 0)
        return;
    const RectF all = GetRect();
    float sum = 0.0f;
    for (const CTVQObj* child : m_children)
        sum += child->GetRect().width;
    // A single note has no gap to share and keeps the left edge.
    const float gap = count > 1 ? (all.width - sum) / float(count - 1) : 0.0f;

    float x = all.x;
    for (CTVQObj* child : m_children) {
        const RectF r = child->GetRect();
        child->SetRect(x, r.y, r.width, r.height);
        child->RedrawInActiveView();
        x += r.width + gap;
    }
    RedrawInActiveView();
}

// ---- Joining and leaving ---------------------------------------------------

void CNoteGroupEx::OnChildAdded(CTVQObj* child, bool notify)
{
    auto* note = dynamic_cast<CNoteEx*>(child);
    if (!note)
        return;
    if (notify)
        ShortenNote(note);
    note->m_bStandalone = false;
    note->UpdateGlyphs();
}

void CNoteGroupEx::OnChildRemoved(CTVQObj* child)
{
    auto* note = dynamic_cast<CNoteEx*>(child);
    if (note) {
        note->SetSelected(false);
        if (note->m_nDotCut == CNoteEx::Cut) {
            note->m_nDotCut = CNoteEx::NoDotCut;
            note->RedrawInActiveView();
        }
        note->m_bStandalone = true;
        note->UpdateGlyphs();
        // Back into the bar. A group in no container (a copy on its way to
        // or from the clipboard) has no bar to give it: the note stays with
        // whoever took it out.
        if (m_pParent) {
            note->SetParent(m_pParent);
            note->RedrawInActiveView();
        }
    }
    RedrawInActiveView();
}

void CNoteGroupEx::ShortenNote(CNoteEx* note)
{
    if (!note)
        return;
    switch (note->m_nType) {
    case CNoteEx::Crotchet: note->m_nType = CNoteEx::Quaver; break;
    case CNoteEx::Quaver: note->m_nType = CNoteEx::Semiquaver; break;
    case CNoteEx::Semiquaver: note->m_nType = CNoteEx::Demisemiquaver; break;
    default: return;
    }
    note->UpdateGlyphs();
    RedrawInActiveView();
}

void CNoteGroupEx::LengthenNote(CNoteEx* note)
{
    if (IndexOfChild(note) < 0)
        return;
    switch (note->m_nType) {
    case CNoteEx::Demisemiquaver:
        note->m_nType = CNoteEx::Semiquaver;
        note->UpdateGlyphs();
        break;
    case CNoteEx::Semiquaver:
        note->m_nType = CNoteEx::Quaver;
        note->UpdateGlyphs();
        break;
    case CNoteEx::Quaver:
        // A crotchet has no beam, so it leaves the group for the bar; a group
        // in no bar keeps its quaver rather than let the note go nowhere.
        if (!m_pParent)
            return;
        note->m_nType = CNoteEx::Crotchet;
        note->UpdateGlyphs();
        RemoveChild(note, false);
        // One note alone is no group.
        if (GetChildCount() == 1)
            RemoveChild(GetChild(0), false);
        break;
    default:
        return;
    }
    RedrawInActiveView();
}

// ---- Shape tests, copy and colour --------------------------------------------

bool CNoteGroupEx::HitTest(float x, float y)
{
    if (m_beamPath.IsVisible(PointF(x, y)))
        return true;
    return ChildHitTest(x, y) != nullptr;
}

CNoteEx* CNoteGroupEx::ChildHitTest(float x, float y) const
{
    for (CTVQObj* child : m_children) {
        auto* note = dynamic_cast<CNoteEx*>(child);
        if (note && note->HitTest(x, y))
            return note;
    }
    return nullptr;
}

bool CNoteGroupEx::IsInsideRect(float x, float y, float w, float h)
{
    return PathBoundsInside(m_beamPath, x, y, w, h);
}

std::unique_ptr<CNoteBase> CNoteGroupEx::Clone() const
{
    return std::make_unique<CNoteGroupEx>();
}

void CNoteGroupEx::SetColour(Argb colour)
{
    for (CTVQObj* child : m_children) {
        if (auto* note = dynamic_cast<CNoteBase*>(child))
            note->SetColour(colour);
    }
    CNoteBase::SetColour(colour);
}

void CNoteGroupEx::GetRepeatMark(int& pass, int& markerId) const
{
    pass = 0;
    markerId = 0;
}

// ---- Drawing ---------------------------------------------------------------

void CNoteGroupEx::Draw(Graphics& g, int mode)
{
    const CStave* stave = GetStave();
    if (!stave)
        return;
    // The notes' drawing places their heads, from which stems and beams go.
    CGraphObjContainer::Draw(g, mode);

    g.SetSmoothingMode(SmoothingMode::HighQuality);
    const float scale = GetScale();
    const Pen stemPen(m_colours[0], 2.0f * scale);
    const Pen beamPen(m_colours[0], 4.0f * scale);
    // Measured from the inner top: the staves of an abbreviation area have
    // a top margin, and the grid rows start below it.
    const float step = stave->GetGridStep();
    const float stemY = stave->GetInnerRect().y + float(kStemRow) * step;
    DrawStems(g, stemPen, stemY);
    DrawBeams(g, beamPen, stemY, 2.0f * step);
    g.SetSmoothingMode(SmoothingMode::None);
}

void CNoteGroupEx::DrawStems(Graphics& g, const Pen& pen, float stemY) const
{
    for (CTVQObj* child : m_children) {
        auto* note = dynamic_cast<CNoteEx*>(child);
        if (!note)
            continue;
        const RectF& head = note->m_headRect;
        g.DrawLine(pen, PointF(head.x, stemY), PointF(head.x, head.y + head.height / 2.0f));
    }
}

void CNoteGroupEx::AddBeam(Graphics& g, const Pen& pen, float x1, float x2, float y)
{
    g.DrawLine(pen, PointF(x1, y), PointF(x2, y));
    m_beamPath.AddLine(PointF(x1, y), PointF(x2, y));
}

void CNoteGroupEx::DrawBeams(Graphics& g, const Pen& pen, float stemY, float gap)
{
    m_beamPath.Reset();
    const int count = GetChildCount();
    // The bottom level's lower edge meets the ends of the stems.
    const float bottom = stemY - pen.width / 2.0f;
    auto level = [&](int k) { return bottom - float(k) * kBeamLevelGaps * gap; };

    for (int i = 0; i < count; ++i) {
        const CNoteEx* note = GetNote(i);
        if (!note)
            continue;
        const CNoteEx* prev = i > 0 ? GetNote(i - 1) : nullptr;
        const CNoteEx* next = i + 1 < count ? GetNote(i + 1) : nullptr;
        const float x = note->m_headRect.x;
        const float partial = kPartialBeam * note->m_headRect.width;
        const int beams = note->GetBeamCount();
        const int prevBeams = BeamsOf(prev);
        const int nextBeams = BeamsOf(next);

        for (int k = 0; k < beams; ++k) {
            const float y = level(k);
            if (!next) {
                AddBeam(g, pen, x - partial, x, y);
            } else if (nextBeams > k) {
                AddBeam(g, pen, x, next->m_headRect.x, y);
            } else if (prev && prevBeams > k) {
                // Already joined from the left.
            } else if (prevBeams > nextBeams) {
                AddBeam(g, pen, x - partial, x, y);
            } else {
                AddBeam(g, pen, x, x + partial, y);
            }
        }

        // A cut note takes one more level, a partial beam pointing at the
        // note it goes with.
        if (note->m_nDotCut == CNoteEx::Cut) {
            const float y = level(beams);
            if (next && (i % 2 == 0 || next->m_nDotCut == CNoteEx::Dotted))
                AddBeam(g, pen, x, x + partial, y);
            else
                AddBeam(g, pen, x - partial, x, y);
        }
    }
}
