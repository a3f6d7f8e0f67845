// A line of music: stacking its staves, inserting and deleting bar columns,
// moving bar lines, bar-line codes, and its record with the shared bar
// configurations, including damaged files.

#include "AreaTestSupport.h"
#include "BarTestSupport.h"

#include "common/FakeActiveView.h"
#include "model/ScoreClasses.h"
#include "model/TieEx.h"
#include "platform/Archive.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Collects the configuration of the bar at the given column from each stave, in stave order; every
// stave must have a bar at that column, since GetBar's result is dereferenced without a check.
std::vector<CBarConfig*> ColumnConfigs(const CStaveGroup& line, int column)
{
    std::vector<CBarConfig*> out;
    for (int i = 0; i < line.GetStaveCount(); ++i)
        out.push_back(line.GetStave(i)->GetBar(column)->GetConfig());
    return out;
}

// Every stave has a bar per column, holding the column's configuration.
void ExpectColumnsInStep(const CStaveGroup& line)
{
    // Bar counts are asserted first, and ASSERT_EQ returns from this void helper on failure, so
    // the loop below never asks a stave for a bar it lacks.
    for (int i = 0; i < line.GetStaveCount(); ++i)
        ASSERT_EQ(line.GetStave(i)->GetBarCount(), line.GetColumnCount()) << "stave " << i;
    // Pointers are compared, not values: each stave's bar in column k must hold the very object
    // the line lists for k.
    for (int k = 0; k < line.GetColumnCount(); ++k)
        for (CBarConfig* config : ColumnConfigs(line, k))
            EXPECT_EQ(config, line.GetBarConfig(k)) << "column " << k;
}

TEST(StaveGroupLayout, SpacingPadsAboveAndBelowTheStackedStaves)
{
    CStaveGroup line;
    line.m_nSpacing = 25;
    line.SetStaveCount(3);
    // Worked numbers: a spacing of 25 gives each margin 25 / 100 × 3 / 3 = 0.25 on a height of 3.
    // That leaves 2.5 for three staves, each 0.8333 high, with stave i at y = 2 + 0.25 + i ×
    // 0.8333.
    line.SetRect(1.0f, 2.0f, 6.0f, 3.0f);
    EXPECT_FLOAT_EQ(line.m_fMarginTop, 0.25f);
    EXPECT_FLOAT_EQ(line.m_fMarginBottom, 0.25f);
    for (int i = 0; i < 3; ++i) {
        const RectF r = line.GetStave(i)->m_rect;
        EXPECT_FLOAT_EQ(r.height, 2.5f / 3) << i;
        EXPECT_FLOAT_EQ(r.y, 2.25f + float(i) * 2.5f / 3) << i;
        EXPECT_EQ(r.x, 1.0f);
        EXPECT_EQ(r.width, 6.0f);
    }
    // Removing a stave re-stacks the others.
    line.SetStaveCount(2);
    // The margins stay 0.25, so the two remaining staves split 2.5 and are 1.25 high each.
    EXPECT_FLOAT_EQ(line.GetStave(1)->m_rect.height, 1.25f);
}

class StaveGroupColumns : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.SetRect(0, 0, 8, 4);
        // AddLine takes the stave count and then the column count, as the counts checked below
        // show: 3 staves of 4 columns.
        line = area.AddLine(3, 4);
    }

    TestMusicArea area;
    CStaveGroup* line = nullptr;
};

TEST_F(StaveGroupColumns, InsertingAColumnSharesOneNewConfiguration)
{
    ExpectColumnsInStep(*line);
    const std::vector<CBarConfig*> before = line->GetBarConfigs();

    // Inserting at 0 puts the new column before the old first one, so the old column 0's
    // configuration moves to index 1.
    ASSERT_TRUE(line->InsertBar(0));
    ExpectColumnsInStep(*line);
    EXPECT_EQ(line->GetColumnCount(), 5);
    EXPECT_EQ(line->GetBarConfig(1), before[0]);
    const CBarConfig* fresh = line->GetBarConfig(0);
    // The new column's configuration has every flag off, marker 0 and time signature None.
    EXPECT_FALSE(fresh->m_bStartRepeat || fresh->m_bEndRepeat || fresh->m_bStartDoubleLine
                 || fresh->m_bEndDoubleLine || fresh->m_nMarkerNumber);
    EXPECT_EQ(fresh->m_timeSig.GetType(), CTimeSig::None);

    // After the first insert there are 5 columns, so index 5 appends: the old last configuration
    // stays at 4 and the new one goes to 5.
    ASSERT_TRUE(line->InsertBar(5));  // at the column count: appended
    ExpectColumnsInStep(*line);
    EXPECT_EQ(line->GetBarConfig(4), before[3]);

    // With 6 columns, index 7 and index -1 are out of range, so both calls answer false and add
    // nothing.
    EXPECT_FALSE(line->InsertBar(7));
    EXPECT_FALSE(line->InsertBar(-1));
    EXPECT_EQ(line->GetColumnCount(), 6);
}

TEST_F(StaveGroupColumns, DeletingAColumnButNeverTheLast)
{
    const std::vector<CBarConfig*> before = line->GetBarConfigs();
    // Column 1 goes from every stave at once, and the other configurations keep their order.
    line->DeleteBar(1, false);
    ExpectColumnsInStep(*line);
    EXPECT_EQ(line->GetBarConfigs(), (std::vector<CBarConfig*>{before[0], before[2], before[3]}));

    // Index 3 now equals the column count of 3, so this call and the one with -1 remove nothing.
    line->DeleteBar(3, false);
    line->DeleteBar(-1, false);
    EXPECT_EQ(line->GetColumnCount(), 3);
    // Three deletes of column 0 starting from 3 columns leave 1, because the last column is kept.
    line->DeleteBar(0, false);
    line->DeleteBar(0, false);
    line->DeleteBar(0, false);
    EXPECT_EQ(line->GetColumnCount(), 1);
    ExpectColumnsInStep(*line);
    EXPECT_EQ(area.spacing, 25);  // without relayout the spacing stays
}

// Deleting with relayout re-stacks every line of the area with spacing 35,
// also when nothing was deleted.
TEST_F(StaveGroupColumns, RelayoutSetsSpacing35InTheAreaAndEveryLine)
{
    // The two lines get different spacings first, so the overwrite to 35 shows in both.
    CStaveGroup* other = area.AddLine(1, 1);
    other->m_nSpacing = 10;
    line->m_nSpacing = 50;
    // The relayout happens even though the line's only column was kept.
    other->DeleteBar(0, true);  // its only column: kept
    EXPECT_EQ(other->GetColumnCount(), 1);
    EXPECT_EQ(area.spacing, 35);
    for (CStaveGroup* g : {line, other}) {
        EXPECT_EQ(g->m_nSpacing, 35);
        EXPECT_FLOAT_EQ(g->m_fMarginTop, 0.35f * g->m_rect.height / 3);
    }

    // A line outside any area just deletes.
    CStaveGroup loose;
    // A fresh line starts with no columns, so the two inserts give it two, and the relayout delete
    // leaves one without touching the spacing, which stays 0.
    loose.SetStaveCount(1);
    loose.InsertBar(0);
    loose.InsertBar(0);
    loose.DeleteBar(0, true);
    EXPECT_EQ(loose.GetColumnCount(), 1);
    EXPECT_EQ(loose.m_nSpacing, 0);
}

// The first column of the first line carries the time signature that opens
// the tune: deleting it hands the signature, whole, to the new first column.
TEST_F(StaveGroupColumns, DeletingTheFirstColumnMovesItsTimeSignature)
{
    CTimeSig& opening = line->GetBarConfig(0)->m_timeSig;
    // Column 0 holds Custom 7/16 and column 1 holds ThreeFour. After the delete, the former column
    // 1 carries Custom 7/16 whole, and its own ThreeFour is gone.
    opening.SetCustomNumerator(7);
    opening.SetCustomDenominator(16);
    opening.SetType(CTimeSig::Custom);
    line->GetBarConfig(1)->m_timeSig.SetType(CTimeSig::ThreeFour);
    line->DeleteBar(0, true);
    const CTimeSig& moved = line->GetBarConfig(0)->m_timeSig;
    EXPECT_EQ(moved.GetType(), CTimeSig::Custom);
    EXPECT_EQ(moved.GetBeatsPerBar(), 7);
    EXPECT_EQ(moved.GetBeatUnit(), 16);

    // A first column without a change clears the next one's.
    line->GetBarConfig(1)->m_timeSig.SetType(CTimeSig::SixEight);
    line->GetBarConfig(0)->m_timeSig.SetType(CTimeSig::None);
    // The handed-over value is None, so the SixEight in the former column 1 is lost.
    line->DeleteBar(0, false);
    EXPECT_EQ(line->GetBarConfig(0)->m_timeSig.GetType(), CTimeSig::None);

    // Not on a later line.
    CStaveGroup* second = area.AddLine(1, 2);
    // The first column of a second line is not the tune's opening, so its TwoFour goes with it.
    // The former column 1 keeps its own None.
    second->GetBarConfig(0)->m_timeSig.SetType(CTimeSig::TwoFour);
    second->DeleteBar(0, false);
    EXPECT_EQ(second->GetBarConfig(0)->m_timeSig.GetType(), CTimeSig::None);
}

TEST_F(StaveGroupColumns, AddedStavesGetABarPerColumn)
{
    // Appending a fifth column first means the added stave must receive 5 bars, one for each
    // configuration.
    line->InsertBar(4);
    line->SetStaveCount(4);
    ASSERT_EQ(line->GetStaveCount(), 4);
    ExpectColumnsInStep(*line);
    EXPECT_EQ(line->GetColumnCount(), 5);
    // The new stave's bars are laid out across its inner width.
    const CStave* added = line->GetStave(3);
    const RectF inner = added->GetInnerRect();
    // The added stave's last bar ends exactly at the stave's inner right edge.
    EXPECT_FLOAT_EQ(added->GetBar(4)->m_rect.x + added->GetBar(4)->m_rect.width, inner.x + inner.width);

    // Removing staves leaves the column count unchanged.
    line->SetStaveCount(1);
    EXPECT_EQ(line->GetStaveCount(), 1);
    EXPECT_EQ(line->GetColumnCount(), 5);
}

TEST_F(StaveGroupColumns, DraggingABarLine)
{
    FakeActiveView view;
    ActiveViewScope scope(&view);
    // The bar grabbed is column 2 of the middle stave. Moving its start line moves the line
    // between columns 1 and 2 in all three staves.
    CBarEx* grabbed = line->GetStave(1)->GetBar(2);
    const RectF p = line->GetStave(0)->GetBar(1)->m_rect;
    const RectF b = line->GetStave(0)->GetBar(2)->m_rect;

    // Either neighbour 0.5 inch wide or narrower: refused in every stave.
    for (float x : {p.x + 0.5f, p.x + 0.3f, b.x + b.width - 0.5f, b.x + b.width + 1.0f}) {
        line->MoveBarLineEx(grabbed, PointF(x, 0));
        for (int i = 0; i < 3; ++i) {
            const RectF prev = line->GetStave(i)->GetBar(1)->m_rect;
            const RectF bar = line->GetStave(i)->GetBar(2)->m_rect;
            EXPECT_EQ(RectF(prev.x, 0, prev.width, 0), RectF(p.x, 0, p.width, 0)) << x;
            EXPECT_EQ(RectF(bar.x, 0, bar.width, 0), RectF(b.x, 0, b.width, 0)) << x;
        }
    }
    EXPECT_TRUE(view.invalidated.empty());

    // A width of 0.6 for column 1 is accepted. Column 2 starts at x and keeps its right edge, and
    // view.invalidated becomes non-empty.
    const float x = p.x + 0.6f;
    line->MoveBarLineEx(grabbed, PointF(x, 0));
    for (int i = 0; i < 3; ++i) {
        const CStave* stave = line->GetStave(i);
        EXPECT_EQ(stave->GetBar(1)->m_rect.x, p.x);
        EXPECT_FLOAT_EQ(stave->GetBar(1)->m_rect.width, 0.6f);
        EXPECT_EQ(stave->GetBar(2)->m_rect.x, x);
        EXPECT_FLOAT_EQ(stave->GetBar(2)->m_rect.x + stave->GetBar(2)->m_rect.width, b.x + b.width);
    }
    EXPECT_FALSE(view.invalidated.empty());
    // The first bar has no start line to grab.
    line->MoveBarLineEx(line->GetStave(0)->GetBar(0), PointF(0.1f, 0));
    EXPECT_EQ(line->GetStave(0)->GetBar(1)->m_rect.x, p.x);
}

TEST_F(StaveGroupColumns, SettingAColumnWidth)
{
    const RectF p = line->GetStave(0)->GetBar(2)->m_rect;
    const RectF b = line->GetStave(0)->GetBar(3)->m_rect;
    const float right = b.x + b.width;
    // The width of column 3 becomes 1.0 while its right edge stays put, so it starts at right -
    // 1.0, where column 2 now ends.
    line->MoveBarLine(3, 1.0f);
    for (int i = 0; i < 3; ++i) {
        const CStave* stave = line->GetStave(i);
        EXPECT_FLOAT_EQ(stave->GetBar(3)->m_rect.x, right - 1.0f);
        EXPECT_FLOAT_EQ(stave->GetBar(3)->m_rect.width, 1.0f);
        EXPECT_FLOAT_EQ(stave->GetBar(2)->m_rect.x + stave->GetBar(2)->m_rect.width, right - 1.0f);
    }
    // 0.1 inch or narrower on either side, or no bar before: refused.
    const RectF now = line->GetStave(0)->GetBar(3)->m_rect;
    // The refused calls are, in order: 0.1 wide exactly; a width that would leave column 2 exactly
    // 0.1 wide; column 0, which has no bar before it; and column 4, which does not exist.
    line->MoveBarLine(3, 0.1f);
    line->MoveBarLine(3, right - p.x - 0.1f);
    line->MoveBarLine(0, 1.0f);
    line->MoveBarLine(4, 1.0f);
    EXPECT_EQ(line->GetStave(0)->GetBar(3)->m_rect, now);
    EXPECT_EQ(line->GetStave(0)->GetBar(0)->m_rect.x, line->GetStave(0)->GetInnerRect().x);

    // Just over 0.1 inch is taken, and both bars are redrawn.
    FakeActiveView view;
    ActiveViewScope scope(&view);
    line->MoveBarLine(3, 0.15f);
    EXPECT_FLOAT_EQ(line->GetStave(2)->GetBar(3)->m_rect.width, 0.15f);
    // The move is accepted, and 6 invalidations follow: two bars in each of three staves.
    EXPECT_EQ(view.invalidated.size(), 6u);
}

TEST(StaveGroupBarLines, CodesSetAColumnsFlags)
{
    CStaveGroup line;
    // The two inserts give two columns. The first argument to SetBarLineFlags counts from 1, so 2
    // addresses configuration 1.
    line.InsertBar(0);
    line.InsertBar(1);
    CBarConfig* config = line.GetBarConfig(1);
    // Each step starts from the flags left by the step before it. Start code 13 sets the double
    // line and clears the repeat; start 12 does the reverse. End code 3 sets the double line and
    // clears the repeat; end 2 does the reverse. Start 0 leaves the start flags as they were.
    const struct {
        int start, end;
        bool startRepeat, startDouble, endRepeat, endDouble;
    } steps[] = {
        {13, 3, false, true, false, true},
        {12, 0, true, false, false, true},  // 12 replaces the double line
        {0, 2, true, false, true, false},
        {1, 4, true, false, true, false},   // other codes change nothing
        {13, 3, false, true, false, true},
    };
    for (const auto& step : steps) {
        line.SetBarLineFlags(2, step.start, step.end);
        EXPECT_EQ(config->m_bStartRepeat, step.startRepeat) << step.start << "/" << step.end;
        EXPECT_EQ(config->m_bStartDoubleLine, step.startDouble) << step.start << "/" << step.end;
        EXPECT_EQ(config->m_bEndRepeat, step.endRepeat) << step.start << "/" << step.end;
        EXPECT_EQ(config->m_bEndDoubleLine, step.endDouble) << step.start << "/" << step.end;
    }
    // Column numbers 0 and 3 fall outside 1..2 for a two-column line, so configuration 0 stays
    // unset.
    line.SetBarLineFlags(0, 12, 2);
    line.SetBarLineFlags(3, 12, 2);
    EXPECT_FALSE(line.GetBarConfig(0)->m_bStartRepeat);
}

// ---- Records -------------------------------------------------------------

using AreaTest::Store;

std::vector<std::unique_ptr<CStaveGroup>> LoadLines(QByteArray data, int count)
{
    // The data is taken by value because QBuffer needs a non-const array to wrap.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Load, &ScoreClassRegistry());
    std::vector<std::unique_ptr<CStaveGroup>> lines;
    // Lines are read in the order they were written. An ArchiveException from a read or from the
    // final shared-object check reaches the caller, which the damaged-file test relies on.
    for (int i = 0; i < count; ++i)
        lines.push_back(ar.ReadOwned<CStaveGroup>());
    ar.RequireAllSharedClaimed();
    return lines;
}

TEST(BarConfigRecord, FlagsAfterTheTimeSignatureInTheirOrder)
{
    CBarConfig config;
    config.m_bEndDoubleLine = true;
    config.m_bStartRepeat = true;
    config.m_nMarkerNumber = 2;
    config.m_timeSig.SetType(CTimeSig::NineEight);
    const QByteArray timeSig = Store([&](Archive& ar) { config.m_timeSig.Serialize(ar); });
    const QByteArray record = Store([&](Archive& ar) { config.Serialize(ar); });
    // Five bytes follow the time signature: end double line, end repeat, start double line, start
    // repeat, marker. Here that is 1, 0, 0, 1, 2.
    ASSERT_EQ(record.size(), timeSig.size() + 5);
    EXPECT_EQ(record.left(timeSig.size()), timeSig);
    EXPECT_EQ(record.right(5), QByteArray("\x01\x00\x00\x01\x02", 5));

    // The play-only export keeps its own fixed order.
    FakeScoreDocument exporting;
    exporting.exporting = true;
    const QByteArray exported = Store([&](Archive& ar) { config.Serialize(ar); }, &exporting);
    // The export writes the marker first and then the same four flags in the same order.
    EXPECT_EQ(exported.right(5), QByteArray("\x02\x01\x00\x00\x01", 5));

    // Any non-zero byte reads as set; the marker as it is.
    QByteArray data = record;
    // Byte 7 in the end-repeat slot reads as set, the zeros read as clear, and the marker reads as
    // 9.
    data.replace(data.size() - 5, 5, QByteArray("\x00\x07\x00\x00\x09", 5));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Load, &ScoreClassRegistry());
    CBarConfig loaded;
    loaded.Serialize(ar);
    EXPECT_EQ(loaded.m_timeSig.GetType(), CTimeSig::NineEight);
    EXPECT_FALSE(loaded.m_bEndDoubleLine);
    EXPECT_TRUE(loaded.m_bEndRepeat);
    EXPECT_FALSE(loaded.m_bStartDoubleLine);
    EXPECT_FALSE(loaded.m_bStartRepeat);
    EXPECT_EQ(loaded.m_nMarkerNumber, 9);
}

int Occurrences(const QByteArray& data, const QByteArray& part)
{
    int n = 0;
    // The search resumes one byte past the previous match, so overlapping matches are counted too.
    for (qsizetype at = data.indexOf(part); at >= 0; at = data.indexOf(part, at + 1))
        ++n;
    return n;
}

// Three staves of four bars write four configuration records, each by the
// first bar that meets it; the other bars and the line's list refer back.
TEST(StaveGroupRecord, ConfigurationsAreWrittenOnceAndSharedAgain)
{
    TestMusicArea area;
    area.SetRect(0, 0, 8, 3);
    CStaveGroup* line = area.AddLine(3, 4, 3.0f);
    for (int k = 0; k < 4; ++k) {
        line->GetBarConfig(k)->m_nMarkerNumber = uint8_t(k + 1);
        line->GetBarConfig(k)->m_timeSig.SetType(CTimeSig::TwoFour + k);
    }
    // Code 12 sets configuration 1's start repeat and code 3 its end double line; both are checked
    // after loading.
    line->SetBarLineFlags(2, 12, 3);
    const QByteArray data = Store([&](Archive& ar) { ar.WriteObject(line); });
    for (int k = 0; k < 4; ++k) {
        const QByteArray record = Store([&](Archive& ar) { line->GetBarConfig(k)->Serialize(ar); });
        // Each of the four configuration records appears exactly once among the bytes written for
        // the whole line.
        EXPECT_EQ(Occurrences(data, record), 1) << "column " << k;
    }
    // The class name is written once; later objects of that class refer back to it.
    EXPECT_EQ(Occurrences(data, "CBarConfig"), 1);

    auto lines = LoadLines(data, 1);
    const CStaveGroup& loaded = *lines[0];
    ASSERT_EQ(loaded.GetColumnCount(), 4);
    ASSERT_EQ(loaded.GetStaveCount(), 3);
    ExpectColumnsInStep(loaded);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(loaded.GetBarConfig(k)->m_nMarkerNumber, k + 1);
        EXPECT_EQ(loaded.GetBarConfig(k)->m_timeSig.GetType(), CTimeSig::TwoFour + k);
    }
    EXPECT_TRUE(loaded.GetBarConfig(1)->m_bStartRepeat);
    EXPECT_TRUE(loaded.GetBarConfig(1)->m_bEndDoubleLine);
    EXPECT_EQ(loaded.m_nSpacing, 0);  // not stored
    // Bar rectangles survive the round trip unchanged.
    EXPECT_EQ(loaded.GetStave(2)->GetBar(3)->m_rect, line->GetStave(2)->GetBar(3)->m_rect);
}

// A bar whose configuration slot holds what a bar may not use.
class ForgedBar : public CBarEx {
public:
    explicit ForgedBar(const Serializable* s) : slot(s) {}
    // Writes the CGraphObjContainer part, then whatever slot points to where a bar's configuration
    // goes, then a zero uint32.
    void Serialize(Archive& ar) override
    {
        CGraphObjContainer::Serialize(ar);
        ar.WriteObject(slot);
        ar << uint32_t(0);
    }
    const Serializable* slot;
};

// A line of one stave with one good bar and one forged bar after it.
std::unique_ptr<CStaveGroup> LineWithForgedBar(const Serializable* slot)
{
    auto line = std::make_unique<CStaveGroup>();
    line->SetStaveCount(1);
    // The inserted column gives the stave one good bar with its configuration. The forged bar is
    // then added as a second child that has no column of its own.
    line->InsertBar(0);
    line->GetStave(0)->AddChild(new ForgedBar(slot), false);
    return line;
}

// A damaged file is refused as a whole; nothing is rebuilt.
TEST(StaveGroupRecord, RefusesBarsWithConfigurationsNotOfTheirLine)
{
    CBarConfig stray;
    CTieEx tie;
    auto first = LineWithForgedBar(nullptr);
    // With its forged bar removed, first is a valid one-column line, and its configuration serves
    // as the other line's configuration below.
    first->GetStave(0)->RemoveChild(first->GetStave(0)->GetBar(1), true);
    const struct {
        const char* what;
        const Serializable* slot;
    } cases[] = {
        {"no configuration", nullptr},
        {"another class", &tie},
        {"an object of another class read before", nullptr},  // the stave, below
        {"a configuration no line holds", &stray},
        {"a configuration of another line", first->GetBarConfig(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto line = LineWithForgedBar(c.slot);
        // For the "before" case the slot points at the line's own stave, an object the archive
        // reads ahead of that stave's bars.
        if (c.slot == nullptr && std::string(c.what).find("before") != std::string::npos)
            static_cast<ForgedBar*>(line->GetStave(0)->GetBar(1))->slot = line->GetStave(0);
        const QByteArray data = Store([&](Archive& ar) {
            // first is written ahead of line every time, so its configuration is already read when
            // the forged slot refers to it.
            ar.WriteObject(first.get());
            ar.WriteObject(line.get());
        });
        // A single forged bar makes loading both lines throw; no line is returned.
        EXPECT_THROW(LoadLines(data, 2), ArchiveException);
    }
    // The same two lines without forgery load.
    auto good = LineWithForgedBar(nullptr);
    good->GetStave(0)->RemoveChild(good->GetStave(0)->GetBar(1), true);
    const QByteArray data = Store([&](Archive& ar) {
        ar.WriteObject(first.get());
        ar.WriteObject(good.get());
    });
    // Without forgery the same pair of records loads as two lines.
    EXPECT_EQ(LoadLines(data, 2).size(), 2u);
}

}  // namespace
