// A BWW tune imported in the running program: the Import BWW command, the
// file chosen in its dialog, the tune laid out by the new score's own view at
// its first paint. Checked against the file's own text.

#include "RealAppFixture.h"
#include "common/TestSupport.h"

#include "app/RibbonSlider.h"
#include "document/CommandIds.h"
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
#include "model/TimeSig.h"
#include "model/TunePage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

class ImportTuneTest : public RealAppTest {
protected:
    // Every bar of the score, line after line.
    std::vector<CBarEx*> Bars() const
    {
        std::vector<CBarEx*> bars;
        for (CTunePage* page : Doc()->GetPages())
            for (CTVQObj* child : page->GetChildren())
                if (auto* area = dynamic_cast<CStaveArea*>(child))
                    for (int l = 0; l < area->GetStaveGroupCount(); ++l)
                        if (CStave* stave = area->GetStaveGroup(l)->GetStave(0))
                            for (int b = 0; b < stave->GetBarCount(); ++b)
                                bars.push_back(stave->GetBar(b));
        return bars;
    }
    // What the bar spaces (notes, movements, beamed notes), left to right.
    static std::vector<CTVQObj*> Items(CBarEx* bar)
    {
        std::vector<CTVQObj*> items;
        for (CTVQObj* child : bar->GetChildren()) {
            if (dynamic_cast<CNoteEx*>(child) || dynamic_cast<CFixedNoteGroup*>(child))
                items.push_back(child);
            else if (auto* group = dynamic_cast<CNoteGroupEx*>(child))
                items.insert(items.end(), group->GetChildren().begin(), group->GetChildren().end());
        }
        std::sort(items.begin(), items.end(), [](CTVQObj* a, CTVQObj* b) { return a->GetRect().x < b->GetRect().x; });
        return items;
    }
    static int MelodyNotes(CBarEx* bar)
    {
        int count = 0;
        for (CTVQObj* item : Items(bar))
            if (auto* note = dynamic_cast<CNoteEx*>(item); note && note->m_nType < CNoteEx::Gracenote)
                ++count;
        return count;
    }
};

// Andy Renwick's Ferret: its texts, every melody note, no two objects of a
// bar overlapping, one first/second-time ending, and each start repeat on
// the bar where the file writes "I!''" (also for the part whose first time
// closes at a plain line end).
TEST_F(ImportTuneTest, ACorpusTuneArrivesWholeThroughTheImportCommand)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QString path = QDir(TestSupport::CorpusDir()).filePath("PipeScore__Andy_Renwicks_Ferret.bww");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromLatin1(file.readAll());

    // From the file: the melody notes written before each "I!''".
    const QRegularExpression melody(QStringLiteral("^(LG|LA|B|C|D|E|F|HG|HA)[lr]?_\\d+$"));
    std::vector<int> repeatStarts;
    int written = 0;
    for (const QString& token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (token == QStringLiteral("I!''"))
            repeatStarts.push_back(written);
        else if (melody.match(token).hasMatch())
            ++written;
    }
    ASSERT_EQ(written, 491);  // as the corpus table counts it

    ui().AnswerFileDialog(path);
    ui().AnswerMessageBox(IDOK);  // the accidentals left out
    ASSERT_TRUE(Command(ID_IMPORT_BWW));
    ASSERT_TRUE(WaitFor([this] { return View() && !Doc()->GetPages().empty(); }));
    View()->viewport()->grab();  // the first paint builds the tune
    Settle();
    ASSERT_EQ(ui().MessageBoxes().size(), 1u);
    EXPECT_TRUE(ui().MessageBoxes()[0].text.contains(QStringLiteral("naturalc")));

    QStringList texts;
    for (CTVQObj* child : Doc()->GetPages().front()->GetChildren())
        if (auto* area = dynamic_cast<CTextArea*>(child))
            texts << area->GetText();
    for (const char* expected : {"Andy Renwicks Ferret", "Reel", "G. Duncan"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected;

    int placed = 0, endings = 0;
    std::vector<int> startRepeats;
    for (CBarEx* bar : Bars()) {
        if (bar->GetConfig() && bar->GetConfig()->m_bStartRepeat)
            startRepeats.push_back(placed);
        placed += MelodyNotes(bar);
        endings += bar->m_pRepeatTiming ? 1 : 0;
        const std::vector<CTVQObj*> items = Items(bar);
        for (size_t i = 1; i < items.size(); ++i)
            EXPECT_LE(items[i - 1]->GetRect().right(), items[i]->GetRect().x + 1e-4f);
    }
    EXPECT_EQ(placed, written);
    EXPECT_EQ(endings, int(text.count(QStringLiteral("'1"))));
    EXPECT_EQ(startRepeats, repeatStarts);
}

// Scotland the Brave, imported as a piper does it: its title the heading,
// large, centred and on top, its type and composer beneath it, left and
// right; each line of the file a line of the score; and its TuneTempo of 90
// crotchets in 4/4, two tempo beats to the bar, shown as 45 and played so.
TEST_F(ImportTuneTest, ScotlandTheBraveArrivesWithItsHeadingLinesAndTempo)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QString path = QDir(TestSupport::CorpusDir()).filePath("PipeScore__Scotland_the_Brave.bww");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromLatin1(file.readAll());
    ASSERT_TRUE(text.contains(QStringLiteral("TuneTempo,90")));

    // From the file: the bars holding melody notes on each of its lines.
    const QRegularExpression melody(QStringLiteral("^(LG|LA|B|C|D|E|F|HG|HA)[lr]?_\\d+$"));
    const QStringList barLines = {"!", "!t", "!I", "''!I", "I!", "I!''"};
    std::vector<int> written;
    bool notes = false;
    const auto closeBar = [&] {
        if (notes && !written.empty())
            ++written.back();
        notes = false;
    };
    for (const QString& token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (token == QStringLiteral("&")) {
            closeBar();
            written.push_back(0);
        } else if (barLines.contains(token)) {
            closeBar();
        } else if (melody.match(token).hasMatch()) {
            notes = true;
        }
    }
    closeBar();
    ASSERT_EQ(written, (std::vector<int>{5, 4, 4, 4}));

    ui().AnswerFileDialog(path);
    ASSERT_TRUE(Command(ID_IMPORT_BWW));
    ASSERT_TRUE(WaitFor([this] { return View() && !Doc()->GetPages().empty(); }));
    View()->viewport()->grab();  // the first paint builds the tune
    Settle();
    EXPECT_TRUE(ui().MessageBoxes().empty());

    std::vector<CTextArea*> texts;
    for (CTVQObj* child : Doc()->GetPages().front()->GetChildren())
        if (auto* area = dynamic_cast<CTextArea*>(child))
            texts.push_back(area);
    const auto named = [&texts](const char* words) -> CTextArea* {
        for (CTextArea* area : texts)
            if (area->GetText() == QString::fromLatin1(words))
                return area;
        return nullptr;
    };
    CTextArea* heading = named("Scotland the Brave");
    CTextArea* type = named("March");
    CTextArea* composer = named("Traditional");
    ASSERT_TRUE(heading && type && composer);
    EXPECT_EQ(heading->m_nAlignment, 1u);
    EXPECT_EQ(type->m_nAlignment, 0u);
    EXPECT_EQ(composer->m_nAlignment, 2u);
    for (const CTextArea* area : texts) {
        EXPECT_LE(area->m_logFont.height, heading->m_logFont.height) << area->GetText().toStdString();
        EXPECT_GE(area->m_rect.y, heading->m_rect.y) << area->GetText().toStdString();
    }
    EXPECT_GE(type->m_rect.y, heading->m_rect.bottom() - 1e-4f);
    EXPECT_GT(heading->m_logFont.height, type->m_logFont.height);

    // The lines of the score, and each bar's objects side by side.
    std::vector<int> lines;
    for (CTunePage* page : Doc()->GetPages())
        for (CTVQObj* child : page->GetChildren())
            if (auto* area = dynamic_cast<CStaveArea*>(child))
                for (int l = 0; l < area->GetStaveGroupCount(); ++l)
                    lines.push_back(area->GetStaveGroup(l)->GetStave(0)->GetBarCount());
    EXPECT_EQ(lines, written);
    for (CBarEx* bar : Bars()) {
        const std::vector<CTVQObj*> items = Items(bar);
        for (size_t i = 1; i < items.size(); ++i)
            EXPECT_LE(items[i - 1]->GetRect().right(), items[i]->GetRect().x + 1e-4f);
    }

    EXPECT_EQ(Doc()->m_nTempo, 45);
    EXPECT_EQ(frame->m_pTempoSlider->GetPos(), 45);
}

// Highland Cathedral and its seconds, imported as a piper does it: every
// text the file writes among its music (the instruction over the first tune,
// the second tune's title, type, composer and instruction) stands whole above
// the music it belongs to, over no music area, and the second tune, which
// writes its time again, starts a music area of its own that shows it.
TEST_F(ImportTuneTest, TextsAmongTheMusicStandClearOfItThroughTheImportCommand)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QString path = QDir(TestSupport::CorpusDir()).filePath("LimePipes-qt__Highland_Cathedral.bww");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromLatin1(file.readAll());
    // From the file: the texts after its first stave line, and the first text
    // of the tune (its instruction) before it.
    const QRegularExpression quoted(QStringLiteral("^\"([^\"]*)\",\\(([ITYM]),"), QRegularExpression::MultilineOption);
    QStringList written;
    for (auto it = quoted.globalMatch(text, int(text.indexOf(QStringLiteral("\"Start without")))); it.hasNext();)
        written << it.next().captured(1);
    ASSERT_EQ(written.size(), 5);  // the instruction, then the seconds' title, type, composer and instruction

    ui().AnswerFileDialog(path);
    ASSERT_TRUE(Command(ID_IMPORT_BWW));
    ASSERT_TRUE(WaitFor([this] { return View() && !Doc()->GetPages().empty(); }));
    View()->viewport()->grab();  // the first paint builds the tune
    Settle();
    EXPECT_TRUE(ui().MessageBoxes().empty());

    CTunePage* page = Doc()->GetPages().front();
    std::vector<CStaveArea*> areas;
    std::vector<CTextArea*> texts;
    for (CTVQObj* child : page->GetChildren()) {
        if (auto* area = dynamic_cast<CStaveArea*>(child))
            areas.push_back(area);
        else if (auto* area = dynamic_cast<CTextArea*>(child))
            texts.push_back(area);
    }
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_TRUE(areas[1]->ShowsTimeSig());
    for (const QString& words : written) {
        SCOPED_TRACE(words.toStdString());
        const auto found = std::find_if(texts.begin(), texts.end(), [&](CTextArea* t) { return t->GetText() == words; });
        ASSERT_NE(found, texts.end());
        const RectF r = (*found)->m_rect;
        // Above the first area that starts below it, and over none.
        const auto below = std::find_if(areas.begin(), areas.end(), [&](CStaveArea* a) { return a->m_rect.y >= r.y; });
        ASSERT_NE(below, areas.end());
        EXPECT_LE(r.bottom(), (*below)->m_rect.y + 1e-4f);
        for (CStaveArea* area : areas) {
            const RectF m = area->m_rect;
            EXPECT_FALSE(r.x < m.right() && m.x < r.right() && r.y < m.bottom() - 1e-4f && m.y < r.bottom() - 1e-4f);
        }
    }
    // The seconds' instruction stands beneath its title row.
    const auto named = [&texts](const QString& words) {
        return *std::find_if(texts.begin(), texts.end(), [&](CTextArea* t) { return t->GetText() == words; });
    };
    EXPECT_GE(named(written[4])->m_rect.y, named(written[1])->m_rect.bottom() - 1e-4f);
}


// A set of a 2/4 march, a strathspey in common time, a reel in cut time and a
// 6/8 jig, each after its name, imported as a piper does it: each tune stands
// in a music area of its own that shows its time signature at its head, and
// Check values finds every bar full in that metre.
TEST_F(ImportTuneTest, EachTuneOfASetShowsItsTimeSignatureThroughTheImportCommand)
{
    const auto tune = [](const char* name, const char* metre, const char* bar) {
        QByteArray text = "\"" + QByteArray(name) + "\",(I,L,0,0,Times New Roman,12,700,0,0,0,0,0,0)\r\n& " + metre + " I!''";
        for (int b = 0; b < 4; ++b)
            text += QByteArray(" ") + bar + (b < 3 ? " !" : " ''!I\r\n");
        return text;
    };
    const QByteArray set = "Bagpipe Reader:1.0\r\n\"A Set\",(T,C,0,0,Times New Roman,16,700,0,0,18,0,0,0)\r\n"
        + tune("March", "2_4", "LA_4 gg B_4") + tune("Strathspey", "C", "gg C_4 dbd D_4 Er_8 'e Fl_16 HGr_16 Fl_8 'f")
        + tune("Reel", "C_", "HA_4 Fr_8 El_8 dbc C_4 LAr_8 Bl_8") + tune("Jig", "6_8", "gg LA_4 B_8 gg C_4 'c");
    const QString path = scoreDir.filePath(QStringLiteral("set.bww"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(set);
    file.close();

    ui().AnswerFileDialog(path);
    ASSERT_TRUE(Command(ID_IMPORT_BWW));
    ASSERT_TRUE(WaitFor([this] { return View() && !Doc()->GetPages().empty(); }));
    View()->viewport()->grab();  // the first paint builds the tune
    Settle();
    EXPECT_TRUE(ui().MessageBoxes().empty());

    std::vector<CStaveArea*> areas;
    for (CTunePage* page : Doc()->GetPages())
        for (CTVQObj* child : page->GetChildren())
            if (auto* area = dynamic_cast<CStaveArea*>(child))
                areas.push_back(area);
    ASSERT_FALSE(areas.empty());
    // Check values on, chosen on the first tune; every bar drawn is checked.
    Click(At(areas[0]->m_rect.x + 0.1f, areas[0]->m_rect.bottom() - 0.05f));
    ASSERT_TRUE(Command(ID_EDIT_CHECK_VALUES));
    ASSERT_TRUE(Doc()->IsValueCheck());
    for (CTunePage* page : Doc()->GetPages())
        TestSupport::Paint(int(page->m_rect.width * 48), int(page->m_rect.height * 48), 48,
                           [&](Graphics& g) { page->Draw(g, Graphics::Screen); });

    const std::vector<int> metres = {CTimeSig::TwoFour, CTimeSig::Common, CTimeSig::CutCommon, CTimeSig::SixEight};
    ASSERT_EQ(areas.size(), metres.size());
    for (size_t a = 0; a < areas.size(); ++a) {
        SCOPED_TRACE(a);
        EXPECT_TRUE(areas[a]->ShowsTimeSig());
        EXPECT_EQ(areas[a]->GetTimeSig().GetType(), metres[a]);
        CStave* stave = areas[a]->GetStaveGroup(0)->GetStave(0);
        EXPECT_EQ(stave->m_timeSig.GetType(), metres[a]);
        EXPECT_FALSE(stave->m_timeSig.GetInkBounds().isEmpty());
        ASSERT_EQ(stave->GetBarCount(), 4);
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(stave->GetBar(b)->GetConfig()->m_timeSig.GetType(), CTimeSig::None) << b;
            EXPECT_EQ(stave->GetBar(b)->m_crColour, CBarEx::kExactColour) << b;
        }
    }
}

}  // namespace
