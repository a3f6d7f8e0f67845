// Importing a Bagpipe Music Writer file into a score document, end to end.

#include "ConvertedDocumentTest.h"
#include "common/FakeActiveView.h"
#include "common/TestSupport.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/FixedNoteGroup.h"
#include "model/MovementDefinitions.h"
#include "model/NoteEx.h"
#include "model/NoteGroupEx.h"
#include "model/PlaySequenceNotes.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "model/TieEx.h"
#include "model/TimeSig.h"
#include "model/TunePage.h"
#include "platform/Graphics.h"
#include "platform/Registry.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <numeric>

namespace {

class BwwImportDocTest : public ConvertedDocumentTest {
protected:
    void SetUp() override
    {
        ConvertedDocumentTest::SetUp();
        view.makesEdits = false;
    }

    // The gracenotes an embellishment arrives with, between two notes of a
    // tune, as pitch names (HA ... LG); the messages of the import in ui.
    QString GracenotesOf(const QByteArray& symbol)
    {
        static const char* const kNames[] = {"HA", "HG", "F", "E", "D", "C", "B", "LA", "LG"};
        NewA4Document();
        ui.Clear();
        WriteFile(Path("movement.bww"), "\"Tune\",(T,L)\r\n& 2_4 C_4 " + symbol + " E_4 !t\r\n");
        doc->ImportBwwFile(Path("movement.bww"));
        const std::vector<CStaveArea*> areas = Areas();
        if (areas.size() != 1)
            return QStringLiteral("no music");
        QStringList played;
        for (CTVQObj* child : areas[0]->GetStaveGroup(0)->GetStave(0)->GetBar(0)->GetChildren()) {
            if (auto* movement = dynamic_cast<CFixedNoteGroup*>(child)) {
                for (CTVQObj* n : movement->GetChildren())
                    played << kNames[static_cast<CNoteEx*>(n)->m_nStavePosition - CNoteEx::HighA];
            } else if (auto* note = dynamic_cast<CNoteEx*>(child); note && note->m_nType == CNoteEx::Gracenote) {
                played << kNames[note->m_nStavePosition - CNoteEx::HighA];
            }
        }
        return played.join(QLatin1Char(' '));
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
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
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

// The type and the composer share the row under the heading by their
// widths, each whole on one line at the file's size while both fit, both
// smaller together when they cannot.
TEST_F(BwwImportDocTest, TypeAndComposerStandWholeBesideEachOther)
{
    struct Case {
        const char* name;
        const char* type;
        const char* composer;
        bool sizeKept;
        bool halves;  // the row split at its middle
    };
    const Case cases[] = {
        {"both short", "March", "Trad.", true, true},
        {"a long composer", "Retreat", "pm G.S. McLellan - John MacLellan, D.C.M - pm A.M. Cairns", true, false},
        {"a long type", "Retreat, Slow March and Quickstep for the Massed Bands", "J. Scott", true, false},
        {"both long", "Retreat, Slow March and Quickstep for the Massed Bands of the Highland Brigade",
         "pm G.S. McLellan - John MacLellan, D.C.M - pm A.M. Cairns", false, false},
    };
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    const int fileSize = int(std::lround(14 * 100.0 / 72.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewA4Document();
        WriteFile(Path("header.bww"), QByteArray("\"Kilworth Hills\",(T,L,0,0,Times New Roman,16,700,0,0,18,0,0,0)\r\n\"")
                                          + c.type + "\",(Y,C,0,0,Times New Roman,14,400,0,0,18,0,0,0)\r\n\""
                                          + c.composer + "\",(M,R,0,0,Times New Roman,14,400,0,0,18,0,0,0)\r\n"
                                          + "& 3_4 LA_4 ! B_4 !t\r\n");
        doc->ImportBwwFile(Path("header.bww"));
        std::map<QString, CTextArea*> texts;
        for (CTVQObj* child : doc->GetPages().front()->GetChildren())
            if (auto* text = dynamic_cast<CTextArea*>(child))
                texts[text->GetText()] = text;
        CTextArea* heading = texts[QStringLiteral("Kilworth Hills")];
        CTextArea* type = texts[QString::fromLatin1(c.type)];
        CTextArea* composer = texts[QString::fromLatin1(c.composer)];
        ASSERT_TRUE(heading && type && composer);
        for (const CTextArea* text : {type, composer}) {
            const float em = float(text->m_logFont.height) * 0.01f;
            EXPECT_LE(Graphics::MeasureString(text->GetText(), text->DrawingFont(), em).width,
                      text->GetInnerRect().width) << text->GetText().toStdString();
            EXPECT_EQ(text->m_logFont.height == fileSize, c.sizeKept);
            EXPECT_LE(text->m_logFont.height, fileSize);
        }
        // Side by side within the heading's width, the composer at its right.
        EXPECT_NEAR(type->m_rect.x, heading->m_rect.x, 1e-4f);
        EXPECT_LT(type->m_rect.right(), composer->m_rect.x + 1e-4f);
        EXPECT_NEAR(composer->m_rect.right(), heading->m_rect.right(), 1e-4f);
        EXPECT_EQ(std::abs(type->m_rect.width - composer->m_rect.width) < 1e-4f, c.halves);
    }
    CTunePage* page = doc->GetPages().front();
    const QImage picture = TestSupport::Paint(int(page->m_rect.width * 96), int(page->m_rect.height * 96), 96,
                                              [&](Graphics& g) { page->Draw(g, Graphics::Screen); });
    EXPECT_FALSE(TestSupport::SavePicture(picture, "bww-long-type-and-composer").isEmpty());
}

// A pickup bar makes the first stave line five bars long: every line keeps
// the bars written on it, also after a line whose last bar line opens an
// empty bar, and a part left open at the end is built.
TEST_F(BwwImportDocTest, LinesKeepTheBarsWrittenOnThem)
{
    WriteFile(Path("pickup.bww"), "\"Pickup\",(T,L,0,0)\r\n"
                                  "& 6_8 I! E_8 ! LA_4 ! B_4 ! C_4 ! D_4 !t\r\n"
                                  "& E_4 ! F_4 ! HG_4 ! HA_4 !\r\n\r\n!t\r\n"
                                  "& C_4 ! B_4 ! LA_4 !t\r\n");
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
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

// What an object inks drawn alone over a region, one pixel per 1/300 inch.
QImage InkOf(CTVQObj* item, const RectF& region)
{
    constexpr float kDpi = 300.0f;
    return TestSupport::Paint(
        int(region.width * kDpi) + 1, int(region.height * kDpi) + 1, kDpi,
        [&](Graphics& g) {
            g.TranslateTransform(-region.x, -region.y);
            item->Draw(g, Graphics::Printing);
        },
        Graphics::Printing, 0x00FFFFFF);
}

bool Inked(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) > 128;
}

// The pixels both pictures ink.
int SharedInk(const QImage& a, const QImage& b)
{
    int shared = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            shared += Inked(a, x, y) && Inked(b, x, y) ? 1 : 0;
    return shared;
}

// A written line fuller than the stave holds at ease is tightened rather
// than wrapped: its objects narrow, each gracenote and movement still before
// its own note, and no two objects' ink meets, nor the first object of a
// part the repeat dots before it. A dot stands beside a gracenote above it
// or a note below it, a low strike's flags clear of a higher note after it.
TEST_F(BwwImportDocTest, AFullLineIsTightenedAndNoInkMeets)
{
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    WriteFile(Path("full.bww"),
              "\"Full\",(T,L,0,0)\r\n"
              "& sharpf sharpc 4_4 I!'' gg LA_4 tar LAr_8 'la Bl_16 dbc Cr_8 eg LAl_8 strla Er_8 'e Fl_16"
              " ! dbha HA_4 strhg HAr_8 'ha HGl_16 tg F_4 dbha HAr_8 'ha HGl_16"
              " ! thrd D_4 gg Fr_8 'f Dl_16 gla Er_8 'e Dl_16 dbc Cr_8 eg LAl_8"
              " ! grp B_4 dbe E_4 strla Er_8 'e Fl_16 gg Er_16 'e Dl_32 gg Cr_16 'c Bl_32 ''!I\r\n"
              "& I!'' LA_4 B_4 C_4 D_4 !I\r\n& E_4 F_4 HG_4 HA_4 !I\r\n& LA_4 B_4 C_4 D_4 !I\r\n");
    doc->ImportBwwFile(Path("full.bww"));

    const std::vector<CStaveArea*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_EQ(areas[0]->GetStaveGroupCount(), 4);  // the written line stays whole
    CStave* stave = areas[0]->GetStaveGroup(0)->GetStave(0);
    ASSERT_EQ(stave->GetBarCount(), 4);
    CTunePage* page = doc->GetPages().front();
    TestSupport::Paint(int(page->m_rect.width * 96), int(page->m_rect.height * 96), 96,
                       [&](Graphics& g) { page->Draw(g, Graphics::Printing); });

    int narrowed = 0;
    for (int b = 0; b < stave->GetBarCount(); ++b) {
        CBarEx* bar = stave->GetBar(b);
        const std::vector<CNoteEx*> notes = NotesByX(bar);
        std::vector<CTVQObj*> items;
        for (CTVQObj* child : bar->GetChildren()) {
            if (auto* group = dynamic_cast<CNoteGroupEx*>(child))
                items.insert(items.end(), group->GetChildren().begin(), group->GetChildren().end());
            else
                items.push_back(child);
        }
        std::sort(items.begin(), items.end(), [](CTVQObj* x, CTVQObj* y) { return x->m_rect.x < y->m_rect.x; });
        const RectF region = bar->GetRect();
        std::vector<QImage> ink;
        for (CTVQObj* item : items) {
            ink.push_back(InkOf(item, region));
            const auto* note = dynamic_cast<const CNoteEx*>(item);
            narrowed += note && note->m_nType < CNoteEx::Gracenote && item->m_rect.width < 0.15f ? 1 : 0;
        }
        for (size_t i = 0; i + 1 < ink.size(); ++i) {
            for (size_t j = i + 1; j < ink.size() && j <= i + 2; ++j)
                EXPECT_EQ(SharedInk(ink[i], ink[j]), 0) << "bar " << b << " objects " << i << " and " << j;
        }
        if (b == 0) {
            // The repeat dots end 2.6 grid steps right of the thick line,
            // which stands 0.07 inch into the first bar of a line.
            const float dots = bar->m_rect.x + 0.07f + 2.6f * bar->GetGridStep();
            int left = ink[0].width();
            for (int y = 0; y < ink[0].height(); ++y)
                for (int x = 0; x < left; ++x)
                    if (Inked(ink[0], x, y))
                        left = x;
            EXPECT_GT(region.x + float(left) / 300.0f, dots);
        }
    }
    EXPECT_GT(narrowed, 10);

    // The first notes as written: High G gracenote, Low A, then the
    // movement and the dotted Low A.
    const std::vector<CNoteEx*> first = NotesByX(stave->GetBar(0));
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0]->m_nType, CNoteEx::Gracenote);
    EXPECT_EQ(first[1]->m_nStavePosition, CNoteEx::LowA);
}

// The tempo comes from the file's TuneTempo, else from the words of the
// tune's type and title. TuneTempo counts the beats of the written metre
// (crotchets in x/4 and C, minims in x/2 and C_, dotted crotchets in x/8),
// while every bar plays as two tempo beats.
TEST_F(BwwImportDocTest, TempoFromTuneTempoOrTheTuneType)
{
    struct Case {
        const char* name;
        QByteArray header;
        const char* metre;
        int tempo;
    };
    const QByteArray jig = "\"Paddy\",(T,L)\r\n\"Jig\",(Y,C)\r\n";
    const Case cases[] = {
        {"jig in the type", jig, "6_8", 120},
        {"slow air in the type", "\"Loch Duich\",(T,L)\r\n\"Slow Air\",(Y,C)\r\n", "6_8", 60},
        {"nothing said", "\"Paddy\",(T,L)\r\n\"March\",(Y,C)\r\n", "6_8", 80},
        {"6/8: two dotted crotchets", "TuneTempo,96\r\n" + jig, "6_8", 96},
        {"4/4: four crotchets", "TuneTempo,90\r\n" + jig, "4_4", 45},
        {"common time", "TuneTempo,90\r\n" + jig, "C", 45},
        {"3/4", "TuneTempo,60\r\n" + jig, "3_4", 40},
        {"9/8", "TuneTempo,90\r\n" + jig, "9_8", 60},
        {"6/4", "TuneTempo,120\r\n" + jig, "6_4", 40},
        {"12/8", "TuneTempo,100\r\n" + jig, "12_8", 50},
        {"2/4", "TuneTempo,82\r\n" + jig, "2_4", 82},
        {"2/2", "TuneTempo,70\r\n" + jig, "2_2", 70},
        {"cut time", "TuneTempo,70\r\n" + jig, "C_", 70},
        {"rounded", "TuneTempo,65\r\n" + jig, "4_4", 33},
    };
    for (const Case& c : cases) {
        NewA4Document();
        WriteFile(Path("tempo.bww"), c.header + "& " + c.metre + " E_4 ! F_4 !t\r\n");
        doc->ImportBwwFile(Path("tempo.bww"));
        EXPECT_EQ(doc->m_nTempo, c.tempo) << c.name;
    }
}

// Every embellishment a piper plays arrives, as the movement of the
// definitions that plays it or as its own gracenotes, at the pitches a
// piper plays them.
TEST_F(BwwImportDocTest, EmbellishmentsArriveWithTheirGracenotes)
{
    struct Row {
        const char* symbol;
        const char* gracenotes;
    };
    const Row rows[] = {
        // Cadences, also those with a fermata.
        {"cadged", "HG E D"}, {"cadge", "HG E"}, {"caded", "E D"}, {"cade", "E"}, {"cadaed", "HA E D"},
        {"cadae", "HA E"}, {"cadgf", "HG F"}, {"cadaf", "HA F"}, {"fcadged", "HG E D"}, {"fcadaf", "HA F"},
        // Throws, dres and darodos of piobaireachd.
        {"embari", "E LG F LG"}, {"pendari", "E LA F LA"}, {"pedre", "E LA F LA"}, {"edrelg", "E LG F LG"},
        {"gedre", "HG E LA F LA"}, {"tedre", "HA E LA F LA"}, {"pdare", "F E HG E"}, {"gdare", "HG F E HG E"},
        {"chedari", "F E HG E F E"}, {"hedari", "HG F HA F"}, {"chechere", "HG F HA F HG F"},
        {"gendari", "HG E LA F LA"}, {"endarig", "HG E LA F LA"}, {"chelalho", "F E LG B LG"},
        {"tra", "LG D C"}, {"htra", "D C"}, {"pdili", "HA HG"}, {"pdarodo", "D LG C LG"},
        {"hiharin", "D LA LG LA LG"}, {"phiharin", "D LA LG LA LG"}, {"rodin", "LG D LG"},
        // Grips of piobaireachd.
        {"pgrp", "LG D LG"}, {"din", "LG D LG"}, {"enbain", "LA LG D LG"}, {"otro", "B LG D LG"},
        {"podro", "C LG D LG"}, {"adeda", "D LG E LG"}, {"gotro", "HG B LG D LG"}, {"todro", "HA C LG D LG"},
        // Leumluaths, taorluaths, crunluaths and their half forms.
        {"lem", "LG D LG"}, {"pl", "LG D LG"}, {"plb", "LG B LG"}, {"hlemla", "D LA"},
        {"pt", "LG D LG E"}, {"ptb", "LG B LG E"}, {"htarla", "D LA E"}, {"phtlg", "D LG E"},
        {"tarbrea", "LG D LG E LA"},
        {"pc", "LG D LG E LA F LA"}, {"pcb", "LG B LG E LA F LA"}, {"hcrunllgla", "D LG E LA F LA"},
        {"hcrunlla", "D LA E LA F LA"}, {"crunllg", "LG D LG E LG F LG"}, {"phclg", "D LG E LG F LG"},
        {"pcmb", "LG D LG E B F"}, {"pcmc", "LG D LG E C F"}, {"pcmd", "LG B LG E D F"},
        // Triplings and echo beats.
        {"ptripla", "HG LA LG LA LG"}, {"pttripb", "HA B LG B LG"}, {"phtriplg", "LG D LG D"},
        {"echolg", "LG"}, {"echoe", "E"}, {"echohg", "HG"},
        // Light music: heavy throws, thumb birl, grips, strikes, peles.
        {"hvthrd", "LG D LG C"}, {"hhvthrd", "D LG C"}, {"tbr", "HA LA LG LA LG"},
        // Catches: the note's own gracenote, then the grip; on F with F.
        {"ggrpla", "HG LA LG D LG"}, {"ggrpb", "HG B LG D LG"}, {"ggrpdb", "HG D LG B LG"},
        {"ggrpf", "HG F LG F LG"}, {"tgrpb", "HA B LG D LG"}, {"tgrpc", "HA C LG D LG"},
        {"tgrpd", "HA D LG D LG"}, {"tgrpdb", "HA D LG B LG"}, {"tgrpe", "HA E LG D LG"},
        {"tgrpf", "HA F LG F LG"}, {"hgrpf", "F LG F LG"},
        {"hgrp", "D LG"}, {"hgrpb", "B LG D LG"}, {"hgrpc", "C LG D LG"}, {"hgrpe", "E LG D LG"},
        {"hgrphg", "HG LG D LG"}, {"hgrpha", "HA LG D LG"},
        {"gstla", "HG LA LG"}, {"tste", "HA E LA"}, {"hsthg", "HG F"}, {"hstf", "F E"},
        {"st2d", "LG D LG"}, {"lst2d", "C D C"}, {"gst2b", "HG B LG B LG"}, {"tst2e", "HA E LA E LA"},
        {"hst2f", "F E F E"}, {"st2f", "E F E"}, {"dbsthg", "F HG F"}, {"st3c", "LG C LG C LG"},
        {"hst3ha", "HA HG HA HG HA HG"}, {"lgst3d", "HG D C D C D C"},
        {"pella", "HG LA E LA LG"}, {"tpella", "HA LA E LA LG"}, {"hpella", "LA E LA LG"},
        {"hpelf", "F HG F E"}, {"tpelhg", "HA HG HA HG F"}, {"lhpeld", "D E D C"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GracenotesOf(row.symbol), QString::fromLatin1(row.gracenotes)) << row.symbol;
        // Only a fermata the score cannot hold is named as left out.
        const bool fermata = QByteArray(row.symbol).startsWith("fcad");
        ASSERT_EQ(ui.MessageBoxes().size(), fermata ? 1u : 0u) << row.symbol;
        if (fermata) {
            EXPECT_TRUE(ui.MessageBoxes()[0].text.contains(QLatin1String("fermata of ") + row.symbol));
        }
    }
}

// The user guide's table of grips, catches and peles says what the import
// makes of each.
TEST_F(BwwImportDocTest, TheGuidesMovementTableIsWhatTheImportPlays)
{
    QFile guide(QStringLiteral(TVQ_SOURCE_DIR "/data/help/TalvaskerrPro.html"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(guide.readAll());
    const QRegularExpression row(QStringLiteral("<td><code>(\\w+)</code></td><td>([A-Z ]+)</td>"));
    int rows = 0;
    for (auto it = row.globalMatch(html); it.hasNext(); ++rows) {
        const QRegularExpressionMatch match = it.next();
        EXPECT_EQ(GracenotesOf(match.captured(1).toLatin1()), match.captured(2)) << match.captured(1).toStdString();
    }
    EXPECT_EQ(rows, 23);
}

// Movements written one right after another are each kept.
TEST_F(BwwImportDocTest, MovementsSideBySideAreAllKept)
{
    WriteFile(Path("abbreviated.bww"), "\"Tune\",(T,L)\r\n& C_4 pt pc ! B_4 grp tar LA_4 !t\r\n");
    doc->ImportBwwFile(Path("abbreviated.bww"));
    CStave* stave = Areas().at(0)->GetStaveGroup(0)->GetStave(0);
    for (int b = 0; b < 2; ++b) {
        int movements = 0;
        for (CTVQObj* child : stave->GetBar(b)->GetChildren())
            movements += dynamic_cast<CFixedNoteGroup*>(child) ? 1 : 0;
        EXPECT_EQ(movements, 2) << b;
    }
}

// Ties as the file writes them, and what a converting program wrote about
// the file left out: every tie joins its notes, and the line sounds each
// tied run as one note for its whole length (notes tied one to the next on
// one pitch held as one, not played as a triplet).
TEST_F(BwwImportDocTest, TiesAndConverterNotesArriveAsWritten)
{
    using Sound = std::pair<int, uint32_t>;  // a stave position and its ticks
    const struct {
        const char* what;
        QByteArray body;
        std::vector<size_t> ties;  // the notes of each
        std::vector<Sound> sounds;
    } cases[] = {
        {"chained old-style ties", "& 4_4 C_4 ^tc C_4 ^tc C_4 D_4 !t\r\n", {3},
         {{CNoteEx::C, 1440}, {CNoteEx::D, 480}}},
        // A crotchet of 2/4 is 960 ticks.
        {"a tie right after a bar line", "& 2_4 LA_4 E_4 ! ^te E_4 C_4 !t\r\n", {2},
         {{CNoteEx::LowA, 960}, {CNoteEx::E, 1920}, {CNoteEx::C, 960}}},
        {"a new-style tie over three notes", "& 4_4 ^ts E_4 E_4 E_4 ^te F_4 !t\r\n", {3},
         {{CNoteEx::E, 1440}, {CNoteEx::F, 480}}},
        {"a converter's note", "\"Orig. Format: TuneFormat,(1,0,F,L,500,500,500,500,L,1,0)\","
                               "(I,L,0,0,Times New Roman,10,400,0,0,18,0,0,0)\r\n"
                               "& 2_4 LA_4 B_4 !t\r\n", {}, {{CNoteEx::LowA, 960}, {CNoteEx::B, 960}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewA4Document();
        ui.Clear();
        WriteFile(Path("ties.bww"), "\"Ties\",(T,L,0,0)\r\n" + c.body);
        doc->ImportBwwFile(Path("ties.bww"));
        EXPECT_TRUE(ui.MessageBoxes().empty());
        CTunePage* page = doc->GetPages().front();
        TestSupport::Paint(int(page->m_rect.width * 48), int(page->m_rect.height * 48), 48,
                           [&](Graphics& g) { page->Draw(g, Graphics::Printing); });
        std::vector<size_t> ties;
        for (const CTieEx* tie : doc->GetTies()) {
            ties.push_back(tie->GetNotes().size());
            EXPECT_TRUE(tie->m_outline.IsEmpty());  // held, no triplet's number
        }
        EXPECT_EQ(ties, c.ties);
        for (CTVQObj* child : page->GetChildren()) {
            if (auto* text = dynamic_cast<CTextArea*>(child)) {
                EXPECT_FALSE(text->GetText().contains(QLatin1String("Orig"))) << text->GetText().toStdString();
            }
        }
        ASSERT_EQ(Areas().size(), 1u);
        EXPECT_EQ(Sounds(), c.sounds);
    }
}

// Marks the score cannot hold are named in the message, wherever they stand.
TEST_F(BwwImportDocTest, MarksLeftOutAreNamed)
{
    WriteFile(Path("marks.bww"), "\"Tune\",(T,L)\r\n& segno LA_4 ! B_4 !I dalsegno\r\n"
                                 "& LA_4 fine ! B_4 fermatb ''!I dacapoalfine\r\n");
    doc->ImportBwwFile(Path("marks.bww"));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const QString text = ui.MessageBoxes()[0].text;
    for (const char* mark : {"segno (1)", "dalsegno (1)", "fine (1)", "dacapoalfine (1)", "fermatb (1)"})
        EXPECT_TRUE(text.contains(QLatin1String(mark))) << mark << " in " << text.toStdString();
}

// The chanter's key the file writes is drawn at the head of every line.
TEST_F(BwwImportDocTest, TheKeyTheFileWritesIsShown)
{
    const struct {
        QByteArray line;
        bool shown;
    } cases[] = {{"& sharpf sharpc 2_4 LA_4 ! B_4 !t\r\n", true}, {"& 2_4 LA_4 ! B_4 !t\r\n", false}};
    for (const auto& c : cases) {
        NewA4Document();
        WriteFile(Path("key.bww"), "\"Tune\",(T,L)\r\n" + c.line + c.line);
        doc->ImportBwwFile(Path("key.bww"));
        const std::vector<CStaveArea*> areas = Areas();
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(areas[0]->ShowsKeySig(), c.shown) << c.line.constData();
    }
}

// Texts written in the music stand small above the line where they stand:
// at the bar they are written in, or before the line they precede; a
// centred or right one in the middle or at the end of the line. They take
// rows of their own above the line, in the order written, so nothing of the
// music is under them: a line with texts starts a music area below their
// rows. A converter's note is not a text of the tune.
TEST_F(BwwImportDocTest, TextsInTheMusicStandInRowsOfTheirOwnAboveTheirLines)
{
    WriteFile(Path("texts.bww"), "\"Set\",(T,C,0,0,Times New Roman,16,700)\r\n"
                                 "\"Ground\",(I,L,0,0,Arial,11,400,0,0,34,0,0,0)\r\n"
                                 "& 2_4 LA_4 ! \"01\" B_4 ! C_4 !t\r\n"
                                 "\"Converted from an older file.\"\r\n"
                                 "\"part 2\"\r\n"
                                 "\"Seconds\",(I,R,0,0,Times New Roman,500,400)\r\n"
                                 "& D_4 ! E_4 ! F_4 !t\r\n"
                                 "& thrd D_4 ! E_4 ! F_4 !t\r\n"
                                 "\"Second Tune\",(T,L,0,0,Times New Roman,15,700)\r\n"
                                 "\"March\",(Y,C,0,0,Times New Roman,11,400)\r\n"
                                 "\"Trad.\",(M,R,0,0,Times New Roman,12,400)\r\n"
                                 "\"Play it twice over and then once more with the band\",(I,L,0,0,Times New Roman,10,400)\r\n"
                                 "& 2_4 gg HA_4 ! HG_4 ! F_4 !t\r\n");
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    doc->ImportBwwFile(Path("texts.bww"));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    // The lines with texts after the first start areas: 1, 2 + 3, 4.
    const std::vector<CStaveArea*> areas = Areas();
    ASSERT_EQ(areas.size(), 3u);
    ASSERT_EQ(areas[1]->GetStaveGroupCount(), 2);
    // The next tune of the set writes its time again: its area shows it.
    EXPECT_TRUE(areas[0]->ShowsTimeSig());
    EXPECT_FALSE(areas[1]->ShowsTimeSig());
    EXPECT_TRUE(areas[2]->ShowsTimeSig());
    EXPECT_EQ(areas[2]->GetTimeSig().GetType(), areas[0]->GetTimeSig().GetType());
    std::map<QString, CTextArea*> texts;
    int areaCount = 0;
    CTunePage* page = doc->GetPages().front();
    for (CTVQObj* child : page->GetChildren()) {
        if (auto* text = dynamic_cast<CTextArea*>(child)) {
            texts[text->GetText()] = text;
            ++areaCount;
        }
    }
    EXPECT_EQ(areaCount, 3 + 8);  // the header's three and eight of the music
    EXPECT_EQ(texts.count(QStringLiteral("Converted from an older file.")), 0u);

    struct Expected {
        const char* text;
        size_t area;  // its line is the area's first
        int bar;  // the bar it starts at; -1 right-aligned at the line's end, -2 centred
        int row;  // from the top
    };
    const Expected expected[] = {{"Ground", 0, 0, 0},       {"01", 0, 1, 0},    {"part 2", 1, 0, 0},
                                 {"Seconds", 1, -1, 0},     {"Second Tune", 2, 0, 0}, {"March", 2, -2, 0},
                                 {"Trad.", 2, -1, 0},
                                 {"Play it twice over and then once more with the band", 2, 0, 1}};
    std::map<std::pair<size_t, int>, float> rowBottoms;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text);
        ASSERT_EQ(texts.count(QString::fromLatin1(e.text)), 1u);
        const CTextArea* text = texts[QString::fromLatin1(e.text)];
        CStaveArea* area = areas[e.area];
        CStave* stave = area->GetStaveGroup(0)->GetStave(0);
        // Above its line's area, below what stands before it.
        EXPECT_LE(text->m_rect.bottom(), area->m_rect.y + 1e-4f);
        const float above = e.area > 0 ? areas[e.area - 1]->m_rect.bottom() : texts[QStringLiteral("Set")]->m_rect.bottom();
        EXPECT_GE(text->m_rect.y, above - 1e-4f);
        // Small, whatever size the file asks.
        EXPECT_LE(text->m_logFont.height, 17);
        if (e.bar >= 0) {
            const float x = e.bar == 0 ? stave->m_rect.x : stave->GetBar(e.bar)->m_rect.x;
            EXPECT_NEAR(text->m_rect.x, x, 1e-3f);
        } else if (e.bar == -1) {
            EXPECT_NEAR(text->m_rect.right(), stave->m_rect.right(), 1e-3f);
        } else {
            EXPECT_NEAR(text->m_rect.x + text->m_rect.width / 2.0f, stave->m_rect.x + stave->m_rect.width / 2.0f, 1e-3f);
        }
        // A row's texts stand on one line; a later row lies below.
        const auto row = rowBottoms.find({e.area, e.row});
        if (row != rowBottoms.end()) {
            EXPECT_NEAR(text->m_rect.bottom(), row->second, 1e-4f);
        }
        rowBottoms[{e.area, e.row}] = text->m_rect.bottom();
        if (e.row > 0) {
            EXPECT_GE(text->m_rect.y, rowBottoms.at({e.area, e.row - 1}) - 1e-4f);
        }
    }
    // No two texts overlap.
    for (auto a = texts.begin(); a != texts.end(); ++a) {
        for (auto b = std::next(a); b != texts.end(); ++b) {
            const RectF r = a->second->m_rect, q = b->second->m_rect;
            EXPECT_TRUE(r.right() <= q.x || q.right() <= r.x || r.bottom() <= q.y || q.bottom() <= r.y)
                << a->first.toStdString() << " / " << b->first.toStdString();
        }
    }
    // Every area's lines are as high, so the staves keep one size.
    const float pitch = areas[0]->m_rect.height / float(areas[0]->GetStaveGroupCount());
    for (CStaveArea* area : areas)
        EXPECT_NEAR(area->m_rect.height / float(area->GetStaveGroupCount()), pitch, 1e-4f);

    const QImage picture = TestSupport::Paint(int(page->m_rect.width * 96), int(page->m_rect.height * 96), 96,
                                              [&](Graphics& g) { page->Draw(g, Graphics::Screen); });
    EXPECT_FALSE(TestSupport::SavePicture(picture, "bww-texts-in-the-music").isEmpty());
}

// An ending stays whole in one area: a text over a line inside it stands
// with the texts above the line where the ending's area starts.
TEST_F(BwwImportDocTest, ATextInsideAnEndingKeepsTheEndingWhole)
{
    WriteFile(Path("ending-text.bww"), "\"Tune\",(T,C,0,0,Times New Roman,16,700)\r\n"
                                       "& 2_4 I!'' LA_4 ! B_4 ! C_4 ! D_4 !t\r\n"
                                       "& '1 E_4 ! F_4 _' ''!I\r\n"
                                       "\"Seconds\",(I,L,0,0,Times New Roman,11,700)\r\n"
                                       "& '2 HG_4 ! HA_4 _' !I\r\n");
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    doc->ImportBwwFile(Path("ending-text.bww"));
    const std::vector<CStaveArea*> areas = Areas();
    ASSERT_EQ(areas.size(), 2u);
    ASSERT_EQ(areas[1]->GetRepeatTimings().size(), 1u);
    const CRepeatTiming* ending = areas[1]->GetRepeatTimings().front();
    EXPECT_EQ(ending->m_nFirstLine, 0);
    EXPECT_EQ(ending->m_nSplitLine, 1);
    EXPECT_LT(ending->m_nLastLine, areas[1]->GetStaveGroupCount());
    const CTextArea* seconds = nullptr;
    for (CTVQObj* child : doc->GetPages().front()->GetChildren()) {
        if (auto* text = dynamic_cast<CTextArea*>(child); text && text->GetText() == QLatin1String("Seconds"))
            seconds = text;
    }
    ASSERT_NE(seconds, nullptr);
    EXPECT_LE(seconds->m_rect.bottom(), areas[1]->m_rect.y + 1e-4f);
    EXPECT_GE(seconds->m_rect.y, areas[0]->m_rect.bottom() - 1e-4f);
}

// The bar lines of each line as drawn: per bar "|:" (start repeat) or "||"
// (start double line), "x", then ":|" (end repeat) or "||" (end double
// line); bars apart by spaces, lines by " / ".
std::string BarLinesOf(CStaveArea* area)
{
    std::string text;
    for (int l = 0; l < area->GetStaveGroupCount(); ++l) {
        CStave* stave = area->GetStaveGroup(l)->GetStave(0);
        text += l > 0 ? " / " : "";
        for (int b = 0; b < stave->GetBarCount(); ++b) {
            const CBarConfig* config = stave->GetBar(b)->GetConfig();
            text += b > 0 ? " " : "";
            text += config->m_bStartRepeat ? "|:" : config->m_bStartDoubleLine ? "||" : "";
            text += "x";
            text += config->m_bEndRepeat ? ":|" : config->m_bEndDoubleLine ? "||" : "";
        }
    }
    return text;
}

// Where each ending's bracket stands, by line and bar: "1@l.b" where its
// first time starts, "2@l.b" where its second time starts (each led by its
// label), "]l.b" the bar its bracket ends in; "+" marks a start inside the
// bar rather than at its start, "-" an end before the bar's end.
std::string EndingsOf(CStaveArea* area)
{
    constexpr float kNear = 1e-3f;
    const auto place = [area](int line, float x, bool start) {
        CStave* stave = area->GetStaveGroup(line)->GetStave(0);
        for (int b = 0; b < stave->GetBarCount(); ++b) {
            const CBarEx* bar = stave->GetBar(b);
            const RectF r = bar->m_rect;
            const bool inside = start ? r.x - kNear <= x && x < r.right() - kNear : r.x + kNear < x && x <= r.right() + kNear;
            if (!inside)
                continue;
            const RectF inner = bar->GetInnerRect();
            const bool atEdge = std::abs(x - (start ? inner.x : inner.right())) < kNear;
            return std::to_string(line) + "." + std::to_string(b) + (atEdge ? "" : start ? "+" : "-");
        }
        return std::string("?");
    };
    std::string text;
    for (CRepeatTiming* ending : area->GetRepeatTimings()) {
        CStave* stave = nullptr;
        text += text.empty() ? "" : "; ";
        text += ending->m_strLabel1.toStdString() + "@"
            + place(ending->m_nFirstLine, ending->LineX(ending->m_nFirstLine, stave, ending->m_fStart), true);
        if (!ending->m_strLabel2.isEmpty())
            text += " " + ending->m_strLabel2.toStdString() + "@" + place(ending->m_nSplitLine, ending->LineX(ending->m_nSplitLine, stave, ending->m_fSplit), true);
        text += " ]" + place(ending->m_nLastLine, ending->LineX(ending->m_nLastLine, stave, ending->m_fEnd), false);
    }
    return text;
}

// Repeat signs stand where the file writes them, no others; each time of an
// ending is bracketed over the bars written under its mark, and playing
// marks the same notes that the import marked.
TEST_F(BwwImportDocTest, RepeatSignsAndEndingsStandWhereTheFileWritesThem)
{
    struct Case {
        const char* name;
        QByteArray body;
        std::string barLines;
        std::string endings;
        std::string passes = {};    // each note's pass in written order, when checked
        const char* named = nullptr;  // what the message names as left out, if any
    };
    const Case cases[] = {
        {"a first time of one line, its second time the next",
         "& 2_4 I!'' LA_4 ! B_4 ! C_4 ! D_4 !t\r\n& '1 gg E_4 ! F_4 ! HG_4 ! HA_4 _' ''!I\r\n"
         "& '2 gg E_4 ! D_4 ! C_4 ! LA_4 _' !I\r\n& I!'' HA_4 ! HG_4 ! F_4 ! E_4 ''!I\r\n",
         "|:x x x x / x x x x:| / x x x x|| / |:x x x x:|", "1@1.0 2@2.0 ]2.3"},
        {"both times in one bar", "& 2_4 I!'' LA_4 ! B_4 ! C_4 ! D_4 '1 gg E_8 _' '2 gg F_8 _' ''!I\r\n",
         "|:x x x x:|", "1@0.3+ 2@0.3+ ]0.3"},
        {"a first time closed at a plain line end",
         "& 2_4 I!'' LA_4 ! B_4 ! C_4 ! '1 D_4 !t\r\n& E_4 ! F_4 _' !t\r\n& '2 HG_4 ! HA_4 _' ''!I\r\n",
         "|:x x x x / x x / x x:|", "1@0.3 2@2.0 ]2.1"},
        {"the second time right after the first's end repeat",
         "& 2_4 I!'' LG_4 ! '1 HG_4 _' ''!I '2 E_4 _' C_4 !I\r\n", "|:x x:| / x||", "1@0.1 2@1.0 ]1.0-"},
        {"a first time whose end mark follows its end repeat",
         "& 2_4 I!'' LA_4 ! B_4 !t\r\n& '1 C_4 ! D_4 ''!I _'\r\n& '2 E_4 ! F_4 _' !I\r\n",
         "|:x x / x x:| / x x||", "1@1.0 2@2.0 ]2.1"},
        {"a first time without a second", "& 2_4 I!'' LA_4 ! B_4 !t\r\n& '1 C_4 ! D_4 _' ''!I\r\n",
         "|:x x / x x:|", "1@1.0 ]1.1"},
        {"one repeat over the whole tune",
         "& 2_4 I!'' LA_4 ! B_4 !t\r\n& C_4 ! D_4 !I\r\n& E_4 ! F_4 !t\r\n& HG_4 ! HA_4 ''!I\r\n",
         "|:x x / x x|| / x x / x x:|", ""},
        {"a part opened by a double bar, lines ended plainly", "& 2_4 I! LA_4 ! B_4 !t\r\n& C_4 ! D_4 !t\r\n",
         "||x x / x x", ""},
        // A second time of two ('22) written alone is played on the repeat only.
        {"a line that is the second of two times", "& 2_4 I!'' LA_4 ! B_4 !t\r\n& '22 C_4 ! D_4 _' ''!I\r\n",
         "|:x x / x x:|", "@1.0 2 of 2@1.0 ]1.1", "0 0 2 2"},
        {"a note that is the second of two times", "& 2_4 I!'' LA_4 ! B_4 D_4 '22 E_4 _' LA_4 ''!I\r\n",
         "|:x x:|", "@0.1+ 2 of 2@0.1+ ]0.1-", "0 0 0 2 0"},
        {"the second of two times after a first time",
         "& 2_4 I!'' LA_4 ! B_4 !t\r\n& '1 C_4 ! D_4 _' ''!I\r\n& '22 E_4 ! F_4 _' !I\r\n",
         "|:x x / x x:| / x x||", "1@1.0 2 of 2@2.0 ]2.1", "0 0 1 1 2 2"},
        // Played on more than two times: the bracket keeps the file's label,
        // and the times after the second are named.
        {"the second of three times", "& 2_4 I!'' LA_4 ! B_4 !t\r\n& '1 C_4 _' '23 D_4 _' ''!I\r\n",
         "|:x x / x:|", "1@1.0 2 of 3@1.0+ ]1.0", "0 0 1 2", "times after the second of '23 (1)"},
        {"the second and fourth times", "& 2_4 I!'' LA_4 ! B_4 !t\r\n& '1 C_4 _' '224 D_4 _' ''!I\r\n",
         "|:x x / x:|", "1@1.0 2 & 4@1.0+ ]1.0", "0 0 1 2", "times after the second of '224 (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = NewDocument();
        SetPaper(8.267f, 11.692f);
        view.page = doc->GetPages().front();
        view.document = doc.get();
        WriteFile(Path("repeats.bww"), "\"Repeats\",(T,L,0,0)\r\n" + c.body);
        ui.Clear();
        doc->ImportBwwFile(Path("repeats.bww"));
        const std::vector<CStaveArea*> areas = Areas();
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(BarLinesOf(areas[0]), c.barLines);
        EXPECT_EQ(EndingsOf(areas[0]), c.endings);
        if (c.named) {
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            EXPECT_TRUE(ui.MessageBoxes()[0].text.contains(QLatin1String(c.named)))
                << ui.MessageBoxes()[0].text.toStdString();
        } else {
            EXPECT_TRUE(ui.MessageBoxes().empty());
        }

        PartNotes sequence;
        for (int l = 0; l < areas[0]->GetStaveGroupCount(); ++l) {
            CStave* stave = areas[0]->GetStaveGroup(l)->GetStave(0);
            for (int b = 0; b < stave->GetBarCount(); ++b) {
                const std::vector<CNoteEx*> notes = NotesByX(stave->GetBar(b));
                sequence.notes.insert(sequence.notes.end(), notes.begin(), notes.end());
            }
        }
        const auto marks = [&] {
            std::vector<std::pair<int, int>> out;
            for (const CNoteEx* note : sequence.notes)
                out.emplace_back(note->m_nRepeatPass, note->m_nRepeatPass > 0 ? note->m_nRepeatMarkerId : 0);
            return out;
        };
        const auto imported = marks();
        if (!c.passes.empty()) {
            std::string passes;
            for (const auto& [pass, id] : imported)
                passes += (passes.empty() ? "" : " ") + std::to_string(pass);
            EXPECT_EQ(passes, c.passes);
        }
        for (CRepeatTiming* ending : areas[0]->GetRepeatTimings()) {
            ending->ClearPlayMarks(sequence);
            ending->MarkPlaySequence(sequence);
        }
        EXPECT_EQ(marks(), imported);
    }
}

// A change of time written at the start of a part stands after the part's
// start repeat and its dots, and the part's first note after the change.
TEST_F(BwwImportDocTest, ATimeChangeAtAPartStartStandsClearOfItsRepeat)
{
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    WriteFile(Path("change.bww"), "\"Change\",(T,L,0,0)\r\n"
                                  "& 2_4 I!'' LA_4 ! B_4 ! C_4 ! D_4 ''!I\r\n"
                                  "& 6_8 I!'' gg E_4 'e ! F_4 'f ! HG_4 'hg ! HA_4 'ha ''!I\r\n");
    doc->ImportBwwFile(Path("change.bww"));
    const std::vector<CStaveArea*> areas = Areas();
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_EQ(areas[0]->GetStaveGroupCount(), 2);
    CBarEx* bar = areas[0]->GetStaveGroup(1)->GetStave(0)->GetBar(0);
    const CBarConfig* config = bar->GetConfig();
    ASSERT_TRUE(config->m_bStartRepeat);
    ASSERT_EQ(config->m_timeSig.GetType(), CTimeSig::SixEight);
    CTunePage* page = doc->GetPages().front();
    TestSupport::Paint(int(page->m_rect.width * 96), int(page->m_rect.height * 96), 96,
                       [&](Graphics& g) { page->Draw(g, Graphics::Printing); });

    const RectF change = config->m_timeSig.GetInkBounds();
    ASSERT_FALSE(change.isEmpty());
    EXPECT_GT(change.x, bar->StartMarksRight());
    const std::vector<CNoteEx*> notes = NotesByX(bar);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0]->m_nType, CNoteEx::Gracenote);
    EXPECT_GT(notes[0]->m_headPath.GetBounds().x, change.right());
}

// Each tune of a set, or variation of a piobaireachd, written after a text
// stands in an area of its own that plays in its tune's metre and shows that
// metre at its head, once (not again in its first bar); a text inside a tune
// that keeps its metre leaves the line as it was.
TEST_F(BwwImportDocTest, EachTuneAfterATextShowsItsOwnTimeSignature)
{
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    const auto text = [](const char* words) {
        return "\"" + QByteArray(words) + "\",(I,L,0,0,Times New Roman,11,700,0,0,0,0,0,0)\r\n";
    };
    const QByteArray march = "& 2_4 I!'' LA_4 B_4 ! C_4 D_4 ! E_4 F_4 ! HG_4 HA_4 ''!I\r\n";
    const QByteArray marchAgain = "& 2_4 I!'' HA_4 HG_4 ! F_4 E_4 ! D_4 C_4 ! B_4 LA_4 ''!I\r\n";
    const QByteArray marchGoesOn = "& I!'' HA_4 HG_4 ! F_4 E_4 ! D_4 C_4 ! B_4 LA_4 ''!I\r\n";
    const QByteArray ground = "& C I!'' LA_2 B_2 ! C_2 D_2 ! E_2 F_2 ! HG_2 HA_2 ''!I\r\n";
    struct Area {
        int type;
        bool shown;
    };
    const struct {
        const char* what;
        QByteArray body;
        std::vector<Area> areas;
    } cases[] = {
        {"a march, then a strathspey", march + text("Strathspey") + ground,
         {{CTimeSig::TwoFour, true}, {CTimeSig::Common, true}}},
        {"a march, then one that writes its time again", march + text("Second March") + marchAgain,
         {{CTimeSig::TwoFour, true}, {CTimeSig::TwoFour, true}}},
        {"a text inside a tune", march + text("Part 2") + marchGoesOn,
         {{CTimeSig::TwoFour, true}, {CTimeSig::TwoFour, false}}},
        {"a ground, then its variation in 2/4", ground + text("Variation 1") + march,
         {{CTimeSig::Common, true}, {CTimeSig::TwoFour, true}}},
        // The next page goes on in the strathspey's metre, without showing it.
        {"a strathspey over two pages", march + text("Strathspey") + ground.repeated(16),
         {{CTimeSig::TwoFour, true}, {CTimeSig::Common, true}, {CTimeSig::Common, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewA4Document();
        WriteFile(Path("set.bww"), "\"Set\",(T,L,0,0)\r\n" + c.body);
        doc->ImportBwwFile(Path("set.bww"));
        for (CTunePage* page : doc->GetPages())
            TestSupport::Paint(int(page->m_rect.width * 48), int(page->m_rect.height * 48), 48,
                               [&](Graphics& g) { page->Draw(g, Graphics::Printing); });
        const std::vector<CStaveArea*> areas = Areas();
        ASSERT_EQ(areas.size(), c.areas.size());
        for (size_t a = 0; a < areas.size(); ++a) {
            SCOPED_TRACE(a);
            EXPECT_EQ(areas[a]->GetTimeSig().GetType(), c.areas[a].type);
            EXPECT_EQ(areas[a]->ShowsTimeSig(), c.areas[a].shown);
            CStave* stave = areas[a]->GetStaveGroup(0)->GetStave(0);
            EXPECT_EQ(stave->m_timeSig.GetInkBounds().isEmpty(), !c.areas[a].shown);
            EXPECT_EQ(stave->GetBar(0)->GetConfig()->m_timeSig.GetType(), CTimeSig::None);
            // Every bar plays its tune's metre.
            for (int b = 0; b < stave->GetBarCount(); ++b) {
                stave->GetBar(b)->CheckBarTiming(true, false);
                EXPECT_EQ(stave->GetBar(b)->m_crColour, CBarEx::kExactColour) << b;
            }
        }
    }
}

TEST_F(BwwImportDocTest, UnreadableFilesBuildNothing)
{
    WriteFile(Path("bad.bww"), "Bagpipe Reader:1.0\r\n\"Only a title\",(T,L)\r\nE_4 !t\r\n");
    doc->ImportBwwFile(Path("bad.bww"));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Invalid BWW file!");

    // A missing file is passed over without a word; a folder is no tune.
    ui.Clear();
    doc->ImportBwwFile(Path("missing.bww"));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    doc->ImportBwwFile(dir.path());
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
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
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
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
    EXPECT_LE(objects[0]->m_rect.right(), xS);
    EXPECT_LE(xS, objects[1]->m_rect.x);
    EXPECT_LE(objects[2]->m_rect.x, xP);
    EXPECT_LE(xP, objects[3]->m_rect.x);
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
