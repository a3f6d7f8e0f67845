#include "model/TieEx.h"

#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/ScoreDocument.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "platform/Archive.h"
#include "platform/Fonts.h"

#include <QFont>

#include <algorithm>
#include <limits>

TVQ_IMPLEMENT_SERIAL(CTieEx, CTVQObj, 1)

namespace {
constexpr Argb kBlack = 0xFF000000;

// The melody notes of a stave: those of its bars and of their groups.
std::vector<const CNoteEx*> MelodyNotes(const CStave& stave)
{
    std::vector<const CNoteEx*> notes;
    const auto take = [&notes](const CTVQObj* object) {
        if (auto* note = dynamic_cast<const CNoteEx*>(object); note && !note->IsGracenote())
            notes.push_back(note);
    };
    for (int b = 0; b < stave.GetBarCount(); ++b) {
        for (const CTVQObj* child : stave.GetBar(b)->GetChildren()) {
            take(child);
            if (auto* group = dynamic_cast<const CGraphObjContainer*>(child)) {
                for (const CTVQObj* inner : group->GetChildren())
                    take(inner);
            }
        }
    }
    return notes;
}

// The next stave stands in the same place of the line after the stave's:
// the next line of its music area, or the first line of another area when
// the stave's line is its area's last.
bool FollowsOverLineEnd(const CStave& stave, const CStave& next)
{
    const auto* line = dynamic_cast<const CStaveGroup*>(stave.GetParent());
    const auto* nextLine = dynamic_cast<const CStaveGroup*>(next.GetParent());
    if (!line || !nextLine || line->IndexOfChild(&stave) != nextLine->IndexOfChild(&next))
        return false;
    const CGraphObjContainer* area = line->GetParent();
    const CGraphObjContainer* nextArea = nextLine->GetParent();
    if (!area || !nextArea)
        return false;
    const int index = area->IndexOfChild(line);
    if (area == nextArea)
        return nextArea->IndexOfChild(nextLine) == index + 1;
    return index == area->GetChildCount() - 1 && nextArea->IndexOfChild(nextLine) == 0;
}

// Where the notes of a line begin and end: inside its first and last bars.
float LineStart(const CStave& stave)
{
    const CBarEx* first = stave.GetBar(0);
    return first ? first->m_rect.x + first->m_fMarginLeft : stave.GetInnerRect().x;
}

float LineEnd(const CStave& stave)
{
    const CBarEx* last = stave.GetBar(stave.GetBarCount() - 1);
    return last ? last->m_rect.right() - last->m_fMarginRight : stave.GetInnerRect().right();
}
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
    const CStave* next = ContinuationOf(stave);
    RectF rect = SpanRect(*stave, SpanOn(*stave, false, next != nullptr));
    if (next && next->FindAncestor<CStaveArea>() == stave->FindAncestor<CStaveArea>())
        rect = rect.united(SpanRect(*next, SpanOn(*next, true, false)));
    return rect;
}

RectF CTieEx::SpanRect(const CStave& stave, const Span& span) const
{
    if (!span.left)
        return RectF();
    const float left = span.fromLineStart ? LineStart(stave) : span.left->GetRect().x;
    const float right = span.toLineEnd ? LineEnd(stave) : span.right->GetRect().right();
    // The arc rises six grid steps above its highest note: over a High A
    // (row 3) that is three steps above the stave.
    const float rise = kArcRise * stave.GetGridStep();
    return RectF(left, stave.m_rect.y - rise, right - left, stave.m_rect.height + rise);
}

const CStave* CTieEx::ContinuationOf(const CStave* stave) const
{
    const CStave* next = nullptr;
    float leftHere = std::numeric_limits<float>::max();
    float rightThere = std::numeric_limits<float>::lowest();
    for (const CNoteEx* note : m_notes) {
        const CStave* own = StaveOf(note);
        if (own == stave) {
            leftHere = std::min(leftHere, note->m_rect.x);
        } else if (own) {
            if (next && own != next)
                return nullptr;
            next = own;
            rightThere = std::max(rightThere, note->m_rect.x);
        }
    }
    if (!stave || !next || !FollowsOverLineEnd(*stave, *next))
        return nullptr;
    for (const CNoteEx* note : MelodyNotes(*stave)) {
        if (note->GetTie() != this && note->m_rect.x > leftHere)
            return nullptr;
    }
    for (const CNoteEx* note : MelodyNotes(*next)) {
        if (note->GetTie() != this && note->m_rect.x < rightThere)
            return nullptr;
    }
    return next;
}

bool CTieEx::KeepNotesOf(const CStave* stave)
{
    const CStave* next = ContinuationOf(stave);
    for (size_t i = 0; i < m_notes.size();) {
        CNoteEx* note = m_notes[i];
        // A note in no stave at all is being dragged out of every bar: the
        // drag may yet be cancelled, so it keeps its tie.
        const CStave* own = StaveOf(note);
        if (own == stave || own == next || !own) {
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
    const CStave* next = ContinuationOf(stave);

    g.SetSmoothingMode(SmoothingMode::HighQuality);
    float x1 = 0.0f, x2 = 0.0f, y0 = 0.0f;
    if (DrawSpan(g, *stave, SpanOn(*stave, false, next != nullptr), x1, x2, y0) && IsTriplet())
        DrawValue(g, *stave, x1, x2, y0);
    // The next line's half, when it is drawn with this one.
    if (next && next->FindAncestor<CStaveArea>() == stave->FindAncestor<CStaveArea>())
        DrawSpan(g, *next, SpanOn(*next, true, false), x1, x2, y0);
    g.SetSmoothingMode(SmoothingMode::Default);
}

CTieEx::Span CTieEx::SpanOn(const CStave& stave, bool fromLineStart, bool toLineEnd) const
{
    Span span;
    span.fromLineStart = fromLineStart;
    span.toLineEnd = toLineEnd;
    span.highest = CNoteEx::LowG;
    for (const CNoteEx* note : m_notes) {
        if (StaveOf(note) != &stave)
            continue;
        if (!span.left || note->m_rect.x < span.left->m_rect.x)
            span.left = note;
        if (!span.right || note->m_rect.x > span.right->m_rect.x)
            span.right = note;
        span.highest = std::min(span.highest, int(note->m_nStavePosition));
    }
    return span;
}

bool CTieEx::DrawSpan(Graphics& g, const CStave& stave, const Span& span, float& x1, float& x2, float& y0) const
{
    // Two notes to join, or one and a line end; a note on its way between
    // bars is not counted.
    const bool open = span.fromLineStart || span.toLineEnd;
    if (!span.left || (span.left == span.right && !open))
        return false;

    const float s = stave.GetGridStep();
    const float top = stave.GetInnerRect().y;
    // The arc rises to six grid steps above the highest note and ends one
    // and a half steps above each end note's row (an open end at the height
    // of the note it leaves). Over notes standing close together it rises
    // no more than a part of its length, so it stays a flat arc instead of
    // a tall hump.
    x1 = span.left->m_rect.x + span.left->m_rect.width / 2.0f;
    float y1 = top + (float(span.left->m_nStavePosition) - 1.5f) * s;
    x2 = span.right->m_rect.x + span.right->m_rect.width / 2.0f;
    float y2 = top + (float(span.right->m_nStavePosition) - 1.5f) * s;
    if (span.fromLineStart) {
        x1 = LineStart(stave);
        y1 = y2;
    }
    if (span.toLineEnd) {
        x2 = LineEnd(stave);
        y2 = y1;
    }
    const float higherEnd = std::min(y1, y2);
    const float rise = std::min(higherEnd - (top + (float(span.highest) - 6.0f) * s), kFlatness * (x2 - x1));
    y0 = higherEnd - std::max(rise, 0.0f);

    GraphicsPath arc;
    arc.AddBezier(PointF(x1, y1), PointF(x1 + 0.25f * (x2 - x1), y0), PointF(x1 + 0.75f * (x2 - x1), y0),
                  PointF(x2, y2));
    g.DrawPath(Pen(kBlack, stave.GetLineWidth()), arc);
    return true;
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
