/*
 * Builds, lays out and draws a movement of gracenotes held as CNoteEx children. Build creates one
 * note per glyph, then SetDefaultWeightings looks the name up in a static table and PlaceNotes
 * gives each note a slot in the inner rectangle. Loading and OnRectChanged run PlaceNotes again,
 * so the note rectangles follow the movement. Draw clears m_headsPath and m_outlinePath, fills the
 * heads and draws the stems, ledger lines and beams, so HitTest and IsInsideRect reflect only the
 * most recent Draw or DrawAt. DrawAt paints the same shapes in a palette cell with its own slot
 * width.
 */
#include "model/FixedNoteGroup.h"

#include "model/NoteEx.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <vector>

TVQ_IMPLEMENT_SERIAL(CFixedNoteGroup, CNoteBase, 1)

namespace {

// The playback weightings of the named movements, first note first. Names
// match exactly, case included.
struct WeightingRow {
    // Several movements share one row; the lookup stops at its first match, so a name listed in
    // two rows would take the earlier one.
    std::vector<const char*> names;
    // The row's length need not equal the note count: SetDefaultWeightings sets only the notes
    // that both the row and the movement have.
    std::vector<float> weightings;
};

const std::vector<WeightingRow>& WeightingTable()
{
    // A function-local static, built once on the first call; it lives for the whole program, so
    // the pointers WeightingsFor returns stay valid.
    static const std::vector<WeightingRow> table{
        {{"Low G", "Low A", "B", "C", "D", "E", "F", "Low G Back Gracenote", "Low A Back Gracenote",
          "B Back Gracenote", "C Back Gracenote", "D Back Gracenote", "E Back Gracenote",
          "F Back Gracenote"},
         {0.75f, 1.5f, 0.75f}},
        {{"High G", "High A", "Half Doubling on Low G", "Half Doubling on Low A", "Half Doubling on B",
          "Half Doubling on C", "Half Doubling on D", "Half Doubling on E", "Half Doubling on F",
          "Shake on B without G gracenote", "Shake on C without gracenote"},
         {1.0f, 1.0f}},
        {{"Half Doubling on High G"}, {1.0f}},
        {{"Throw On D"}, {1.65f, 0.6f, 0.75f}},
        {{"Throw on D from low G"}, {0.8f, 1.2f}},
        {{"Leumluath", "Leumluath on D", "E Strike", "D Strike", "Adeda", "Dreo", "Harodin",
          "Taorluath on low G", "Taorluath on low A"},
         {1.0f, 1.0f, 1.0f}},
        {{"Taorluath", "Taorluath on D", "Bubbly note without G gracenote", "Shake on E without gracenote",
          "Embari", "Endari/Dre/Edri", "Dare/Vedare", "Darodo", "Grip with C gracenote",
          "Grip with B gracenote", "A' Mach on B", "A' Mach on C", "A' Mach on D"},
         {1.0f, 1.0f, 1.0f, 1.0f}},
        {{"Birl with G gracenote", "Movement 2", "Movement 3"}, {1.4f, 0.9f, 0.9f, 0.9f, 0.9f}},
        {{"Birl", "Birl from C"}, {1.24f, 0.92f, 0.92f, 0.92f}},
        {{"Birl (2)", "Shake on D", "Shake on D, back gracenote", "Shake on B", "D Strike, back gracenote",
          "Shake on C", "Shake on C, back gracenote", "Shake on B, back gracenote"},
         {1.2f, 0.9f, 0.9f}},
        {{"Touch down", "Shake on D without gracenote"}, {1.24f, 0.76f}},
        {{"Bubbly note on low G", "Bubbly note on C"}, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
        {{"Shake on D with E gracenote", "Shake on C with E gracenote", "Shake on B with E gracenote",
          "Shake on E with F gracenote", "Shake on E with F, back gracenote", "D Strike with E gracenote",
          "D Strike with back gracenote", "Shake on D with E, back gracenote",
          "Shake on C with E, back gracenote", "Shake on B with E, back gracenote"},
         {1.2f, 0.95f, 0.95f, 0.95f, 0.95f}},
        {{"Shake on B without gracenote", "Shake on D with E, without gracenote",
          "Shake on C with E without gracenote"},
         {1.12f, 0.96f, 0.96f, 0.96f}},
        {{"Cadence", "Cadence (1)"}, {0.4f, 1.6f}},
        {{"Cadence (2)"}, {0.45f, 2.1f, 0.45f}},
        {{"Cadence (3)", "Throw on D"}, {2.1f, 0.45f, 0.45f}},
        {{"Chedari"}, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
        {{"Hiharin"}, {1.4f, 0.9f, 0.9f, 0.9f}},
        {{"Crunluath", "Crunluath staying on low G", "Crunluath on D"},
         {0.91f, 1.54f, 0.91f, 0.91f, 0.91f, 0.91f, 0.91f}},
        {{"Crunluath from low G"}, {1.8f, 0.84f, 0.84f, 0.84f, 0.84f, 0.84f}},
        {{"Crunluath staying on low G, without G"}, {0.84f, 0.84f, 0.84f, 0.84f, 0.84f, 0.84f}},
        {{"Crunluath on B", "Crunluath on C"}, {0.9f, 1.4f, 0.9f, 0.9f, 0.9f}},
        {{"Movement 1"}, {1.36f, 0.88f, 0.88f, 0.88f}},
        {{"Movement 4", "Movement 5"}, {1.44f, 0.78f, 0.78f}},
    };
    return table;
}

const std::vector<float>* WeightingsFor(const QString& name)
{
    for (const WeightingRow& row : WeightingTable()) {
        for (const char* candidate : row.names) {
            // The match is exact: "Throw on D" takes the Cadence (3) row {2.1, 0.45, 0.45}, "Throw
            // On D" takes {1.65, 0.6, 0.75}, and "throw on d" matches nothing and yields null.
            if (name == QLatin1String(candidate))
                return &row.weightings;
        }
    }
    return nullptr;
}

// 3 + the digit, clamped to High A .. Low G; a character that is not a
// digit counts 0.
int StavePositionFromDigit(QChar c)
{
    // For example, '4' gives 3 + 4 = 7 before clamping, and 'x' gives 3, which is High A.
    const int digit = c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
    return CNoteEx::ClampStavePosition(CNoteEx::HighA + digit);
}

}  // namespace

CFixedNoteGroup::CFixedNoteGroup() = default;

CFixedNoteGroup::CFixedNoteGroup(const QString& name) : m_strName(name)
{
}

CFixedNoteGroup::CFixedNoteGroup(const CFixedNoteGroup& source)
    : CNoteBase(source), m_strName(source.m_strName)
{
    // A note's own copy stands alone; here it stays a gracenote of the
    // movement, with the head and flags it had, so that the copy behaves
    // as the original wherever its glyphs are updated.
    for (int i = 0; i < GetChildCount(); ++i) {
        // A child that is not a CNoteEx gives null on either side, and that index is skipped.
        const CNoteEx* from = source.GetNote(i);
        CNoteEx* to = GetNote(i);
        if (from && to) {
            to->m_bStandalone = from->m_bStandalone;
            to->m_bInMovement = from->m_bInMovement;
        }
    }
}

CFixedNoteGroup::~CFixedNoteGroup() = default;

void CFixedNoteGroup::Serialize(Archive& ar)
{
    // The base reads the children first, so the notes exist before they are checked and placed.
    CNoteBase::Serialize(ar);
    if (ar.IsLoading()) {
        // The check comes before PlaceNotes, so a load with a rejected rectangle fails before any
        // note is given a place from it.
        CheckNotesRoom();
        PlaceNotes();
    }
}

void CFixedNoteGroup::OnRectChanged(const RectF& /*old*/)
{
    // Only the current inner rectangle matters; the old one is not needed to place the notes.
    PlaceNotes();
}

void CFixedNoteGroup::CheckGeometry() const
{
    CNoteBase::CheckGeometry();
    // The room check also runs here, through the const geometry check, and not only when loading.
    CheckNotesRoom();
}

// The notes are placed side by side across the inner rectangle, each as
// high as it is: a rectangle a page holds, within reach.
void CFixedNoteGroup::CheckNotesRoom() const
{
    const RectF inner = GetInnerRect();
    // All four edges must lie within kMaxCoordinate; std::fabs(NaN) <= k is false, so a NaN edge
    // fails too.
    const float edges[] = {inner.x, inner.right(), inner.y, inner.bottom()};
    const bool reached = std::all_of(std::begin(edges), std::end(edges),
                                     [](float v) { return std::fabs(v) <= kMaxCoordinate; });
    // The negated form also rejects a NaN width or height, because every comparison with NaN is
    // false.
    if (!reached || !(std::fabs(inner.width) <= kMaxPageSide && std::fabs(inner.height) <= kMaxPageSide))
        Archive::Fail(ArchiveException::Generic, "a gracenote movement lays its notes out beyond any page");
}

const ClassInfo* CFixedNoteGroup::GetChildClass() const
{
    // A movement holds gracenotes and nothing else.
    return RUNTIME_CLASS(CNoteEx);
}

CNoteEx* CFixedNoteGroup::GetNote(int index) const
{
    // Null for an index outside the list and for a child that is not a CNoteEx; every caller
    // checks for it.
    return dynamic_cast<CNoteEx*>(GetChild(index));
}

// ---- Building ------------------------------------------------------------

void CFixedNoteGroup::Build(const QString& characters, const QString& positions, int pass, int markerId)
{
    const int n = int(characters.size());
    const int r = int(positions.size());
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<CNoteEx> note = CNoteEx::CreateFromGlyph(characters[i].unicode());
        // With characters of length 3 and positions "046", the notes sit at 3, 7 and 9 before
        // clamping; with positions "04" the lengths differ and all three sit at High A.
        note->m_nStavePosition = n == r ? StavePositionFromDigit(positions[i]) : CNoteEx::HighA;
        // A positions string of exactly one character marks every note standalone instead of in
        // the movement, whatever the note count.
        note->m_bInMovement = r != 1;
        note->m_bStandalone = r == 1;
        note->m_nType = CNoteEx::MovementGracenote;
        // Called after the type, flags and position are set, so the glyphs are chosen from them.
        note->UpdateGlyphs();
        note->m_nRepeatPass = pass;
        // Pass 0 drops the marker id, so an unrepeated note never carries one.
        note->m_nRepeatMarkerId = pass > 0 ? markerId : 0;
        AddChild(note.release(), true);
    }
    // Weightings are applied after every note is added, because the row is matched to the notes by
    // index.
    SetDefaultWeightings();
    PlaceNotes();
}

void CFixedNoteGroup::SetDefaultWeightings()
{
    const std::vector<float>* row = WeightingsFor(m_strName);
    if (!row)
        return;
    // Notes past the row's end keep their own weightings, and entries past the note count are
    // ignored: "Cadence" {0.4, 1.6} on three notes leaves the third note unchanged.
    for (size_t i = 0; i < row->size(); ++i) {
        if (CNoteEx* note = GetNote(int(i)))
            note->m_fWeighting = (*row)[i];
    }
}

// ---- Repeat mark ---------------------------------------------------------

void CFixedNoteGroup::SetRepeatMark(int pass, int markerId)
{
    if (CNoteEx* first = GetNote(0)) {
        first->m_nRepeatPass = pass;
        first->m_nRepeatMarkerId = markerId;
    }
}

void CFixedNoteGroup::GetRepeatMark(int& pass, int& markerId) const
{
    // Zeroed first, so a movement without notes reports pass 0 and marker 0.
    pass = 0;
    markerId = 0;
    if (const CNoteEx* first = GetNote(0))
        first->GetRepeatMark(pass, markerId);
}

// ---- Shape tests, copy and widths ----------------------------------------

bool CFixedNoteGroup::HitTest(float x, float y)
{
    const PointF p(x, y);
    // Hits are found in the stroked lines too, but those paths hold only the last note's beams.
    return m_outlinePath.IsVisible(p) || m_headsPath.IsVisible(p);
}

bool CFixedNoteGroup::IsInsideRect(float x, float y, float w, float h)
{
    return PathBoundsInside(m_outlinePath, x, y, w, h);
}

std::unique_ptr<CNoteBase> CFixedNoteGroup::Clone() const
{
    return std::make_unique<CFixedNoteGroup>(*this);
}

float CFixedNoteGroup::GetSpacingWidth() const
{
    const float n = float(GetNoteCount());
    // A width below 0.0001 counts as none: 4 notes of width 40 give 20, and 4 notes of width 0 and
    // height 16 give 8.
    if (m_rect.width < 0.0001f)
        return n * m_rect.height / 8.0f;
    return n * m_rect.width / 8.0f;
}

// ---- Drawing -------------------------------------------------------------

namespace {
// The width of one gracenote's place: the notes share two thirds of the
// width, or as much of all of it as keeps their heads apart.
float SlotWidth(const RectF& inner, int n)
{
    // One grid row of the stave: the inner height spans 19 of them.
    const float q = inner.height / 19.0f;
    // With width 60, height 38 and 3 notes, q = 2: two thirds of 20 is 13.33, which beats min(20,
    // 3.4). With width 6, two thirds of 2 is 1.33, which loses to min(2, 3.4) = 2, so each slot
    // uses the full width.
    return std::max((2.0f * inner.width / float(n)) / 3.0f,
                    std::min(inner.width / float(n), CFixedNoteGroup::kLeastSlotRows * q));
}
}  // namespace

void CFixedNoteGroup::PlaceNotes()
{
    const int n = GetNoteCount();
    // The early return also keeps SlotWidth from dividing by zero.
    if (n == 0)
        return;
    const RectF inner = GetInnerRect();
    const float c = SlotWidth(inner, n);
    for (int i = 0; i < n; ++i) {
        if (CNoteEx* note = GetNote(i))
            note->SetRect(inner.x + float(i) * c, inner.y, c, inner.height);
    }
}

void CFixedNoteGroup::AddBeams(Graphics& g, const Pen& pen, int i, float xs, float m, float c, float top,
                               float levelStep)
{
    const CNoteEx* note = GetNote(i);
    // At i = 0 GetNote(-1) is null, so prevBeams is 0; the last note has no next.
    const CNoteEx* prev = GetNote(i - 1);
    const CNoteEx* next = GetNote(i + 1);
    const float s = GetScale();
    const int prevBeams = prev ? prev->GetBeamCount() : 0;
    for (int k = 0; k < note->GetBeamCount(); ++k) {
        const float y = top + float(k) * levelStep;
        PointF a;
        PointF b;
        // A beam level that the next note shares runs from this stem across the slot width c to
        // the next stem, overhanging each end by the scale s.
        if (next && next->GetBeamCount() > k) {
            a = PointF(xs - s, y);
            b = PointF(xs + c + s, y);
        } else if (next) {
            // Partial: towards the neighbour with more beams.
            a = PointF(xs - s, y);
            // The stub is 0.8 head widths long and points left when the previous note has more
            // beams than the next, else right.
            b = PointF(prevBeams > next->GetBeamCount() ? xs - 0.8f * m : xs + 0.8f * m, y);
        } else {
            // The last note's unshared beams are stubs that run leftwards from its stem.
            a = PointF(xs - 0.8f * m, y);
            b = PointF(xs + s, y);
        }
        GraphicsPath segment;
        segment.AddLine(a, b);
        g.DrawPath(pen, segment);
        // Beams are collected into m_outlinePath after it was cleared, so after a drawing it holds
        // only the last note's beams.
        m_outlinePath.AddPath(segment);
    }
}

void CFixedNoteGroup::Draw(Graphics& g, int /*mode*/)
{
    // Both paths are rebuilt from scratch so that hit tests match this drawing only.
    m_outlinePath.Reset();
    m_headsPath.Reset();
    const int n = GetNoteCount();
    if (n == 0)
        return;

    // Placed again before the notes' rectangles are read, so that DrawAt's palette placement does
    // not remain.
    PlaceNotes();
    const RectF inner = GetInnerRect();
    const float q = inner.height / 19.0f;
    const float c = SlotWidth(inner, n);
    // The tops of the stems and the first beam level lie 1/40 of the height below the inner top.
    const float yB = inner.y + inner.height / 40.0f;
    const float scale = GetScale();
    const Brush heads(m_colours[0]);
    g.SetSmoothingMode(SmoothingMode::HighQuality);

    for (int i = 0; i < n; ++i) {
        CNoteEx* note = GetNote(i);
        if (!note)
            continue;
        const float left = note->GetRect().x;
        note->m_headPath.Reset();
        // The result is used as the head's width: the head is centred in its slot and the stem
        // stands at its right edge.
        const float m = note->LayoutHeadInGroup(g, m_headsPath, false);
        const float xh = left + c / 2.0f - m / 2.0f;
        const float yL = inner.y + float(note->m_nStavePosition) * q;
        const float xs = xh + m;

        // High A gets a ledger line two head widths long, centred on the head.
        if (note->m_nStavePosition == CNoteEx::HighA)
            m_outlinePath.AddLine(PointF(xh + m / 2.0f - m, yL), PointF(xh + m / 2.0f + m, yL));
        // A lone note is drawn without a stem.
        if (n > 1)
            m_outlinePath.AddLine(PointF(xs, yB), PointF(xs, yL));
        // m_outlinePath here holds only this note's ledger line and stem; it is cleared straight
        // after, so that the next note does not redraw them.
        g.DrawPath(Pen(m_colours[0], 2.0f * scale), m_outlinePath);
        g.FillPath(heads, m_headsPath);

        m_outlinePath.Reset();
        // Beam levels are q / 1.75 apart, drawn with a pen 1.5 times as thick as the stems.
        AddBeams(g, Pen(m_colours[0], 3.0f * scale), i, xs, m, c, yB, q / 1.75f);
    }
    g.SetSmoothingMode(SmoothingMode::None);
}

void CFixedNoteGroup::DrawAt(Graphics& g, float x, float y, float w, float h, bool drawStave)
{
    m_outlinePath.Reset();
    m_headsPath.Reset();
    const int n = GetNoteCount();
    const float enlargedW = 1.4f * w;
    const float enlargedH = 1.4f * h;
    const float q = enlargedH / 19.0f;
    const float scale = GetScale();
    const Brush heads(m_colours[0]);

    if (n > 0) {
        // The palette slot is always two thirds of the enlarged width over n, without SlotWidth's
        // least width.
        const float c = (2.0f * enlargedW / float(n)) / 3.0f;
        for (int i = 0; i < n; ++i) {
            CNoteEx* note = GetNote(i);
            if (!note)
                continue;
            const float left = x + float(i) * c;
            // This moves the notes into the palette cell; Draw places them back before it uses
            // their rectangles.
            note->SetRect(left, y, c, enlargedH);
            note->m_headPath.Reset();
            g.SetSmoothingMode(SmoothingMode::HighQuality);
            const float m = note->LayoutHeadInGroup(g, m_headsPath, true);
            g.SetSmoothingMode(SmoothingMode::None);
            const float xh = left + c / 2.0f - m / 2.0f;
            const float yL = y + float(note->m_nStavePosition) * q;
            const float xs = xh + m;

            if (note->m_nStavePosition == CNoteEx::HighA)
                m_outlinePath.AddLine(PointF(xh + m / 2.0f - m, yL), PointF(xh + m / 2.0f + m, yL));
            if (n > 1)
                m_outlinePath.AddLine(PointF(xs, y), PointF(xs, yL));
            g.SetSmoothingMode(SmoothingMode::HighQuality);
            g.FillPath(heads, m_headsPath);
            g.SetSmoothingMode(SmoothingMode::None);
            g.DrawPath(Pen(kPaletteLineColour, scale), m_outlinePath);

            m_outlinePath.Reset();
            g.SetSmoothingMode(SmoothingMode::HighQuality);
            // Palette beams are spaced more widely, at q / 1.3, and hang from the cell's top y.
            AddBeams(g, Pen(kPaletteLineColour, 3.0f * scale), i, xs, m, c, y, q / 1.3f);
            g.SetSmoothingMode(SmoothingMode::None);
        }
    }

    if (drawStave) {
        g.SetSmoothingMode(SmoothingMode::None);
        const Pen line(kPaletteLineColour, scale);
        // The stave lines lie on rows 5 to 13 of the enlarged grid but span only the unenlarged
        // width w.
        for (int row : {5, 7, 9, 11, 13})
            g.DrawLine(line, PointF(x, y + float(row) * q), PointF(x + w, y + float(row) * q));
    }
}
