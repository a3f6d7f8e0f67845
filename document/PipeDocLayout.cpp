#include "document/PipeDocLayout.h"

#include "document/LineSpacing.h"
#include "document/PipeDoc.h"
#include "document/PipeDocMusicTexts.h"
#include "document/TalvaskerrProDoc.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TimeSig.h"
#include "model/TunePage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr float kAreaGap = 0.015f;
constexpr double kWidenedFirstColumn = 0.4;

qint64 BarKey(int line, int barInLine)
{
    return (qint64(line) << 32) | quint32(barInLine);
}

// The lines of a pitch that fit a height; at least one, so that every line
// finds a page. A height that is no number fits one.
int LinesThatFit(float height, float pitch)
{
    const double lines = double(height / pitch);
    if (!std::isfinite(lines))
        return 1;
    return std::max(1, int(std::clamp(lines, double(std::numeric_limits<int>::min()),
                                      double(std::numeric_limits<int>::max()))));
}

}  // namespace

PipeDocLayout::PipeDocLayout(CTalvaskerrProDoc& document, CPipeDoc& model, bool fromBww, CTunePage* firstPage)
    : m_doc(document), m_model(model), m_bFromBww(fromBww), m_pFirstPage(firstPage)
{
    // The first bar of a place counts, as with CPipeDoc::FindBar: later
    // entries are written first.
    for (auto it = m_model.bars.rbegin(); it != m_model.bars.rend(); ++it)
        m_barIndex.insert(BarKey((*it)->line, (*it)->barInLine), it->get());
    const RectF inner = m_pFirstPage->GetInnerRect();
    m_fLeft = inner.x;
    m_fTop = inner.y;
    m_fInnerWidth = inner.width;
    m_fInnerHeight = inner.height;
    m_fUnit = m_fInnerHeight / 11.0f;
    CountPageLines();
}

CBar* PipeDocLayout::FindBar(int line, int barInLine) const
{
    return m_barIndex.value(BarKey(line, barInLine), nullptr);
}

void PipeDocLayout::CountPageLines()
{
    m_nFirstPageMax = LinesThatFit(float(m_fInnerHeight * 10.0f / 11.0f), Pitch());
    m_nFurtherPageMax = LinesThatFit(m_fInnerHeight, Pitch());
}

void PipeDocLayout::CountBarsPerLine()
{
    int count = 0;
    while (FindBar(1, count + 1))
        ++count;
    if (count > 0 && count > m_model.barsPerLine) {
        m_model.barsPerLine = count;
        m_bWidened = true;
    }
}

CStaveArea* PipeDocLayout::NewArea(CTunePage* page, float top, int lines)
{
    auto* area = new CStaveArea;
    area->SetRect(m_fLeft, top, m_fInnerWidth, float(lines) * m_fLinePitch);
    area->GetTimeSig().SetType(m_nTimeSigType);
    // Pipers expect the chanter's two sharps at the head of every line.
    area->m_bShowKeySig = m_bFromBww && m_model.keySignature;
    page->AddChild(area, true);
    return area;
}

void PipeDocLayout::MakeFirstArea()
{
    m_nTimeSigType = CTimeSig::TypeFromLegacyChar(m_model.timeSignatureText);
    // The first page's lines share the area's extra height; the lines of
    // every further area are as high, so the staves keep one size.
    const int lines = std::clamp(m_nLinesToPlace, 1, m_nFirstPageMax);
    m_fLinePitch = Pitch() + m_fScale * kAreaExtra / float(lines);
    m_pArea = NewArea(m_pFirstPage, m_fTop + m_fUnit + kAreaGap, lines);
}


int PipeDocLayout::NoteCount(const CBar& bar)
{
    const int total = int(bar.notes.size());
    QSet<int> places;
    for (const auto& note : bar.notes) {
        if (note->sequence >= 1 && note->sequence <= total)
            places.insert(note->sequence);
    }
    return int(places.size());
}

bool PipeDocLayout::TakesColumn(const CBar& bar)
{
    return bar.active && NoteCount(bar) > 0;
}

void PipeDocLayout::PlanLines()
{
    // Every version-2 line in order, with its bars in order; a line with
    // more bars than a stave holds goes on over the lines after it.
    std::vector<const CBar*> bars(m_barIndex.cbegin(), m_barIndex.cend());
    std::sort(bars.begin(), bars.end(), [](const CBar* a, const CBar* b) {
        return std::pair(a->line, a->barInLine) < std::pair(b->line, b->barInLine);
    });
    for (const CBar* bar : bars) {
        const bool column = TakesColumn(*bar);
        if (m_lines.empty() || m_lines.back().number != bar->line
            || (column && m_lines.back().columns == kMaxBarsPerLine)) {
            m_lines.emplace_back();
            m_lines.back().number = bar->line;
        }
        m_lines.back().bars.push_back(bar);
        if (column)
            ++m_lines.back().columns;
    }
    WrapOverfullLines();
    // A line of no notes gets no stave.
    m_nLinesToPlace = int(std::count_if(m_lines.begin(), m_lines.end(), [](const Line& l) { return l.columns > 0; }));
}

std::vector<const CNote*> PipeDocLayout::NotesInPlaceOrder(const CBar& model)
{
    const int noteTotal = int(model.notes.size());
    QHash<int, const CNote*> bySequence;
    for (auto it = model.notes.rbegin(); it != model.notes.rend(); ++it) {
        if ((*it)->sequence >= 1 && (*it)->sequence <= noteTotal)
            bySequence.insert((*it)->sequence, it->get());
    }
    std::vector<const CNote*> notes;
    for (int q = 1; q <= int(bySequence.size()); ++q) {
        if (const CNote* note = bySequence.value(q, nullptr))
            notes.push_back(note);
    }
    return notes;
}

double PipeDocLayout::LeastObjectsWidth(const CBar& model, QString& previousMovement, float step,
                                           const QSet<int>& labelled) const
{
    // As HandleNote makes them, each at the least width a line gives it: a
    // beamed note is a note; a movement is as wide as its gracenotes.
    struct Object {
        const CNote* note = nullptr;  // a note or single gracenote
        int type = 0;
        int movementNotes = 0;
        LineSpacing::After after;  // what it is to the object before it
        bool label = false;        // opens a time under its label
    };
    std::vector<Object> objects;
    for (const CNote* note : NotesInPlaceOrder(model)) {
        const int typeCode = CNote::TypeInfoFor(note->typeId).typeCode;
        if (model.IsNoteGrouped(*note) || typeCode >= 0) {
            previousMovement.clear();
            if (model.IsNoteGrouped(*note) && !model.FindNoteGroup(*note))
                continue;
            const bool grace = typeCode == CNoteEx::Gracenote;
            objects.push_back({note, model.IsNoteGrouped(*note) ? CNoteEx::Quaver : typeCode, 0,
                               {grace, CNote::StavePositionOfPitch(note->pitch)},
                               grace && labelled.contains(note->id)});
            continue;
        }
        if (m_bFromBww)
            previousMovement.clear();  // a BWW movement is one note of the model
        const std::unique_ptr<CFixedNoteGroup> movement = note->ObjectMovement(previousMovement);
        if (movement && movement->GetNoteCount() > 0)
            objects.push_back({nullptr, 0, movement->GetNoteCount(), LineSpacing::AfterOf(*movement),
                               labelled.contains(note->id)});
    }
    double width = 0.0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const Object& object = objects[i];
        if (object.label)
            width += LineSpacing::LabelClearance(step);
        if (!object.note) {
            width += LineSpacing::LeastMovementWidth(object.movementNotes, step);
            continue;
        }
        const LineSpacing::After after = i + 1 < objects.size() ? objects[i + 1].after : LineSpacing::After{};
        const LineSpacing::Ink ink = LineSpacing::NoteInk(object.type, CNote::StavePositionOfPitch(object.note->pitch),
                                                          object.note->dotCut == CNoteEx::Dotted, step, after);
        width += LineSpacing::LeastNoteWidth(ink, step);
    }
    return width;
}

std::vector<size_t> PipeDocLayout::LineStarts(const std::vector<double>& needs, double width)
{
    // What bars first to last need side by side: their own widths (the
    // spacing's end spaces shrink where a line is tight).
    const size_t n = needs.size();
    std::vector<double> sums(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i)
        sums[i + 1] = sums[i] + needs[i];
    const auto need = [&sums](size_t first, size_t end) { return sums[end] - sums[first]; };

    // The fewest lines, each holding as many bars as fit (at least one).
    size_t lines = 0;
    for (size_t first = 0; first < n; ++lines) {
        size_t end = first + 1;
        while (end < n && need(first, end + 1) <= width)
            ++end;
        first = end;
    }
    if (lines <= 1)
        return {0};

    // As many lines, the bars shared so that the fullest is as empty as can
    // be, then the emptiest as full as can be; of equal shares, the one that
    // keeps more on the earlier lines.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    constexpr double kSame = 1e-9;
    std::vector<std::vector<double>> fullest(lines + 1, std::vector<double>(n + 1, kNone));
    std::vector<std::vector<double>> emptiest(lines + 1, std::vector<double>(n + 1, 0.0));
    std::vector<std::vector<size_t>> start(lines + 1, std::vector<size_t>(n + 1, 0));
    fullest[0][0] = 0.0;
    emptiest[0][0] = kNone;
    for (size_t k = 1; k <= lines; ++k) {
        for (size_t end = k; end <= n; ++end) {
            for (size_t first = k - 1; first < end; ++first) {
                const double most = std::max(fullest[k - 1][first], need(first, end));
                const double least = std::min(emptiest[k - 1][first], need(first, end));
                const double& best = fullest[k][end];
                if (most < best - kSame || (most <= best + kSame && least >= emptiest[k][end] - kSame)) {
                    fullest[k][end] = most;
                    emptiest[k][end] = least;
                    start[k][end] = first;
                }
            }
        }
    }
    std::vector<size_t> starts(lines);
    for (size_t k = lines, end = n; k >= 1; --k) {
        starts[k - 1] = start[k][end];
        end = start[k][end];
    }
    return starts;
}

void PipeDocLayout::WrapOverfullLines()
{
    // The file's line breaks stay; a line whose notes and movements cannot
    // stand side by side in a stave even at the least spacing of a
    // well-engraved tune is shared over new lines. Before that, a tune
    // whose fullest line is too full gets smaller staves, as dense tunes are
    // engraved, down to the least size that still reads at the chanter.
    double lineWidth = 0.0;
    std::vector<std::vector<double>> needs = MeasureLines(lineWidth);
    for (int tries = 0; m_bFromBww && tries < 3 && m_fScale > kLeastScale; ++tries) {
        double fullest = 0.0;
        for (const std::vector<double>& line : needs)
            fullest = std::max(fullest, std::accumulate(line.begin(), line.end(), 0.0) / lineWidth);
        if (fullest <= 1.0)
            break;
        m_fScale = std::max(kLeastScale, float(m_fScale / fullest));
        CountPageLines();
        needs = MeasureLines(lineWidth);
    }

    std::vector<Line> wrapped;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        // Each piece starts a line; bars without a column go with the
        // column before them.
        const std::vector<size_t> starts = LineStarts(needs[i], lineWidth);
        size_t column = 0;
        size_t piece = 0;
        Line* current = &wrapped.emplace_back();
        current->number = line.number;
        current->wrapped = starts.size() > 1;
        for (const CBar* bar : line.bars) {
            if (TakesColumn(*bar)) {
                if (piece + 1 < starts.size() && column == starts[piece + 1]) {
                    ++piece;
                    current = &wrapped.emplace_back();
                    current->number = line.number;
                    current->wrapped = true;
                }
                ++current->columns;
                ++column;
            }
            current->bars.push_back(bar);
        }
    }
    m_lines = std::move(wrapped);
}

std::vector<std::vector<double>> PipeDocLayout::MeasureLines(double& lineWidth) const
{
    // Each bar is measured in a line made as the score's are, outside the
    // document: its margins for its bar lines and time change, and its
    // objects.
    //
    // A stave's clef and a bar's margins grow with the line's height, so the
    // bars are measured on the highest line the score can have: the lines
    // of every page are at most as high as those of the first page, which
    // share the area's extra height with the fewest lines the page can get.
    std::vector<std::vector<double>> needs(m_lines.size());
    lineWidth = 1.0;
    const int unwrapped = int(std::count_if(m_lines.begin(), m_lines.end(), [](const Line& l) { return l.columns > 0; }));
    const int firstPageLines = std::clamp(unwrapped, 1, m_nFirstPageMax);
    const float extra = m_fScale * kAreaExtra;
    CStaveArea scratch;
    scratch.m_bShowKeySig = m_bFromBww && m_model.keySignature;
    scratch.SetRect(m_fLeft, m_fTop, m_fInnerWidth, Pitch() + extra);
    CStaveGroup* group = MakeLineGroup(&scratch, m_fTop, 1);
    group->m_nSpacing = CStaveArea::kStackedSpacing;
    group->SetRect(m_fLeft, m_fTop, m_fInnerWidth, Pitch() + extra / float(firstPageLines));
    group->RecalcLayout();
    CStave* stave = group->GetStave(0);
    CBarEx* probe = stave ? stave->GetBar(0) : nullptr;
    CBarConfig* config = group->GetBarConfig(0);
    if (!probe || !config)
        return needs;
    lineWidth = stave->GetInnerRect().width - 1e-3;  // rounding of the float geometry

    QString timeChange;
    QString previousMovement;
    const QSet<int> labelled = LabelledNoteIds();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        for (const CBar* bar : m_lines[i].bars) {
            if (!bar->timeSignatureText.isEmpty())
                timeChange = bar->timeSignatureText;
            if (!TakesColumn(*bar))
                continue;
            config->m_bStartRepeat = config->m_bStartDoubleLine = false;
            config->m_bEndRepeat = config->m_bEndDoubleLine = false;
            config->m_timeSig.SetType(CTimeSig::None);
            group->SetBarLineFlags(1, bar->startLine, bar->endLine);
            if (!timeChange.isEmpty())
                config->m_timeSig.SetType(CTimeSig::TypeFromLegacyChar(timeChange));
            timeChange.clear();
            probe->UpdateMargins();
            // A bar without objects is not spaced and needs nothing.
            const double objects = LeastObjectsWidth(*bar, previousMovement, probe->GetGridStep(), labelled);
            const double margins = double(probe->m_fMarginLeft + probe->m_fMarginRight);
            needs[i].push_back(objects > 0.0 ? margins + LineSpacing::LeastRoom(*probe) + objects : 0.0);
        }
    }
    return needs;
}

QSet<int> PipeDocLayout::LabelledNoteIds() const
{
    // As ArmNextEndingSource takes the parts' endings.
    QSet<int> ids;
    for (const auto& part : m_model.parts) {
        const bool byNotes = part->hasEndings == 2 && part->lineShape < 3 && part->note && part->noteBar;
        if (part->kind == 1 || !byNotes || part->noteId == 0)
            continue;
        if (part->firstLastNoteId == 0 && part->secondNoteId == 0 && part->secondLastNoteId == 0)
            continue;
        ids.insert(part->noteId);
        if (part->secondNoteId != 0)
            ids.insert(part->secondNoteId);
    }
    return ids;
}

void PipeDocLayout::PlacePages(Conversion& conversion, const PipeDocMusicTexts& texts)
{
    // A page's lines and texts take at most the lines it was planned for
    // at the least pitch; the area's extra height comes on top, as ever.
    constexpr float kRounding = 1e-4f;
    CTunePage* page = m_pFirstPage;
    float top = m_pArea->m_rect.y;
    float left = float(m_nFirstPageMax) * Pitch() + kRounding;
    bool pageEmpty = true;
    for (size_t first = NextLineWithNotes(); first < m_lines.size(); first = NextLineWithNotes()) {
        const float lead = texts.Room(first) + (pageEmpty ? 0.0f : kAreaGap);
        if (!pageEmpty && lead + Pitch() > left) {
            // Appended after the last page: never the page setup of a first page.
            page = m_doc.AddPage(m_doc.GetPageCount());
            top = page->m_rect.y + m_pFirstPage->m_fMarginTop + kAreaGap;
            left = float(m_nFurtherPageMax) * Pitch() + kRounding;
            pageEmpty = true;
            continue;
        }
        top += lead;
        left -= lead;
        const int lines = LinesOfNextArea(first, left, texts);
        left -= float(lines) * Pitch();
        if (page == m_pFirstPage && pageEmpty) {
            m_pArea->SetRect(m_fLeft, top, m_fInnerWidth, float(lines) * m_fLinePitch);
        } else {
            m_pArea = NewArea(page, top, lines);
            TakeTimeSignature(first, lines, texts.HasTextsAbove(first));
        }
        FillPage(m_pArea, lines, conversion);
        MoveTimeChangeToHead(m_pArea);
        ArrangePage(m_pArea, conversion);
        top = m_pArea->m_rect.bottom();
        pageEmpty = false;
    }
}

QString PipeDocLayout::MetreAfter(size_t end) const
{
    QString metre = m_model.timeSignatureText;
    for (size_t i = 0; i < end; ++i) {
        for (const CBar* bar : m_lines[i].bars) {
            if (!bar->timeSignatureText.isEmpty())
                metre = bar->timeSignatureText;
        }
    }
    return metre;
}

void PipeDocLayout::TakeTimeSignature(size_t first, int lines, bool newTune)
{
    // The area plays in the metre in force at its first column: a change
    // written there, or at the bars before it that take no column, is the
    // area's own.
    const QString before = MetreAfter(m_nNextLine);
    QString head = MetreAfter(first);
    const std::vector<const CBar*>& bars = m_lines[first].bars;
    const auto column = std::find_if(bars.begin(), bars.end(), [](const CBar* bar) { return TakesColumn(*bar); });
    for (auto it = bars.begin(); it != bars.end() && it <= column; ++it) {
        if (!(*it)->timeSignatureText.isEmpty())
            head = (*it)->timeSignatureText;
    }
    // A later change stands in its bar, which shows it only when the area
    // shows its time signatures.
    const auto changes = [](auto from, auto to) {
        return std::any_of(from, to, [](const CBar* bar) { return !bar->timeSignatureText.isEmpty(); });
    };
    bool laterChange = column != bars.end() && changes(column + 1, bars.end());
    for (size_t i = first + 1, placed = 1; i < m_lines.size() && placed < size_t(lines); ++i) {
        placed += m_lines[i].columns > 0 ? 1 : 0;
        laterChange = laterChange || changes(m_lines[i].bars.begin(), m_lines[i].bars.end());
    }
    // A tune that starts in another metre shows it at its head, as does one
    // after a text whose file writes the metre in force again (a set's next
    // tune); a page that goes on in the same metre shows none.
    const bool restated = newTune && column != bars.end() && (*column)->restatesTimeSignature;
    m_pArea->GetTimeSig().SetType(CTimeSig::TypeFromLegacyChar(head));
    m_pArea->m_bShowTimeSig = head != before || restated || laterChange;
}

void PipeDocLayout::MoveTimeChangeToHead(CStaveArea* area)
{
    // The change at the area's first column is shown at its head instead.
    const CStaveGroup* group = area->GetStaveGroup(0);
    CBarConfig* config = group ? group->GetBarConfig(0) : nullptr;
    if (config && area->m_bShowTimeSig && config->m_timeSig.GetType() == area->GetTimeSig().GetType())
        config->m_timeSig.SetType(CTimeSig::None);
}

size_t PipeDocLayout::NextLineWithNotes() const
{
    size_t i = m_nNextLine;
    while (i < m_lines.size() && m_lines[i].columns == 0)
        ++i;
    return i;
}

int PipeDocLayout::LinesOfNextArea(size_t first, float left, const PipeDocMusicTexts& texts) const
{
    int lines = 1;
    left -= Pitch();
    for (size_t i = first + 1; i < m_lines.size(); ++i) {
        if (m_lines[i].columns == 0)
            continue;
        if (texts.HasTextsAbove(i) || left < Pitch())
            break;
        left -= Pitch();
        ++lines;
    }
    return lines;
}

void PipeDocLayout::FillPage(CStaveArea* area, int plannedLines, Conversion& conversion)
{
    float top = area->m_rect.y;
    int placed = 0;
    while (m_nNextLine < m_lines.size() && placed < plannedLines) {
        Line& line = m_lines[m_nNextLine++];
        // A line without notes still counts its parts and ends its endings.
        if (line.columns > 0) {
            line.group = MakeLineGroup(area, top, line.columns);
            if (line.wrapped)
                m_wrappedGroups.insert(line.group);
            ReadVersion2Widths(line);
            ScaleColumns(line);
            top += Pitch();
            ++placed;
        }
        conversion.ConvertLine(line, m_nNextLine == m_lines.size() || m_lines[m_nNextLine].number != line.number);
    }
}

void PipeDocLayout::ArrangePage(CStaveArea* area, Conversion& conversion)
{
    area->ArrangeAll(false, true);
    // The version-2 places only order the notes: each bar spaces its own,
    // in a column wide enough to hold them side by side, tightened where the
    // line is full.
    const LineSpacing spacing = conversion.Spacing();
    for (int i = 0; i < area->GetStaveGroupCount(); ++i) {
        CStaveGroup* group = area->GetStaveGroup(i);
        CStave* stave = group ? group->GetStave(0) : nullptr;
        if (!stave)
            continue;
        for (int b = 0; b < stave->GetBarCount(); ++b)
            NarrowGracenotes(*stave->GetBar(b));
        spacing.Arrange(*stave, m_wrappedGroups.contains(group));
    }
    conversion.AreaArranged(area);
}

void PipeDocLayout::NarrowGracenotes(CBarEx& bar)
{
    // A single gracenote takes the width of one note of a movement.
    for (CTVQObj* child : bar.GetChildren()) {
        auto* note = dynamic_cast<CNoteEx*>(child);
        if (note && note->m_nType == CNoteEx::Gracenote) {
            const RectF r = note->m_rect;
            note->SetRect(r.x, r.y, kMovementNoteWidth, r.height);
        }
    }
}

CStaveGroup* PipeDocLayout::MakeLineGroup(CStaveArea* area, float top, int columns) const
{
    auto* group = new CStaveGroup;
    group->m_nSpacing = 0;
    group->SetRect(m_fLeft, top, m_fInnerWidth, Pitch());
    area->AddChild(group, true);
    auto* stave = new CStave;
    stave->SetMargins(0.0f, 0.0f, 0.0f, 0.0f);
    group->AddChild(stave, true);
    while (group->GetColumnCount() < columns) {
        if (!group->InsertBar(group->GetColumnCount()))
            break;
    }
    group->RecalcLayout();
    return group;
}

void PipeDocLayout::ReadVersion2Widths(Line& line) const
{
    line.version2Widths.clear();
    for (const CBar* bar : line.bars) {
        if (TakesColumn(*bar))
            line.version2Widths.push_back(std::max(0.0, double(bar->width)));
    }
}

void PipeDocLayout::ScaleColumns(Line& line)
{
    line.widths = line.version2Widths;
    const size_t n = line.widths.size();
    // A header bar, narrower than the bar after it, is narrowed further on
    // a score whose first line outgrew its bars per line.
    const auto first = std::find_if(line.bars.begin(), line.bars.end(), [](const CBar* b) { return TakesColumn(*b); });
    if (m_bWidened && n >= 2 && (*first)->barInLine == 1 && line.version2Widths[0] < line.version2Widths[1])
        line.widths[0] = kWidenedFirstColumn * line.version2Widths[1];
    double sum = 0.0;
    for (double w : line.widths)
        sum += w;
    const CStave* stave = line.group->GetStave(0);
    const double innerWidth = stave ? stave->GetInnerRect().width : 0.0;
    if (sum > 0.0) {
        for (double& w : line.widths)
            w = innerWidth * w / sum;
    }
    for (size_t i = n - 1; i >= 1 && i < n; --i)
        line.group->MoveBarLine(int(i), float(line.widths[i]));
}

