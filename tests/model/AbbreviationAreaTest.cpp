// Abbreviation areas: the one line of "Written" and "Played", its layout and
// labels, the 13 signs of the process-wide map (claimed in order, refused
// beyond 13, freed with their bars however those go, entered again when an
// area is loaded), the record's one-line rule; and a picture of a page with
// a music area and an abbreviation area.

#include "AreaTestSupport.h"
#include "BarTestSupport.h"

#include "common/TestSupport.h"
#include "model/AbbreviationArea.h"
#include "model/TunePage.h"

#include <gtest/gtest.h>

namespace {

using AreaTest::LoadFailure;
using AreaTest::RenameClass;
using AreaTest::Store;

// The sign a written bar shows (0 none).
int SignOf(const CBarEx* bar)
{
    for (const CTVQObj* child : bar->GetChildren())
        if (auto* note = dynamic_cast<const CNoteEx*>(child); note && note->m_nAbbreviation)
            return note->m_nAbbreviation;
    return 0;
}

// An abbreviation area 6 inches wide with the given number of columns.
std::unique_ptr<CAbbreviationArea> NewArea(int columns, float y = 0.0f)
{
    auto area = std::make_unique<CAbbreviationArea>();
    area->SetRect(1.0f, y, 6.0f, 1.6f);
    CStaveGroup* line = area->GetStaveGroup(0);
    for (int k = 0; k < columns; ++k)
        EXPECT_TRUE(line->InsertBar(k));
    return area;
}

std::vector<AbbreviationType> Keys()
{
    std::vector<AbbreviationType> keys;
    for (const auto& entry : g_abbreviationMap)
        keys.push_back(entry.first);
    return keys;
}

class AbbreviationAreaTest : public ::testing::Test {
protected:
    AbbreviationMapScope codes;
};

TEST_F(AbbreviationAreaTest, OneLineOfWrittenAndPlayedWithALabelColumn)
{
    CAbbreviationArea area;
    ASSERT_EQ(area.GetStaveGroupCount(), 1);
    const CStaveGroup* line = area.GetStaveGroup(0);
    ASSERT_EQ(line->GetStaveCount(), 2);
    EXPECT_EQ(area.GetWrittenStave(), line->GetStave(0));
    EXPECT_EQ(area.GetPlayedStave(), line->GetStave(1));
    EXPECT_EQ(line->m_nSpacing, 0);
    for (const CStave* stave : {area.GetWrittenStave(), area.GetPlayedStave()}) {
        EXPECT_FLOAT_EQ(stave->m_fMarginTop, 0.1f);
        EXPECT_FLOAT_EQ(stave->m_fMarginBottom, 0.1f);
        EXPECT_EQ(stave->m_fMarginLeft, 0.0f);
    }
    EXPECT_EQ(area.GetStavesPerGroup(), 0);
    EXPECT_TRUE(area.IsAbbreviationArea());
    EXPECT_TRUE(area.GetWrittenStave()->IsWrittenStave());
    EXPECT_FALSE(area.GetPlayedStave()->IsWrittenStave());
    EXPECT_EQ(area.Clone(), nullptr);

    area.SetRect(1.0f, 2.0f, 6.0f, 1.6f);
    EXPECT_FLOAT_EQ(area.m_fMarginLeft, 0.6f);
    EXPECT_EQ(area.m_fMarginRight, 0.0f);
    EXPECT_FLOAT_EQ(area.m_fMarginTop, 0.1f);
    EXPECT_EQ(area.m_fMarginBottom, 0.0f);
    EXPECT_EQ(line->m_rect, area.GetInnerRect());
    EXPECT_FLOAT_EQ(line->m_rect.x, 1.6f);
    EXPECT_FLOAT_EQ(line->m_rect.height, 1.5f);
    EXPECT_EQ(area.GetSpacing(), 25);  // the layout does not stack lines
}

TEST_F(AbbreviationAreaTest, SignsGoInOrderOfPreferenceAndTheFourteenthColumnIsRefused)
{
    std::unique_ptr<CAbbreviationArea> area = NewArea(13);
    CStaveGroup* line = area->GetStaveGroup(0);
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(SignOf(area->GetWrittenStave()->GetBar(k)), kAbbreviationCodes[size_t(k)]) << k;
    EXPECT_EQ(Keys().size(), 13u);
    EXPECT_EQ(FirstFreeAbbreviationCode(), 0);

    EXPECT_FALSE(line->InsertBar(13));
    EXPECT_FALSE(line->InsertBar(0));
    EXPECT_EQ(line->GetColumnCount(), 13);
    EXPECT_EQ(area->GetWrittenStave()->GetBarCount(), 13);
    EXPECT_EQ(area->GetPlayedStave()->GetBarCount(), 13);

    // The value is the played bar of the written bar's column.
    CBarEx* written = area->GetWrittenStave()->GetBar(4);
    area->RegisterAbbreviation(kAbbreviationCodes[4], written);
    EXPECT_EQ(g_abbreviationMap[kAbbreviationCodes[4]], area->GetPlayedStave()->GetBar(4));
    CBarEx stranger;
    area->RegisterAbbreviation(kAbbreviationCodes[5], &stranger);
    EXPECT_EQ(g_abbreviationMap[kAbbreviationCodes[5]], nullptr);

    // A played bar that goes on its own leaves its sign taken, with no
    // played bar behind it.
    CStave* played = area->GetPlayedStave();
    played->RemoveChild(played->GetBar(4), true);
    ASSERT_EQ(g_abbreviationMap.count(kAbbreviationCodes[4]), 1u);
    EXPECT_EQ(g_abbreviationMap[kAbbreviationCodes[4]], nullptr);
}

// The signs of an area's bars are free again once the area is gone, by
// deleting it or the page that holds it; another area's signs stay taken.
TEST_F(AbbreviationAreaTest, DestroyingTheAreaOrItsPageFreesItsSigns)
{
    std::unique_ptr<CAbbreviationArea> first = NewArea(3);
    std::unique_ptr<CAbbreviationArea> second = NewArea(2);
    EXPECT_EQ(SignOf(second->GetWrittenStave()->GetBar(0)), 0x00A2);
    first.reset();
    EXPECT_EQ(Keys(), (std::vector<AbbreviationType>{0x00A2, 0x00A3}));
    ASSERT_TRUE(second->GetStaveGroup(0)->InsertBar(2));
    EXPECT_EQ(SignOf(second->GetWrittenStave()->GetBar(2)), 0x0178);

    auto page = std::make_unique<CTunePage>();
    page->SetRect(0, 0, 8, 11);
    CAbbreviationArea* onPage = NewArea(4, 2.0f).release();
    page->AddChild(onPage, true);
    EXPECT_EQ(Keys().size(), 7u);
    page.reset();
    EXPECT_EQ(Keys(), (std::vector<AbbreviationType>{0x00A2, 0x00A3, 0x0178}));

    // Removing the area from its page with delete does the same.
    auto other = std::make_unique<CTunePage>();
    other->AddChild(NewArea(1).release(), true);
    EXPECT_EQ(Keys().size(), 4u);
    other->RemoveChild(other->GetChild(0), true);
    EXPECT_EQ(Keys().size(), 3u);
}

// Loading reads the stored line in place of the constructed one and enters
// each of its signs that no other bar holds.
TEST_F(AbbreviationAreaTest, LoadingTakesTheStoredLineAndEntersItsFreeSigns)
{
    FakeScoreDocument document;
    QByteArray bytes;
    {
        std::unique_ptr<CAbbreviationArea> stored = NewArea(3);
        AreaTest::AddNotes(stored->GetPlayedStave()->GetBar(1), 3);
        bytes = Store([&](Archive& ar) { ar.WriteObject(stored.get()); }, &document);
    }
    ASSERT_TRUE(g_abbreviationMap.empty());
    std::unique_ptr<CAbbreviationArea> holder = NewArea(1);  // takes 0x0178 first

    std::unique_ptr<CStaveArea> loadedArea = AreaTest::Load<CStaveArea>(bytes, &document);
    auto* loaded = dynamic_cast<CAbbreviationArea*>(loadedArea.get());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetStaveGroupCount(), 1);
    const CStaveGroup* line = loaded->GetStaveGroup(0);
    ASSERT_EQ(line->GetStaveCount(), 2);
    EXPECT_EQ(loaded->GetWrittenStave(), line->GetStave(0));
    EXPECT_EQ(loaded->GetPlayedStave(), line->GetStave(1));
    EXPECT_EQ(line->GetColumnCount(), 3);
    EXPECT_EQ(loaded->GetPlayedStave()->GetBar(1)->GetChildCount(), 3);
    EXPECT_EQ(Store([&](Archive& ar) { ar.WriteObject(loaded); }, &document), bytes);

    EXPECT_EQ(Keys(), (std::vector<AbbreviationType>{0x00A0, 0x00A1, 0x0178}));
    EXPECT_EQ(g_abbreviationMap[0x00A1], loaded->GetPlayedStave()->GetBar(2));
    ASSERT_TRUE(loaded->GetStaveGroup(0)->InsertBar(3));
    EXPECT_EQ(SignOf(loaded->GetWrittenStave()->GetBar(3)), 0x00A2);

    // Its own signs go with it; the sign another area held stays held.
    loadedArea.reset();
    EXPECT_EQ(Keys(), std::vector<AbbreviationType>{0x0178});
    holder.reset();
    EXPECT_TRUE(g_abbreviationMap.empty());
}

TEST_F(AbbreviationAreaTest, ALoadedAreaMustBeOneLineOfTwoStaves)
{
    struct Case {
        int lines, staves;
    };
    const Case cases[] = {{0, 0}, {2, 2}, {1, 1}, {1, 3}, {1, 2}};
    FakeScoreDocument document;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines of " << c.staves);
        CStaveArea shape;
        shape.SetRect(0, 0, 6, 2);
        shape.SetStaveGroupCount(c.lines);
        shape.SetStavesPerGroup(c.staves);
        for (int i = 0; i < c.lines; ++i)
            shape.GetStaveGroup(i)->InsertBar(0);
        const QByteArray bytes = RenameClass(Store([&](Archive& ar) { ar.WriteObject(&shape); }, &document),
                                             "CStaveArea", "CAbbreviationArea");
        ASSERT_FALSE(bytes.isEmpty());
        const int failure = LoadFailure<CPageArea>(bytes, &document);
        if (c.lines == 1 && c.staves == 2)
            EXPECT_EQ(failure, -1);
        else
            EXPECT_EQ(failure, ArchiveException::Generic);
        EXPECT_TRUE(g_abbreviationMap.empty());
    }
}

// A damaged abbreviation area fails to load and takes no sign.
TEST_F(AbbreviationAreaTest, ADamagedRecordFailsAndTakesNoSign)
{
    FakeScoreDocument document;
    QByteArray bytes;
    {
        std::unique_ptr<CAbbreviationArea> stored = NewArea(4);
        bytes = Store([&](Archive& ar) { ar.WriteObject(stored.get()); }, &document);
    }
    for (int n = 0; n < bytes.size(); ++n) {
        EXPECT_THROW(AreaTest::Load<CPageArea>(bytes.left(n), &document), ArchiveException);
        ASSERT_TRUE(g_abbreviationMap.empty()) << n;
    }
    EXPECT_EQ(AreaTest::LoadFailure<CPageArea>(bytes, &document), -1);
}

// ---- Drawing -----------------------------------------------------------------

class AreaPicture : public ::testing::Test {
protected:
    // Ink (a dark pixel) anywhere in the rectangle of page inches.
    static bool InkIn(const QImage& image, const RectF& r)
    {
        for (int y = int(r.y * 100); y < int(r.bottom() * 100); ++y)
            for (int x = int(r.x * 100); x < int(r.right() * 100); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    }

    bool fonts = TestSupport::RegisterBuildFonts();  // before the first glyph owner
    AbbreviationMapScope codes;
};

TEST_F(AreaPicture, AMusicAreaOfTwoLinesAndAnAbbreviationArea)
{
    ASSERT_TRUE(fonts);
    CTunePage page;
    page.SetRect(0, 0, 8.5f, 5.5f);

    auto* music = new CStaveArea;
    music->SetRect(0.4f, 0.4f, 7.7f, 2.6f);
    music->InitLayout();
    ASSERT_EQ(music->GetStaveGroupCount(), 2);
    music->GetStaveGroup(0)->SetBarLineFlags(1, 12, 0);
    music->GetStaveGroup(1)->SetBarLineFlags(4, 0, 2);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k)
            AreaTest::AddNotes(music->GetStaveGroup(i)->GetStave(0)->GetBar(k), 2 + (i + k) % 3);
    page.AddChild(music, true);

    CAbbreviationArea* abbreviations = NewArea(3, 3.3f).release();
    abbreviations->SetRect(0.4f, 3.3f, 7.7f, 1.8f);
    for (int k = 0; k < 3; ++k)
        AreaTest::AddNotes(abbreviations->GetPlayedStave()->GetBar(k), 2 + k);
    page.AddChild(abbreviations, true);

    const QImage image = AreaTest::Picture(page, 8.5f, 5.5f);
    EXPECT_FALSE(TestSupport::SavePicture(image, "music-and-abbreviation-areas").isEmpty());

    // The labels stand in the label column, one in each half.
    const RectF r = abbreviations->m_rect;
    const float column = r.width / 10;
    EXPECT_TRUE(InkIn(image, RectF(r.x, r.y, column, r.height / 2)));
    EXPECT_TRUE(InkIn(image, RectF(r.x, r.y + r.height / 2, column, r.height / 2)));
    // The music area has no label column: its staves start at its edge.
    EXPECT_TRUE(InkIn(image, RectF(music->m_rect.x, music->m_rect.y, 0.05f, music->m_rect.height)));
    // Each written bar shows its sign.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(InkIn(image, abbreviations->GetWrittenStave()->GetBar(k)->GetInnerRect())) << k;
}

}  // namespace
