// A part inserted with Music Properties in the running program, on lines
// whose bar widths were dragged: its bars take their columns' places, so
// that its bar lines stand under the other parts', and it is saved so.

#include "OpenScoreFixture.h"

#include "document/CommandIds.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "view/Selection.h"
#include "view/StaveAreaProperties.h"

#include <cmath>

namespace {

using InsertPartTest = OpenScoreTest;

// Each part's bars (left edge and width) line by line.
std::vector<std::vector<std::pair<float, float>>> BarsOfPart(const CStaveArea& music, int part)
{
    std::vector<std::vector<std::pair<float, float>>> lines;
    for (int i = 0; i < music.GetStaveGroupCount(); ++i) {
        const CStave* stave = music.GetStaveGroup(i)->GetStave(part);
        lines.emplace_back();
        for (int k = 0; stave && k < stave->GetBarCount(); ++k)
            lines.back().emplace_back(stave->GetBar(k)->m_rect.x, stave->GetBar(k)->m_rect.width);
    }
    return lines;
}

void ExpectSameBars(const std::vector<std::vector<std::pair<float, float>>>& bars,
                    const std::vector<std::vector<std::pair<float, float>>>& expected)
{
    ASSERT_EQ(bars.size(), expected.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        ASSERT_EQ(bars[i].size(), expected[i].size()) << "line " << i;
        for (size_t k = 0; k < bars[i].size(); ++k) {
            EXPECT_NEAR(bars[i][k].first, expected[i][k].first, 1e-4f) << "line " << i << ", bar " << k;
            EXPECT_NEAR(bars[i][k].second, expected[i][k].second, 1e-4f) << "line " << i << ", bar " << k;
        }
    }
}

// The widths of a line's bars as parts of the line's width.
std::vector<std::vector<float>> Shares(const std::vector<std::vector<std::pair<float, float>>>& bars)
{
    std::vector<std::vector<float>> shares;
    for (const auto& line : bars) {
        float total = 0.0f;
        for (const auto& bar : line)
            total += bar.second;
        shares.emplace_back();
        for (const auto& bar : line)
            shares.back().push_back(std::round(bar.second / total * 1000.0f) / 1000.0f);
    }
    return shares;
}

TEST_F(InsertPartTest, ANewPartsBarsStandUnderTheOtherPartsBarsAndAreSavedSo)
{
    OpenScore(QStringLiteral("Parts.tqb"));
    ASSERT_EQ(Music()->GetStaveGroupCount(), 2);
    // A bar line dragged on each line, one to the left and one to the right.
    for (const auto& [line, bar, by] : {std::tuple{0, 1, -0.5f}, std::tuple{1, 2, 0.4f}}) {
        const RectF r = Music()->GetStaveGroup(line)->GetStave(0)->GetBar(bar)->m_rect;
        const float y = r.y + r.height / 2.0f;
        Drag(At(r.x + 0.015f, y), At(r.x + by, y));
        ASSERT_NEAR(Music()->GetStaveGroup(line)->GetStave(0)->GetBar(bar)->m_rect.x, r.x + by, 0.02f);
    }
    const auto dragged = BarsOfPart(*Music(), 0);

    const RectF first = Bar(1)->m_rect;
    Click(At(first.x + first.width / 2.0f, first.y + 0.02f));  // above the top line: the area
    ASSERT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{Music()});
    ui().AnswerDialog([&](ModalDialog& modal) {
        auto& dialog = dynamic_cast<CStaveAreaProperties&>(modal);
        return dialog.RunScript([&] {
            ui().AnswerMessageBox(IDOK);
            EXPECT_TRUE(dialog.ClickButton(CStaveAreaProperties::IDC_INSERT_PART));
            dialog.ClickButton(IDOK);
        });
    });
    ASSERT_TRUE(Command(ID_EDIT_PROPERTIES));
    ASSERT_EQ(Music()->GetStavesPerGroup(), 2);
    // The first part, now half as high, keeps its bars' shares of the line.
    const auto columns = BarsOfPart(*Music(), 0);
    EXPECT_EQ(Shares(columns), Shares(dragged));
    ExpectSameBars(BarsOfPart(*Music(), 1), columns);

    ASSERT_TRUE(Command(ID_FILE_SAVE));
    CTalvaskerrProDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(Doc()->GetPathName()));
    const auto* music = dynamic_cast<const CStaveArea*>(reopened.GetPages()[0]->GetChild(0));
    ASSERT_NE(music, nullptr);
    ExpectSameBars(BarsOfPart(*music, 1), columns);
}

}  // namespace
