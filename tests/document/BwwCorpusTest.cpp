// Every file of the shared BWW corpus, read as a user would: each real tune
// imports with every bar, melody note and gracenote written in it; every
// other file imports or is refused with a clear message; none crashes or
// hangs. What is "written" is counted here by a small counter of its own
// that knows only the note and gracenote spellings, never by the importer.

#include "ConvertedDocumentTest.h"
#include "document/bww/ImportBMW.h"
#include "document/PipeDoc.h"
#include "document/PipeDocLayout.h"
#include "model/PlaySequenceNotes.h"
#include "model/RepeatTiming.h"
#include "common/TestSupport.h"
#include "model/FixedNoteGroup.h"
#include "model/Stave.h"
#include "model/StaveGroup.h"
#include "model/TextArea.h"
#include "platform/Graphics.h"
#include "platform/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

struct Counts {
    int bars = 0;   // bars holding at least one melody note
    int notes = 0;  // melody notes
    int graces = 0; // single gracenotes, two for a double one
    bool operator==(const Counts& o) const { return bars == o.bars && notes == o.notes && graces == o.graces; }
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.bars << " bars, " << c.notes << " notes, " << c.graces << " gracenotes";
}

// The symbols as written from the first stave line on, quoted texts (with
// the format list after them) left aside.
QStringList WrittenTokens(const QByteArray& bytes)
{
    QString text = QString::fromLatin1(bytes);
    text.replace(QRegularExpression(QStringLiteral("\"[^\"\\r\\n]*\"(\\s*,\\s*\\([^)\\r\\n]*\\))?")), QStringLiteral(" "));
    const qsizetype start = text.indexOf(QLatin1Char('&'));
    if (start < 0)
        return {};
    return text.mid(start).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

const QRegularExpression& MelodyNote()
{
    static const QRegularExpression note(QStringLiteral("^(LG|LA|B|C|D|E|F|HG|HA)[lr]?_\\d+$"));
    return note;
}

const QStringList& BarLines()
{
    static const QStringList barLines = {"!", "!t", "!I", "''!I", "I!", "I!''", "&"};
    return barLines;
}

// For each ending whose two times are written in one bar, in file order:
// the melody notes from '1 to its end mark and from '2 to its end mark.
std::vector<std::pair<int, int>> EndingsWrittenInOneBar(const QByteArray& bytes)
{
    std::vector<std::pair<int, int>> pairs;
    const QStringList tokens = WrittenTokens(bytes);
    const auto notesUpToEndMark = [&](qsizetype& i, bool& barLine) {
        int notes = 0;
        for (; i < tokens.size() && tokens[i] != "_'"; ++i) {
            notes += MelodyNote().match(tokens[i]).hasMatch() ? 1 : 0;
            barLine = barLine || BarLines().contains(tokens[i]);
        }
        return notes;
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i] != "'1")
            continue;
        bool barLine = false;
        const int first = notesUpToEndMark(++i, barLine);
        for (++i; i < tokens.size() && tokens[i] != "'2"; ++i)
            barLine = barLine || BarLines().contains(tokens[i]);
        const int second = notesUpToEndMark(++i, barLine);
        if (!barLine)
            pairs.emplace_back(first, second);
    }
    return pairs;
}

const QStringList& DoubleGraces()
{
    static const QStringList doubles = {"dlg", "dla", "db",  "dc",  "elg", "ela", "eb",  "ec",  "ed",  "flg",
                                             "fla", "fb",  "fc",  "fd",  "fe",  "glg", "gla", "gb",  "gc",  "gd",
                                             "ge",  "gf",  "tlg", "tla", "tb",  "tc",  "td",  "te",  "tf",  "thg"};
    return doubles;
}

// The music as written: bars split at bar lines and stave lines.
Counts CountWritten(const QByteArray& bytes)
{
    const QRegularExpression& note = MelodyNote();
    // Echo beats and the cadence of a lone E are single gracenotes too.
    static const QStringList graces = {"ag",     "bg",     "cg",     "dg",     "eg",     "fg",     "gg",
                                       "tg",     "strlg",  "strla",  "strb",   "strc",   "strd",   "stre",
                                       "strf",   "strhg",  "strha",  "echolg", "echola", "echob",  "echoc",
                                       "echod",  "echoe",  "echof",  "echohg", "echoha", "cade",   "fcade"};
    const QStringList& doubleGraces = DoubleGraces();
    const QStringList& barLines = BarLines();
    Counts counts;
    int notesInBar = 0;
    const auto closeBar = [&] {
        counts.bars += notesInBar > 0 ? 1 : 0;
        notesInBar = 0;
    };
    for (const QString& token : WrittenTokens(bytes)) {
        if (barLines.contains(token)) {
            closeBar();
        } else if (note.match(token).hasMatch()) {
            ++counts.notes;
            ++notesInBar;
        } else if (graces.contains(token)) {
            ++counts.graces;
        } else if (doubleGraces.contains(token)) {
            counts.graces += 2;
        }
    }
    closeBar();
    return counts;
}

// The single gracenotes and melody notes as written, in order: "g" and the
// pitch for a gracenote, the pitch for a note; movements left aside.
std::vector<std::string> WrittenOrder(const QByteArray& bytes)
{
    static const std::map<QString, std::string> kGrace = {
        {"ag", "LA"}, {"bg", "B"}, {"cg", "C"}, {"dg", "D"}, {"eg", "E"}, {"fg", "F"}, {"gg", "HG"}, {"tg", "HA"},
        {"strlg", "LG"}, {"strla", "LA"}, {"strb", "B"}, {"strc", "C"}, {"strd", "D"}, {"stre", "E"},
        {"strf", "F"}, {"strhg", "HG"}, {"strha", "HA"}, {"echolg", "LG"}, {"echola", "LA"}, {"echob", "B"},
        {"echoc", "C"}, {"echod", "D"}, {"echoe", "E"}, {"echof", "F"}, {"echohg", "HG"}, {"echoha", "HA"},
        {"cade", "E"}, {"fcade", "E"}};
    static const std::map<QChar, std::string> kFirst = {{'d', "D"}, {'e', "E"}, {'f', "F"}, {'g', "HG"}, {'t', "HA"}};
    static const std::map<QString, std::string> kSecond = {{"lg", "LG"}, {"la", "LA"}, {"b", "B"}, {"c", "C"},
                                                           {"d", "D"},   {"e", "E"},   {"f", "F"}, {"hg", "HG"}};
    std::vector<std::string> order;
    for (const QString& token : WrittenTokens(bytes)) {
        if (const QRegularExpressionMatch m = MelodyNote().match(token); m.hasMatch())
            order.push_back(m.captured(1).toStdString());
        else if (kGrace.contains(token))
            order.push_back("g" + kGrace.at(token));
        else if (DoubleGraces().contains(token)) {
            order.push_back("g" + kFirst.at(token[0]));
            order.push_back("g" + kSecond.at(token.mid(1)));
        }
    }
    return order;
}

// The bars holding melody notes on each stave line the file writes.
std::vector<int> WrittenLines(const QByteArray& bytes)
{
    std::vector<int> lines;
    int bars = 0;
    bool notes = false;
    const auto closeBar = [&] {
        bars += notes ? 1 : 0;
        notes = false;
    };
    const auto closeLine = [&] {
        closeBar();
        if (bars > 0)
            lines.push_back(bars);
        bars = 0;
    };
    for (const QString& token : WrittenTokens(bytes)) {
        if (token == "&")
            closeLine();
        else if (BarLines().contains(token))
            closeBar();
        else if (MelodyNote().match(token).hasMatch())
            notes = true;
    }
    closeLine();
    return lines;
}

// Each ending as written, by the bars holding melody notes counted from the
// tune's first (from 0): where its first time starts and ends, and where its
// second time starts and ends (-1 without one). A time starts in the bar of
// the first note after its mark and ends in the bar of the last note before
// its end mark _' (a time left open ends with the tune).
struct WrittenEnding {
    int first = -1, firstEnd = -1, second = -1, secondEnd = -1;
};

// Where an ending's bracket stands, by the same bar numbers: "1" from its
// first bar, "2" from its second time's (-1 without one), the bracket's end.
struct Bracket {
    int first = -1, second = -1, end = -1;
    bool operator==(const Bracket&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Bracket& b)
{
    return out << "{1 at " << b.first << ", 2 at " << b.second << ", end " << b.end << "}";
}

// '2, and the second times of more than one time: '22, '23, '224, ...
const QRegularExpression& SecondTimeMark()
{
    static const QRegularExpression mark(QStringLiteral("^'2\\d{0,2}$"));
    return mark;
}

std::vector<WrittenEnding> WrittenEndings(const QByteArray& bytes)
{
    std::vector<WrittenEnding> endings;
    int bars = 0;           // bars with notes closed so far
    bool notes = false;     // the open bar has notes
    int lastNoteBar = -1;
    int* pendingStart = nullptr;  // the time whose first note is to come
    int* openEnd = nullptr;       // the time an end mark closes
    for (const QString& token : WrittenTokens(bytes)) {
        if (BarLines().contains(token)) {
            bars += notes ? 1 : 0;
            notes = false;
        } else if (MelodyNote().match(token).hasMatch()) {
            notes = true;
            lastNoteBar = bars;
            if (pendingStart)
                *pendingStart = bars;
            pendingStart = nullptr;
        } else if (token == "'1" || SecondTimeMark().match(token).hasMatch()) {
            // A second time ('2, '22, '23, ...) without a first time before
            // it is an ending of its own.
            const bool first = token == "'1";
            if (openEnd)
                *openEnd = lastNoteBar;
            if (first || endings.empty() || endings.back().second >= 0)
                endings.emplace_back();
            WrittenEnding& e = endings.back();
            pendingStart = first ? &e.first : &e.second;
            openEnd = first ? &e.firstEnd : &e.secondEnd;
        } else if (token == "_'" && openEnd) {
            *openEnd = lastNoteBar;
            openEnd = nullptr;
        }
    }
    if (openEnd)
        *openEnd = lastNoteBar;
    for (WrittenEnding& e : endings) {
        if (e.first < 0)
            e.first = e.second;
    }
    return endings;
}

Counts CountPlaced(const CPipeDoc& doc)
{
    Counts counts;
    for (const auto& bar : doc.bars) {
        int notes = 0;
        for (const auto& n : bar->notes) {
            if (n->typeId >= 0 && n->typeId <= 4)
                ++notes;
            else if (n->typeId == 30 || n->typeId == 31)
                ++counts.graces;
        }
        counts.notes += notes;
        counts.bars += notes > 0 ? 1 : 0;
    }
    return counts;
}

// Each file of the corpus: its music as written (bars holding notes, melody
// notes, gracenotes written alone or two together), and nothing when it imports or the message it
// is refused with. The written figures were counted from the files.
struct Expectation {
    const char* file;
    Counts written;
    const char* refusal;  // the start of the message; null: imported
};
const Expectation kCorpus[] = {
        {"BagpipeMusic_L__Rejected_Suitor.bww", {36, 233, 98}, nullptr},
        {"LimePipes-go__scotland_the_brave.bww", {17, 105, 32}, nullptr},
        {"LimePipes-go__the_high_road_to_linton_kate_dalrymple_jock_wilsons_ball.bww", {36, 233, 101}, nullptr},
        {"LimePipes-go__tune_with_2_of_2_part.bww", {4, 9, 0}, nullptr},
        {"LimePipes-qt__Highland_Cathedral.bww", {34, 172, 44}, nullptr},
        {"LimePipes-qt__Scotland_the_brave_Wings_Wooden_Heart.bmw", {57, 306, 83}, nullptr},
        {"LimePipes-qt__doublings.bww", {1, 2, 0}, nullptr},
        {"MuseScore__testBeams.bww", {1, 15, 0}, nullptr},
        {"MuseScore__testDoublings.bww", {30, 283, 76}, nullptr},
        {"MuseScore__testDuration.bww", {2, 7, 0}, nullptr},
        {"MuseScore__testGraces.bww", {3, 5, 0}, nullptr},
        {"MuseScore__testHello.bww", {1, 1, 0}, nullptr},
        {"MuseScore__testNoTimeSig2.bww", {1, 5, 0}, nullptr},
        {"MuseScore__testNotes.bww", {5, 18, 8}, nullptr},
        {"MuseScore__testRepeats.bww", {7, 8, 0}, nullptr},
        {"MuseScore__testTieTriplet.bww", {5, 22, 5}, nullptr},
        {"MuseScore__testTriplets.bww", {2, 19, 0}, nullptr},
        {"PipeScore__10_Minute_Man_The.bww", {18, 115, 50}, nullptr},
        {"PipeScore__Acid_Piper_v3.bww", {26, 153, 80}, nullptr},
        {"PipeScore__Andy_Renwicks_Ferret.bww", {75, 491, 165}, nullptr},
        {"PipeScore__ImportBWW__Monymusk.bww", {13, 104, 12}, nullptr},
        {"PipeScore__March_for_a_Beginner.bww", {85, 321, 125}, nullptr},
        {"PipeScore__Monymusk.bww", {13, 104, 12}, nullptr},
        {"PipeScore__Scotland_the_Brave.bww", {17, 105, 32}, nullptr},
        {"bagpipewriter__the_rowan_tree.bww", {17, 81, 19}, nullptr},
        {"bww-to-lilypond__bmw32_symbols.bmw", {3, 108, 87}, "Error on line 13 of the file: too many symbols in one bar."},
        {"bww2abc__testFile.bww", {15, 102, 88}, nullptr},
        {"bww2tex__Balmoral.bww", {54, 341, 140}, nullptr},
        {"bww2tex__Mucking.bww", {17, 80, 29}, nullptr},
        {"bww2tex__Paddy.bww", {32, 165, 72}, nullptr},
        {"limepipes-bww__accidentals.bww", {1, 3, 0}, nullptr},
        {"limepipes-bww__all_piobaireached_symbols.bww", {57, 263, 11}, nullptr},
        {"limepipes-bww__all_symbols.bww", {14, 126, 76}, nullptr},
        {"limepipes-bww__embellishment_without_following_note.bww", {0, 0, 1}, nullptr},
        {"limepipes-bww__fine_dacapoalfine.bww", {4, 4, 0}, nullptr},
        {"limepipes-bww__full_tune_header.bww", {0, 0, 0}, "Invalid BWW file!"},
        {"limepipes-bww__inline_comment_removes_first_staff_measures.bww", {2, 2, 0}, nullptr},
        {"limepipes-bww__old__full_tune_header.bww", {0, 0, 0}, "Invalid BWW file!"},
        {"limepipes-bww__pio_crunluaths.bww", {5, 25, 0}, nullptr},
        {"limepipes-bww__pio_throws_and_doublings.bww", {15, 73, 0}, nullptr},
        {"limepipes-bww__segno_dalsegno.bww", {2, 2, 0}, nullptr},
        {"limepipes-bww__three_tunes_two_are_the_same.bww", {3, 6, 0}, nullptr},
        {"limepipes-bww__ties_old.bww", {3, 18, 0}, nullptr},
        {"limepipes-bww__time_lines.bww", {0, 0, 0}, "No music was found in the file."},
        {"limepipes-bww__time_signatures.bww", {0, 0, 0}, "No music was found in the file."},
        {"limepipes-bww__tune_with_missing_parameter_in_list.bww", {1, 1, 0}, nullptr},
        {"limepipes-bww__tune_with_multiple_bagpipe_reader_version_definitions.bww", {1, 1, 0}, nullptr},
        {"limepipes-bww__tune_with_symbol_comment.bww", {2, 2, 0}, nullptr},
        {"limepipes-bww__tune_with_time_line_end_after_staff_end.bww", {1, 1, 0}, nullptr},
        {"limepipes-bww__two_tunes.bww", {3, 6, 0}, nullptr},
        {"pibroxide__atholl_highlanders_out.bmw", {0, 0, 0}, "Invalid BWW file!"},
        {"pipeband-music__15_b_The_Hills_of_Argyll.bww", {24, 124, 43}, nullptr},
        {"pipeband-music__25_Amazing_Grace.bww", {36, 96, 44}, nullptr},
        {"pipeband-music__26_cullen_bay_hmpd.bww", {32, 274, 79}, nullptr},
        {"pipeband-music__5_Flower_Of_Scotland.bww", {17, 56, 15}, nullptr},
        {"pipeband-music__78th_highlanders_walk_round_the.bww", {18, 114, 31}, nullptr},
        {"pipeband-music__Banjo_breakdown_The_part_1_2.bww", {24, 106, 29}, nullptr},
        {"pipeband-music__Brose_and_Butter.bww", {12, 101, 31}, nullptr},
        {"pipeband-music__Cabar_Feidh_charge.bww", {18, 123, 36}, nullptr},
        {"pipeband-music__Cabar_Feidh_march.bww", {36, 236, 86}, nullptr},
        {"pipeband-music__Corriechollies_43rd_Welcome_to_the_Northern_Gathering.bww", {23, 80, 19}, nullptr},
        {"pipeband-music__God_Save_the_Queen.bww", {14, 45, 18}, nullptr},
        {"pipeband-music__Johnny_Cope.bww", {36, 158, 62}, nullptr},
        {"pipeband-music__Kilaloe.bww", {50, 162, 37}, nullptr},
        {"pipeband-music__Loch_Duich2.bww", {52, 217, 77}, nullptr},
        {"pipeband-music__Loch_Leven_Castle_General_Salute.bww", {22, 95, 26}, nullptr},
        {"pipeband-music__MISSKIRK.bww", {18, 60, 17}, nullptr},
        {"pipeband-music__MacKenzie_Highlanders.bww", {26, 121, 44}, nullptr},
        {"pipeband-music__O_CANADA.bww", {28, 88, 47}, nullptr},
        {"pipeband-music__O_but_ye_ve_been_long_a_coming.bww", {17, 70, 16}, nullptr},
        {"pipeband-music__Point_of_War_The.bww", {9, 53, 18}, nullptr},
        {"pipeband-music__Road_to_Passchendaele.bww", {20, 84, 22}, nullptr},
        {"pipeband-music__Scotland_the_Brave_high.bww", {17, 103, 28}, nullptr},
        {"pipeband-music__Scotland_the_Brave_high_a.bww", {17, 105, 33}, nullptr},
        {"pipeband-music__Sleep_Dearie_Sleep.bww", {16, 74, 26}, nullptr},
        {"pipeband-music__The_Bells_of_Dunblane_20100115.bww", {18, 98, 41}, nullptr},
        {"pipeband-music__Walrus_The.bww", {47, 294, 145}, nullptr},
        {"pipeband-music__War_or_Peace_cogadh_na_sith.bww", {2, 17, 9}, nullptr},
        {"pipeband-music__set_11_Flett_from_Flotta-crusaders_march-_pikeman_s_march.bww", {57, 358, 116}, nullptr},
        {"pipeband-music__set_13_Killworth_Hills-Lochenside_-_PM_JK_Cairns.bww", {92, 400, 106}, nullptr},
        {"pipeband-music__set_MacKenzie_Highlanders-_Black_Bear.bww", {69, 353, 134}, nullptr},
        {"pipeband-music__the_flowers_of_the_forest_frankjan.bww", {34, 147, 45}, nullptr},
};

TEST(BwwCorpusTest, EveryFileImportsWholeOrIsRefusedWithAMessage)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QDir folder(TestSupport::CorpusDir());
    std::map<QString, const Expectation*> expected;
    for (const Expectation& e : kCorpus)
        expected[QString::fromLatin1(e.file)] = &e;
    const QStringList files = folder.entryList({"*.bww", "*.bmw"}, QDir::Files, QDir::Name);
    EXPECT_EQ(files.size(), qsizetype(expected.size()));

    ScriptedUi ui;
    Ui::Scoped scoped(ui);
    int imported = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const auto found = expected.find(name);
        ASSERT_NE(found, expected.end()) << "a file without expectations";
        const Expectation& e = *found->second;
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(CountWritten(file.readAll()), e.written);
        file.seek(0);

        ui.Clear();
        CPipeDoc doc;
        CImportBMW importer(&file, &doc);
        const bool ok = importer.Import();
        if (e.refusal) {
            EXPECT_FALSE(ok);
            ASSERT_FALSE(ui.MessageBoxes().empty());
            EXPECT_TRUE(ui.MessageBoxes()[0].text.startsWith(QLatin1String(e.refusal)))
                << ui.MessageBoxes()[0].text.toStdString();
        } else {
            ASSERT_TRUE(ok) << (ui.MessageBoxes().empty() ? "" : ui.MessageBoxes()[0].text.toStdString());
            EXPECT_EQ(CountPlaced(doc), e.written);
            // At most the one message that names what was left out: only
            // notation the score cannot hold (a tempo change among them),
            // nothing a piper plays.
            ASSERT_LE(ui.MessageBoxes().size(), 1u);
            if (!ui.MessageBoxes().empty()) {
                const QString& text = ui.MessageBoxes()[0].text;
                EXPECT_TRUE(text.contains(QLatin1String("left out"))) << text.toStdString();
                static const QRegularExpression kind(QStringLiteral("(?:: |, )([^,]+?) \\(\\d+\\)"));
                static const QRegularExpression cannotHold(QStringLiteral(
                    "^(natural|sharp|flat)(lg|la|b|c|d|e|f|hg|ha)$|^fermat(lg|la|b|c|d|e|f|hg|ha)$|^fermata of |"
                    "^REST_$|^(segno|dalsegno|fine|dacapoalfine|coda|dacapoalcoda|codasection)$|"
                    "^'(intro|bis|si|do|\\d+)$|^bis_?$|^''(lg|la|b|c|d|e|f|hg|ha)$|^\\^\\d+[se]$|^TuneTempo$|"
                    "^times after the second of '2\\d+$"));
                for (auto it = kind.globalMatch(text); it.hasNext();) {
                    const QString name = it.next().captured(1);
                    EXPECT_TRUE(cannotHold.match(name).hasMatch()) << name.toStdString();
                }
            }
            ++imported;
        }
    }
    RecordProperty("imported", imported);
}

// The whole road, as the Import command takes it: the score built from each
// file that imports holds every bar, note and gracenote written in it.
class BwwCorpusScoreTest : public ConvertedDocumentTest {
protected:
    Counts CountScore() const
    {
        Counts counts;
        for (CStaveArea* area : Areas()) {
            for (int g = 0; g < area->GetStaveGroupCount(); ++g) {
                CStave* stave = area->GetStaveGroup(g)->GetStave(0);
                for (int b = 0; stave && b < stave->GetBarCount(); ++b) {
                    int notes = 0;
                    for (CNoteEx* note : NotesOf(stave->GetBar(b))) {
                        if (note->m_nType == CNoteEx::Gracenote)
                            ++counts.graces;
                        else if (note->m_nType <= CNoteEx::Demisemiquaver)
                            ++notes;
                    }
                    counts.notes += notes;
                    counts.bars += notes > 0 ? 1 : 0;
                }
            }
        }
        return counts;
    }
};

TEST_F(BwwCorpusScoreTest, EveryImportedTuneIsWholeInItsScore)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QDir folder(TestSupport::CorpusDir());
    for (const Expectation& e : kCorpus) {
        if (e.refusal)
            continue;
        SCOPED_TRACE(e.file);
        NewA4Document();
        doc->ImportBwwFile(folder.filePath(QString::fromLatin1(e.file)));
        EXPECT_EQ(CountScore(), e.written);
    }
}

// Every tune the program imports, drawn as its window shows it, it saves to
// a score file that opens again: nothing the importer builds lies beyond
// what the score reader takes in.
TEST_F(BwwCorpusScoreTest, EveryImportedTuneDrawnSavesAndOpensAgain)
{
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QDir folder(TestSupport::CorpusDir());
    for (const Expectation& e : kCorpus) {
        if (e.refusal)
            continue;
        SCOPED_TRACE(e.file);
        NewA4Document();
        doc->ImportBwwFile(folder.filePath(QString::fromLatin1(e.file)));
        for (CTunePage* page : doc->GetPages())
            TestSupport::Paint(int(page->m_rect.width * 20), int(page->m_rect.height * 20), 20, [&](Graphics& g) {
                g.TranslateTransform(-page->m_rect.x, -page->m_rect.y);
                page->Draw(g, Graphics::Screen);
            });
        ASSERT_TRUE(doc->OnSaveDocument(Path("tune.tqb")));
        ui.Clear();
        CTalvaskerrProDoc reread;
        EXPECT_TRUE(reread.OnOpenDocument(Path("tune.tqb")));
        for (const auto& box : ui.MessageBoxes())
            ADD_FAILURE() << box.text.toStdString();
    }
}

// Every single gracenote stands before the note it is written before, at
// the start of a part or a line and in tight bars alike: the gracenotes
// and notes of each score, left to right line by line, come in the order
// the file writes them.
TEST_F(BwwCorpusScoreTest, EveryGracenoteStandsBeforeItsOwnNote)
{
    static const char* const kPitches[] = {"HA", "HG", "F", "E", "D", "C", "B", "LA", "LG"};
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QDir folder(TestSupport::CorpusDir());
    for (const Expectation& e : kCorpus) {
        if (e.refusal)
            continue;
        SCOPED_TRACE(e.file);
        QFile in(folder.filePath(QString::fromLatin1(e.file)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const std::vector<std::string> written = WrittenOrder(in.readAll());
        NewA4Document();
        doc->ImportBwwFile(in.fileName());

        std::vector<std::string> placed;
        for (CStaveArea* area : Areas()) {
            for (int g = 0; g < area->GetStaveGroupCount(); ++g) {
                CStave* stave = area->GetStaveGroup(g)->GetStave(0);
                for (int b = 0; stave && b < stave->GetBarCount(); ++b) {
                    std::vector<CNoteEx*> notes = NotesOf(stave->GetBar(b));
                    std::stable_sort(notes.begin(), notes.end(),
                                     [](const CNoteEx* x, const CNoteEx* y) { return x->m_rect.x < y->m_rect.x; });
                    for (const CNoteEx* note : notes) {
                        const std::string pitch = kPitches[std::clamp(note->m_nStavePosition, 3, 11) - 3];
                        if (note->m_nType == CNoteEx::Gracenote)
                            placed.push_back("g" + pitch);
                        else if (note->m_nType <= CNoteEx::Demisemiquaver)
                            placed.push_back(pitch);
                    }
                }
            }
        }
        ASSERT_EQ(placed.size(), written.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            if (placed[i] != written[i]) {
                std::string around;
                for (size_t j = i >= 3 ? i - 3 : 0; j < std::min(i + 4, written.size()); ++j)
                    around += written[j] + (j == i ? "* " : " ");
                ADD_FAILURE() << "at " << i << " of " << written.size() << " placed " << placed[i]
                              << ", written: " << around;
                break;
            }
        }
    }
}

// The real tunes of the corpus (every tune written for playing, the
// corpus's small test files aside). Only the lines listed hold more than a
// stave of A4 portrait can at the least spacing of a well-engraved tune
// (most of them written for a landscape page).
struct RealTune {
    const char* file;
    std::set<size_t> shared;  // the file's lines (from 0) too full for a stave of A4
};
const RealTune kRealTunes[] = {
    {"BagpipeMusic_L__Rejected_Suitor.bww", {}},
    {"LimePipes-go__scotland_the_brave.bww", {}},
    {"LimePipes-go__the_high_road_to_linton_kate_dalrymple_jock_wilsons_ball.bww", {}},
    {"LimePipes-qt__Highland_Cathedral.bww", {}},
    {"LimePipes-qt__Scotland_the_brave_Wings_Wooden_Heart.bmw", {}},
    {"PipeScore__10_Minute_Man_The.bww", {}},
    {"PipeScore__Acid_Piper_v3.bww", {}},
    {"PipeScore__Andy_Renwicks_Ferret.bww", {}},
    {"PipeScore__ImportBWW__Monymusk.bww", {}},
    {"PipeScore__March_for_a_Beginner.bww", {}},
    {"PipeScore__Monymusk.bww", {}},
    {"PipeScore__Scotland_the_Brave.bww", {}},
    {"bagpipewriter__the_rowan_tree.bww", {}},
    {"bww2tex__Balmoral.bww", {}},
    {"bww2tex__Mucking.bww", {}},
    {"bww2tex__Paddy.bww", {}},
    {"pipeband-music__15_b_The_Hills_of_Argyll.bww", {}},
    {"pipeband-music__25_Amazing_Grace.bww", {}},
    {"pipeband-music__26_cullen_bay_hmpd.bww", {}},
    {"pipeband-music__5_Flower_Of_Scotland.bww", {}},
    {"pipeband-music__78th_highlanders_walk_round_the.bww", {}},
    {"pipeband-music__Banjo_breakdown_The_part_1_2.bww", {}},
    {"pipeband-music__Brose_and_Butter.bww", {}},
    {"pipeband-music__Cabar_Feidh_charge.bww", {}},
    {"pipeband-music__Cabar_Feidh_march.bww", {}},
    {"pipeband-music__Corriechollies_43rd_Welcome_to_the_Northern_Gathering.bww", {}},
    {"pipeband-music__God_Save_the_Queen.bww", {}},
    {"pipeband-music__Johnny_Cope.bww", {}},
    {"pipeband-music__Kilaloe.bww", {}},
    {"pipeband-music__Loch_Duich2.bww", {}},
    {"pipeband-music__Loch_Leven_Castle_General_Salute.bww", {}},
    {"pipeband-music__MISSKIRK.bww", {}},
    {"pipeband-music__MacKenzie_Highlanders.bww", {}},
    {"pipeband-music__O_CANADA.bww", {}},
    {"pipeband-music__O_but_ye_ve_been_long_a_coming.bww", {}},
    {"pipeband-music__Point_of_War_The.bww", {}},
    {"pipeband-music__Road_to_Passchendaele.bww", {}},
    {"pipeband-music__Scotland_the_Brave_high.bww", {}},
    {"pipeband-music__Scotland_the_Brave_high_a.bww", {}},
    {"pipeband-music__Sleep_Dearie_Sleep.bww", {}},
    {"pipeband-music__The_Bells_of_Dunblane_20100115.bww", {}},
    {"pipeband-music__Walrus_The.bww", {}},
    {"pipeband-music__War_or_Peace_cogadh_na_sith.bww", {}},
    {"pipeband-music__set_11_Flett_from_Flotta-crusaders_march-_pikeman_s_march.bww", {}},
    {"pipeband-music__set_13_Killworth_Hills-Lochenside_-_PM_JK_Cairns.bww", {}},
    {"pipeband-music__set_MacKenzie_Highlanders-_Black_Bear.bww", {}},
    {"pipeband-music__the_flowers_of_the_forest_frankjan.bww", {}},
};

// The real tunes keep the lines their files write on A4 portrait, their
// objects tightened where a line is full; a line too full is shared over
// lines of its own, and its neighbours stay whole. (The catalogue of
// embellishments among the real tunes has bars without melody notes, which
// the count from the file's text leaves aside.)
TEST_F(BwwCorpusScoreTest, EveryRealTuneKeepsTheLinesItsFileWrites)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QDir folder(TestSupport::CorpusDir());
    for (const RealTune& tune : kRealTunes) {
        SCOPED_TRACE(tune.file);
        QFile in(folder.filePath(QString::fromLatin1(tune.file)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const std::vector<int> written = WrittenLines(in.readAll());
        doc = NewDocument();
        SetPaper(8.267f, 11.692f);
        view.page = doc->GetPages().front();
        view.document = doc.get();
        doc->ImportBwwFile(in.fileName());

        std::vector<int> placed;
        std::set<int> pitches;  // of every area's lines, in thousandths of an inch
        for (CStaveArea* area : Areas()) {
            for (int g = 0; g < area->GetStaveGroupCount(); ++g)
                placed.push_back(area->GetStaveGroup(g)->GetStave(0)->GetBarCount());
            pitches.insert(int(std::lround(1000.0f * area->m_rect.height / float(area->GetStaveGroupCount()))));
        }
        // One stave size for the whole tune, made smaller for a full line
        // no further than a dense tune is engraved.
        if (!pitches.empty()) {
            EXPECT_EQ(pitches.size(), 1u);
            EXPECT_GE(*pitches.begin(), int(1000.0f * PipeDocLayout::kLeastScale * PipeDocLayout::kLinePitch));
        }
        // Each written line is a line of the score, a too full one shared
        // over two or more.
        size_t next = 0;
        for (size_t line = 0; line < written.size(); ++line) {
            ASSERT_LT(next, placed.size()) << "line " << line;
            if (!tune.shared.contains(line)) {
                EXPECT_EQ(placed[next++], written[line]) << "line " << line;
                continue;
            }
            int bars = 0;
            size_t pieces = 0;
            while (next < placed.size() && bars < written[line]) {
                bars += placed[next++];
                ++pieces;
            }
            EXPECT_EQ(bars, written[line]) << "line " << line;
            EXPECT_GE(pieces, 2u) << "line " << line << " fits after all";
        }
        EXPECT_EQ(next, placed.size());
    }
}

// What a bar's object inks on the stave, as last drawn: heads and dots, a
// movement's heads, ledger lines.
struct Ink {
    const GraphicsPath* path = nullptr;
    RectF box;
};

std::vector<Ink> InkOf(CTVQObj* object)
{
    std::vector<Ink> ink;
    if (auto* movement = dynamic_cast<CFixedNoteGroup*>(object)) {
        ink.push_back({&movement->m_headsPath, movement->m_headsPath.GetBounds()});
    } else if (auto* group = dynamic_cast<CNoteGroupEx*>(object)) {
        for (CTVQObj* child : group->GetChildren())
            for (const Ink& part : InkOf(child))
                ink.push_back(part);
    } else if (auto* note = dynamic_cast<CNoteEx*>(object)) {
        ink.push_back({&note->m_headPath, note->m_headPath.GetBounds()});
        if (!note->m_ledgerPath.IsEmpty()) {
            ink.push_back({nullptr, note->m_ledgerPath.GetBounds().inflated(0.0f, 0.005f)});
        }
    }
    return ink;
}

bool Inked(const Ink& ink, PointF p)
{
    return ink.box.contains(p) && (!ink.path || ink.path->IsVisible(p));
}

// Whether two objects' ink shares a point (on a grid finer than a dot).
bool Touch(const std::vector<Ink>& a, const std::vector<Ink>& b)
{
    constexpr float kStep = 0.003f;
    for (const Ink& x : a) {
        for (const Ink& y : b) {
            const float left = std::max(x.box.x, y.box.x), right = std::min(x.box.right(), y.box.right());
            const float top = std::max(x.box.y, y.box.y), bottom = std::min(x.box.bottom(), y.box.bottom());
            for (float px = left; px < right; px += kStep)
                for (float py = top; py < bottom; py += kStep)
                    if (Inked(x, PointF(px, py)) && Inked(y, PointF(px, py)))
                        return true;
        }
    }
    return false;
}

// On the printed pages of every real tune nothing overlaps: within each bar
// no two objects' heads, dots, movement heads or ledger lines share ink, and
// all of it stands between the bar's lines, every bar within its stave; an
// ending's labels touch no note or gracenote; no text stands over music or
// another text, and all of them lie on their paper.
TEST_F(BwwCorpusScoreTest, NothingOverlapsOnTheRealTunesPages)
{
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QDir folder(TestSupport::CorpusDir());
    for (const RealTune& tune : kRealTunes) {
        SCOPED_TRACE(tune.file);
        NewA4Document();
        doc->ImportBwwFile(folder.filePath(QString::fromLatin1(tune.file)));
        for (CTunePage* page : doc->GetPages()) {
            std::vector<const CTVQObj*> areas;
            for (const CTVQObj* child : page->GetChildren()) {
                if (dynamic_cast<const CStaveArea*>(child) || dynamic_cast<const CTextArea*>(child))
                    areas.push_back(child);
            }
            for (size_t i = 0; i < areas.size(); ++i) {
                const RectF a = areas[i]->m_rect;
                EXPECT_TRUE(a.y >= page->m_rect.y && a.bottom() <= page->m_rect.bottom()) << "area " << i;
                for (size_t j = i + 1; j < areas.size(); ++j) {
                    const RectF b = areas[j]->m_rect;
                    constexpr float kEdge = 1e-4f;
                    EXPECT_FALSE(a.x < b.right() - kEdge && b.x < a.right() - kEdge && a.y < b.bottom() - kEdge
                                 && b.y < a.bottom() - kEdge)
                        << "areas " << i << ", " << j;
                }
            }
        }
        for (CTunePage* page : doc->GetPages())
            TestSupport::Paint(int(page->m_rect.width * 40), int(page->m_rect.height * 40), 40, [&](Graphics& g) {
                g.TranslateTransform(-page->m_rect.x, -page->m_rect.y);
                page->Draw(g, Graphics::Printing);
            });
        int line = 0;
        for (CStaveArea* area : Areas()) {
            for (int l = 0; l < area->GetStaveGroupCount(); ++l, ++line) {
                CStave* stave = area->GetStaveGroup(l)->GetStave(0);
                const RectF staff = stave->GetRect();
                for (int b = 0; b < stave->GetBarCount(); ++b) {
                    CBarEx* bar = stave->GetBar(b);
                    EXPECT_GE(bar->m_rect.x, staff.x - 1e-3f) << "line " << line << " bar " << b;
                    EXPECT_LE(bar->m_rect.right(), staff.right() + 1e-3f) << "line " << line << " bar " << b;
                    std::vector<std::vector<Ink>> objects;
                    for (CTVQObj* child : bar->GetChildren())
                        objects.push_back(InkOf(child));
                    for (size_t i = 0; i < objects.size(); ++i) {
                        for (const Ink& ink : objects[i]) {
                            EXPECT_GT(ink.box.x, bar->m_rect.x) << "line " << line << " bar " << b << " object " << i;
                            EXPECT_LT(ink.box.right(), bar->m_rect.right()) << "line " << line << " bar " << b << " object " << i;
                        }
                        for (size_t j = i + 1; j < objects.size(); ++j)
                            EXPECT_FALSE(Touch(objects[i], objects[j]))
                                << "line " << line << " bar " << b << " objects " << i << ", " << j;
                        for (const CRepeatTiming* ending : area->GetRepeatTimings())
                            for (const GraphicsPath* label : {&ending->m_label1Outline, &ending->m_label2Outline})
                                EXPECT_FALSE(Touch({{label, label->GetBounds()}}, objects[i]))
                                    << "line " << line << " bar " << b << " object " << i;
                    }
                }
            }
        }
    }
}

// Every ending of the real tunes stands over the bars the file writes under
// its marks: the "1" from the bar of the first time's first note, the "2"
// from the bar of the second time's, the bracket to the bar of the last
// note before the end mark, wherever the lines break.
TEST_F(BwwCorpusScoreTest, EndingsStandOverTheBarsWrittenUnderTheirMarks)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QDir folder(TestSupport::CorpusDir());
    size_t endings = 0;
    for (const RealTune& tune : kRealTunes) {
        SCOPED_TRACE(tune.file);
        QFile in(folder.filePath(QString::fromLatin1(tune.file)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        std::vector<Bracket> written;
        for (const WrittenEnding& e : WrittenEndings(in.readAll()))
            written.push_back({e.first, e.second, e.second >= 0 ? e.secondEnd : e.firstEnd});
        endings += written.size();
        NewA4Document();
        doc->ImportBwwFile(in.fileName());

        std::vector<Bracket> placed;
        int numbered = 0;
        for (CStaveArea* area : Areas()) {
            // Each bar's number among the bars with melody notes.
            std::map<std::pair<int, int>, int> numbers;
            for (int l = 0; l < area->GetStaveGroupCount(); ++l) {
                CStave* stave = area->GetStaveGroup(l)->GetStave(0);
                for (int b = 0; b < stave->GetBarCount(); ++b) {
                    const std::vector<CNoteEx*> notes = NotesOf(stave->GetBar(b));
                    if (std::any_of(notes.begin(), notes.end(),
                                    [](const CNoteEx* n) { return n->m_nType <= CNoteEx::Demisemiquaver; }))
                        numbers[{l, b}] = numbered++;
                }
            }
            // The bar a bracket starts in (or ends in) on a line.
            const auto barAt = [&](const CRepeatTiming& ending, int line, float fraction, bool start) {
                CStave* stave = nullptr;
                const float x = ending.LineX(line, stave, fraction);
                CStave* shown = area->GetStaveGroup(line)->GetStave(0);
                for (int b = 0; b < shown->GetBarCount(); ++b) {
                    const RectF r = shown->GetBar(b)->m_rect;
                    const bool inside = start ? r.x - 1e-3f <= x && x < r.right() - 1e-3f
                                              : r.x + 1e-3f < x && x <= r.right() + 1e-3f;
                    if (inside)
                        return numbers.contains({line, b}) ? numbers[{line, b}] : -2;
                }
                return -3;
            };
            for (const CRepeatTiming* ending : area->GetRepeatTimings()) {
                const bool second = !ending->m_strLabel2.isEmpty();
                placed.push_back({barAt(*ending, ending->m_nFirstLine, ending->m_fStart, true),
                                  second ? barAt(*ending, ending->m_nSplitLine, ending->m_fSplit, true) : -1,
                                  barAt(*ending, ending->m_nLastLine, ending->m_fEnd, false)});
            }
        }
        EXPECT_EQ(placed, written);
    }
    EXPECT_GT(endings, 20u);
}

// Tunes whose endings share one bar: each such ending is bracketed within
// its bar, and its first and second time mark the melody notes written
// between '1 and its end mark and between '2 and its end mark.
TEST_F(BwwCorpusScoreTest, EndingsSharingABarCoverTheirOwnNotes)
{
    const char* const files[] = {
        "pipeband-music__set_13_Killworth_Hills-Lochenside_-_PM_JK_Cairns.bww",
        "bww2tex__Mucking.bww",
        "pipeband-music__Kilaloe.bww",
        "pipeband-music__set_11_Flett_from_Flotta-crusaders_march-_pikeman_s_march.bww",
        "pipeband-music__the_flowers_of_the_forest_frankjan.bww",
        "bww2tex__Balmoral.bww",
        "pipeband-music__set_MacKenzie_Highlanders-_Black_Bear.bww",
    };
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QDir folder(TestSupport::CorpusDir());
    for (const char* file : files) {
        SCOPED_TRACE(file);
        QFile in(folder.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const std::vector<std::pair<int, int>> written = EndingsWrittenInOneBar(in.readAll());
        ASSERT_FALSE(written.empty());
        NewA4Document();
        doc->ImportBwwFile(folder.filePath(QString::fromLatin1(file)));

        std::vector<std::pair<int, int>> converted, marked;
        for (CStaveArea* area : Areas()) {
            PartNotes sequence;
            std::map<CRepeatTiming*, CBarEx*> startBars;
            for (int g = 0; g < area->GetStaveGroupCount(); ++g) {
                CStave* stave = area->GetStaveGroup(g)->GetStave(0);
                for (int b = 0; stave && b < stave->GetBarCount(); ++b) {
                    const std::vector<CNoteEx*> notes = NotesOf(stave->GetBar(b));
                    sequence.notes.insert(sequence.notes.end(), notes.begin(), notes.end());
                    if (CRepeatTiming* ending = stave->GetBar(b)->m_pRepeatTiming)
                        startBars[ending] = stave->GetBar(b);
                }
            }
            const auto passes = [&](const CRepeatTiming& ending) {
                std::pair<int, int> counts;
                for (const CNoteEx* note : sequence.notes) {
                    if (note->m_nType == CNoteEx::Gracenote || note->m_nRepeatMarkerId != ending.m_nId)
                        continue;
                    counts.first += note->m_nRepeatPass == 1 ? 1 : 0;
                    counts.second += note->m_nRepeatPass == 2 ? 1 : 0;
                }
                return counts;
            };
            for (CRepeatTiming* ending : area->GetRepeatTimings()) {
                // Those whose second time ends in the bar where the first starts.
                ASSERT_TRUE(startBars.contains(ending));
                const RectF bar = startBars[ending]->GetInnerRect();
                CStave* stave = nullptr;
                if (ending->m_nFirstLine != ending->m_nLastLine
                    || ending->LineX(ending->m_nLastLine, stave, ending->m_fEnd) > bar.right() + 1e-4f)
                    continue;
                EXPECT_GE(ending->LineX(ending->m_nFirstLine, stave, ending->m_fStart), bar.x - 1e-4f);
                converted.push_back(passes(*ending));
                ending->ClearPlayMarks(sequence);
                ending->MarkPlaySequence(sequence);
                marked.push_back(passes(*ending));
            }
        }
        EXPECT_EQ(converted, written);
        EXPECT_EQ(marked, written);
    }
}

// The heading and the tempo of real tunes, as their files write them: the
// T string is the heading, large and centred at its own size and weight,
// the Y and M strings beneath it, left and right; the TuneTempo counts the
// written metre's beats, and a bar plays as two tempo beats. A picture of
// each page is kept for people to look at.
TEST_F(BwwCorpusScoreTest, HeadingAndTempoAsTheFileWritesThem)
{
    struct Tune {
        const char* file;
        const char* title;  // T, with its point size and weight
        int points;
        bool bold;
        const char* type;  // Y
        const char* composer;  // M
        int tuneTempo;
        int beats;  // of the written metre in a bar
    };
    const Tune tunes[] = {
        {"PipeScore__Scotland_the_Brave.bww", "Scotland the Brave", 18, true, "March", "Traditional", 90, 4},
        {"PipeScore__March_for_a_Beginner.bww", "March for a Beginner", 16, true, "Piobaireachd", "", 90, 4},
        {"pipeband-music__25_Amazing_Grace.bww", "Hymn", 14, false, "Amazing Grace", "Traditional", 60, 3},
        {"bww2tex__Paddy.bww", "Paddy's Leather Breeches", 16, true, "Jig", "Trad.", 120, 2},
        {"bww2tex__Balmoral.bww", "The Balmoral Highlanders", 16, true, "March", "A. MacKay", 82, 2},
        {"pipeband-music__26_cullen_bay_hmpd.bww", "Cullen Bay", 16, true, "March", "I.Duncan", 90, 5},
        {"pipeband-music__Brose_and_Butter.bww", "Brose and Butter", 16, true, "March 9/8", "Traditional", 90, 3},
        {"LimePipes-qt__Highland_Cathedral.bww", "Highland Cathedral", 15, true, "4/4 Hymn",
         "Uli Roever / Michael Korb", 65, 4},
        {"LimePipes-go__the_high_road_to_linton_kate_dalrymple_jock_wilsons_ball.bww", "The High Road to Linton", 16,
         true, "Reel", "Trad.", 105, 2},
        {"pipeband-music__God_Save_the_Queen.bww", "God save the Queen", 16, true, "", "Arr: K. Elliott", 90, 3},
        {"pipeband-music__set_13_Killworth_Hills-Lochenside_-_PM_JK_Cairns.bww",
         "Kilworth Hills - Loganside - PM J.K. Cairns", 16, true, "Retreat",
         "pm G.S. McLellan - John MacLellan, D.C.M - pm A.M. Cairns", 90, 3},
    };
    ASSERT_TRUE(TestSupport::CorpusPresent());
    const QDir folder(TestSupport::CorpusDir());
    ASSERT_TRUE(TestSupport::RegisterBuildFonts());
    for (const Tune& t : tunes) {
        SCOPED_TRACE(t.file);
        NewA4Document();
        doc->ImportBwwFile(folder.filePath(QString::fromLatin1(t.file)));

        std::vector<CTextArea*> texts;
        CTunePage* page = doc->GetPages().front();
        for (CTVQObj* child : page->GetChildren())
            if (auto* text = dynamic_cast<CTextArea*>(child))
                texts.push_back(text);
        ASSERT_GE(texts.size(), 3u);
        const auto byText = [&](const char* words) -> CTextArea* {
            for (CTextArea* text : texts)
                if (text->GetText() == QString::fromLatin1(words))
                    return text;
            return nullptr;
        };
        CTextArea* heading = byText(t.title);
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->m_nAlignment, 1u);
        EXPECT_EQ(heading->m_logFont.height, int(std::lround(t.points * 100.0 / 72.0)));
        EXPECT_EQ(heading->m_logFont.weight == CTextArea::kBoldWeight, t.bold);
        CTextArea* type = byText(t.type);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->m_nAlignment, 0u);
        EXPECT_GE(type->m_rect.y, heading->m_rect.bottom() - 1e-4f);
        CTextArea* composer = byText(t.composer);
        ASSERT_NE(composer, nullptr);
        EXPECT_EQ(composer->m_nAlignment, 2u);
        EXPECT_FLOAT_EQ(composer->m_rect.y, type->m_rect.y);
        // Both whole on their row, side by side.
        for (const CTextArea* text : {type, composer}) {
            const float em = float(text->m_logFont.height) * 0.01f;
            EXPECT_LE(Graphics::MeasureString(text->GetText(), text->DrawingFont(), em).width,
                      text->GetInnerRect().width) << text->GetText().toStdString();
        }
        EXPECT_LE(type->m_rect.right(), composer->m_rect.x + 1e-4f);
        // The heading is the largest text, the one at the top.
        for (const CTextArea* text : texts) {
            EXPECT_LE(text->m_logFont.height, heading->m_logFont.height);
            EXPECT_GE(text->m_rect.y, heading->m_rect.y);
            EXPECT_NE(text->GetText(), QStringLiteral("Unknown"));
        }
        EXPECT_EQ(doc->m_nTempo, int(std::lround(t.tuneTempo * 2.0 / t.beats)));

        for (size_t p = 0; p < doc->GetPages().size(); ++p) {
            CTunePage* shown = doc->GetPages()[p];
            const QImage picture = TestSupport::Paint(
                int(shown->m_rect.width * 150), int(shown->m_rect.height * 150), 150, [&](Graphics& g) {
                    g.TranslateTransform(-shown->m_rect.x, -shown->m_rect.y);
                    shown->Draw(g, Graphics::Printing);
                });
            const QString name = QStringLiteral("bww-corpus-%1-page%2")
                                     .arg(QFileInfo(QString::fromLatin1(t.file)).baseName())
                                     .arg(p + 1);
            EXPECT_FALSE(TestSupport::SavePicture(picture, name).isEmpty());
        }
    }
}

}  // namespace
