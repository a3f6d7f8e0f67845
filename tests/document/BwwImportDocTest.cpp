// Importing a Bagpipe Music Writer file into a score document, end to end.

#include "ConvertedDocumentTest.h"
#include "common/FakeActiveView.h"
#include "common/TestSupport.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/MovementDefinitions.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/PlaySequenceNotes.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TieEx.h"
#include "model/TimeSig.h"
#include "model/TunePage.h"
#include "platform/Registry.h"

#include <algorithm>
#include <numeric>

namespace {

class BwwImportDocTest : public ConvertedDocumentTest {
protected:
    void SetUp() override
    {
        ConvertedDocumentTest::SetUp();
        view.makesEdits = false;
    }

    // The bar's notes from left to right.
    static std::vector<CNoteEx*> NotesByX(CBarEx* bar)
    {
        std::vector<CNoteEx*> notes = NotesOf(bar);
        std::stable_sort(notes.begin(), notes.end(),
                         [](const CNoteEx* a, const CNoteEx* b) { return a->m_rect.x < b->m_rect.x; });
        return notes;
    }
};

const QByteArray kTune = "Bagpipe Reader:1.0\r\n"
                         "\"Brave\",(T,L,0,0,Times New Roman,16,700,0,0,18,0,0,0)\r\n"
                         "\"March\",(Y,C,0,0,Times New Roman,14,400,0,0,18,0,0,0)\r\n"
                         "\"Trad.\",(M,R,0,0,Times New Roman,14,400,0,0,18,0,0,0)\r\n"
                         "& 2_4 I!'' LA_4 D_4 ! Er_8 Fl_8 HA_4 ! E_4 ^te E_4 ! D_4 C_4 !t\r\n"
                         "& B_4 LA_4 ! B_4 C_4 ! D_4 E_4 ! LA_4 LA_4 ''!I\r\n";

TEST_F(BwwImportDocTest, ImportBuildsALaidOutScore)
{
    WriteFile(Path("brave.bww"), kTune);
    TestSupport::RegisterBuildFonts();
    doc->ImportBwwFile(Path("brave.bww"));
    EXPECT_TRUE(ui.MessageBoxes().empty());

    const std::vector<CStaveArea*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_EQ(areas[0]->GetStaveGroupCount(), 2);
    EXPECT_EQ(areas[0]->GetTimeSig().GetType(), CTimeSig::TwoFour);
    CStave* first = areas[0]->GetStaveGroup(0)->GetStave(0);
    CStave* second = areas[0]->GetStaveGroup(1)->GetStave(0);
    ASSERT_EQ(first->GetBarCount(), 4);
    ASSERT_EQ(second->GetBarCount(), 4);
    EXPECT_TRUE(first->GetBar(0)->GetConfig()->m_bStartRepeat);
    EXPECT_TRUE(second->GetBar(3)->GetConfig()->m_bEndRepeat);

    const std::vector<CNoteEx*> opening = NotesByX(first->GetBar(0));
    ASSERT_EQ(opening.size(), 2u);
    EXPECT_EQ(opening[0]->m_nStavePosition, CNoteEx::LowA);
    EXPECT_EQ(opening[1]->m_nStavePosition, CNoteEx::D);
    EXPECT_EQ(opening[0]->m_nType, CNoteEx::Crotchet);
    const std::vector<CNoteEx*> beamed = NotesByX(first->GetBar(1));
    ASSERT_EQ(beamed.size(), 3u);
    EXPECT_EQ(beamed[0]->m_nType, CNoteEx::Quaver);
    EXPECT_EQ(beamed[2]->m_nStavePosition, CNoteEx::HighA);
    ASSERT_EQ(doc->GetTies().size(), 1u);
    EXPECT_EQ(doc->GetTies()[0]->GetNotes().size(), 2u);

    CTunePage* page = doc->GetPages().front();
    const QImage picture = TestSupport::Paint(int(page->m_rect.width * 96), int(page->m_rect.height * 96), 96,
                                              [&](Graphics& g) { page->Draw(g, Graphics::Screen); });
    EXPECT_FALSE(TestSupport::SavePicture(picture, "bww-import").isEmpty());
}

// A pickup bar makes the first stave line five bars long: every line keeps
// the bars written on it, and a part left open at the end is built.
TEST_F(BwwImportDocTest, LinesKeepTheBarsWrittenOnThem)
{
    WriteFile(Path("pickup.bww"), "\"Pickup\",(T,L,0,0)\r\n"
                                  "& 6_8 I! E_8 ! LA_4 ! B_4 ! C_4 ! D_4 !t\r\n"
                                  "& E_4 ! F_4 ! HG_4 ! HA_4 !t\r\n"
                                  "& C_4 ! B_4 ! LA_4 !t\r\n");
    TestSupport::RegisterBuildFonts();
    doc->ImportBwwFile(Path("pickup.bww"));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    const std::vector<CStaveArea*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_EQ(areas[0]->GetStaveGroupCount(), 3);
    const int written[] = {5, 4, 3};
    const int firsts[] = {CNoteEx::E, CNoteEx::E, CNoteEx::C};
    for (int i = 0; i < 3; ++i) {
        CStave* stave = areas[0]->GetStaveGroup(i)->GetStave(0);
        ASSERT_EQ(stave->GetBarCount(), written[i]) << i;
        const std::vector<CNoteEx*> notes = NotesByX(stave->GetBar(0));
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0]->m_nStavePosition, firsts[i]);
    }
}

// A written line whose notes and movements cannot stand side by side in a
// stave goes on over new lines, shared evenly; its bars keep their order, a
// tie across the new line break keeps both notes, and the next written line
// starts a line of its own.
TEST_F(BwwImportDocTest, AnOverfullLineIsSharedOverNewLines)
{
    QByteArray dense = "& 6_8";
    for (int b = 0; b < 7; ++b)
        dense += b < 6 ? " ! F_8 dbe E_8 dbf F_8 dbe E_8 dbf F_8 F_8 ^tf" : " ! F_8 dbe E_8 dbf F_8 dbe E_8 dbf F_8 F_8";
    WriteFile(Path("dense.bww"), "\"Dense\",(T,L,0,0)\r\n" + dense + " !t\r\n& F_4 ! LA_4 !t\r\n");
    doc->ImportBwwFile(Path("dense.bww"));
    EXPECT_TRUE(ui.MessageBoxes().empty());

    const std::vector<CStaveArea*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    const int lines = areas[0]->GetStaveGroupCount();
    ASSERT_GE(lines, 3);
    std::vector<int> counts;
    for (int l = 0; l < lines - 1; ++l)
        counts.push_back(areas[0]->GetStaveGroup(l)->GetStave(0)->GetBarCount());
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), 7);
    const auto [fewest, most] = std::minmax_element(counts.begin(), counts.end());
    EXPECT_LE(*most - *fewest, 1) << counts.size() << " lines, the first of " << counts[0] << " bars";

    CStave* last = areas[0]->GetStaveGroup(lines - 1)->GetStave(0);
    ASSERT_EQ(last->GetBarCount(), 2);
    EXPECT_EQ(NotesByX(last->GetBar(1))[0]->m_nStavePosition, CNoteEx::LowA);

    // Each tie reaches from the last F of a bar to the first of the next.
    ASSERT_EQ(doc->GetTies().size(), 6u);
    for (const CTieEx* tie : doc->GetTies())
        EXPECT_EQ(tie->GetNotes().size(), 2u);
}

// A written line whose notes and movements fit the stave only without the
// spacing's end spaces stays whole: the bars narrow alike and their objects
// stand side by side without overlapping.
TEST_F(BwwImportDocTest, ATightLineStaysWholeWithItsObjectsSideBySide)
{
    const QByteArray bar = " ! gg E_8 dg E_8 eg F_8 gg E_8 dg F_8 E_8 F_8 E_8";
    WriteFile(Path("tight.bww"), "\"Tight\",(T,L,0,0)\r\n& 2_4" + bar + bar + bar + bar + " !t\r\n");
    doc->ImportBwwFile(Path("tight.bww"));
    EXPECT_TRUE(ui.MessageBoxes().empty());

    const std::vector<CStaveArea*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_EQ(areas[0]->GetStaveGroupCount(), 1);
    CStave* stave = areas[0]->GetStaveGroup(0)->GetStave(0);
    ASSERT_EQ(stave->GetBarCount(), 4);
    float evenly = 0.0f;
    float closely = 0.0f;
    for (int b = 0; b < 4; ++b) {
        CBarEx* column = stave->GetBar(b);
        evenly += column->GetEvenSpacingWidth();
        closely += column->GetEvenSpacingWidth() - column->EndSpace();
        const CNoteArray spaced = column->SpacingItems();
        std::vector<CNoteBase*> items(spaced.begin(), spaced.end());
        ASSERT_EQ(items.size(), 13u) << b;
        std::sort(items.begin(), items.end(), [](auto* x, auto* y) { return x->GetRect().x < y->GetRect().x; });
        const RectF inner = column->GetInnerRect();
        EXPECT_GE(items.front()->GetRect().x, inner.x - 1e-4f) << b;
        EXPECT_LE(items.back()->GetRect().right(), inner.right() + 1e-4f) << b;
        for (size_t i = 1; i < items.size(); ++i)
            EXPECT_LE(items[i - 1]->GetRect().right(), items[i]->GetRect().x + 1e-4f) << b << " " << i;
    }
    // The line is tight: even spacing would need more than the stave.
    EXPECT_GT(evenly, stave->GetInnerRect().width);
    EXPECT_LE(closely, stave->GetInnerRect().width);
}

// The tempo comes from the file's TuneTempo, else from the words of the
// tune's type and title.
TEST_F(BwwImportDocTest, TempoFromTuneTempoOrTheTuneType)
{
    struct Case {
        const char* name;
        QByteArray header;
        int tempo;
    };
    const Case cases[] = {
        {"jig in the type", "\"Paddy\",(T,L)\r\n\"Jig\",(Y,C)\r\n", 120},
        {"slow air in the type", "\"Loch Duich\",(T,L)\r\n\"Slow Air\",(Y,C)\r\n", 60},
        {"nothing said", "\"Paddy\",(T,L)\r\n\"March\",(Y,C)\r\n", 80},
        {"the file's tempo", "TuneTempo,96\r\n\"Paddy\",(T,L)\r\n\"Jig\",(Y,C)\r\n", 96},
    };
    for (const Case& c : cases) {
        doc = NewDocument();
        SetPaper(8.267f, 11.692f);
        view.page = doc->GetPages().front();
        view.document = doc.get();
        WriteFile(Path("tempo.bww"), c.header + "& 6_8 E_4 ! F_4 !t\r\n");
        doc->ImportBwwFile(Path("tempo.bww"));
        EXPECT_EQ(doc->m_nTempo, c.tempo) << c.name;
    }
}

TEST_F(BwwImportDocTest, UnreadableFilesBuildNothing)
{
    WriteFile(Path("bad.bww"), "Bagpipe Reader:1.0\r\n\"Only a title\",(T,L)\r\nE_4 !t\r\n");
    doc->ImportBwwFile(Path("bad.bww"));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Invalid BWW file!");

    // A missing file and a folder are passed over without a word.
    ui.Clear();
    doc->ImportBwwFile(Path("missing.bww"));
    doc->ImportBwwFile(dir.path());
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(doc->GetPages().front()->GetChildCount(), 0);
}

// Both times of an ending written in the last bar of a part: "1" over the
// notes from '1 to its end mark, "2" over those from '2 to its end mark,
// both in that bar, and nothing over the part that follows. The first time
// plays on the first pass, the second on the repeat, the rest on both.
TEST_F(BwwImportDocTest, EndingsSharingTheLastBarOfAPart)
{
    WriteFile(Path("endings.bww"), "\"Endings\",(T,L,0,0)\r\n"
                                   "& 2_4 I!'' LA_4 B_4 ! C_4 D_4 ! E_4 F_4 ! HG_4 HA_4 !t\r\n"
                                   "& LA_4 B_4 ! C_4 D_4 ! E_4 F_4 ! D_4 '1 strlg LA_4 _' '2 strlg LA_4 'la _' ''!I\r\n"
                                   "& I!'' HA_4 HG_4 ! F_4 E_4 ! D_4 C_4 ! B_4 LA_4 !t\r\n"
                                   "& C_4 D_4 ! E_4 F_4 ! HG_4 HA_4 ! HG_4 F_4 ''!I\r\n");
    TestSupport::RegisterBuildFonts();
    doc->ImportBwwFile(Path("endings.bww"));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    const std::vector<CStaveArea*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    CStaveArea* area = areas[0];
    ASSERT_EQ(area->GetStaveGroupCount(), 4);
    ASSERT_EQ(area->GetRepeatTimings().size(), 1u);
    CRepeatTiming* ending = area->GetRepeatTimings()[0];
    EXPECT_EQ(ending->m_nFirstLine, 1);
    EXPECT_EQ(ending->m_nSplitLine, 1);
    EXPECT_EQ(ending->m_nLastLine, 1);

    // The bar: D, then a strike and Low A for each time.
    CBarEx* bar = area->GetStaveGroup(1)->GetStave(0)->GetBar(3);
    std::vector<CTVQObj*> objects = bar->GetChildren();
    std::sort(objects.begin(), objects.end(), [](auto* a, auto* b) { return a->m_rect.x < b->m_rect.x; });
    ASSERT_EQ(objects.size(), 5u);
    CStave* stave = nullptr;
    const float xS = ending->LineX(1, stave, ending->m_fStart);
    const float xP = ending->LineX(1, stave, ending->m_fSplit);
    const float xE = ending->LineX(1, stave, ending->m_fEnd);
    EXPECT_LT(objects[0]->m_rect.right(), xS);
    EXPECT_LT(xS, objects[1]->m_rect.x);
    EXPECT_LT(objects[2]->m_rect.x, xP);
    EXPECT_LT(xP, objects[3]->m_rect.x);
    EXPECT_LT(objects[4]->m_rect.x, xE);
    EXPECT_NEAR(xE, bar->GetInnerRect().right(), 1e-4f);

    // The passes as written: in that bar D on both, the first strike and
    // Low A on the first, the second on the repeat; everything else on
    // both. The marks the conversion wrote and those the bracket writes agree.
    const std::vector<int> lastBar = {0, 1, 1, 2, 2};
    PartNotes sequence;
    std::vector<int> written;
    for (int line = 0; line < 4; ++line) {
        CStave* s = area->GetStaveGroup(line)->GetStave(0);
        for (int b = 0; b < s->GetBarCount(); ++b) {
            const std::vector<CNoteEx*> notes = NotesByX(s->GetBar(b));
            sequence.notes.insert(sequence.notes.end(), notes.begin(), notes.end());
            if (line == 1 && b == 3)
                written.insert(written.end(), lastBar.begin(), lastBar.end());
            else
                written.insert(written.end(), notes.size(), 0);
        }
    }
    const auto passes = [&] {
        std::vector<int> marks;
        for (const CNoteEx* note : sequence.notes)
            marks.push_back(note->m_nRepeatPass);
        return marks;
    };
    EXPECT_EQ(passes(), written);
    ending->ClearPlayMarks(sequence);
    ending->MarkPlaySequence(sequence);
    EXPECT_EQ(passes(), written);
    EXPECT_FALSE(ending->HasConvertedShape());

    CTunePage* page = doc->GetPages().front();
    const QImage picture = TestSupport::Paint(int(page->m_rect.width * 96), int(page->m_rect.height * 96), 96,
                                              [&](Graphics& g) { page->Draw(g, Graphics::Screen); });
    EXPECT_FALSE(TestSupport::SavePicture(picture, "bww-endings-in-one-bar").isEmpty());
}

}  // namespace
