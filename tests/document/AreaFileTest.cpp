// Score files with music: a document with music and abbreviation areas,
// lines, bars, notes, a tie and a repeat ending saved and read back; bars
// finding their ending by id; abbreviation signs across documents; whether
// a score has something to play; and damaged music in a file.

#include "DocumentFixture.h"

#include "common/AbbreviationMapScope.h"
#include "model/AbbreviationArea.h"
#include "model/AbbreviationMap.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TieEx.h"
#include "model/TunePage.h"

namespace {

CNoteEx* AddNote(CBarEx* bar, int i)
{
    auto* note = new CNoteEx(CNoteEx::Quaver);
    note->m_rect = RectF(bar->m_rect.x + 0.1f + 0.3f * float(i), bar->m_rect.y, 0.12f, bar->m_rect.height);
    note->m_nStavePosition = CNoteEx::E + i % 3;
    bar->AddChildSortedByX(note);
    return note;
}

class AreaFileTest : public DocumentTest {
protected:
    static CStaveArea* MusicArea(const CTalvaskerrProDoc& doc, int page = 0, int index = 0)
    {
        return dynamic_cast<CStaveArea*>(doc.GetPages()[size_t(page)]->GetChild(index));
    }
    static CBarEx* Bar(const CStaveArea* area, int line, int part, int k)
    {
        return area->GetStaveGroup(line)->GetStave(part)->GetBar(k);
    }

    // A score of a music area (three lines of two parts, notes, a tie, a
    // repeat ending linked from a bar) and an abbreviation area of two signs.
    std::unique_ptr<CTalvaskerrProDoc> ScoreWithMusic()
    {
        auto doc = NewDocument();
        CTunePage* page = doc->GetPages()[0];
        auto* music = new CStaveArea;
        page->AddChild(music, true);
        music->SetRect(0.4f, 0.4f, 7.0f, 3.1f);
        music->InitLayout();
        music->SetStavesPerGroup(2);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 4; ++k)
                for (int n = 0; n <= (i + k) % 3; ++n)
                    AddNote(Bar(music, i, 0, k), n);
        CBarEx* tied = Bar(music, 0, 1, 1);
        auto* tie = new CTieEx;
        tie->m_nId = 1;
        doc->AddTie(tie);
        tie->AddNote(AddNote(tied, 0));
        tie->AddNote(AddNote(tied, 1));
        auto* ending = new CRepeatTiming;
        music->AddRepeatTiming(new CRepeatTiming);
        music->AddRepeatTiming(ending);
        Bar(music, 1, 0, 2)->m_pRepeatTiming = ending;
        Bar(music, 1, 1, 2)->m_pRepeatTiming = ending;

        auto* abbreviations = new CAbbreviationArea;
        page->AddChild(abbreviations, true);
        abbreviations->SetRect(0.4f, 4.0f, 7.0f, 1.6f);
        for (int k = 0; k < 2; ++k) {
            EXPECT_TRUE(abbreviations->GetStaveGroup(0)->InsertBar(k));
            AddNote(abbreviations->GetPlayedStave()->GetBar(k), 0);
        }
        return doc;
    }

    static std::vector<AbbreviationType> Keys()
    {
        std::vector<AbbreviationType> keys;
        for (const auto& entry : g_abbreviationMap)
            keys.push_back(entry.first);
        return keys;
    }

    AbbreviationMapScope codes;
};

TEST_F(AreaFileTest, AScoreWithMusicReadsBackWholeAndSavesTheSameBytes)
{
    auto doc = ScoreWithMusic();
    ASSERT_TRUE(doc->OnSaveDocument(Path("a.tqb")));
    EXPECT_EQ(Keys(), (std::vector<AbbreviationType>{0x00A0, 0x0178}));

    CTalvaskerrProDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(Path("a.tqb")));
    ASSERT_TRUE(loaded.OnSaveDocument(Path("b.tqb")));
    EXPECT_EQ(ReadFile(Path("b.tqb")), ReadFile(Path("a.tqb")));

    const CStaveArea* music = MusicArea(loaded);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetRuntimeClass(), RUNTIME_CLASS(CStaveArea));
    ASSERT_EQ(music->GetStaveGroupCount(), 3);
    EXPECT_EQ(music->GetStaveGroup(2)->GetStaveCount(), 2);
    EXPECT_EQ(Bar(music, 2, 0, 3)->GetChildCount(), Bar(MusicArea(*doc), 2, 0, 3)->GetChildCount());

    // The bars found their ending through the area being read, by id.
    CRepeatTiming* ending = music->FindRepeatTiming(2);
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(ending->GetOwnerArea(), music);
    EXPECT_EQ(Bar(music, 1, 0, 2)->m_pRepeatTiming, ending);
    EXPECT_EQ(Bar(music, 1, 1, 2)->m_pRepeatTiming, ending);
    EXPECT_EQ(Bar(music, 1, 0, 1)->m_pRepeatTiming, nullptr);

    // The tie found its notes again.
    ASSERT_EQ(loaded.GetTies().size(), 1u);
    const CTieEx* tie = loaded.GetTies()[0];
    ASSERT_EQ(tie->GetNotes().size(), 2u);
    EXPECT_EQ(tie->GetNotes()[0]->GetParent(), Bar(music, 0, 1, 1));

    auto* abbreviations = dynamic_cast<CAbbreviationArea*>(loaded.GetPages()[0]->GetChild(1));
    ASSERT_NE(abbreviations, nullptr);
    EXPECT_EQ(abbreviations->GetStaveGroupCount(), 1);
    EXPECT_EQ(abbreviations->GetWrittenStave()->GetBarCount(), 2);
}

// Signs belong to one bar in the whole process: a document opened while
// another holds them does not take them, and they come free when the
// holder's bars are gone.
// A tie's value lives in memory only: a triplet comes back with the value
// its three notes give. A tie whose notes are all destroyed leaves the tie
// list of the document it was read into.
TEST_F(AreaFileTest, TiesComeBackWithTheirNotesAndLeaveTheListWithThem)
{
    auto doc = ScoreWithMusic();
    CStaveArea* music = MusicArea(*doc);
    auto* triplet = new CTieEx;
    triplet->m_nId = 2;
    doc->AddTie(triplet);
    for (int i = 0; i < 3; ++i)
        triplet->AddNote(AddNote(Bar(music, 2, 1, 3), i));
    triplet->m_nValue = 5;
    ASSERT_TRUE(doc->OnSaveDocument(Path("triplet.tqb")));

    CTalvaskerrProDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(Path("triplet.tqb")));
    ASSERT_EQ(loaded.GetTies().size(), 2u);
    CTieEx* read = loaded.FindTieById(2);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetNotes().size(), 3u);
    EXPECT_EQ(read->m_nValue, 3);

    // Deleting the bar destroys its notes, and with them the triplet.
    music = MusicArea(loaded);
    music->GetStaveGroup(2)->GetStave(1)->DeleteBar(3, false);
    EXPECT_EQ(loaded.GetTies().size(), 1u);
    EXPECT_EQ(loaded.FindTieById(2), nullptr);
    // A page deleted with the other tie's notes takes that tie off too.
    loaded.DeletePage(loaded.GetPages()[0]);
    EXPECT_TRUE(loaded.GetTies().empty());

    // A tie taken off the list is its taker's and stays when emptied.
    CTieEx* first = doc->GetTies()[0];
    ASSERT_TRUE(doc->RemoveTie(first, false));
    std::unique_ptr<CTieEx> kept(first);
    Bar(MusicArea(*doc), 0, 1, 1)->RemoveChild(first->GetNotes()[0], true);
    Bar(MusicArea(*doc), 0, 1, 1)->RemoveChild(first->GetNotes()[0], true);
    EXPECT_TRUE(kept->GetNotes().empty());
    EXPECT_EQ(doc->GetTies().size(), 1u);
}

TEST_F(AreaFileTest, AbbreviationSignsAcrossDocuments)
{
    auto doc = ScoreWithMusic();
    ASSERT_TRUE(doc->OnSaveDocument(Path("a.tqb")));
    auto second = std::make_unique<CTalvaskerrProDoc>();
    ASSERT_TRUE(second->OnOpenDocument(Path("a.tqb")));
    EXPECT_EQ(Keys().size(), 2u);

    doc.reset();  // closing the score frees its signs
    EXPECT_TRUE(g_abbreviationMap.empty());

    CTalvaskerrProDoc third;
    ASSERT_TRUE(third.OnOpenDocument(Path("a.tqb")));
    EXPECT_EQ(Keys(), (std::vector<AbbreviationType>{0x00A0, 0x0178}));
    second.reset();  // its bars never held the signs
    EXPECT_EQ(Keys().size(), 2u);

    // Deleting the page frees them too.
    third.DeletePage(third.GetPages()[0]);
    EXPECT_TRUE(g_abbreviationMap.empty());
}

TEST_F(AreaFileTest, PlayableTuneAsksTheFirstBarOfEachMusicArea)
{
    auto doc = NewDocument();
    CTunePage* page = doc->GetPages()[0];
    auto* abbreviations = new CAbbreviationArea;
    page->AddChild(abbreviations, true);
    abbreviations->SetRect(0.4f, 0.4f, 7, 1.6f);
    ASSERT_TRUE(abbreviations->GetStaveGroup(0)->InsertBar(0));
    AddNote(abbreviations->GetPlayedStave()->GetBar(0), 0);
    EXPECT_FALSE(doc->HasPlayableTune());  // an abbreviation area alone

    auto* music = new CStaveArea;
    page->AddChild(music, true);
    music->SetRect(0.4f, 2.5f, 7, 2.6f);
    music->InitLayout();
    AddNote(Bar(music, 1, 0, 0), 0);
    AddNote(Bar(music, 0, 0, 1), 0);
    EXPECT_FALSE(doc->HasPlayableTune());  // its first bar is empty
    EXPECT_FALSE(doc->OnUpdateExportPlayerFile());
    AddNote(Bar(music, 0, 0, 0), 0);
    EXPECT_TRUE(doc->HasPlayableTune());
    EXPECT_TRUE(doc->OnUpdateExportPlayerFile());
}

// Music read from a damaged file: a clear error, the open document as it
// was, and no abbreviation sign taken by the half-read score.
TEST_F(AreaFileTest, DamagedMusicGivesAClearErrorAndLeavesEverythingAsItWas)
{
    QByteArray good;
    {
        auto doc = ScoreWithMusic();
        ASSERT_TRUE(doc->OnSaveDocument(Path("good.tqb")));
        good = ReadFile(Path("good.tqb"));
    }
    ASSERT_TRUE(g_abbreviationMap.empty());

    std::vector<std::pair<std::string, QByteArray>> files;
    for (int n = 0; n < good.size(); n += 4)
        files.push_back({"cut at " + std::to_string(n), good.left(n)});
    // Staves per group of the music area: the first u32 after the area's lines
    // is its spacing (35), the next its parts (2).
    const QByteArray partsField = U32(35) + U32(2) + QByteArray("\x01\x01\x00", 3);
    const qsizetype parts = good.indexOf(partsField);
    ASSERT_GT(parts, 0);
    files.push_back({"parts beyond reason", QByteArray(good).replace(parts + 4, 4, U32(100000))});
    // An abbreviation area must be one line: the music area's record of three
    // lines under the abbreviation area's class is refused.
    QByteArray threeLines = good;
    const qsizetype areaTag = threeLines.indexOf(U16(10) + "CStaveArea");
    ASSERT_GT(areaTag, 0);
    threeLines.replace(areaTag, 12, U16(17) + "CAbbreviationArea");
    files.push_back({"abbreviation area of three lines", threeLines});

    auto doc = NewDocument();
    doc->m_nTempo = 120;
    const CTunePage* page0 = doc->GetPages()[0];
    ui.Clear();
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        ExpectOpenRefused(*doc, bytes);
        EXPECT_EQ(doc->GetPageCount(), 1);
        EXPECT_EQ(doc->GetPages()[0], page0);
        EXPECT_EQ(doc->m_nTempo, 120);
        EXPECT_TRUE(doc->GetTies().empty());
        ASSERT_TRUE(g_abbreviationMap.empty());
    }

    WriteFile(Path("good.tqb"), good);
    ASSERT_TRUE(doc->OnOpenDocument(Path("good.tqb")));
    EXPECT_EQ(Keys().size(), 2u);
    EXPECT_NE(MusicArea(*doc), nullptr);
}

}  // namespace
