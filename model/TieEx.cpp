#include "model/TieEx.h"

#include "model/NoteEx.h"
#include "model/ScoreDocument.h"
#include "model/Stave.h"
#include "platform/Archive.h"
#include "platform/Fonts.h"

#include <QFont>

#include <algorithm>

TVQ_IMPLEMENT_SERIAL(CTieEx, CTVQObj, 1)

namespace {
constexpr Argb kBlack = 0xFF000000;
}  // namespace

void CTieEx::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(m_nId);
    } else {
        uint32_t id = 0;
        ar >> id;
        m_nId = int32_t(id);
    }
}

CTieEx::~CTieEx()
{
    for (CNoteEx* note : m_notes) {
        if (note->m_pTie == this)
            note->m_pTie = nullptr;
    }
    if (ScoreDocument* document = m_pDocument) {
        m_pDocument = nullptr;
        document->RemoveTie(this, false);
    }
}

void CTieEx::AddNote(CNoteEx* note)
{
    if (!note || (note->m_pTie && note->m_pTie != this)
        || std::find(m_notes.begin(), m_notes.end(), note) != m_notes.end())
        return;
    m_notes.push_back(note);
    if (!note->m_pTie)
        note->m_pTie = this;
    const int32_t count = int32_t(m_notes.size());
    m_nValue = count > 3 ? count - 1 : count;
}

void CTieEx::RemoveNote(CNoteEx* note)
{
    auto it = std::find(m_notes.begin(), m_notes.end(), note);
    if (it == m_notes.end())
        return;
    RedrawInActiveView();
    m_notes.erase(it);
    if (m_notes.empty() && m_pDocument)
        m_pDocument->RemoveTie(this, true);
}

CStave* CTieEx::StaveOf(const CNoteEx* note)
{
    return note ? note->FindAncestor<CStave>() : nullptr;
}

bool CTieEx::IsTriplet() const
{
    int melody = 0;
    bool onePitch = true;
    const CNoteEx* first = nullptr;
    for (const CNoteEx* note : m_notes) {
        if (note->IsGracenote())
            continue;
        ++melody;
        first = first ? first : note;
        onePitch = onePitch && note->m_nStavePosition == first->m_nStavePosition;
    }
    return melody > 2 && !onePitch;
}

RectF CTieEx::GetRect() const
{
    const CStave* stave = StaveOf(GetFirstNote());
    if (!stave)
        return RectF();
    float left = 0.0f;
    float right = 0.0f;
    bool any = false;
    for (const CNoteEx* note : m_notes) {
        if (StaveOf(note) != stave)
            continue;
        const RectF r = note->GetRect();
        left = any ? std::min(left, r.x) : r.x;
        right = any ? std::max(right, r.x + r.width) : r.x + r.width;
        any = true;
    }
    // The arc rises six grid steps above its highest note: over a High A
    // (row 3) that is three steps above the stave.
    const float rise = kArcRise * stave->GetGridStep();
    return RectF(left, stave->m_rect.y - rise, right - left, stave->m_rect.height + rise);
}

bool CTieEx::KeepNotesOf(const CStave* stave)
{
    for (size_t i = 0; i < m_notes.size();) {
        CNoteEx* note = m_notes[i];
        // A note in no stave at all is being dragged out of every bar: the
        // drag may yet be cancelled, so it keeps its tie.
        const CStave* own = StaveOf(note);
        if (own == stave || !own) {
            ++i;
            continue;
        }
        // The tie list is saved with the document, so the change is too.
        if (m_pDocument)
            m_pDocument->MarkModified();
        // The first note always lies in the stave, so a note stays in the tie.
        RemoveNote(note);
        if (note->m_pTie == this)
            note->m_pTie = nullptr;
        if (m_notes.size() == 1) {
            Dissolve();
            return false;
        }
        i = 0;
    }
    return true;
}

void CTieEx::Dissolve()
{
    for (CNoteEx* note : m_notes) {
        if (note->m_pTie == this)
            note->m_pTie = nullptr;
    }
    m_notes.clear();
    RedrawInActiveView();
    if (m_pDocument)
        m_pDocument->RemoveTie(this, true);
}

void CTieEx::Draw(Graphics& g, int)
{
    CStave* stave = StaveOf(GetFirstNote());
    if (!stave || !KeepNotesOf(stave))
        return;

    // The notes now lie in the stave, but for one on its way between bars.
    // The leftmost and rightmost notes (the earlier wins a tie in x) and the
    // highest row.
    const CNoteEx* left = m_notes.front();
    const CNoteEx* right = m_notes.front();
    int p = CNoteEx::LowG;
    int drawn = 0;
    for (const CNoteEx* note : m_notes) {
        if (StaveOf(note) != stave)
            continue;
        ++drawn;
        if (note->m_rect.x < left->m_rect.x)
            left = note;
        if (note->m_rect.x > right->m_rect.x)
            right = note;
        p = std::min(p, int(note->m_nStavePosition));
    }
    if (drawn < 2)
        return;

    const float s = stave->GetGridStep();
    const float top = stave->GetInnerRect().y;
    // The arc rises to six grid steps above the highest note and ends one
    // and a half steps above each end note's row. Over notes standing close
    // together it rises no more than a part of its length, so it stays a
    // flat arc instead of a tall hump.
    const float x1 = left->m_rect.x + left->m_rect.width / 2.0f;
    const float y1 = top + (float(left->m_nStavePosition) - 1.5f) * s;
    const float x2 = right->m_rect.x + right->m_rect.width / 2.0f;
    const float y2 = top + (float(right->m_nStavePosition) - 1.5f) * s;
    const float higherEnd = std::min(y1, y2);
    const float rise = std::min(higherEnd - (top + (float(p) - 6.0f) * s), kFlatness * (x2 - x1));
    const float y0 = higherEnd - std::max(rise, 0.0f);

    GraphicsPath arc;
    arc.AddBezier(PointF(x1, y1), PointF(x1 + 0.25f * (x2 - x1), y0), PointF(x1 + 0.75f * (x2 - x1), y0),
                  PointF(x2, y2));
    g.SetSmoothingMode(SmoothingMode::HighQuality);
    g.DrawPath(Pen(kBlack, stave->GetLineWidth()), arc);
    if (IsTriplet())
        DrawValue(g, *stave, x1, x2, y0);
    g.SetSmoothingMode(SmoothingMode::Default);
}

void CTieEx::DrawValue(Graphics& g, const CStave& stave, float x1, float x2, float y0)
{
    const QString text = QString::number(m_nValue);
    const QString family = Fonts::GenericSansSerif();
    const float em = stave.m_rect.height * 0.125f;
    const float width = Graphics::MeasureString(text, QFont(family), em).width;
    m_outline.Reset();
    m_outline.AddString(family, text, em, PointF(x1 + (x2 - x1 - width) / 2.0f, y0 + em));
    g.FillPath(Brush(kBlack), m_outline);
}
