#include "document/PipeDocConverter.h"

#include "document/LineSpacing.h"
#include "document/MainFrameHook.h"
#include "document/PipeDoc.h"
#include "document/PipeDocLayout.h"
#include "document/PipeDocMusicTexts.h"
#include "document/TalvaskerrProDoc.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/BarLineCode.h"
#include "model/FixedNoteGroup.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/RepeatTiming.h"
#include "model/ScoreViewHook.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TieEx.h"
#include "model/TimeSig.h"
#include "model/TunePage.h"
#include "platform/Graphics.h"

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
constexpr double kSmallestPoints = 6.0;
constexpr float kNoteWidth = 0.156f;

// Truncated towards zero, within the range of int; 0 for a value that is no number.
int TruncateToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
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
    // The first tie of a note counts, as with FindLegacyTie: later entries
    // are written first.
    for (int i = int(m_model.ties.size()) - 1; i >= 0; --i)
        m_tieIndex.insert(m_model.ties[size_t(i)]->firstId, i);
}

PipeDocConverter::~PipeDocConverter() = default;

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
    m_layout = std::make_unique<PipeDocLayout>(m_doc, m_model, m_bFromBww, m_pFirstPage);
    m_texts = std::make_unique<PipeDocMusicTexts>(m_model, *m_layout);

    MakeHeaderTexts();
    m_layout->CountBarsPerLine();
    m_layout->PlanLines();
    FindLastLinesOfNotes();
    m_texts->Plan();
    m_layout->MakeFirstArea();
    ChooseTempo();
    if (m_bFromBww)
        m_model.optionFlag = 0;
    m_pView->SelectionClear();
    ArmNextEndingSource();
    m_layout->PlacePages(*this, *m_texts);
    for (const EndingByNotes& ending : m_endingsByNotes)
        PlaceEnding(ending);
    m_texts->Place();
    Finish();
}

void PipeDocConverter::FindLastLinesOfNotes()
{
    for (const PipeDocLayout::Line& line : m_layout->Lines()) {
        for (const CBar* bar : line.bars) {
            for (const auto& note : bar->notes) {
                int& last = m_lastLineOfNote[note->id];
                last = std::max(last, bar->line);
            }
        }
    }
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
    const float left = m_layout->Left();
    const float top = m_layout->Top();
    const float width = m_layout->InnerWidth();
    const float unit = m_layout->Unit();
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
    const float y2 = top + kHeadingHeight * unit + kHeadingGap * unit;
    if (m_bFromBww) {
        // A tune's title is its heading, at the size its file gives; its
        // type and composer stand beneath it, left and right, no larger,
        // each whole on the row they share.
        const float small = kBwwSmallTextHeight * unit;
        const double heading = std::clamp(m_model.titleText.pointSize, kSmallestPoints, kLargestHeadingPoints);
        const double largestSmall = std::min(heading, kLargestSmallPoints);
        make(m_model.titleText, RectF{left, top, width, kHeadingHeight * unit},
             HeightOfPoints(heading, kLargestHeadingPoints), InPlaceEdit::Centre);
        CTextArea* type = MakeTextArea(m_model.typeText, HeightOfPoints(m_model.typeText.pointSize, largestSmall),
                                       InPlaceEdit::Left);
        CTextArea* composer = MakeTextArea(
            m_model.composerText, HeightOfPoints(m_model.composerText.pointSize, largestSmall), InPlaceEdit::Right);
        const float split = ShareRow(*type, *composer, width, small);
        place(type, RectF{left, y2, split, small});
        place(composer, RectF{left + split, y2, width - split, small});
        return;
    }
    make(m_model.typeText, RectF{left, top, width, kHeadingHeight * unit},
         TruncateToInt(m_model.typeText.pointSize * 1.5), InPlaceEdit::Centre);
    make(m_model.titleText, RectF{left, y2, kLeftTextWidth * width, kSmallTextHeight * unit},
         TruncateToInt(m_model.titleText.pointSize * 1.3), InPlaceEdit::Left);
    const float rightWidth = kRightTextWidth * width;
    make(m_model.composerText,
         RectF{left + width - rightWidth, y2, rightWidth, kSmallTextHeight * unit},
         TruncateToInt(m_model.composerText.pointSize * 1.3), InPlaceEdit::Right);
}

// ---- Tempo -------------------------------------------------------------------------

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
    int tempo = ChooseTempo(m_layout->Area()->GetTimeSig().GetType(), words);
    if (m_model.tuneTempo > 0)
        tempo = TempoOfTuneTempo(m_model.tuneTempo, m_layout->Area()->GetTimeSig().GetType());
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

// ---- Bars and notes --------------------------------------------------------------

void PipeDocConverter::ConvertLine(Line& line, bool lastPiece)
{
    // A line without notes still counts its parts and ends its endings.
    CStave* stave = line.group ? line.group->GetStave(0) : nullptr;
    int column = 0;
    for (const CBar* model : line.bars) {
        CBarEx* bar = stave && PipeDocLayout::TakesColumn(*model) ? stave->GetBar(column) : nullptr;
        ConvertBar(line, bar, *model, column);
        if (bar) {
            m_texts->AddColumn(model->line, model->barInLine, bar);
            ++column;
        }
    }
    // A tie goes on over a wrapped line's further lines.
    if (lastPiece)
        EndTieAtLineEnd(line.number);
}

LineSpacing PipeDocConverter::Spacing() const
{
    return LineSpacing(m_writtenOrder, LabelledObjects());
}

void PipeDocConverter::AreaArranged(CStaveArea* area)
{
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

void PipeDocConverter::ConvertBar(Line& line, CBarEx* bar, const CBar& model, int column)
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

    if (BarLineCode::OpensPart(model.startLine))
        ++m_nPartsStarted;

    if (bar) {
        line.group->SetBarLineFlags(column + 1, model.startLine, model.endLine);

        m_fOrigin = bar->m_rect.x + bar->m_fMarginLeft;
        m_fCursor = m_fOrigin;
        m_fBarTop = bar->m_rect.y;
        m_fBarHeight = bar->m_rect.height;
        m_pGroup = nullptr;

        for (const CNote* note : PipeDocLayout::NotesInPlaceOrder(model))
            ConvertNote(line, bar, model, *note, column);
        PlaceOpenGroup(bar);
    }

    // Endings whose times the file names end at their notes instead.
    if (m_bInEnding && m_endingsByNotes.empty()) {
        if (model.endLine == BarLineCode::kEndRepeat) {
            m_nRepeatPass = 2;
        } else if (model.endLine == BarLineCode::kEndDoubleLine) {
            m_nRepeatPass = 0;
            m_bInEnding = false;
        }
    }
}

void PipeDocConverter::ConvertNote(Line& line, CBarEx* bar, const CBar& model, const CNote& note, int column)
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
    const double m = line.version2Widths[size_t(column)];
    const float scaledX = m > 0.0 ? float(double(note.x) / m * line.widths[size_t(column)]) : 0.0f;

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
        auto* ending = new CRepeatTiming(m_layout->Area(), bar, true, 0, at);
        m_layout->Area()->AddRepeatTiming(ending);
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
            // Without its last note the second time ends where it starts.
            ending.m_nLastLine = ending.m_nSplitLine;
            ending.m_fEnd = ending.m_fSplit;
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
    const CTimeSig& sig = m_layout->Area()->GetTimeSig();
    return sig.GetBeatUnit() == 4 && sig.GetBeatsPerBar() == 2;
}

void PipeDocConverter::SetGroupedNoteType(CNoteEx& made, const CNote& note, const CBar& model,
                                          int groupSize) const
{
    static constexpr int kTypes[] = {1, 2, 4, 8, 16};
    if (!CNote::IsMelodyType(note.typeId)) {
        made.m_nType = CNoteEx::Gracenote;
        return;
    }
    int type = kTypes[note.typeId];
    const bool dotted = note.dotCut == CNoteEx::Dotted;
    const bool plain = note.dotCut == CNoteEx::NoDotCut;
    const bool longGroup = groupSize > 2 || (model.barInLine == 1 && m_layout->Widened());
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
        if (m_layout->Area()->GetTimeSig().GetBeatUnit() == 8 && type >= 8)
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

// ---- Finish -------------------------------------------------------------------------------

void PipeDocConverter::Finish()
{
    m_doc.SetModifiedFlag();
    m_pView->Update();
    Hooks::MainFrame().SetTempoDisplay(QString::asprintf("%d bpm", int(m_doc.m_nTempo)), m_doc.m_nTempo);
    Hooks::MainFrame().SetZoomDisplay(int(m_pView->GetZoom() * 100.0f));
    Hooks::MainFrame().TurnLoopOff();
}
