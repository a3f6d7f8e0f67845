// The quick-start templates made at build time: each holds the page, the
// tunes, parts, lines and bars its name says, and opens from the quick start
// as an untitled score.

#include "AppFixture.h"

#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TimeSig.h"
#include "model/TunePage.h"
#include "platform/Graphics.h"
#include "playback/PlaySequence.h"

#include <QFile>

#include <algorithm>

namespace {

// What each name promises, written from the names.
struct Expected {
    const char* file;
    bool portrait;
    int tunes;
    int parts;             // per tune
    bool secondTimeStart;  // the last part opens on the second time
};
constexpr Expected kTemplates[] = {
    {"2_Parts_Portrait.tqb", true, 1, 2, false},
    {"3x2_Parts_Portrait.tqb", true, 3, 2, false},
    {"4_Parts_Portrait.tqb", true, 1, 4, false},
    {"4_Parts_Start_2ndTime_Portrait.tqb", true, 1, 4, true},
    {"2_Parts_Landscape.tqb", false, 1, 2, false},
    {"3x2_Parts_Landscape.tqb", false, 3, 2, false},
    {"4_Parts_Landscape.tqb", false, 1, 4, false},
    {"4_Parts_Start_2ndTime_Landscape.tqb", false, 1, 4, true},
};
constexpr int kLinesPerPart = 2;
constexpr int kBarsPerLine = 4;

QString BuiltTemplate(const char* name)
{
    return QStringLiteral(TVQ_BUILD_DIR "/templates/") + QLatin1String(name);
}

template <class T> std::vector<T*> AreasOf(const CTunePage& page)
{
    std::vector<T*> areas;
    for (CTVQObj* child : page.GetChildren())
        if (child->IsKindOf(RuntimeClassOf<T>()))
            areas.push_back(static_cast<T*>(child));
    return areas;
}

bool Inside(const RectF& inner, const RectF& r)
{
    constexpr float e = 0.001f;
    return r.x >= inner.x - e && r.y >= inner.y - e && r.right() <= inner.right() + e
        && r.bottom() <= inner.bottom() + e;
}

// Checks one tune's music area: lines, parts by their repeats, bars, ending.
void CheckTune(CStaveArea& area, const Expected& t)
{
    ASSERT_EQ(area.GetStaveGroupCount(), t.parts * kLinesPerPart);
    EXPECT_EQ(area.GetTimeSig().GetType(), CTimeSig::TwoFour);
    int startRepeats = 0, endRepeats = 0;
    for (int i = 0; i < area.GetStaveGroupCount(); ++i) {
        CStaveGroup* line = area.GetStaveGroup(i);
        ASSERT_EQ(line->GetStaveCount(), 1) << "line " << i;
        ASSERT_EQ(line->GetStave(0)->GetBarCount(), kBarsPerLine) << "line " << i;
        ASSERT_EQ(line->GetColumnCount(), kBarsPerLine);
        const bool opensPart = i % kLinesPerPart == 0, closesPart = i % kLinesPerPart == kLinesPerPart - 1;
        const bool opensOnSecondTime = t.secondTimeStart && i == (t.parts - 1) * kLinesPerPart;
        // A part opening on the second time repeats from its second bar.
        EXPECT_EQ(line->GetBarConfig(0)->m_bStartRepeat, opensPart && !opensOnSecondTime) << "line " << i;
        EXPECT_EQ(line->GetBarConfig(1)->m_bStartRepeat, opensOnSecondTime) << "line " << i;
        EXPECT_EQ(line->GetBarConfig(kBarsPerLine - 1)->m_bEndRepeat, closesPart) << "line " << i;
        for (int k = 0; k < kBarsPerLine; ++k) {
            startRepeats += line->GetBarConfig(k)->m_bStartRepeat;
            endRepeats += line->GetBarConfig(k)->m_bEndRepeat;
        }
    }
    EXPECT_EQ(endRepeats, t.parts);
    EXPECT_EQ(startRepeats, t.parts);

    if (!t.secondTimeStart) {
        EXPECT_TRUE(area.GetRepeatTimings().empty());
        return;
    }
    // First time: the last bar of the third part; second time: the first
    // bar of the fourth, on the next line.
    ASSERT_EQ(area.GetRepeatTimings().size(), 1u);
    const CRepeatTiming* ending = area.GetRepeatTimings()[0];
    const int closing = (t.parts - 1) * kLinesPerPart - 1;
    EXPECT_EQ(ending->m_nFirstLine, closing);
    EXPECT_EQ(ending->m_nSplitLine, closing + 1);
    EXPECT_EQ(ending->m_nLastLine, closing + 1);
    EXPECT_LT(ending->m_fStart, ending->m_fEnd + 1.0f);
    CBarEx* firstTime = area.GetStaveGroup(closing)->GetStave(0)->GetBar(kBarsPerLine - 1);
    CBarEx* secondTime = area.GetStaveGroup(closing + 1)->GetStave(0)->GetBar(0);
    EXPECT_EQ(firstTime->m_pRepeatTiming, ending);
    EXPECT_EQ(firstTime->GetConfig()->m_nMarkerNumber, 1);
    EXPECT_EQ(secondTime->GetConfig()->m_nMarkerNumber, 2);
}

TEST(TemplatesTest, EachTemplateHoldsThePageTunesPartsLinesAndBarsItsNameSays)
{
    for (const Expected& t : kTemplates) {
        SCOPED_TRACE(t.file);
        CTalvaskerrProDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(BuiltTemplate(t.file)));

        EXPECT_FLOAT_EQ(doc.m_fPaperWidth, t.portrait ? CTalvaskerrProDoc::kA4Short : CTalvaskerrProDoc::kA4Long);
        EXPECT_FLOAT_EQ(doc.m_fPaperHeight, t.portrait ? CTalvaskerrProDoc::kA4Long : CTalvaskerrProDoc::kA4Short);
        ASSERT_EQ(doc.GetPageCount(), 1);
        const CTunePage& page = *doc.GetPages()[0];
        const RectF inner = page.GetInnerRect();

        // A header per tune: type, title and composer, left to right.
        const auto texts = AreasOf<CTextArea>(page);
        ASSERT_EQ(texts.size(), size_t(3 * t.tunes));
        for (int tune = 0; tune < t.tunes; ++tune) {
            const CTextArea* type = texts[size_t(3 * tune)];
            const CTextArea* title = texts[size_t(3 * tune + 1)];
            const CTextArea* composer = texts[size_t(3 * tune + 2)];
            EXPECT_EQ(type->GetText(), QStringLiteral("Type"));
            EXPECT_EQ(title->GetText(), QStringLiteral("Title"));
            EXPECT_EQ(composer->GetText(), QStringLiteral("Composer"));
            EXPECT_LT(type->m_rect.x, title->m_rect.x);
            EXPECT_LT(title->m_rect.x, composer->m_rect.x);
            EXPECT_EQ(title->m_nAlignment, uint32_t(InPlaceEdit::Centre));
            // Each box holds a line of its text whole, tails and all.
            for (const CTextArea* text : {type, title, composer}) {
                const RectF line = Graphics::MeasureString(text->GetText(), text->DrawingFont(), text->EmSize(1.0f));
                EXPECT_LE(line.height, text->GetInnerRect().height) << text->GetText().toStdString();
            }
        }

        const auto tunes = AreasOf<CStaveArea>(page);
        ASSERT_EQ(tunes.size(), size_t(t.tunes));
        float below = inner.y;
        for (size_t i = 0; i < tunes.size(); ++i) {
            SCOPED_TRACE(i);
            CheckTune(*tunes[i], t);
            // Each tune lies under its own header, on the page.
            EXPECT_GT(tunes[i]->m_rect.y, texts[3 * i + 1]->m_rect.bottom() - 0.001f);
            EXPECT_GE(tunes[i]->m_rect.y, below - 0.001f);
            below = tunes[i]->m_rect.bottom();
            // Each line has the room a stave needs.
            EXPECT_GE(tunes[i]->m_rect.height / float(t.parts * kLinesPerPart), CStaveArea::kMinHeightPerStave);
        }
        for (CTVQObj* child : page.GetChildren())
            EXPECT_TRUE(Inside(inner, child->m_rect)) << child->GetRuntimeClass()->name;
    }
}

TEST(TemplatesTest, EachTemplatePlaysItsPartsAsItsRepeatSignsAndEndingsShow)
{
    // Bars numbered from 0 through a tune of 8-bar parts: every part plays
    // twice; where the last part starts on the second time, the third part's
    // last bar is its first time, the fourth part's first bar its second
    // time, and the fourth part repeats from its second bar.
    const int bars = kLinesPerPart * kBarsPerLine;
    auto twice = [](std::vector<int>& order, int from, int to) {
        for (int pass = 0; pass < 2; ++pass)
            for (int b = from; b < to; ++b)
                order.push_back(b);
    };
    for (const Expected& t : kTemplates) {
        SCOPED_TRACE(t.file);
        CTalvaskerrProDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(BuiltTemplate(t.file)));
        const auto tunes = AreasOf<CStaveArea>(*doc.GetPages()[0]);
        // One crotchet in every bar of the first tune, the bars in order.
        std::vector<CNoteEx*> notes;
        for (int i = 0; i < tunes[0]->GetStaveGroupCount(); ++i) {
            for (int k = 0; k < kBarsPerLine; ++k) {
                CBarEx* bar = tunes[0]->GetStaveGroup(i)->GetStave(0)->GetBar(k);
                auto* note = new CNoteEx(CNoteEx::Crotchet);
                const RectF inner = bar->GetInnerRect();
                note->SetRect(RectF(inner.x + inner.width / 2.0f, bar->GetRect().y, 0.12f, bar->GetRect().height));
                bar->AddChildSortedByX(note);
                notes.push_back(note);
            }
        }
        std::vector<int> expected;
        if (!t.secondTimeStart) {
            for (int part = 0; part < t.parts; ++part)
                twice(expected, part * bars, (part + 1) * bars);
        } else {
            const int third = (t.parts - 2) * bars, fourth = (t.parts - 1) * bars;
            for (int part = 0; part + 2 < t.parts; ++part)
                twice(expected, part * bars, (part + 1) * bars);
            for (int b = third; b < fourth; ++b)
                expected.push_back(b);
            for (int b = third; b < fourth - 1; ++b)
                expected.push_back(b);
            expected.push_back(fourth);
            twice(expected, fourth + 1, fourth + bars);
        }

        CPlaySequence sequence(&doc);
        sequence.Build(nullptr);
        std::vector<int> played;
        for (const CNoteSample* record : sequence.GetPlayingArray(0))
            played.push_back(int(std::find(notes.begin(), notes.end(), record->m_pNote) - notes.begin()));
        EXPECT_EQ(played, expected);
    }
}

}  // namespace
