#include "document/PipeDocConverter.h"

#include "document/LineSpacing.h"
#include "document/PipeDoc.h"
#include "document/TalvaskerrProDoc.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TieEx.h"
#include "model/TimeSig.h"
#include "model/TunePage.h"
#include "platform/Graphics.h"
#include "platform/Hooks.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <set>
#include <utility>

namespace {

constexpr float kHeadingHeight = 0.6f;  // of the unit
constexpr float kHeadingGap = 0.05f;
constexpr float kSmallTextHeight = 0.3f;
constexpr float kLeftTextWidth = 0.3f;  // of the inner width
constexpr float kRightTextWidth = 0.65f;
// A BWW tune's type and composer beneath its title, down to the music area.
constexpr float kBwwSmallTextHeight = 1.0f - kHeadingHeight - kHeadingGap;
// The sizes the header's lines hold.
constexpr double kLargestHeadingPoints = 28.0;
constexpr double kLargestSmallPoints = 16.0;
constexpr double kLargestMusicTextPoints = 12.0;
constexpr float kAreaGap = 0.015f;
constexpr double kWidenedFirstColumn = 0.4;
constexpr double kSmallestPoints = 6.0;

qint64 BarKey(int line, int barInLine)
{
    return (qint64(line) << 32) | quint32(barInLine);
}

// Truncated towards zero, within the range of int; 0 for a value that is no number.
int TruncateToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// The lines of a pitch that fit a height; at least one, so that every line finds a page.
int LinesThatFit(float height, float pitch)
{
    return std::max(1, TruncateToInt(height / pitch));
}

bool IsMelodyType(int typeId)
{
    return typeId >= 0 && typeId <= 4;
}

// The bar an object of a bar stands in, a beamed note's through its group.
CBarEx* BarOf(const CTVQObj* object)
{
    for (CTVQObj* parent = object ? object->GetParent() : nullptr; parent; parent = parent->GetParent()) {
        if (auto* bar = dynamic_cast<CBarEx*>(parent))
            return bar;
    }
    return nullptr;
}

// The bar's objects from left to right.
CNoteArray ItemsInOrder(const CBarEx& bar)
{
    CNoteArray items = bar.SpacingItems();
    items.SortByPosition();
    return items;
}


}  // namespace

PipeDocConverter::PipeDocConverter(CTalvaskerrProDoc& document, CPipeDoc& model, bool fromBww)
    : m_doc(document), m_model(model), m_bFromBww(fromBww)
{
    // The first bar of a place and the first tie of a note count, as with
    // CPipeDoc::FindBar and FindLegacyTie: later entries are written first.
    for (auto it = m_model.bars.rbegin(); it != m_model.bars.rend(); ++it)
        m_barIndex.insert(BarKey((*it)->line, (*it)->barInLine), it->get());
    for (int i = int(m_model.ties.size()) - 1; i >= 0; --i)
        m_tieIndex.insert(m_model.ties[size_t(i)]->firstId, i);
    for (const CBar* bar : std::as_const(m_barIndex)) {
        for (const auto& note : bar->notes) {
            int& line = m_lastLineOfNote[note->id];
            line = std::max(line, bar->line);
        }
    }
}

// The texts not placed go with their rows.
PipeDocConverter::~PipeDocConverter() = default;

CBar* PipeDocConverter::FindBar(int line, int barInLine) const
{
    return m_barIndex.value(BarKey(line, barInLine), nullptr);
}

void PipeDocConverter::Run()
{
    JoinHeaderLines();

    // Only the view showing this document can place the score.
    m_pView = Hooks::ActiveView();
    const auto showsOwnPage = [this] {
        CTunePage* page = m_pView ? m_pView->FirstVisiblePage() : nullptr;
        const auto& pages = m_doc.GetPages();
        return page && std::find(pages.begin(), pages.end(), page) != pages.end() ? page : nullptr;
    };
    if (!showsOwnPage())
        return;

    if (m_model.layoutStyle == 1) {
        std::swap(m_doc.m_fPaperWidth, m_doc.m_fPaperHeight);
        m_doc.SetModifiedFlag();
        m_doc.LayoutPages();
    }

    m_pFirstPage = showsOwnPage();
    if (!m_pFirstPage)
        return;
    const RectF inner = m_pFirstPage->GetInnerRect();
    m_fLeft = inner.x;
    m_fTop = inner.y;
    m_fInnerWidth = inner.width;
    m_fInnerHeight = inner.height;
    m_fUnit = m_fInnerHeight / 11.0f;
    CountPageLines();

    MakeHeaderTexts();
    CountBarsPerLine();
    PlanLines();
    PlanMusicTexts();
    MakeFirstArea();
    ChooseTempo();
    if (m_bFromBww)
        m_model.optionFlag = 0;
    m_pView->SelectionClear();
    ArmNextEndingSource();
    PlacePages();
    PlaceMusicTexts();
    Finish();
}

// ---- Header texts -------------------------------------------------------------

void PipeDocConverter::JoinHeaderLines()
{
    for (CText* text : {&m_model.titleText, &m_model.typeText, &m_model.composerText})
        text->text.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
}

CTextArea* PipeDocConverter::MakeTextArea(const CText& text, int height, uint32_t alignment)
{
    auto* area = new CTextArea;
    area->m_strText = text.text;
    area->m_logFont.height = height;
    area->m_logFont.SetFaceName(text.faceName);  // cut to the 31 units a face may have
    if (text.style & CText::Bold)
        area->m_logFont.weight = CTextArea::kBoldWeight;
    if (text.style & CText::Italic)
        area->m_logFont.italic = 1;
    if (text.style & CText::Underline)
        area->m_logFont.underline = 1;
    area->m_crColour = uint32_t(text.word3);
    area->m_nAlignment = alignment;
    return area;
}

int PipeDocConverter::HeightOfPoints(double points, double largest)
{
    // Hundredths of an inch, as the text area reads its font height.
    return int(std::lround(std::clamp(points, kSmallestPoints, largest) * 100.0 / 72.0));
}

float PipeDocConverter::WidthOfText(const CTextArea& area)
{
    const float em = float(area.m_logFont.height) * 0.01f;
    return Graphics::MeasureString(area.m_strText, area.DrawingFont(), em).width + area.m_fMarginLeft
        + area.m_fMarginRight;
}

float PipeDocConverter::ShareRow(CTextArea& left, CTextArea& right, float width, float gap)
{
    // Each text keeps its size while both fit on the row side by side; else
    // both grow smaller together, down to the smallest size.
    const int smallest = HeightOfPoints(kSmallestPoints, kSmallestPoints);
    float l = WidthOfText(left);
    float r = WidthOfText(right);
    while (l + r + gap > width && (left.m_logFont.height > smallest || right.m_logFont.height > smallest)) {
        for (CTextArea* area : {&left, &right})
            area->m_logFont.height = std::max(smallest, area->m_logFont.height - 1);
        l = WidthOfText(left);
        r = WidthOfText(right);
    }
    if (l + r + gap > width)
        return width * l / (l + r);
    // The row is split at its middle when both halves hold their text, else
    // where the longer text needs it.
    return std::clamp(width / 2.0f, l + gap / 2.0f, width - r - gap / 2.0f);
}

void PipeDocConverter::MakeHeaderTexts()
{
    const auto place = [this](CTextArea* area, const RectF& r) {
        // The rectangle comes last: setting it makes the area's in-place
        // editor, which takes the text, font, colour and alignment then.
        area->SetRect(r);
        area->CreateEditControl();
        m_pFirstPage->AddChild(area, true);
    };
    const auto make = [&place](const CText& text, const RectF& r, int height, uint32_t alignment) {
        place(MakeTextArea(text, height, alignment), r);
    };
    const float y2 = m_fTop + kHeadingHeight * m_fUnit + kHeadingGap * m_fUnit;
    if (m_bFromBww) {
        // A tune's title is its heading, at the size its file gives; its
        // type and composer stand beneath it, left and right, no larger,
        // each whole on the row they share.
        const float small = kBwwSmallTextHeight * m_fUnit;
        const double heading = std::clamp(m_model.titleText.pointSize, kSmallestPoints, kLargestHeadingPoints);
        const double largestSmall = std::min(heading, kLargestSmallPoints);
        make(m_model.titleText, RectF{m_fLeft, m_fTop, m_fInnerWidth, kHeadingHeight * m_fUnit},
             HeightOfPoints(heading, kLargestHeadingPoints), InPlaceEdit::Centre);
        CTextArea* type = MakeTextArea(m_model.typeText, HeightOfPoints(m_model.typeText.pointSize, largestSmall),
                                       InPlaceEdit::Left);
        CTextArea* composer = MakeTextArea(
            m_model.composerText, HeightOfPoints(m_model.composerText.pointSize, largestSmall), InPlaceEdit::Right);
        const float split = ShareRow(*type, *composer, m_fInnerWidth, small);
        place(type, RectF{m_fLeft, y2, split, small});
        place(composer, RectF{m_fLeft + split, y2, m_fInnerWidth - split, small});
        return;
    }
    make(m_model.typeText, RectF{m_fLeft, m_fTop, m_fInnerWidth, kHeadingHeight * m_fUnit},
         TruncateToInt(m_model.typeText.pointSize * 1.5), InPlaceEdit::Centre);
    make(m_model.titleText, RectF{m_fLeft, y2, kLeftTextWidth * m_fInnerWidth, kSmallTextHeight * m_fUnit},
         TruncateToInt(m_model.titleText.pointSize * 1.3), InPlaceEdit::Left);
    const float rightWidth = kRightTextWidth * m_fInnerWidth;
    make(m_model.composerText,
         RectF{m_fLeft + m_fInnerWidth - rightWidth, y2, rightWidth, kSmallTextHeight * m_fUnit},
         TruncateToInt(m_model.composerText.pointSize * 1.3), InPlaceEdit::Right);
}

// ---- Layout -----------------------------------------------------------------------

void PipeDocConverter::CountPageLines()
{
    m_nFirstPageMax = LinesThatFit(float(m_fInnerHeight * 10.0f / 11.0f), Pitch());
    m_nFurtherPageMax = LinesThatFit(m_fInnerHeight, Pitch());
}

void PipeDocConverter::CountBarsPerLine()
{
    int count = 0;
    while (FindBar(1, count + 1))
        ++count;
    if (count > 0 && count > m_model.barsPerLine) {
        m_model.barsPerLine = count;
        m_bWidened = true;
    }
}

CStaveArea* PipeDocConverter::NewArea(CTunePage* page, float top, int lines)
{
    auto* area = new CStaveArea;
    area->SetRect(m_fLeft, top, m_fInnerWidth, float(lines) * m_fLinePitch);
    area->GetTimeSig().SetType(m_nTimeSigType);
    // Pipers expect the chanter's two sharps at the head of every line.
    area->m_bShowKeySig = m_bFromBww && m_model.keySignature;
    page->AddChild(area, true);
    return area;
}

void PipeDocConverter::MakeFirstArea()
{
    m_nTimeSigType = CTimeSig::TypeFromLegacyChar(m_model.timeSignatureText);
    // The first page's lines share the area's extra height; the lines of
    // every further area are as high, so the staves keep one size.
    const int lines = std::clamp(m_nLinesToPlace, 1, m_nFirstPageMax);
    m_fLinePitch = Pitch() + m_fScale * kAreaExtra / float(lines);
    m_pArea = NewArea(m_pFirstPage, m_fTop + m_fUnit + kAreaGap, lines);
}

int PipeDocConverter::ChooseTempo(int timeSigType, const QString& title)
{
    int tempo = 80;
    if (timeSigType == CTimeSig::None)
        tempo = 74;
    else if (timeSigType == CTimeSig::ThreeFour || timeSigType == CTimeSig::FiveFour
             || timeSigType == CTimeSig::SixFour || timeSigType == CTimeSig::SevenFour)
        tempo = 60;
    // The last word found wins.
    if (title.contains(QLatin1String("strathspey")))
        tempo = 60;
    if (title.contains(QLatin1String("jig")))
        tempo = 120;
    if (title.contains(QLatin1String("slow")))
        tempo = 60;
    return tempo;
}

void PipeDocConverter::ChooseTempo()
{
    m_model.titleText.text = m_model.titleText.text.toLower();
    // A BWW tune names its kind (jig, strathspey, slow air) in its type and
    // may give its tempo outright.
    QString words = m_model.titleText.text;
    if (m_bFromBww)
        words += QLatin1Char(' ') + m_model.typeText.text.toLower();
    int tempo = ChooseTempo(m_pArea->GetTimeSig().GetType(), words);
    if (m_model.tuneTempo > 0)
        tempo = TempoOfTuneTempo(m_model.tuneTempo, m_pArea->GetTimeSig().GetType());
    if (tempo != m_doc.m_nTempo) {
        m_doc.m_nTempo = tempo;
        m_doc.SetModifiedFlag();
    }
}

int PipeDocConverter::TempoOfTuneTempo(int tuneTempo, int timeSigType)
{
    const CTimeSig sig(timeSigType);
    int beats = sig.GetTimingBeatsPerBar();
    if (sig.GetTimingBeatUnit() == 8 && beats % 3 == 0)
        beats /= 3;  // compound time counts dotted crotchets
    const long tempo = std::lround(double(tuneTempo) * 2.0 / double(std::max(beats, 1)));
    return int(std::clamp(tempo, 20L, 200L));  // the tempo control's range
}

int PipeDocConverter::NoteCount(const CBar& bar)
{
    const int total = int(bar.notes.size());
    QSet<int> places;
    for (const auto& note : bar.notes) {
        if (note->sequence >= 1 && note->sequence <= total)
            places.insert(note->sequence);
    }
    return int(places.size());
}

bool PipeDocConverter::TakesColumn(const CBar& bar)
{
    return bar.active && NoteCount(bar) > 0;
}

void PipeDocConverter::PlanLines()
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

std::vector<const CNote*> PipeDocConverter::NotesInPlaceOrder(const CBar& model)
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

double PipeDocConverter::LeastObjectsWidth(const CBar& model, QString& previousMovement, float step,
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

std::vector<size_t> PipeDocConverter::LineStarts(const std::vector<double>& needs, double width)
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

void PipeDocConverter::WrapOverfullLines()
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

std::vector<std::vector<double>> PipeDocConverter::MeasureLines(double& lineWidth) const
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

QSet<int> PipeDocConverter::LabelledNoteIds() const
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

void PipeDocConverter::PlacePages()
{
    // A page's lines and texts take at most the lines it was planned for
    // at the least pitch; the area's extra height comes on top, as ever.
    constexpr float kRounding = 1e-4f;
    CTunePage* page = m_pFirstPage;
    float top = m_pArea->m_rect.y;
    float left = float(m_nFirstPageMax) * Pitch() + kRounding;
    bool pageEmpty = true;
    for (size_t first = NextLineWithNotes(); first < m_lines.size(); first = NextLineWithNotes()) {
        const auto block = m_textBlocks.find(first);
        const float lead = (block == m_textBlocks.end() ? 0.0f : block->second.Room()) + (pageEmpty ? 0.0f : kAreaGap);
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
        const int lines = LinesOfNextArea(first, left);
        left -= float(lines) * Pitch();
        if (page == m_pFirstPage && pageEmpty) {
            m_pArea->SetRect(m_fLeft, top, m_fInnerWidth, float(lines) * m_fLinePitch);
        } else {
            m_pArea = NewArea(page, top, lines);
            m_pArea->m_bShowTimeSig = false;
            if (block != m_textBlocks.end())
                ShowRestatedTimeSignature(first);
        }
        FillPage(m_pArea, lines);
        ArrangePage(m_pArea);
        top = m_pArea->m_rect.bottom();
        pageEmpty = false;
    }
    for (const EndingByNotes& ending : m_endingsByNotes)
        PlaceEnding(ending);
}

void PipeDocConverter::ShowRestatedTimeSignature(size_t first)
{
    // A set writes the signature in force again where its next tune
    // starts: that tune's area shows it at its head.
    const auto column = std::find_if(m_lines[first].bars.begin(), m_lines[first].bars.end(),
                                     [](const CBar* bar) { return TakesColumn(*bar); });
    if (column == m_lines[first].bars.end() || !(*column)->restatesTimeSignature)
        return;
    QString inForce = m_model.timeSignatureText;
    for (size_t i = 0; i < first; ++i) {
        for (const CBar* bar : m_lines[i].bars) {
            if (!bar->timeSignatureText.isEmpty())
                inForce = bar->timeSignatureText;
        }
    }
    m_pArea->GetTimeSig().SetType(CTimeSig::TypeFromLegacyChar(inForce));
    m_pArea->m_bShowTimeSig = true;
}

size_t PipeDocConverter::NextLineWithNotes() const
{
    size_t i = m_nNextLine;
    while (i < m_lines.size() && m_lines[i].columns == 0)
        ++i;
    return i;
}

int PipeDocConverter::LinesOfNextArea(size_t first, float left) const
{
    int lines = 1;
    left -= Pitch();
    for (size_t i = first + 1; i < m_lines.size(); ++i) {
        if (m_lines[i].columns == 0)
            continue;
        if (m_textBlocks.count(i) > 0 || left < Pitch())
            break;
        left -= Pitch();
        ++lines;
    }
    return lines;
}

void PipeDocConverter::FillPage(CStaveArea* area, int plannedLines)
{
    float top = area->m_rect.y;
    int placed = 0;
    while (m_nNextLine < m_lines.size() && placed < plannedLines) {
        Line& line = m_lines[m_nNextLine++];
        // A line without notes still counts its parts and ends its endings.
        if (line.columns > 0) {
            MakeLine(line, area, top);
            if (line.wrapped)
                m_wrappedGroups.insert(line.group);
            ReadVersion2Widths(line);
            ScaleColumns(line);
            top += Pitch();
            ++placed;
        }
        PlaceBars(line);
        // A tie goes on over a wrapped line's further lines.
        if (m_nNextLine == m_lines.size() || m_lines[m_nNextLine].number != line.number)
            EndTieAtLineEnd(line.number);
    }
}

void PipeDocConverter::ArrangePage(CStaveArea* area)
{
    area->ArrangeAll(false, true);
    // The version-2 places only order the notes: each bar spaces its own,
    // in a column wide enough to hold them side by side, tightened where the
    // line is full.
    const LineSpacing spacing(m_writtenOrder, LabelledObjects());
    for (int i = 0; i < area->GetStaveGroupCount(); ++i) {
        CStaveGroup* group = area->GetStaveGroup(i);
        CStave* stave = group ? group->GetStave(0) : nullptr;
        if (!stave)
            continue;
        for (int b = 0; b < stave->GetBarCount(); ++b)
            NarrowGracenotes(*stave->GetBar(b));
        spacing.Arrange(*stave, m_wrappedGroups.contains(group));
    }
    // An ending that starts within a bar keeps its place in the bar.
    for (const EndingAnchor& anchor : m_endingAnchors) {
        const CStave* stave = anchor.bar->GetStave();
        if (!stave || anchor.ending->GetOwnerArea() != area)
            continue;
        const RectF inner = stave->GetInnerRect();
        const float x = anchor.bar->m_rect.x + anchor.place * anchor.bar->m_rect.width;
        if (inner.width > 0.0f)
            anchor.ending->m_fStart = (x - inner.x) / inner.width;
    }
}

QSet<const CNoteBase*> PipeDocConverter::LabelledObjects() const
{
    QSet<const CNoteBase*> objects;
    for (const EndingByNotes& ending : m_endingsByNotes) {
        for (const CNoteBase* opening : {ending.objects[First], ending.objects[Second]}) {
            const auto* note = dynamic_cast<const CNoteEx*>(opening);
            if (dynamic_cast<const CFixedNoteGroup*>(opening) || (note && note->m_nType == CNoteEx::Gracenote))
                objects.insert(opening);
        }
    }
    return objects;
}

void PipeDocConverter::NarrowGracenotes(CBarEx& bar)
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

void PipeDocConverter::MakeLine(Line& line, CStaveArea* area, float top)
{
    line.group = MakeLineGroup(area, top, line.columns);
}

CStaveGroup* PipeDocConverter::MakeLineGroup(CStaveArea* area, float top, int columns) const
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

void PipeDocConverter::ReadVersion2Widths(Line& line) const
{
    line.M.clear();
    for (const CBar* bar : line.bars) {
        if (TakesColumn(*bar))
            line.M.push_back(std::max(0.0, double(bar->width)));
    }
}

void PipeDocConverter::ScaleColumns(Line& line)
{
    line.W = line.M;
    const size_t n = line.W.size();
    // A header bar, narrower than the bar after it, is narrowed further on
    // a score whose first line outgrew its bars per line.
    const auto first = std::find_if(line.bars.begin(), line.bars.end(), [](const CBar* b) { return TakesColumn(*b); });
    if (m_bWidened && n >= 2 && (*first)->barInLine == 1 && line.M[0] < line.M[1])
        line.W[0] = kWidenedFirstColumn * line.M[1];
    double sum = 0.0;
    for (double w : line.W)
        sum += w;
    const CStave* stave = line.group->GetStave(0);
    const double innerWidth = stave ? stave->GetInnerRect().width : 0.0;
    if (sum > 0.0) {
        for (double& w : line.W)
            w = innerWidth * w / sum;
    }
    for (size_t i = n - 1; i >= 1 && i < n; --i)
        line.group->MoveBarLine(int(i), float(line.W[i]));
}

void PipeDocConverter::PlaceBars(Line& line)
{
    CStave* stave = line.group ? line.group->GetStave(0) : nullptr;
    int column = 0;
    for (const CBar* model : line.bars) {
        CBarEx* bar = stave && TakesColumn(*model) ? stave->GetBar(column) : nullptr;
        HandleBar(line, bar, *model, column);
        if (bar) {
            m_columns.push_back({model->line, model->barInLine, bar});
            ++column;
        }
    }
}

// ---- Bars and notes --------------------------------------------------------------

void PipeDocConverter::HandleBar(Line& line, CBarEx* bar, const CBar& model, int column)
{
    // A time change starts at its bar's column, or at the next column when
    // its own bar has none.
    if (!model.timeSignatureText.isEmpty())
        m_strTimeChange = model.timeSignatureText;
    if (bar && !m_strTimeChange.isEmpty()) {
        const int type = CTimeSig::TypeFromLegacyChar(m_strTimeChange);
        if (type != CTimeSig::None)
            bar->GetConfig()->m_timeSig.SetType(type);
        m_strTimeChange.clear();
    }

    if (m_nRepeatPass == 2 && bar)
        bar->GetConfig()->m_nMarkerNumber = 2;
    if (!model.active)
        return;

    if (model.startLine >= 12)
        ++m_nPartsStarted;

    if (bar) {
        line.group->SetBarLineFlags(column + 1, model.startLine, model.endLine);

        m_fOrigin = bar->m_rect.x + bar->m_fMarginLeft;
        m_fCursor = m_fOrigin;
        m_fBarTop = bar->m_rect.y;
        m_fBarHeight = bar->m_rect.height;
        m_pGroup = nullptr;

        for (const CNote* note : NotesInPlaceOrder(model))
            HandleNote(line, bar, model, *note, column);
        PlaceOpenGroup(bar);
    }

    // Endings whose times the file names end at their notes instead.
    if (m_bInEnding && m_endingsByNotes.empty()) {
        if (model.endLine == 2) {
            m_nRepeatPass = 2;
        } else if (model.endLine == 3) {
            m_nRepeatPass = 0;
            m_bInEnding = false;
        }
    }
}

void PipeDocConverter::HandleNote(Line& line, CBarEx* bar, const CBar& model, const CNote& note, int column)
{
    if (!m_pTie)
        StartTieAt(note);
    if (m_pTie) {
        if (note.id == m_tieIds[1])
            m_nTieState = 2;
        if (note.id == m_tieIds[2])
            m_nTieState = 3;
    }

    // A bar of no version-2 width gives its notes no offset.
    const double m = line.M[size_t(column)];
    const float scaledX = m > 0.0 ? float(double(note.x) / m * line.W[size_t(column)]) : 0.0f;

    FireEndingSource(model, bar, note, m_fOrigin + scaledX);
    EndingByNotes* followed = FollowedEnding();
    if (followed && note.id == followed->ids[Second])
        m_nRepeatPass = 2;

    if (note.sequence == 1)
        m_fOrigin -= scaledX / 2.0f;
    const float x = std::max(m_fOrigin + scaledX, m_fCursor);
    m_fCursor = x;

    CNoteBase* first = nullptr;
    if (model.IsNoteGrouped(note)) {
        first = MakeGroupedNote(bar, model, note, x);
    } else {
        const std::vector<CTVQObj*> before = bar->GetChildren();
        int made = 0;
        // A version-2 file stores a movement as one note per gracenote, which
        // the first makes whole; a BWW movement is a single note, so a
        // movement right after another is a movement of its own.
        if (m_bFromBww)
            m_strPreviousMovement.clear();
        m_strPreviousMovement =
            note.ConvertToNoteObject(bar, x, m_fBarTop, kNoteWidth, m_fBarHeight, m_pTie, m_nRepeatPass,
                                     m_nEndingsBegun, m_strPreviousMovement, made);
        if (made > 1 && bar->GetChildCount() > 0) {
            const auto* last = static_cast<const CNoteBase*>(bar->GetChild(bar->GetChildCount() - 1));
            const int f = made < 4 ? made + 1 : made;
            m_fCursor += float(f) * (last->GetSpacingWidth() / float(made));
        }
        const std::vector<CTVQObj*>& after = bar->GetChildren();
        const auto added = std::find_if(after.begin(), after.end(), [&before](CTVQObj* child) {
            return std::find(before.begin(), before.end(), child) == before.end();
        });
        first = added != after.end() ? dynamic_cast<CNoteBase*>(*added) : nullptr;
    }
    // The objects keep the order the notes are written in.
    if (first)
        m_writtenOrder[bar].push_back(first);
    if (followed)
        FollowEnding(*followed, note, first);

    if (m_nTieState == 3) {
        m_pTie = nullptr;
        m_nTieState = 0;
    } else if (m_nTieState > 0) {
        m_nTieState = 2;
    }
}

void PipeDocConverter::StartTieAt(const CNote& note)
{
    const int index = m_tieIndex.value(note.id, -1);
    if (index < 0 || note.id == 0)
        return;
    const CTie& legacy = *m_model.ties[size_t(index)];
    m_tieIds[0] = legacy.firstId;
    m_tieIds[1] = legacy.middleId;
    m_tieIds[2] = legacy.lastId;
    m_pTie = new CTieEx;
    m_pTie->m_nId = int32_t(m_doc.GetTies().size()) + 1;
    m_doc.AddTie(m_pTie);
    m_nTieState = 1;
}

void PipeDocConverter::EndTieAtLineEnd(int line)
{
    // A tie reaches into a later line only when its last note stands there;
    // one whose last note never comes would otherwise take every note after.
    if (m_pTie && m_lastLineOfNote.value(m_tieIds[2], 0) > line)
        return;
    m_pTie = nullptr;
    m_nTieState = 0;
}

// ---- Endings -------------------------------------------------------------------------

void PipeDocConverter::ArmNextEndingSource()
{
    m_nSourceMode = 0;
    m_nSourceValue = 0;
    while (m_nNextPart < m_model.parts.size()) {
        const CPart& part = *m_model.parts[m_nNextPart++];
        int mode = 0;
        int value = 0;
        if (part.kind == 1) {
            mode = 1;
            value = part.noteId;
        } else if (part.hasEndings == 1 && part.lineShape < 3 && !part.note && !part.noteBar) {
            mode = 2;
            value = part.number;
        } else if (part.hasEndings == 2 && part.lineShape < 3 && part.note && part.noteBar) {
            mode = 3;
            value = part.noteId;
        }
        if (mode != 0 && value != 0) {
            m_nSourceMode = mode;
            m_nSourceValue = value;
            m_sourceTimes = {};
            m_strSourceLabel = part.secondLabel;
            if (mode == 3)
                m_sourceTimes = {part.firstLastNoteId, part.secondNoteId, part.secondLastNoteId};
            return;
        }
    }
}

void PipeDocConverter::FireEndingSource(const CBar& model, CBarEx* bar, const CNote& note, float x)
{
    const auto begin = [this] {
        ++m_nEndingsBegun;
        m_nRepeatPass = 1;
        m_bInEnding = true;
    };
    const auto makeEnding = [this, bar](float at) {
        auto* ending = new CRepeatTiming(m_pArea, bar, true, 0, at);
        m_pArea->AddRepeatTiming(ending);
        ending->m_nId = m_nEndingsBegun;
        bar->m_pRepeatTiming = ending;
        if (at > 0.0f && bar->m_rect.width > 0.0f)
            m_endingAnchors.push_back({ending, bar, (at - bar->m_rect.x) / bar->m_rect.width});
    };

    switch (m_nSourceMode) {
    case 1:
        if (note.id != m_nSourceValue)
            return;
        begin();
        bar->GetConfig()->m_nMarkerNumber = 1;
        break;
    case 3:
        if (note.id != m_nSourceValue)
            return;
        begin();
        if (m_sourceTimes[0] != 0 || m_sourceTimes[1] != 0) {
            // The file names where each time starts and ends: the bracket
            // is placed over those notes once the score is laid out.
            makeEnding(0.0f);
            EndingByNotes followed;
            followed.ending = bar->m_pRepeatTiming;
            followed.ids = {note.id, m_sourceTimes[0], m_sourceTimes[1], m_sourceTimes[2]};
            // Without a second time the bracket ends with the first; a
            // second time without a first starts the bracket itself.
            followed.ending->m_strLabel2 = m_strSourceLabel;
            if (followed.ids[Second] == 0)
                followed.ending->m_strLabel2.clear();
            else if (followed.ids[Second] == note.id)
                followed.ending->m_strLabel1.clear();
            m_endingsByNotes.push_back(followed);
        } else {
            makeEnding(x);
        }
        break;
    case 2:
        if (m_nSourceValue != 0 && m_nPartsStarted == m_nSourceValue) {
            m_nRememberedLine = model.line + 1;
            m_nSourceValue = 0;
        }
        if (m_nRememberedLine == 0 || model.line != m_nRememberedLine)
            return;
        begin();
        bar->GetConfig()->m_nMarkerNumber = 1;
        makeEnding(0.0f);
        m_nRememberedLine = 0;
        break;
    default:
        return;
    }
    ArmNextEndingSource();
}

PipeDocConverter::EndingByNotes* PipeDocConverter::FollowedEnding()
{
    if (m_endingsByNotes.empty() || m_endingsByNotes.back().complete)
        return nullptr;
    return &m_endingsByNotes.back();
}

void PipeDocConverter::FollowEnding(EndingByNotes& ending, const CNote& note, CNoteBase* made)
{
    for (size_t i = 0; i < ending.ids.size(); ++i) {
        if (note.id == ending.ids[i] && !ending.objects[i])
            ending.objects[i] = made;
    }
    // The notes after the ending are played on both passes.
    const bool second = ending.ids[Second] != 0;
    if (note.id == ending.ids[second ? SecondLast : FirstLast]) {
        m_nRepeatPass = 0;
        m_bInEnding = false;
        ending.complete = true;
    }
}


void PipeDocConverter::PlaceEnding(const EndingByNotes& followed) const
{
    // A time that opens with its bar starts at the bar's start, else just
    // before its first note; it ends at its bar's end, or just before the
    // note after its last.
    constexpr float kTickGap = 0.03f;
    CRepeatTiming& ending = *followed.ending;
    CStaveArea* area = ending.GetOwnerArea();
    const auto lineOf = [area](const CBarEx* bar) {
        const CStave* stave = bar->GetStave();
        const CTVQObj* group = stave ? stave->GetParent() : nullptr;
        // A bar on a later page: past the area's last line.
        const int index = area && group ? area->IndexOfChild(group) : -1;
        return index >= 0 ? index : (area ? area->GetStaveGroupCount() : 0);
    };
    const auto fraction = [](const CBarEx* bar, float x) {
        const CStave* stave = bar->GetStave();
        const RectF inner = stave ? stave->GetInnerRect() : RectF{};
        return inner.width > 0.0f ? (x - inner.x) / inner.width : 0.0f;
    };
    const auto startOf = [&](const CNoteBase* note, float& at, int32_t& line) {
        const CBarEx* bar = BarOf(note);
        if (!bar)
            return false;
        // Just before a note; at a gracenote or movement's own start, where
        // the room it keeps for the label begins.
        const CNoteArray items = ItemsInOrder(*bar);
        const bool grace = dynamic_cast<const CFixedNoteGroup*>(note)
            || static_cast<const CNoteEx*>(note)->m_nType == CNoteEx::Gracenote;
        const float x = !items.empty() && items.front() == note ? bar->GetInnerRect().x
                                                                 : note->GetRect().x - (grace ? 0.0f : kTickGap);
        at = fraction(bar, x);
        line = lineOf(bar);
        return true;
    };
    const auto endOf = [&](const CNoteBase* note, float& at, int32_t& line) {
        const CBarEx* bar = BarOf(note);
        if (!bar)
            return false;
        const CNoteArray items = ItemsInOrder(*bar);
        const auto it = std::find(items.begin(), items.end(), note);
        float x = bar->GetInnerRect().right();
        if (it != items.end() && it + 1 != items.end())
            x = std::min(x, (*(it + 1))->GetRect().x - kTickGap);
        at = fraction(bar, x);
        line = lineOf(bar);
        return true;
    };

    const auto& objects = followed.objects;
    if (!objects[First] || !startOf(objects[First], ending.m_fStart, ending.m_nFirstLine))
        return;
    ending.m_nSplitLine = ending.m_nLastLine = ending.m_nFirstLine;
    ending.m_fSplit = ending.m_fEnd = ending.m_fStart;
    if (CBarEx* bar = BarOf(objects[First]))
        bar->GetConfig()->m_nMarkerNumber = 1;
    if (followed.ids[Second] != 0) {
        if (objects[Second] && startOf(objects[Second], ending.m_fSplit, ending.m_nSplitLine)) {
            BarOf(objects[Second])->GetConfig()->m_nMarkerNumber = 2;
            if (objects[SecondLast])
                endOf(objects[SecondLast], ending.m_fEnd, ending.m_nLastLine);
        }
    } else if (objects[FirstLast] && endOf(objects[FirstLast], ending.m_fSplit, ending.m_nSplitLine)) {
        ending.m_fEnd = ending.m_fSplit;
        ending.m_nLastLine = ending.m_nSplitLine;
    }
}

// ---- Beamed groups -------------------------------------------------------------------

bool PipeDocConverter::TwoFourTime() const
{
    const CTimeSig& sig = m_pArea->GetTimeSig();
    return sig.GetBeatUnit() == 4 && sig.GetBeatsPerBar() == 2;
}

void PipeDocConverter::SetGroupedNoteType(CNoteEx& made, const CNote& note, const CBar& model,
                                          int groupSize) const
{
    static constexpr int kTypes[] = {1, 2, 4, 8, 16};
    if (!IsMelodyType(note.typeId)) {
        made.m_nType = CNoteEx::Gracenote;
        return;
    }
    int type = kTypes[note.typeId];
    const bool dotted = note.dotCut == CNoteEx::Dotted;
    const bool plain = note.dotCut == CNoteEx::NoDotCut;
    const bool longGroup = groupSize > 2 || (model.barInLine == 1 && m_bWidened);
    const bool twoFour = TwoFourTime();
    if (m_bFromBww) {
        // The importer writes a cut note's short half as a plain semiquaver.
        if (type == CNoteEx::Semiquaver && plain) {
            type = CNoteEx::Quaver;
            made.m_nDotCut = CNoteEx::Cut;
        }
    } else if (m_model.optionFlag != 0) {
        type *= 2;
        if (twoFour) {
            if (type == 16)
                type = 8;
            if (dotted && type == 8 && longGroup)
                type = 16;
        }
        if (plain && type == 16)
            type = 8;
    } else {
        if (twoFour) {
            if (type > 4)
                type /= 2;
            if (dotted && type == 4 && longGroup)
                type = 8;
        }
        if (m_pArea->GetTimeSig().GetBeatUnit() == 8 && type >= 8)
            type /= 2;
    }
    made.m_nType = type;
}

CNoteEx* PipeDocConverter::MakeGroupedNote(CBarEx* bar, const CBar& model, const CNote& note, float x)
{
    m_strPreviousMovement.clear();
    const CNoteGroup* legacy = model.FindNoteGroup(note);
    if (!legacy)
        return nullptr;
    const bool first = note.x == legacy->minX;
    const bool last = !first && note.x == legacy->maxX;

    auto* made = new CNoteEx;
    made->SetRect(x, m_fBarTop, kNoteWidth, m_fBarHeight);
    made->m_nStavePosition = CNote::StavePositionOfPitch(note.pitch);
    made->m_nDotCut = note.dotCut;
    SetGroupedNoteType(*made, note, model, int(legacy->noteIds.size()));
    made->m_bInMovement = false;
    made->m_fWeighting = 1.0f;
    made->m_nRepeatPass = m_nRepeatPass;
    made->m_nRepeatMarkerId = m_nRepeatPass > 0 ? m_nEndingsBegun : 0;
    made->UpdateGlyphs();
    if (m_pTie)
        m_pTie->AddNote(made);

    // A group whose first note never came still gathers the others, and
    // one left open is placed when its bar ends.
    if (first)
        PlaceOpenGroup(bar);
    if (!m_pGroup)
        m_pGroup = new CNoteGroupEx;
    m_pGroup->AddChild(made, true);
    if (last)
        PlaceOpenGroup(bar);
    return made;
}

void PipeDocConverter::PlaceOpenGroup(CBarEx* bar)
{
    CNoteGroupEx* group = std::exchange(m_pGroup, nullptr);
    if (group)
        bar->AddChildSortedByX(group);
}

// ---- Texts in the music --------------------------------------------------------------------

CBarEx* PipeDocConverter::ColumnAt(int line, int barInLine) const
{
    // The bar's own column, else the next one made (a bar without notes
    // has none), else the last.
    const auto at = std::find_if(m_columns.begin(), m_columns.end(), [&](const Column& c) {
        return std::pair(c.line, c.barInLine) >= std::pair(line, barInLine);
    });
    if (at != m_columns.end())
        return at->bar;
    return m_columns.empty() ? nullptr : m_columns.back().bar;
}

namespace {

constexpr float kTextGap = 0.08f;  // between texts side by side, and beneath the last row

// Where a text stands in its row: a left one at its place, or after the
// texts already in the row; a centred or right one at the line's middle
// or end. False when it does not fit beside them.
bool PlaceInRow(std::vector<RectF>& row, RectF& r, float place, uint32_t alignment, float lineLeft, float lineRight)
{
    r.x = place;
    if (alignment == 1)
        r.x = (lineLeft + lineRight - r.width) / 2.0f;
    else if (alignment == 2)
        r.x = lineRight - r.width;
    r.x = std::clamp(r.x, lineLeft, std::max(lineLeft, lineRight - r.width));
    const auto clear = [&row](const RectF& at) {
        return std::none_of(row.begin(), row.end(), [&at](const RectF& taken) {
            return at.x < taken.right() + kTextGap && taken.x < at.right() + kTextGap;
        });
    };
    if (!clear(r) && alignment == 0) {
        for (const RectF& taken : row) {
            const float after = taken.right() + kTextGap;
            if (after >= r.x && after + r.width <= lineRight && clear(RectF{after, r.y, r.width, r.height})) {
                r.x = after;
                break;
            }
        }
    }
    if (!clear(r))
        return false;
    row.push_back(r);
    return true;
}

}  // namespace

float PipeDocConverter::TextBlock::Room() const
{
    float room = kTextGap;
    for (float height : rowHeights)
        room += height;
    return room;
}

void PipeDocConverter::PlanMusicTexts()
{
    // Each text stands above the line that holds its bar's column (or the
    // next column made, as ColumnAt finds it), in the rows a piper reads
    // from the top in the order written. Before the score is laid out a
    // bar's place is taken from the file's bar widths.
    if (m_model.musicTexts.empty())
        return;
    const std::set<size_t> insideEnding = LinesInsideEndings();
    // Every column in order: its bar's place in the file, its line, and the
    // share of the line's width before it.
    struct ColumnPlace {
        std::pair<int, int> at;
        size_t line;
        double before;
    };
    std::vector<ColumnPlace> columns;
    std::vector<double> lineTotals(m_lines.size(), 0.0);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        for (const CBar* bar : m_lines[i].bars) {
            if (!TakesColumn(*bar))
                continue;
            columns.push_back({{bar->line, bar->barInLine}, i, lineTotals[i]});
            lineTotals[i] += std::max(0.0, double(bar->width));
        }
    }
    for (size_t k = 0; k < m_model.musicTexts.size(); ++k) {
        const CPipeDoc::MusicText& text = m_model.musicTexts[k];
        const auto column = std::lower_bound(columns.begin(), columns.end(), std::pair{text.line, text.barInLine},
                                             [](const ColumnPlace& c, const std::pair<int, int>& at) { return c.at < at; });
        size_t lineIndex = column == columns.end() ? m_lines.size() : column->line;
        const double before = column == columns.end() ? 0.0 : column->before;
        const double total = lineIndex < m_lines.size() ? lineTotals[lineIndex] : 0.0;
        bool firstColumn = before <= 0.0;
        // An area holds an ending whole: a text inside one joins the texts
        // above the line where the ending's area starts.
        while (lineIndex > 0 && insideEnding.count(lineIndex) > 0) {
            --lineIndex;
            firstColumn = true;
        }
        if (lineIndex == m_lines.size()) {
            // After every column: above the last line, as ColumnAt gives it.
            for (size_t i = m_lines.size(); i-- > 0 && lineIndex == m_lines.size();) {
                if (m_lines[i].columns > 0)
                    lineIndex = i;
            }
            if (lineIndex == m_lines.size())
                continue;
            firstColumn = true;
        }
        std::unique_ptr<CTextArea> made(MakeTextArea(text.text, HeightOfPoints(text.text.pointSize, kLargestMusicTextPoints),
                                                     InPlaceEdit::Left));
        const RectF size = Graphics::MeasureString(text.text.text, made->DrawingFont(), made->EmSize(1.0f));
        RectF r{0.0f, 0.0f, std::min(size.width + 2.0f * CTextArea::kMargin + 0.02f, m_fInnerWidth),
                size.height + 2.0f * CTextArea::kMargin};
        const float place = firstColumn || total <= 0.0 ? m_fLeft : m_fLeft + float(before / total) * m_fInnerWidth;

        TextBlock& block = m_textBlocks[lineIndex];
        std::vector<RectF>& row = block.lastRow;
        if (block.rowHeights.empty() || !PlaceInRow(row, r, place, text.text.alignment, m_fLeft, m_fLeft + m_fInnerWidth)) {
            block.rowHeights.push_back(0.0f);
            row.clear();
            PlaceInRow(row, r, place, text.text.alignment, m_fLeft, m_fLeft + m_fInnerWidth);
        }
        block.rowHeights.back() = std::max(block.rowHeights.back(), r.height);
        block.texts.push_back({k, std::move(made), r, int(block.rowHeights.size()) - 1});
    }
}

std::set<size_t> PipeDocConverter::LinesInsideEndings() const
{
    // The lines of each note, then the lines after the first of each
    // ending whose times the file names by their notes.
    QHash<int, std::pair<size_t, size_t>> linesOfNote;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        for (const CBar* bar : m_lines[i].bars) {
            for (const auto& note : bar->notes) {
                auto found = linesOfNote.find(note->id);
                if (found == linesOfNote.end())
                    linesOfNote.insert(note->id, {i, i});
                else
                    found->second = i;
            }
        }
    }
    std::set<size_t> inside;
    for (const auto& part : m_model.parts) {
        if (part->hasEndings != 2)
            continue;
        size_t first = m_lines.size(), last = 0;
        for (int id : {part->noteId, part->firstLastNoteId, part->secondNoteId, part->secondLastNoteId}) {
            const auto found = linesOfNote.constFind(id);
            if (id == 0 || found == linesOfNote.cend())
                continue;
            first = std::min(first, found->first);
            last = std::max(last, found->second);
        }
        for (size_t i = first + 1; i <= last; ++i)
            inside.insert(i);
    }
    return inside;
}

void PipeDocConverter::PlaceMusicTexts()
{
    // The rows stand in the room left above the line's area, the texts at
    // their bars as the score is laid out now.
    for (auto& [lineIndex, block] : m_textBlocks) {
        const CStaveGroup* group = m_lines[lineIndex].group;
        const CStave* stave = group ? group->GetStave(0) : nullptr;
        CTVQObj* area = group ? group->GetParent() : nullptr;
        CGraphObjContainer* page = area ? dynamic_cast<CGraphObjContainer*>(area->GetParent()) : nullptr;
        if (!stave || !page)
            continue;
        const RectF line = stave->m_rect;
        float rowTop = area->m_rect.y - block.Room();
        int rowIndex = 0;
        std::vector<RectF> row;
        for (PlannedText& planned : block.texts) {
            for (; rowIndex < planned.row; ++rowIndex) {
                rowTop += block.rowHeights[size_t(rowIndex)];
                row.clear();
            }
            const CPipeDoc::MusicText& text = m_model.musicTexts[planned.text];
            const CBarEx* bar = ColumnAt(text.line, text.barInLine);
            const float place = bar && bar->GetStave() == stave && bar != stave->GetBar(0) ? bar->m_rect.x : line.x;
            RectF r = planned.rect;
            r.width = std::min(r.width, line.width);
            r.y = rowTop + block.rowHeights[size_t(rowIndex)] - r.height;
            if (!PlaceInRow(row, r, place, text.text.alignment, line.x, line.right())) {
                // Its bar stands elsewhere than planned: after the row's last text.
                r.x = std::clamp(row.empty() ? line.x : row.back().right() + kTextGap, line.x,
                                 std::max(line.x, line.right() - r.width));
                row.push_back(r);
            }
            CTextArea* made = planned.area.release();
            made->SetRect(r);
            made->CreateEditControl();
            page->AddChild(made, true);
        }
    }
    m_textBlocks.clear();
}

// ---- Finish -------------------------------------------------------------------------------

void PipeDocConverter::Finish()
{
    m_doc.SetModifiedFlag();
    m_pView->Update();
    Hooks::MainFrame().SetTempoDisplay(QString::asprintf("%d bpm", int(m_doc.m_nTempo)), m_doc.m_nTempo);
    Hooks::MainFrame().SetZoomDisplay(int(m_pView->GetZoom() * 100.0f));
    Hooks::MainFrame().TurnLoopOff();
}
