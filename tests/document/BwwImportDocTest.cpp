// Importing a Bagpipe Music Writer file into a score document, end to end.

#include "ConvertedDocumentTest.h"
#include "common/FakeActiveView.h"
#include "common/TestSupport.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/MovementDefinitions.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TieEx.h"
#include "model/TimeSig.h"
#include "model/TunePage.h"
#include "platform/Registry.h"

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

TEST_F(BwwImportDocTest, UnreadableFilesBuildNothing)
{
    WriteFile(Path("bad.bww"), "Bagpipe Reader:1.0\r\n\"Only a title\",(T,L)\r\n& E_4 !t\r\n");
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

}  // namespace
