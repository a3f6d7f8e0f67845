/*
 * Models one note from creation to file. UpdateGlyphs turns the type and the grouping flags into
 * head and abbreviation glyphs. TicksFor and ExactMelodyTicks turn type, weighting and time
 * signature into ticks. Each drawing (Draw in a bar, LayoutHeadInGroup for a movement, DrawAt for
 * the palette) rebuilds m_headPath and m_headRect. HitTest, IsInsideRect and the group's stems and
 * beams read these, so they answer for the last drawing. Loading checks the record and joins the
 * note to its tie by id.
 */
#include "model/NoteEx.h"

#include "model/BarEx.h"
#include "model/ScoreDocument.h"
#include "model/ScoreViewHook.h"
#include "model/Stave.h"
#include "model/TieEx.h"
#include "model/TimeSig.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <limits>

TVQ_IMPLEMENT_SERIAL(CNoteEx, CNoteBase, 1)

namespace {

// Head glyphs of stand-alone notes by type, and of the two special cases.
struct TypeGlyph {
    int type;
    uint16_t glyph;
};
constexpr TypeGlyph kHeadGlyphs[] = {
    {1, 36}, {2, 37}, {4, 38}, {8, 39}, {16, 40}, {32, 41},
    {64, 43}, {128, 74}, {256, 75}, {512, 120},
};
constexpr uint16_t kMovementHeadGlyph = 33;
constexpr uint16_t kGroupedHeadGlyph = 34;  // a head without stem

// The palette glyphs that stand for note types; glyph 33 (a movement's
// head) makes a demisemiquaver.
constexpr TypeGlyph kPaletteGlyphs[] = {
    {1, 36}, {2, 37}, {4, 38}, {8, 39}, {16, 40}, {32, 41}, {32, 33},
    {64, 43}, {128, 74}, {256, 75}, {512, 120},
};

bool IsTableType(int type)
{
    for (const TypeGlyph& entry : kHeadGlyphs) {
        if (entry.type == type)
            return true;
    }
    return false;
}

// Types 64 and 256 have a smaller head and a short ledger line.
bool HasSmallHead(int type)
{
    return type == 64 || type == 256;
}

// Truncation to an unsigned tick count. A weighting read from a file may be
// negative, not a number or huge: those give 0 or the largest count rather
// than an undefined conversion.
uint32_t TruncTicks(double value)
{
    // The negated test also catches NaN, since any comparison with NaN is false; other values
    // truncate, so 119.9 gives 119.
    if (!(value >= 0.0))
        return 0;
    if (value >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(value);
}

bool IsAbbreviationAtTop(int code)
{
    return code == 160 || code == 161 || code == 162 || code == 376;
}

}  // namespace

CNoteEx::CNoteEx() = default;

CNoteEx::CNoteEx(int type)
{
    m_nStavePosition = B;
    m_bStandalone = true;
    m_bInMovement = false;
    m_nType = type;
    m_nAbbreviation = 0;
    m_fWeighting = 1.0f;
    m_nDotCut = NoDotCut;
    // The note is stand-alone and outside a movement, so its head comes from the type table; a
    // type outside the table leaves m_head as it was built by default.
    UpdateGlyphs();
}

CNoteEx::CNoteEx(const CNoteEx& source)
    : CNoteBase(source),
      m_nRepeatPass(source.m_nRepeatPass),
      m_nRepeatMarkerId(source.m_nRepeatMarkerId),
      m_nStavePosition(source.m_nStavePosition),
      m_bStandalone(true),
      m_bInMovement(false),
      m_nType(source.m_nType),
      m_nAbbreviation(source.m_nAbbreviation),
      m_fWeighting(source.m_fWeighting),
      m_nDotCut(source.m_nDotCut)
{
    // The glyph codes are copied as they are, not recomputed. The tie, paths, head rectangle and
    // drag state keep their defaults.
    m_head.m_nCode = source.m_head.m_nCode;
    m_abbreviation.m_nCode = source.m_abbreviation.m_nCode;
}

CNoteEx::~CNoteEx()
{
    // No tie may keep a pointer to a destroyed note.
    if (CTieEx* tie = m_pTie) {
        m_pTie = nullptr;
        tie->RemoveNote(this);
    }
}

std::unique_ptr<CNoteEx> CNoteEx::CreateForAbbreviation(int abbreviationCode)
{
    auto note = std::make_unique<CNoteEx>(int(Crotchet));
    note->m_nAbbreviation = abbreviationCode;
    // The constructor built the glyphs with abbreviation 0, so they are rebuilt to pick up the new
    // code.
    note->UpdateGlyphs();
    return note;
}

int CNoteEx::TypeFromGlyph(uint16_t code)
{
    for (const TypeGlyph& entry : kPaletteGlyphs) {
        if (entry.glyph == code)
            return entry.type;
    }
    return Crotchet;
}

std::unique_ptr<CNoteEx> CNoteEx::CreateFromGlyph(uint16_t code)
{
    return std::make_unique<CNoteEx>(TypeFromGlyph(code));
}

uint16_t CNoteEx::HeadGlyphForType(int type)
{
    for (const TypeGlyph& entry : kHeadGlyphs) {
        if (entry.type == type)
            return entry.glyph;
    }
    return 0;
}

bool CNoteEx::IsGracenoteType(int type)
{
    // Type512 is not among these, so TicksFor times it as a melody note, where it counts as 32.
    return type == Gracenote || type == Gracenote128 || type == MovementGracenote;
}

void CNoteEx::UpdateGlyphs()
{
    uint16_t head = 0;
    if (m_bInMovement)
        head = kMovementHeadGlyph;
    else if (!m_bStandalone)
        head = kGroupedHeadGlyph;
    else
        head = HeadGlyphForType(m_nType);
    // A stand-alone note of a type outside the table keeps its glyph.
    if (head != 0) {
        m_head.m_nCode = head;
        m_head.m_bFlipped = false;
    }
    // Only the low 16 bits become the glyph: code 65537 draws glyph 1.
    m_abbreviation.m_nCode = uint16_t(m_nAbbreviation & 0xFFFF);
    m_abbreviation.m_bFlipped = false;
}

void CNoteEx::SetDotCut(int dotCut)
{
    m_nDotCut = dotCut;
    RedrawInActiveView();
}

uint32_t CNoteEx::GetTicks(const CTimeSig* timeSig) const
{
    const int beats = timeSig ? timeSig->GetTimingBeatsPerBar() : 4;
    const int unit = timeSig ? timeSig->GetTimingBeatUnit() : 4;
    return TicksFor(m_nType, m_fWeighting, beats, unit);
}

double CNoteEx::GetExactTicks(const CTimeSig* timeSig) const
{
    // A gracenote's exact length is its whole-tick value, after the cap and the beat-unit scaling
    // in TicksFor.
    if (IsGracenote())
        return GetTicks(timeSig);
    return ExactMelodyTicks(m_nType, m_fWeighting, timeSig ? timeSig->GetTimingBeatsPerBar() : 4);
}

double CNoteEx::ExactMelodyTicks(int type, float weighting, int beatsPerBar)
{
    // A type outside the table (from a file) would divide by zero or by
    // nonsense: it lasts as a crotchet, the type a palette falls back on.
    if (!IsTableType(type))
        type = Crotchet;
    if (beatsPerBar <= 0)
        beatsPerBar = 4;
    const double d = type <= 32 ? type : 32;
    // Types above 32 count as 32, and the beat unit plays no part. Examples: a crotchet in 4/4
    // gives 4/4 × 480 / 4 × 1 × 4 = 480 ticks, and a semibreve 1920. A crotchet in 3/4 gives 640,
    // and a quaver weighted 1.5 in 4/4 gives 360.
    return 4.0 / beatsPerBar * 480.0 / d * double(weighting) * 4.0;
}

uint32_t CNoteEx::TicksFor(int type, float weighting, int beatsPerBar, int beatUnit)
{
    if (!IsGracenoteType(type))
        return TruncTicks(ExactMelodyTicks(type, weighting, beatsPerBar));
    const double w = weighting;
    const double d = type <= 32 ? type : 32;
    // Every gracenote type is 64 or more, so d is 32 and this is 120 times the weighting:
    // weighting 0.25 gives 30, which stays.
    uint32_t t = TruncTicks(960.0 / d * w * 4.0);
    // Above 40 the length becomes 40 times the weighting: weighting 1 gives 40 instead of 120, and
    // 1.5 gives 60.
    if (t > 40)
        t = TruncTicks(w * 40.0);
    // A beat unit of 2 doubles the length, saturating at the largest count. A beat unit of 8
    // halves it, rounding down (41 becomes 20). Any other unit leaves it as it is.
    if (beatUnit == 2)
        t = t > std::numeric_limits<uint32_t>::max() / 2 ? std::numeric_limits<uint32_t>::max() : t * 2;
    else if (beatUnit == 8)
        t /= 2;
    return t;
}

int CNoteEx::GetBeamCount() const
{
    switch (m_nType) {
    case 8: return 1;
    case 16: return 2;
    case 32: return 3;
    case 256: return 3;
    default: return 0;
    }
}

int CNoteEx::BringOntoStave(int64_t position)
{
    return int(std::clamp<int64_t>(position, 0, CStave::kGridRows - 1));
}

int CNoteEx::ClampStavePosition(int position)
{
    return position < HighA ? HighA : position > LowG ? LowG : position;
}

void CNoteEx::GetRepeatMark(int& pass, int& markerId) const
{
    pass = m_nRepeatPass;
    markerId = m_nRepeatMarkerId;
}

std::unique_ptr<CNoteBase> CNoteEx::Clone() const
{
    return std::make_unique<CNoteEx>(*this);
}

bool CNoteEx::HitTest(float x, float y)
{
    // The shape is the head and dot of the last drawing; the ledger line is in another path and is
    // never hit.
    return m_headPath.IsVisible(PointF(x, y));
}

bool CNoteEx::IsInsideRect(float x, float y, float w, float h)
{
    return m_headRect.x >= x && m_headRect.y >= y && m_headRect.right() <= x + w
           && m_headRect.bottom() <= y + h;
}

void CNoteEx::BeginDrag()
{
    m_dragRect = m_rect;
    m_pDragParent = m_pParent;
}

void CNoteEx::CancelDrag()
{
    SetRect(m_dragRect);
    // With no saved container only the rectangle is restored, and the note keeps the container its
    // last MoveBy gave it.
    if (m_pDragParent)
        SetParent(m_pDragParent);
}

PointF CNoteEx::DropAt(float x, float y)
{
    ViewCanvasHook* view = Hooks::ActiveView();
    if (m_pTie || !view)
        return PointF(0.0f, 0.0f);

    // Unlike MoveBy, which asks BarUnderPoint about its top centre, this takes the view's own bar
    // lookup at the drop point.
    CBarEx* bar = view->BarAtPoint(PointF(x, y));
    CGraphObjContainer* parent = m_pParent;
    // A note of a group or movement stays in its group, and so in its bar.
    if (parent && parent->IsKindOf(RUNTIME_CLASS(CNoteBase))) {
        if (!bar || static_cast<CGraphObjContainer*>(bar) != parent->GetParent())
            return PointF(0.0f, 0.0f);
    }

    // PlaceNote may reposition the note, so the answer is the corner's position after minus
    // before.
    const PointF before(m_rect.x, m_rect.y);
    if (bar) {
        bar->PlaceNote(this, x, y);
        if (parent && parent->IsKindOf(RUNTIME_CLASS(CBarEx)))
            SetParent(bar);
    }
    return PointF(m_rect.x - before.x, m_rect.y - before.y);
}

bool CNoteEx::MoveBy(float dx, float dy)
{
    SetRect(m_rect.x + dx, m_rect.y + dy, m_rect.width, m_rect.height);

    // The bar under the note's top centre, or under the object found there.
    CBarEx* target = BarUnderPoint(PointF(m_rect.x + m_rect.width / 2.0f, m_rect.y));
    SetParent(target);

    if (target) {
        const RectF bar = target->GetRect();
        const float left = bar.x + target->m_fMarginLeft;
        const float right = bar.right() - target->m_fMarginRight;
        // Horizontally the bar's margins are excluded, vertically its full height counts. In a bar
        // at x 100, width 200 and margins of 10, the note must lie within 110 to 290.
        if (m_rect.x >= left && m_rect.right() <= right && m_rect.y >= bar.y
            && m_rect.bottom() <= bar.bottom()) {
            SetColour(kSelectedBlue);
            return true;
        }
    }
    SetColour(kOutsideBarRed);
    return false;
}

void CNoteEx::Draw(Graphics& g, int)
{
    const RectF inner = GetInnerRect();
    m_headPath.Reset();
    m_ledgerPath.Reset();
    // One stave-line distance: the note has its bar's height, so its rows
    // are the stave's grid rows.
    const float gap = 2.0f * inner.height / 19.0f;
    const int p = m_nStavePosition;

    // The head slot is one gap high, centred on its row's line. With inner height 190 the gap is
    // 20, and B (row 9) starts 9 × 10 − 5 = 85 below the inner top.
    RectF head(inner.x, inner.y + float(p) * gap / 2.0f - gap / 4.0f, inner.width, gap);
    // The answer is used as the glyph's drawn width. The rectangle is then narrowed to it around
    // the slot's centre, for the rectangle test and for the group's stems.
    const float m = m_head.AddGlyphToPath(g, m_headPath, head);
    m_headPath.CloseFigure();
    const float centre = head.x + head.width / 2.0f;
    head.x = centre - m / 2.0f;
    head.width = m;
    m_headRect = head;
    const float lineY = head.y + gap / 4.0f;

    if (p == HighA) {
        const float right = HasSmallHead(m_nType) ? 0.25f : 0.75f;
        m_ledgerPath.AddLine(PointF(centre - 0.75f * m, lineY), PointF(centre + right * m, lineY));
    }

    if (m_nDotCut == Dotted) {
        // On a line the dot goes into the space above; in a space it stays there.
        const float s = m / 4.0f;
        // Odd rows are lines. With the dot size s a quarter of the head width, a dot on a line is
        // centred half a gap above it; a dot in a space is centred on its row. Either way it sits
        // one dot-width to the right of the head.
        const bool onLine = p % 2 != 0;
        const float y0 = onLine ? head.y - s / 2.0f - gap / 4.0f : head.y + gap / 4.0f - s / 2.0f;
        m_headPath.AddEllipse(RectF(head.x + m + s, y0, s, s));
    }

    g.SetSmoothingMode(SmoothingMode::None);
    g.DrawPath(Pen(m_colours[0], GetScale()), m_ledgerPath);
    g.SetSmoothingMode(SmoothingMode::HighQuality);
    g.FillPath(Brush(m_colours[0]), m_headPath);
    g.SetSmoothingMode(SmoothingMode::None);

    if (m_nAbbreviation != 0 && m_pParent)
        DrawAbbreviation(g, inner);
}

void CNoteEx::DrawAbbreviation(Graphics& g, const RectF& inner)
{
    // The sign's height is an eighth of the container's bottom margin, with a small fixed height
    // when that margin is about zero.
    float h = m_pParent->m_fMarginBottom / 8.0f;
    if (h < 0.0001f)
        h = 0.0242f;
    const float y = IsAbbreviationAtTop(m_nAbbreviation) ? inner.y : m_pParent->GetRect().bottom();
    g.SetSmoothingMode(SmoothingMode::HighQuality);
    m_abbreviation.FillGlyph(g, RectF(inner.x, y, inner.width, h), m_colours[0]);
    g.SetSmoothingMode(SmoothingMode::None);
}

float CNoteEx::LayoutHeadInGroup(Graphics& g, GraphicsPath& outline, bool large)
{
    const RectF inner = GetInnerRect();
    const float gap = 2.0f * inner.height / 19.0f;
    const float y2 = inner.y + (float(m_nStavePosition) - 2.0f) * gap / 2.0f;
    RectF rect(inner.x, y2, inner.width, gap);
    // Types 64 and 256 have smaller heads. Large widens the slot to 1.2 widths and 1.3 gaps,
    // shifted an eighth of the width left; otherwise the slot shrinks to three quarters and drops
    // 0.4 of a gap.
    if (HasSmallHead(m_nType)) {
        if (large)
            rect = RectF(inner.x - inner.width / 8.0f, y2, 1.2f * inner.width, 1.3f * gap);
        else
            rect = RectF(inner.x + inner.width / 8.0f, y2 + 0.4f * gap, 0.75f * inner.width, 0.75f * gap);
    }
    m_headRect = rect;
    m_head.AddGlyphToPath(g, m_headPath, rect);
    // The glyph goes into both the note's own hit-test path and the caller's outline; the width
    // answered is from the second measurement.
    return m_head.AddGlyphToPath(g, outline, rect);
}

void CNoteEx::DrawAt(Graphics& g, float x, float y, float w, float h, bool /*drawStave*/)
{
    const float k = (m_nType == 1 || m_nType == 64) ? 0.8f : 0.5f;
    // Types 1 and 64 are lifted by a fifth of the height, every other type by half: with h 190 the
    // top is y − 38 or y − 95.
    const float top = y - h * (1.0f - k);
    const float step3 = 3.0f * h / 19.0f;
    const int p = m_nStavePosition;

    m_headPath.Reset();
    m_ledgerPath.Reset();
    // Below the B line the palette shows the glyph upside down.
    m_head.m_bFlipped = p > B;

    // An abbreviation replaces the head in the picture. The flip set above stays on m_head after
    // this call; UpdateGlyphs and loading clear it.
    const CTVQChar& glyph = m_nAbbreviation != 0 ? m_abbreviation : m_head;
    // Rows are half of step3 apart: with h 190, step3 is 30, and B (row 9) sits 120 below the top.
    RectF rect(x, top + (float(p) - 1.0f) * step3 / 2.0f, w, step3);
    const float m = glyph.AddGlyphToPath(g, m_headPath, rect);
    const float centre = rect.x + rect.width / 2.0f;
    rect.x = centre - m / 2.0f;
    rect.width = m;
    m_headRect = rect;

    if (p == HighA) {
        const float middle = rect.y + rect.height / 2.0f;
        m_ledgerPath.AddLine(PointF(centre - m, middle), PointF(centre + m, middle));
    }

    g.SetSmoothingMode(SmoothingMode::None);
    g.DrawPath(Pen(m_colours[0], 1.0f), m_ledgerPath);
    g.SetSmoothingMode(SmoothingMode::HighQuality);
    g.FillPath(Brush(m_colours[0]), m_headPath);
    g.SetSmoothingMode(SmoothingMode::None);
}

void CNoteEx::Serialize(Archive& ar)
{
    // The object part alone: a note writes no child list.
    CTVQObj::Serialize(ar);
    if (ar.IsStoring()) {
        // A tie is stored as its id, 0 for none. The loading branch reads the fields in this same
        // order, so both lists must change together.
        const int32_t tieId = m_pTie ? int32_t(m_pTie->GetId()) : 0;
        ar << m_head.m_nCode;
        ar.WriteBool(m_bStandalone);
        ar.WriteBool(m_bInMovement);
        ar << m_nType << m_nAbbreviation << m_nStavePosition << tieId << m_nDotCut
           << m_nRepeatPass << m_nRepeatMarkerId << m_fWeighting;
        return;
    }

    int32_t tieId = 0;
    ar >> m_head.m_nCode;
    m_bStandalone = ar.ReadBool();
    m_bInMovement = ar.ReadBool();
    ar >> m_nType >> m_nAbbreviation >> m_nStavePosition >> tieId >> m_nDotCut >> m_nRepeatPass
        >> m_nRepeatMarkerId >> m_fWeighting;
    // Also false for NaN.
    if (!(m_fWeighting >= 0.0f && m_fWeighting <= kMaxWeighting))
        Archive::Fail(ArchiveException::Generic, "a note's weighting is no length a note is played for");
    // The position is clamped to the stave grid. The head glyph is kept as read; only the
    // abbreviation glyph is rebuilt from the low 16 bits.
    m_nStavePosition = BringOntoStave(m_nStavePosition);
    m_head.m_bFlipped = false;
    m_abbreviation.m_nCode = uint16_t(m_nAbbreviation & 0xFFFF);
    m_abbreviation.m_bFlipped = false;

    // Ties are resolved only in a document's archive (the document reads its
    // ties before its pages); the clipboard's notes arrive untied.
    if (tieId > 0) {
        if (ScoreDocument* doc = ScoreDocument::Of(ar)) {
            // An id the document does not know leaves the note untied.
            if (CTieEx* tie = doc->FindTieById(uint32_t(tieId)))
                tie->AddNote(this);
        }
    }
}
