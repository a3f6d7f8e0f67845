/*
 * Converts an in-memory CPipeDoc model into the laid-out score of the fixture's document and
 * checks the result: tempo, header texts, bar columns, page breaks, notes, beams, movements, ties,
 * repeat endings and time changes. Each model is built with Model, AddBar, AddNote and Group, then
 * handed to ConvertFromPipeDoc through Convert, which takes ownership of it. The results are read
 * back through stave areas, stave groups and bars. A recording main frame captures the tempo
 * display and loop calls the conversion makes. The last tests write version-2 files with V2::Write
 * and import them with ImportVersion2File, including drawing the result and importing broken or
 * missing files.
 */
#include "ConvertedDocumentTest.h"
#include "Version2Writer.h"
#include "common/FakeActiveView.h"
#include "common/TestSupport.h"
#include "document/PipeDoc.h"
#include "document/PipeDocConverter.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/MovementDefinitions.h"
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
#include "platform/Registry.h"

#include <array>
#include <climits>
#include <cmath>

namespace {

// Captures what the conversion reports to the main frame: each tempo text with its beats per
// minute, and how many times looping was turned off. The zoom values come from RecordingFrame.
class ConversionFrame : public RecordingFrame {
public:
    void SetTempoDisplay(const QString& text, int bpm) override { tempoTexts.push_back({text, bpm}); }
    void TurnLoopOff() override { ++loopOffs; }
    std::vector<std::pair<QString, int>> tempoTexts;
    int loopOffs = 0;
};

class ConversionTest : public ConvertedDocumentTest {
protected:
    void SetUp() override
    {
        ConvertedDocumentTest::SetUp();
        // Installed as the main frame after the base set-up, so every conversion in these tests
        // reports its tempo and loop calls to convFrame.
        Hooks::SetMainFrame(&convFrame);
    }

    // A model of `lines` lines of `perLine` bars of the given version-2
    // width, each bar holding one crotchet.
    static std::unique_ptr<CPipeDoc> Model(int lines, int perLine, int width = 1000)
    {
        // Bars of a line sit edge to edge from x = 500; Model(1, 3) places its bars at 500, 1500
        // and 2500, each 1000 wide. Every note is a type-2 note at pitch 24 and x = 100 with id 0,
        // so tests that tie, group or end at notes must set ids themselves.
        auto model = std::make_unique<CPipeDoc>();
        model->barsPerLine = perLine;
        model->timeSignatureText = QStringLiteral("$");  // Four Four
        for (int l = 1; l <= lines; ++l) {
            for (int b = 1; b <= perLine; ++b)
                AddNote(AddBar(*model, l, b, 500 + (b - 1) * width, width), 2, 24, 100);
        }
        return model;
    }
    // Bars are appended in call order and returned by reference. The reference stays valid as more
    // bars are pushed, because the vector holds unique_ptrs. Other tests replace startLine 11 and
    // endLine 1 with 12, 2 or 3 when a bar must start a part or end a pass.
    static CBar& AddBar(CPipeDoc& model, int line, int barInLine, int x, int width)
    {
        auto bar = std::make_unique<CBar>();
        bar->line = line;
        bar->barInLine = barInLine;
        bar->x = x;
        bar->width = width;
        bar->startLine = 11;
        bar->endLine = 1;
        model.bars.push_back(std::move(bar));
        return *model.bars.back();
    }
    static CNote& AddNote(CBar& bar, int typeId, int pitch, int x, int id = 0)
    {
        auto note = std::make_unique<CNote>();
        note->typeId = typeId;
        note->pitch = pitch;
        note->x = x;
        note->id = id;
        // Sequence is the note's 1-based place in the bar at the moment it is added.
        note->sequence = int(bar.notes.size()) + 1;
        bar.notes.push_back(std::move(note));
        return *bar.notes.back();
    }
    // Ids are taken in the order given and each is matched against every note of the bar. An id
    // with no note adds nothing, and the group's x span is widened by each matched note's x. count
    // is the number of ids actually found.
    static void Group(CBar& bar, std::initializer_list<int> ids)
    {
        auto group = std::make_unique<CNoteGroup>();
        for (int id : ids) {
            for (const auto& note : bar.notes) {
                if (note->id == id) {
                    group->noteIds.push_back(id);
                    group->minX = std::min(group->minX, note->x);
                    group->maxX = std::max(group->maxX, note->x);
                }
            }
        }
        group->count = int(group->noteIds.size());
        bar.groups.push_back(std::move(group));
    }

    void Convert(std::unique_ptr<CPipeDoc> model, bool fromBww = false)
    {
        // fromBww is passed straight through; only the semiquaver test sets it.
        doc->ConvertFromPipeDoc(std::move(model), fromBww);
    }

    CStave* StaveOfLine(CStaveArea* area, int line) const
    {
        // Takes the first stave of the group for the line, counted from 0 within the area. A
        // missing group records a failure naming the line and yields null instead of aborting.
        CStaveGroup* group = area->GetStaveGroup(line);
        EXPECT_NE(group, nullptr) << "line " << line;
        return group ? group->GetStave(0) : nullptr;
    }

    ConversionFrame convFrame;
};

TEST_F(ConversionTest, TempoFollowsTimeSignatureThenTitleWords)
{
    // The time signature sets the tempo unless the title holds a known word. In two-four, "slow
    // jig" gives 60 while "a jig" gives 120, so the longer phrase is told apart from the bare
    // word.
    EXPECT_EQ(PipeDocConverter::ChooseTempo(CTimeSig::TwoFour, "slow jig"), 60);
    EXPECT_EQ(PipeDocConverter::ChooseTempo(CTimeSig::TwoFour, "a jig"), 120);
    EXPECT_EQ(PipeDocConverter::ChooseTempo(CTimeSig::FourFour, "strathspey"), 60);
    EXPECT_EQ(PipeDocConverter::ChooseTempo(CTimeSig::SixEight, "march"), 80);
    EXPECT_EQ(PipeDocConverter::ChooseTempo(CTimeSig::ThreeFour, "air"), 60);
    EXPECT_EQ(PipeDocConverter::ChooseTempo(CTimeSig::SevenFour, ""), 60);
    // With no time signature, "march" still picks a tempo, 74, which differs from six-eight's 80.
    EXPECT_EQ(PipeDocConverter::ChooseTempo(CTimeSig::None, "march"), 74);

    // Through the conversion: the title is searched ignoring case.
    auto model = Model(1, 4);
    // The mixed case here must still find "strathspey" and give the same 60 as the direct
    // four-four call above.
    model->titleText.text = QStringLiteral("The Mist StrathSPEY");
    Convert(std::move(model));
    EXPECT_EQ(doc->m_nTempo, 60);
    // Exactly one tempo display, reading "60 bpm", and one loop-off call show the tempo is
    // reported once. The zoom shown afterwards is 100, and the document ends up marked modified.
    ASSERT_EQ(convFrame.tempoTexts.size(), 1u);
    EXPECT_EQ(convFrame.tempoTexts[0].first, "60 bpm");
    EXPECT_EQ(convFrame.loopOffs, 1);
    EXPECT_EQ(convFrame.zoomDisplays.back(), 100);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ConversionTest, HeaderTextsAreJoinedSizedAndPlaced)
{
    auto model = Model(1, 4);
    // The line break inside the type text is replaced by " - " when the texts are set on the page.
    model->typeText.text = QStringLiteral("Retreat\r\nMarch");
    model->typeText.pointSize = 20.0;
    model->typeText.style = CText::Bold | CText::Underline;
    // word3 carries the colour, which reaches both the text area and its edit control unchanged.
    model->typeText.word3 = 0x0000FF;
    model->titleText.text = QStringLiteral("Farewell");
    model->titleText.pointSize = 10.0;
    model->titleText.style = CText::Italic;
    model->composerText.text = QStringLiteral("Trad.");
    // A face name of 40 characters comes back from the font cut to 31.
    model->composerText.faceName = QString(40, QChar('F'));
    Convert(std::move(model));

    CTunePage* page = doc->GetPages().front();
    std::vector<CTextArea*> texts;
    for (CTVQObj* child : page->GetChildren())
        if (auto* t = dynamic_cast<CTextArea*>(child))
            texts.push_back(t);
    // There is one text area for each header text, in the page's child order: type, title,
    // composer.
    ASSERT_EQ(texts.size(), 3u);
    const RectF inner = page->GetInnerRect();
    // Heights and offsets are checked in units of one eleventh of the page's inner height; an
    // inner height of 7.7 gives u = 0.7.
    const float u = inner.height / 11.0f;

    EXPECT_EQ(texts[0]->m_strText, "Retreat - March");
    // Point size 20 becomes font height 30 and size 10 becomes 13; Bold gives weight 700 and
    // Underline gives underline 1.
    EXPECT_EQ(texts[0]->m_logFont.height, 30);
    EXPECT_EQ(texts[0]->m_logFont.weight, 700);
    EXPECT_EQ(texts[0]->m_logFont.underline, 1);
    EXPECT_EQ(texts[0]->m_logFont.italic, 0);
    EXPECT_EQ(texts[0]->m_crColour, 0x0000FFu);
    // Alignment is 1 for the type text, 0 for the title and 2 for the composer, whose box ends
    // flush with the inner right edge.
    EXPECT_EQ(texts[0]->m_nAlignment, 1u);
    // The type text spans the full inner width and is 0.6 u tall. The title starts 0.65 u down and
    // takes 0.3 of the width; the composer takes 0.65 of it.
    EXPECT_NEAR(texts[0]->m_rect.height, 0.6f * u, 1e-4);
    EXPECT_NEAR(texts[0]->m_rect.width, inner.width, 1e-4);

    EXPECT_EQ(texts[1]->m_strText, "Farewell");  // the search's lower case stays in the model
    EXPECT_EQ(texts[1]->m_logFont.height, 13);
    EXPECT_EQ(texts[1]->m_logFont.italic, 1);
    EXPECT_EQ(texts[1]->m_nAlignment, 0u);
    EXPECT_NEAR(texts[1]->m_rect.y, inner.y + 0.65f * u, 1e-4);
    EXPECT_NEAR(texts[1]->m_rect.width, 0.3f * inner.width, 1e-4);

    EXPECT_EQ(texts[2]->m_nAlignment, 2u);
    EXPECT_EQ(texts[2]->m_logFont.FaceName(), QString(31, QChar('F')));
    EXPECT_NEAR(texts[2]->m_rect.x + texts[2]->m_rect.width, inner.x + inner.width, 1e-4);
    EXPECT_NEAR(texts[2]->m_rect.width, 0.65f * inner.width, 1e-4);
    // Each made its edit control holding its own text and alignment.
    ASSERT_EQ(view.edits.size(), 3u);
    // Edit controls are made in the same order as the text areas, so index i pairs each control
    // with its area.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(view.edits[i]->text, texts[i]->m_strText);
        EXPECT_EQ(view.edits[i]->alignment, int(texts[i]->m_nAlignment));
        EXPECT_EQ(view.edits[i]->colour, texts[i]->m_crColour);
    }
}

TEST_F(ConversionTest, ColumnsTakeTheVersion2WidthsScaledToTheStave)
{
    auto model = Model(1, 3);
    // Widening the first bar to 2000 and moving the others to 2500 and 3500 keeps the bars edge to
    // edge. The total of 4000 gives shares of 0.5, 0.25 and 0.25 of the stave's inner width.
    model->bars[0]->width = 2000;
    model->bars[1]->x = 2500;
    model->bars[2]->x = 3500;
    Convert(std::move(model));
    const std::vector<CStaveArea*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    CStave* stave = StaveOfLine(areas[0], 0);
    ASSERT_EQ(stave->GetBarCount(), 3);
    const float inner = stave->GetInnerRect().width;
    EXPECT_NEAR(stave->GetBar(0)->m_rect.width, inner * 0.5f, 1e-3);
    EXPECT_NEAR(stave->GetBar(1)->m_rect.width, inner * 0.25f, 1e-3);
    EXPECT_NEAR(stave->GetBar(2)->m_rect.width, inner * 0.25f, 1e-3);
    // Four-four with no title word gives 80.
    EXPECT_EQ(doc->m_nTempo, 80);
}

TEST_F(ConversionTest, EachLineGetsAColumnForEachOfItsBarsWithNotes)
{
    // Four bars a line, written as the importer lays them out: a first line
    // with a lead-in header bar, one whose header bar stayed empty, one that
    // starts with a double-width bar and has no header, a longer line and a
    // short last one. Small paper puts two lines on each page, so the
    // double-width line starts the second page.
    SetPaper(8.0f, 3.0f);
    auto model = std::make_unique<CPipeDoc>();
    model->barsPerLine = 4;
    model->timeSignatureText = QStringLiteral("$");
    const std::vector<std::vector<std::pair<int, int>>> lines = {  // (width, notes) of each bar
        {{1275, 1}, {1831, 2}, {1831, 2}, {1831, 2}, {1831, 2}},
        {{1275, 0}, {1831, 2}, {1831, 2}, {1831, 2}, {1831, 2}},
        {{3106, 3}, {1831, 2}, {1831, 2}, {1831, 2}},
        {{1500, 2}, {1500, 2}, {1500, 2}, {1500, 2}, {1500, 2}},
        {{1831, 2}, {1831, 2}, {1831, 1}},
    };
    size_t written = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        int x = 500;
        for (size_t b = 0; b < lines[l].size(); ++b) {
            const auto [width, notes] = lines[l][b];
            CBar& bar = AddBar(*model, int(l) + 1, int(b) + 1, x, width);
            for (int n = 0; n < notes; ++n)
                AddNote(bar, 2, 20 + n, 200 + 400 * n);
            written += size_t(notes);
            x += width;
        }
    }
    Convert(std::move(model));

    std::vector<CStave*> staves;
    for (CStaveArea* area : Areas())
        for (int i = 0; i < area->GetStaveGroupCount(); ++i)
            staves.push_back(StaveOfLine(area, i));
    // Five lines give five staves over three pages of two, two and one lines.
    ASSERT_EQ(staves.size(), 5u);
    EXPECT_EQ(doc->GetPageCount(), 3);
    // Columns per line: the header bar holding a note counts (5), the empty header does not (4),
    // the double-width line has no header (4), then 5 and 3.
    const int columns[] = {5, 4, 4, 5, 3};
    size_t placed = 0;
    for (size_t l = 0; l < staves.size(); ++l) {
        ASSERT_EQ(staves[l]->GetBarCount(), columns[l]) << "line " << l + 1;
        for (int b = 0; b < staves[l]->GetBarCount(); ++b)
            placed += NotesOf(staves[l]->GetBar(b)).size();
    }
    EXPECT_EQ(placed, written);

    const auto share = [](CStave* stave, int bar) { return stave->GetBar(bar)->m_rect.width / stave->GetInnerRect().width; };
    // The first line outgrew four bars: its header bar narrows to 0.4 of the next.
    EXPECT_NEAR(share(staves[0], 0), 0.4 / 4.4, 1e-3);
    // The empty header bar leaves no gap; the bars share the line.
    EXPECT_NEAR(staves[1]->GetBar(0)->m_rect.x, staves[1]->GetInnerRect().x, 1e-3);
    EXPECT_NEAR(share(staves[1], 0), 0.25, 1e-3);
    // The double-width bar keeps its width at the top of a page.
    EXPECT_NEAR(share(staves[2], 0), 3106.0 / (3106.0 + 3 * 1831.0), 1e-3);
    // The last line's three equal bars take a third of the stave each, so the short line fills its
    // whole width.
    EXPECT_NEAR(share(staves[4], 2), 1.0 / 3.0, 1e-3);
}

TEST_F(ConversionTest, ATimeChangeStartsAtItsColumnOrTheNextWhenItsBarHasNone)
{
    auto model = Model(2, 3);
    model->bars[1]->timeSignatureText = QStringLiteral("&");  // line 1, bar 2: Six Eight
    model->bars[4]->timeSignatureText = QStringLiteral("#");  // line 2, bar 2: Three Four, no notes
    model->bars[4]->notes.clear();
    Convert(std::move(model));
    const auto type = [this](int line, int bar) {
        return StaveOfLine(Areas()[0], line)->GetBar(bar)->GetConfig()->m_timeSig.GetType();
    };
    // The area keeps the document's four-four, and bars without their own change report None.
    EXPECT_EQ(Areas()[0]->GetTimeSig().GetType(), CTimeSig::FourFour);
    EXPECT_EQ(type(0, 0), CTimeSig::None);
    EXPECT_EQ(type(0, 1), CTimeSig::SixEight);
    EXPECT_EQ(type(0, 2), CTimeSig::None);
    ASSERT_EQ(StaveOfLine(Areas()[0], 1)->GetBarCount(), 2);
    EXPECT_EQ(type(1, 0), CTimeSig::None);
    EXPECT_EQ(type(1, 1), CTimeSig::ThreeFour);
}

TEST_F(ConversionTest, LinesFillPagesByTheirMaxima)
{
    // Inner height 7.4 inches: 8 lines on the first page, 9 on the others.
    SetPaper(8.0f, 8.2f);
    // Clearing the UI record first lets the dialog check below see only what this conversion
    // asked.
    ui.Clear();
    Convert(Model(17, 1));
    // 17 lines split 8 + 9 over two pages. The second page's area is built without showing the
    // time signature and hangs under the second page.
    ASSERT_EQ(doc->GetPageCount(), 2);
    std::vector<CStaveArea*> areas = Areas();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0]->GetStaveGroupCount(), 8);
    EXPECT_EQ(areas[1]->GetStaveGroupCount(), 9);
    EXPECT_FALSE(areas[1]->m_bShowTimeSig);
    EXPECT_EQ(areas[1]->GetParent(), doc->GetPages()[1]);
    EXPECT_TRUE(ui.Dialogs().empty());  // the added page asked nothing
    for (CStaveArea* area : areas)
        for (int i = 0; i < area->GetStaveGroupCount(); ++i)
            EXPECT_EQ(NotesOf(StaveOfLine(area, i)->GetBar(0)).size(), 1u);

    // A new document needs the view pointed at its own page, since the last test shows that a
    // conversion builds nothing when the active view shows another document's page. SetPaper is
    // repeated after the swap.
    auto fresh = NewDocument();
    doc = std::move(fresh);
    SetPaper(8.0f, 8.2f);
    view.page = doc->GetPages().front();
    // Exactly 8 lines fit the first page, so no second page is added.
    Convert(Model(8, 1));
    EXPECT_EQ(doc->GetPageCount(), 1);
    EXPECT_EQ(Areas()[0]->GetStaveGroupCount(), 8);
}

TEST_F(ConversionTest, NotesGroupsAndMovementsArePlaced)
{
    auto model = Model(1, 2);
    model->timeSignatureText = QStringLiteral("&");  // Six Eight
    model->optionFlag = 0;
    CBar& bar = *model->bars[0];
    bar.notes.clear();
    AddNote(bar, 40, 19, 50, 1);  // a Low G doubling, stored as three notes
    AddNote(bar, 40, 19, 60, 2);
    AddNote(bar, 40, 19, 70, 3);
    AddNote(bar, 3, 22, 300, 4);  // three quavers under one beam
    AddNote(bar, 3, 21, 500, 5);
    AddNote(bar, 3, 20, 700, 6);
    // Grouping notes 4 to 6 puts them under one beam. The three type-40 notes stay outside the
    // group and become a single movement.
    Group(bar, {4, 5, 6});
    Convert(std::move(model));

    CBarEx* first = StaveOfLine(Areas()[0], 0)->GetBar(0);
    // Two children: the movement first, then the beam group.
    ASSERT_EQ(first->GetChildCount(), 2);
    auto* movement = dynamic_cast<CFixedNoteGroup*>(first->GetChild(0));
    ASSERT_NE(movement, nullptr);
    EXPECT_EQ(movement->GetName(), "Low G");
    auto* group = dynamic_cast<CNoteGroupEx*>(first->GetChild(1));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetChildCount(), 3);
    // In six-eight a quaver halves to a crotchet, which the beam shortens again.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(group->GetNote(i)->m_nType, CNoteEx::Quaver);
        // The stave position is 30 minus the stored pitch: 22, 21 and 20 give rows 8, 9 and 10.
        EXPECT_EQ(group->GetNote(i)->m_nStavePosition, 30 - 22 + i);
    }
}

// An older score's pitch becomes a row of the stave, whatever the file stored;
// the rows below Low G that older scores used are kept.
TEST_F(ConversionTest, NotesOfAnyStoredPitchLandOnTheStave)
{
    auto model = Model(1, 1);
    CBar& bar = *model->bars[0];
    bar.notes.clear();
    // INT_MIN and INT_MAX test both ends: the lowest stored pitch lands on row 19 and the highest
    // on row 0. Pitch 16 follows the 30 − pitch rule to row 14.
    AddNote(bar, 2, INT_MIN, 100, 1);
    AddNote(bar, 2, 16, 300, 2);
    AddNote(bar, 3, INT_MAX, 500, 3);  // a beamed pair
    AddNote(bar, 3, INT_MIN, 700, 4);
    Group(bar, {3, 4});
    Convert(std::move(model));

    CBarEx* first = StaveOfLine(Areas()[0], 0)->GetBar(0);
    // Three children: the two single notes, then the beam group of notes 3 and 4.
    ASSERT_EQ(first->GetChildCount(), 3);
    auto position = [&](int child) { return dynamic_cast<CNoteEx*>(first->GetChild(child))->m_nStavePosition; };
    EXPECT_EQ(position(0), 19);
    EXPECT_EQ(position(1), 14);
    auto* group = dynamic_cast<CNoteGroupEx*>(first->GetChild(2));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetNote(0)->m_nStavePosition, 0);
    EXPECT_EQ(group->GetNote(1)->m_nStavePosition, 19);
}

TEST_F(ConversionTest, BwwSemiquaverInABeamBecomesCut)
{
    auto model = Model(1, 1);
    CBar& bar = *model->bars[0];
    bar.notes.clear();
    AddNote(bar, 3, 22, 300, 1);
    AddNote(bar, 4, 21, 500, 2);
    Group(bar, {1, 2});
    // With optionFlag 1 and fromBww together, the beamed type-3 and type-4 pair comes out as two
    // semiquavers, and only the second is marked Cut.
    model->optionFlag = 1;
    Convert(std::move(model), true);
    auto* group = dynamic_cast<CNoteGroupEx*>(StaveOfLine(Areas()[0], 0)->GetBar(0)->GetChild(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetNote(0)->m_nType, CNoteEx::Semiquaver);
    EXPECT_EQ(group->GetNote(0)->m_nDotCut, CNoteEx::NoDotCut);
    EXPECT_EQ(group->GetNote(1)->m_nType, CNoteEx::Semiquaver);
    EXPECT_EQ(group->GetNote(1)->m_nDotCut, CNoteEx::Cut);
}

TEST_F(ConversionTest, TiesAndTripletsJoinTheirNotes)
{
    auto model = Model(1, 2);
    CBar& bar = *model->bars[0];
    bar.notes.clear();
    AddNote(bar, 2, 24, 100, 1);
    AddNote(bar, 2, 24, 300, 2);
    CBar& second = *model->bars[1];
    second.notes.clear();
    AddNote(second, 3, 24, 100, 3);
    AddNote(second, 3, 23, 300, 4);
    AddNote(second, 3, 22, 500, 5);
    AddNote(second, 2, 22, 700, 6);
    // A plain tie joins notes 1 and 2 in the first bar, and a triplet joins notes 3 to 5 in the
    // second; note 6 is in neither.
    auto tie = std::make_unique<CTie>();
    tie->firstId = 1;
    tie->lastId = 2;
    model->ties.push_back(std::move(tie));
    auto triplet = std::make_unique<CTie>();
    triplet->firstId = 3;
    triplet->middleId = 4;
    triplet->lastId = 5;
    triplet->kind = CTie::Triplet;
    model->ties.push_back(std::move(triplet));
    Convert(std::move(model));

    // Ties come out in model order with ids 1 and 2, holding two and three notes.
    ASSERT_EQ(doc->GetTies().size(), 2u);
    EXPECT_EQ(doc->GetTies()[0]->GetNotes().size(), 2u);
    EXPECT_EQ(doc->GetTies()[0]->GetId(), 1);
    EXPECT_EQ(doc->GetTies()[1]->GetNotes().size(), 3u);
    EXPECT_EQ(doc->GetTies()[1]->GetId(), 2);
    const std::vector<CNoteEx*> notes = NotesOf(StaveOfLine(Areas()[0], 0)->GetBar(1));
    ASSERT_EQ(notes.size(), 4u);
    // The fourth note of the second bar, id 6, carries no tie.
    EXPECT_EQ(notes[3]->GetTie(), nullptr);
}

TEST_F(ConversionTest, TieReachesIntoTheNextLineOnlyWhenItsLastNoteStandsThere)
{
    const auto convert = [this](int lastId) {
        doc = NewDocument();
        view.page = doc->GetPages().front();
        auto model = Model(3, 1);
        model->bars[0]->notes[0]->id = 1;
        AddNote(*model->bars[0], 2, 24, 300, 2);
        model->bars[1]->notes[0]->id = 3;
        model->bars[2]->notes[0]->id = 4;
        auto tie = std::make_unique<CTie>();
        tie->firstId = 2;
        tie->lastId = lastId;
        model->ties.push_back(std::move(tie));
        Convert(std::move(model));
        EXPECT_EQ(doc->GetTies().size(), 1u);
        return std::array{NotesOf(StaveOfLine(Areas()[0], 0)->GetBar(0))[1]->GetTie(),
                          NotesOf(StaveOfLine(Areas()[0], 1)->GetBar(0))[0]->GetTie(),
                          NotesOf(StaveOfLine(Areas()[0], 2)->GetBar(0))[0]->GetTie()};
    };
    // Across the line end: the next line's first note is the tie's second.
    auto ties = convert(3);
    ASSERT_NE(ties[0], nullptr);
    EXPECT_EQ(ties[1], ties[0]);
    EXPECT_EQ(ties[0]->GetNotes().size(), 2u);
    EXPECT_EQ(ties[2], nullptr);
    // A last note that never comes ends the tie with its line.
    ties = convert(99);
    // Note 2 keeps its tie, and the document still holds one tie, as convert checks on every call.
    EXPECT_NE(ties[0], nullptr);
    EXPECT_EQ(ties[1], nullptr);
    EXPECT_EQ(ties[2], nullptr);
}

TEST_F(ConversionTest, EndingAtANoteMarksThePassesUntilThePartEnds)
{
    auto model = Model(3, 2);
    int id = 0;
    for (auto& bar : model->bars)
        bar->notes[0]->id = ++id;
    model->bars[2]->endLine = 2;  // line 2, bar 1: the first time ends
    model->bars[4]->endLine = 3;  // line 3, bar 1: the part ends
    auto part = std::make_unique<CPart>();
    part->hasEndings = 2;
    part->lineShape = 2;
    part->noteId = 2;  // line 1, bar 2
    // note and noteBar point into objects the model owns through unique_ptrs, so they stay valid
    // after the model is moved into the conversion.
    part->note = model->bars[1]->notes[0].get();
    part->noteBar = model->bars[1].get();
    model->parts.push_back(std::move(part));
    Convert(std::move(model));

    CStaveArea* area = Areas()[0];
    ASSERT_EQ(area->GetRepeatTimings().size(), 1u);
    CRepeatTiming* ending = area->GetRepeatTimings()[0];
    EXPECT_EQ(ending->m_nId, 1);
    EXPECT_EQ(ending->m_nFirstLine, 0);
    EXPECT_EQ(StaveOfLine(area, 0)->GetBar(1)->m_pRepeatTiming, ending);

    const auto mark = [&](int line, int bar) {
        CNoteEx* note = NotesOf(StaveOfLine(area, line)->GetBar(bar))[0];
        return std::pair{int(note->m_nRepeatPass), int(note->m_nRepeatMarkerId)};
    };
    // Each pair is (pass, marker id). Pass 1 runs from note 2 through the bar whose endLine is 2;
    // pass 2 runs from the next bar through the bar whose endLine is 3. The last bar is outside
    // the ending.
    EXPECT_EQ(mark(0, 0), std::pair(0, 0));
    EXPECT_EQ(mark(0, 1), std::pair(1, 1));
    EXPECT_EQ(mark(1, 0), std::pair(1, 1));
    EXPECT_EQ(mark(1, 1), std::pair(2, 1));
    EXPECT_EQ(mark(2, 0), std::pair(2, 1));
    EXPECT_EQ(mark(2, 1), std::pair(0, 0));
    // Bars of the second pass carry marker number 2, and the last bar carries none.
    EXPECT_EQ(StaveOfLine(area, 1)->GetBar(1)->GetConfig()->m_nMarkerNumber, 2);
    EXPECT_EQ(StaveOfLine(area, 2)->GetBar(0)->GetConfig()->m_nMarkerNumber, 2);
    EXPECT_EQ(StaveOfLine(area, 2)->GetBar(1)->GetConfig()->m_nMarkerNumber, 0);
    // The part's end line closes its bar with a double line.
    EXPECT_TRUE(StaveOfLine(area, 2)->GetBar(0)->GetConfig()->m_bEndDoubleLine);
}

// A second time whose last note the file never gives still ends on a line
// at or after the one it starts on, so that its score saves and opens.
TEST_F(ConversionTest, ASecondTimeWithoutItsLastNoteKeepsTheEndingsLinesInOrder)
{
    auto model = Model(3, 2);
    int id = 0;
    for (auto& bar : model->bars)
        bar->notes[0]->id = ++id;
    auto part = std::make_unique<CPart>();
    part->hasEndings = 2;
    part->lineShape = 2;
    part->noteId = 2;  // line 1, bar 2
    part->note = model->bars[1]->notes[0].get();
    part->noteBar = model->bars[1].get();
    part->secondNoteId = 3;  // line 2, bar 1
    // No note has id 99, so the second time's last note is never found. The result keeps the last
    // line at 1, equal to the split line.
    part->secondLastNoteId = 99;
    model->parts.push_back(std::move(part));
    Convert(std::move(model));

    ASSERT_EQ(Areas()[0]->GetRepeatTimings().size(), 1u);
    const CRepeatTiming* ending = Areas()[0]->GetRepeatTimings()[0];
    EXPECT_EQ(ending->m_nFirstLine, 0);
    EXPECT_EQ(ending->m_nSplitLine, 1);
    EXPECT_EQ(ending->m_nLastLine, 1);
    // Saving and reopening through the document type show that the ending survives a round trip.
    ASSERT_TRUE(doc->OnSaveDocument(Path("ending.tqb")));
    CTalvaskerrProDoc reread;
    EXPECT_TRUE(reread.OnOpenDocument(Path("ending.tqb")));
}

TEST_F(ConversionTest, EndingsOfOlderPartsStartAtTheirNoteOrOnTheLineAfterThePartStarts)
{
    const auto convert = [this](bool olderKind) {
        doc = NewDocument();
        view.page = doc->GetPages().front();
        auto model = Model(3, 2);
        int id = 0;
        for (auto& bar : model->bars)
            bar->notes[0]->id = ++id;
        model->bars[0]->startLine = 12;  // the part starts
        auto part = std::make_unique<CPart>();
        part->number = 1;
        part->lineShape = 2;
        if (olderKind) {
            part->kind = 1;
            part->noteId = 2;  // line 1, bar 2
        } else {
            part->hasEndings = 1;  // from the line after the part's first
        }
        model->parts.push_back(std::move(part));
        Convert(std::move(model));
        return Areas()[0];
    };
    const auto pass = [this](CStaveArea* area, int line, int bar) {
        return NotesOf(StaveOfLine(area, line)->GetBar(bar))[0]->m_nRepeatPass;
    };

    CStaveArea* area = convert(true);
    EXPECT_TRUE(area->GetRepeatTimings().empty());
    EXPECT_EQ(StaveOfLine(area, 0)->GetBar(1)->GetConfig()->m_nMarkerNumber, 1);
    EXPECT_EQ(pass(area, 0, 0), 0);
    EXPECT_EQ(pass(area, 0, 1), 1);

    area = convert(false);
    ASSERT_EQ(area->GetRepeatTimings().size(), 1u);
    EXPECT_EQ(area->GetRepeatTimings()[0]->m_nFirstLine, 1);
    EXPECT_EQ(StaveOfLine(area, 1)->GetBar(0)->m_pRepeatTiming, area->GetRepeatTimings()[0]);
    EXPECT_EQ(StaveOfLine(area, 1)->GetBar(0)->GetConfig()->m_nMarkerNumber, 1);
    EXPECT_EQ(pass(area, 0, 1), 0);
    EXPECT_EQ(pass(area, 1, 0), 1);
}

TEST_F(ConversionTest, BarsMissingOrEmptyLoseTheirColumns)
{
    // A line of no notes gets no stave.
    auto model = Model(3, 4);
    model->bars[1]->notes.clear();               // empty
    model->bars.erase(model->bars.begin() + 2);  // missing
    for (int b = 3; b < 7; ++b)
        model->bars[size_t(b)]->notes.clear();   // the second line
    Convert(std::move(model));
    ASSERT_EQ(Areas()[0]->GetStaveGroupCount(), 2);
    CStave* stave = StaveOfLine(Areas()[0], 0);
    ASSERT_EQ(stave->GetBarCount(), 2);
    EXPECT_EQ(NotesOf(stave->GetBar(0)).size(), 1u);
    EXPECT_EQ(NotesOf(stave->GetBar(1)).size(), 1u);
    EXPECT_EQ(StaveOfLine(Areas()[0], 1)->GetBarCount(), 4);
}

TEST_F(ConversionTest, HostileValuesGiveASoundScore)
{
    struct Case {
        const char* name;
        std::function<void(CPipeDoc&)> spoil;
    };
    const Case cases[] = {
        {"no bars per line", [](CPipeDoc& m) { m.barsPerLine = 0; }},
        {"negative bars per line", [](CPipeDoc& m) { m.barsPerLine = -5; }},
        {"huge bars per line", [](CPipeDoc& m) { m.barsPerLine = 1 << 30; }},
        {"bars of no width", [](CPipeDoc& m) { for (auto& b : m.bars) b->width = 0; }},
        {"huge coordinates", [](CPipeDoc& m) { for (auto& b : m.bars) { b->x = INT32_MAX; b->width = INT32_MAX; b->notes[0]->x = INT32_MIN; } }},
        {"pitches and types out of range", [](CPipeDoc& m) { m.bars[0]->notes[0]->pitch = INT32_MIN; m.bars[1]->notes[0]->typeId = INT32_MAX; }},
        {"sequences out of range", [](CPipeDoc& m) { m.bars[0]->notes[0]->sequence = INT32_MAX; m.bars[1]->notes[0]->sequence = -1; }},
        {"text sizes beyond any font", [](CPipeDoc& m) { m.typeText.pointSize = 1e300; m.titleText.pointSize = std::nan(""); }},
        {"tiny paper", [](CPipeDoc&) {}},
    };
    // Each case starts from a new document with 40 bars a line and one spoilt value. It then
    // checks that no stave exceeds 32 bars, every note position is finite and at least one page
    // exists.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = NewDocument();
        // The tiny paper case changes the paper instead of the model.
        if (std::string(c.name) == "tiny paper")
            SetPaper(1.0f, 1.0f);
        view.page = doc->GetPages().front();
        ui.Clear();
        auto model = Model(3, 40);  // more than 32 bars a line
        c.spoil(*model);
        Convert(std::move(model));
        for (CStaveArea* area : Areas()) {
            for (int i = 0; i < area->GetStaveGroupCount(); ++i) {
                CStave* stave = StaveOfLine(area, i);
                EXPECT_LE(stave->GetBarCount(), 32);
                for (int b = 0; b < stave->GetBarCount(); ++b)
                    for (CNoteEx* note : NotesOf(stave->GetBar(b))) {
                        EXPECT_TRUE(std::isfinite(note->m_rect.x));
                        EXPECT_TRUE(std::isfinite(note->m_rect.y));
                    }
            }
        }
        EXPECT_GE(doc->GetPageCount(), 1);
    }
}

TEST_F(ConversionTest, NothingIsBuiltWithoutAViewShowingTheDocument)
{
    Hooks::SetActiveView(nullptr);
    Convert(Model(1, 4));
    EXPECT_TRUE(Areas().empty());
    EXPECT_EQ(doc->GetPages().front()->GetChildCount(), 0);

    // A view showing another document's page.
    auto other = NewDocument();
    // With the view now on another document's page, the conversion builds on neither page and
    // shows no tempo.
    view.page = other->GetPages().front();
    Hooks::SetActiveView(&view);
    Convert(Model(1, 4));
    EXPECT_EQ(doc->GetPages().front()->GetChildCount(), 0);
    EXPECT_EQ(other->GetPages().front()->GetChildCount(), 0);
    EXPECT_TRUE(convFrame.tempoTexts.empty());
}

TEST_F(ConversionTest, FindLegacyTieTakesTheFirstTieStartingAtTheNote)
{
    CPipeDoc model;
    // The ties start at notes 4, 7 and 7. Two start at note 7, and the first of them, the triplet,
    // must be chosen.
    for (auto [first, middle, last] : {std::tuple{4, 0, 5}, std::tuple{7, 8, 9}, std::tuple{7, 0, 10}}) {
        auto tie = std::make_unique<CTie>();
        tie->firstId = first;
        tie->middleId = middle;
        tie->lastId = last;
        tie->kind = middle ? CTie::Triplet : CTie::Tie;
        model.ties.push_back(std::move(tie));
    }
    // The outputs start at values no tie holds, so a search that finds nothing can be seen to
    // leave them untouched.
    int first = 0, middle = -1, last = -1, kind = -1;
    CTalvaskerrProDoc::FindLegacyTie(model, 7, first, middle, last, kind);
    EXPECT_EQ(std::tuple(first, middle, last, kind), std::tuple(7, 8, 9, int(CTie::Triplet)));
    first = 0, middle = -1, last = -1, kind = -1;
    // Note 5 only ends a tie and no tie starts there, so all four outputs stay as they were.
    CTalvaskerrProDoc::FindLegacyTie(model, 5, first, middle, last, kind);
    EXPECT_EQ(std::tuple(first, middle, last, kind), std::tuple(0, -1, -1, -1));
}

TEST_F(ConversionTest, ImportReadsAVersion2FileIntoALaidOutScore)
{
    V2::File file;
    file.barsPerLine = 2;
    file.timeSignatureText = QStringLiteral("\"");  // Two Four
    file.typeText.text = QStringLiteral("March");
    file.titleText.text = QStringLiteral("Scotland the Brave");
    for (int line = 1; line <= 2; ++line) {
        for (int b = 1; b <= 2; ++b) {
            V2::Bar bar;
            bar.line = line;
            bar.barInLine = b;
            bar.x = 500 + (b - 1) * 2000;
            bar.width = 2000;
            // startLine 12 on the first bar and endLine 2 on the last give the start and end
            // repeats checked below.
            bar.startLine = line == 1 && b == 1 ? 12 : 11;
            bar.endLine = line == 2 && b == 2 ? 2 : 1;
            const int id = (line - 1) * 4 + (b - 1) * 2 + 1;
            bar.notes = {V2::Note{.id = id, .sequence = 1, .pitch = 20, .typeId = 2, .x = 200},
                         V2::Note{.id = id + 1, .sequence = 2, .pitch = 23, .typeId = 2, .x = 1200}};
            file.bars.push_back(bar);
        }
    }
    file.parts = {V2::Part{.number = 1, .barCount = 4, .kind = 2, .lineShape = 2}};
    file.ties = {V2::Tie{.firstId = 3, .lastId = 4}};
    WriteFile(Path("brave.tqa"), V2::Write(file));
    TestSupport::RegisterBuildFonts();
    view.makesEdits = false;  // the header areas draw their own texts

    doc->ImportVersion2File(Path("brave.tqa"));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    const std::vector<CStaveArea*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_EQ(areas[0]->GetStaveGroupCount(), 2);
    EXPECT_EQ(areas[0]->GetTimeSig().GetType(), CTimeSig::TwoFour);
    EXPECT_EQ(doc->m_nTempo, 80);
    for (int line = 0; line < 2; ++line) {
        CStave* stave = StaveOfLine(areas[0], line);
        ASSERT_EQ(stave->GetBarCount(), 2);
        for (int b = 0; b < 2; ++b) {
            const std::vector<CNoteEx*> notes = NotesOf(stave->GetBar(b));
            ASSERT_EQ(notes.size(), 2u);
            EXPECT_EQ(notes[0]->m_nStavePosition, CNoteEx::LowA);
            EXPECT_EQ(notes[1]->m_nStavePosition, CNoteEx::D);
            EXPECT_EQ(notes[0]->m_nType, CNoteEx::Crotchet);
            // Each note fits inside its bar, and the two notes of a bar keep their left-to-right
            // order.
            EXPECT_TRUE(stave->GetBar(b)->FitsInside(notes[0]));
            EXPECT_LT(notes[0]->m_rect.x, notes[1]->m_rect.x);
        }
    }
    EXPECT_TRUE(StaveOfLine(areas[0], 0)->GetBar(0)->GetConfig()->m_bStartRepeat);
    EXPECT_TRUE(StaveOfLine(areas[0], 1)->GetBar(1)->GetConfig()->m_bEndRepeat);
    ASSERT_EQ(doc->GetTies().size(), 1u);
    EXPECT_EQ(doc->GetTies()[0]->GetNotes().size(), 2u);
    CTunePage* page = doc->GetPages().front();
    // The page is painted at 96 dots per inch and the picture saved; the only check is that a
    // saved path comes back.
    const QImage picture = TestSupport::Paint(int(page->m_rect.width * 96), int(page->m_rect.height * 96), 96,
                                              [&](Graphics& g) { page->Draw(g, Graphics::Screen); });
    EXPECT_FALSE(TestSupport::SavePicture(picture, "version2-import").isEmpty());
}

// Ties of a version-2 file, one of them over a line end: drawing keeps
// every one, changes nothing, and each tied pair sounds as one note.
TEST_F(ConversionTest, ATieOverALineEndStaysWhenTheScoreIsDrawn)
{
    V2::File file;
    file.barsPerLine = 2;
    file.timeSignatureText = QStringLiteral("\"");  // Two Four
    int id = 0;
    for (int line = 1; line <= 2; ++line) {
        for (int b = 1; b <= 2; ++b) {
            V2::Bar bar;
            bar.line = line;
            bar.barInLine = b;
            bar.x = 500 + (b - 1) * 2000;
            bar.width = 2000;
            bar.notes = {V2::Note{.id = id + 1, .sequence = 1, .pitch = 23, .typeId = 2, .x = 200},
                         V2::Note{.id = id + 2, .sequence = 2, .pitch = 23, .typeId = 2, .x = 1200}};
            // Ids run from 1 to 8, two per bar.
            id += 2;
            file.bars.push_back(bar);
        }
    }
    file.parts = {V2::Part{.number = 1, .barCount = 4, .kind = 2, .lineShape = 2}};
    // In a bar, over the line end, over a bar line.
    file.ties = {V2::Tie{.firstId = 1, .lastId = 2}, V2::Tie{.firstId = 4, .lastId = 5},
                 V2::Tie{.firstId = 6, .lastId = 7}};
    WriteFile(Path("ties.tqa"), V2::Write(file));
    TestSupport::RegisterBuildFonts();
    view.makesEdits = false;
    doc->ImportVersion2File(Path("ties.tqa"));
    ASSERT_EQ(doc->GetTies().size(), 3u);
    // The modified flag is read before drawing, so the check below can show that drawing left it
    // as it was.
    const bool modified = doc->IsModified();

    CTunePage* page = doc->GetPages().front();
    // The page is drawn in both screen and printing modes at 48 dots per inch before the ties are
    // counted again.
    for (const int mode : {int(Graphics::Screen), int(Graphics::Printing)}) {
        TestSupport::Paint(int(page->m_rect.width * 48), int(page->m_rect.height * 48), 48,
                           [&](Graphics& g) { page->Draw(g, mode); });
    }
    ASSERT_EQ(doc->GetTies().size(), 3u);
    for (const CTieEx* tie : doc->GetTies())
        EXPECT_EQ(tie->GetNotes().size(), 2u);
    EXPECT_EQ(doc->IsModified(), modified);
    // Crotchets of 2/4, 960 ticks each: D D (tied), D, D (tied over the
    // line end), D D (tied over the bar line).
    const uint32_t crotchet = 960;
    EXPECT_EQ(Sounds(), (std::vector<std::pair<int, uint32_t>>{{CNoteEx::D, 2 * crotchet},
                                                               {CNoteEx::D, crotchet},
                                                               {CNoteEx::D, 2 * crotchet},
                                                               {CNoteEx::D, 2 * crotchet},
                                                               {CNoteEx::D, crotchet}}));
}

TEST_F(ConversionTest, ImportOfABadFileReportsAndBuildsNothing)
{
    V2::File file;
    QByteArray bytes = V2::Write(file);
    // Dropping the last 5 bytes of the written file makes it unreadable as version 2. The path
    // that was never written gives the second message.
    bytes.chop(5);
    WriteFile(Path("cut.tqa"), bytes);
    doc->ImportVersion2File(Path("cut.tqa"));
    doc->ImportVersion2File(Path("missing.tqa"));
    // There is one message box per failed import, in call order, and the page gains no children.
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "File does not appear to be v2.3 format");
    EXPECT_EQ(ui.MessageBoxes()[1].text, "Error opening the file");
    EXPECT_EQ(doc->GetPages().front()->GetChildCount(), 0);
}

}  // namespace
