// Reading Bagpipe Music Writer files into the version-2 model.

#include "common/TestSupport.h"
#include "document/PipeDoc.h"
#include "document/bww/BwwLexer.h"
#include "document/bww/BwwToken.h"
#include "document/bww/ImportBMW.h"
#include "platform/ScriptedUi.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const QByteArray kHeader = "Bagpipe Reader:1.0\r\n\r\nTuneTempo,90\r\n\r\n"
                           "\"Scotland The Brave\",(T,L,0,0,Times New Roman,16,700,0,0,18,0,0,0)\r\n\r\n"
                           "\"March\",(Y,C,0,0,Times New Roman,14,400,0,0,18,0,0,0)\r\n\r\n"
                           "\"Trad.\",(M,R,0,0,Times New Roman,14,400,0,0,18,0,0,0)\r\n\r\n"
                           "\"\",(F,R,0,0,Times New Roman,10,400,0,0,18,0,0,0)\r\n\r\n";

// Eight bars in two stave lines; the bars are given as their symbols.
QByteArray TwoLines(const std::vector<QByteArray>& bars, const QByteArray& open = "I!''",
                    const QByteArray& close = "''!I")
{
    QByteArray body = "& 2_4 " + open + " ";
    for (size_t i = 0; i < 8; ++i) {
        body += i < bars.size() ? bars[i] : QByteArray("LA_4");
        if (i == 3)
            body += " !t\r\n& ";
        else if (i == 7)
            body += " " + close + "\r\n";
        else
            body += " ! ";
    }
    return body;
}

class BwwImportTest : public ::testing::Test {
protected:
    ScriptedUi ui;
    std::unique_ptr<Ui::Scoped> scopedUi = std::make_unique<Ui::Scoped>(ui);
    std::unique_ptr<CPipeDoc> doc;

    bool Import(const QByteArray& bytes)
    {
        doc = std::make_unique<CPipeDoc>();
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        CImportBMW importer(&buffer, doc.get());
        return importer.Import();
    }

    std::vector<QString> Messages() const
    {
        std::vector<QString> texts;
        for (const auto& box : ui.MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    CBar& BarAt(int line, int barInLine) const
    {
        CBar* bar = doc->FindBar(line, barInLine);
        EXPECT_NE(bar, nullptr) << line << "," << barInLine;
        static CBar none;
        return bar ? *bar : none;
    }

    // The notes of a bar as (type, pitch) in order of x.
    static std::vector<std::pair<int, int>> Notes(const CBar& bar)
    {
        std::vector<const CNote*> sorted;
        for (const auto& n : bar.notes)
            sorted.push_back(n.get());
        std::stable_sort(sorted.begin(), sorted.end(), [](const CNote* a, const CNote* b) { return a->x < b->x; });
        std::vector<std::pair<int, int>> out;
        for (const CNote* n : sorted)
            out.emplace_back(n->typeId, n->pitch);
        return out;
    }
};

// Every token the lexer makes from a text, with the value of note keywords.
std::vector<std::pair<int, int>> Tokens(const QByteArray& text)
{
    QByteArray copy = text;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    BwwLexer lexer(&buffer);
    std::vector<std::pair<int, int>> tokens;
    for (int t = lexer.Lexan(); t != BwwToken::kDone && tokens.size() < 50; t = lexer.Lexan())
        tokens.emplace_back(t, lexer.TokenValue());
    return tokens;
}

TEST(BwwLexerTest, KeywordsPunctuationAndNumbers)
{
    using T = std::vector<int>;
    struct Case {
        const char* text;
        T tokens;
    };
    const Case cases[] = {
        {"LG_4", {279}},
        {"C_8", {288}},
        {"C_ ", {344}},
        {"C x", {343, -1}},
        {"HAl_16", {305}},
        {"bgrp ggrbp strlg strha", {-1, -1, 360, 368}},
        {"strc stre strf strhg REST_4 naturalc", {363, 365, 366, 367, -1, -1}},
        {"2_2 6_4 12_8 17", {332, 338, 342, 353}},
        {"I! I!'' !I ''!I !t ! &", {324, 325, 326, 327, 328, 257, 256}},
        {"'1 '2 _' '3", {345, 346, 347, 353}},
        {"'lg 'la 'b 'f 'hg 'ha 'x 'lz", {315, 316, 317, 321, 322, 323, -1, -1}},  // "'l" then "z"
        {"^te ^thg ^tx ^3 E_4", {350, 330, -1, -1, 331, 294}},
        {"^ts ^3s ^3e ^3c ^43s ''la", {348, 351, 331, 331, -1, -1}},
        {"ag bg cg dg eg fg gg tg", {361, 362, 363, 364, 365, 366, 367, 368}},
        {"space sharpf sharpc", {349, 352, 352}},
        {"segno dalsegno fine dacapoalfine", {355, 355, 355, 355}},
        {"Idbe", {-1}},  // "I" and the letter after it are skipped, "be" is not a keyword
        {"{,}; \x80\xff dbe", {55}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        for (const auto& t : Tokens(c.text))
            got.push_back(t.first);
        EXPECT_EQ(got, c.tokens) << c.text;
    }
}

TEST(BwwLexerTest, NoteValuesAndEndingNumbers)
{
    EXPECT_EQ(Tokens("LG_32")[0].second, 32);
    EXPECT_EQ(Tokens("LG_ E_4")[0].second, -1);  // no value given
    EXPECT_EQ(Tokens("'14")[0], std::make_pair(345, 4));
    EXPECT_EQ(Tokens("'2 ")[0], std::make_pair(346, 0));
    // A value of many digits saturates rather than overflowing.
    EXPECT_GT(Tokens("E_99999999999999999999")[0].second, 0);
}

TEST(BwwLexerTest, QuotedStringTakesItsTagFromTheRestOfTheLine)
{
    QByteArray text = "\"Caf\xe9 \x93Tune\x94\",(Y,C,0)\n\"Plain\"\n";
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    BwwLexer lexer(&buffer);
    EXPECT_EQ(lexer.Lexan(), BwwToken::kString);
    EXPECT_EQ(lexer.HeaderTag(), 'Y');
    EXPECT_EQ(lexer.LexBuffer(), QByteArray("Caf\xe9 \x93Tune\x94"));
    // The format list belongs to the string.
    EXPECT_EQ(lexer.Lexan(), BwwToken::kString);
    EXPECT_EQ(lexer.HeaderTag(), 'X');
}

TEST(BwwLexerTest, CodeOfNoteValues)
{
    struct Case {
        int value;
        bool beamed;
        int code;
    };
    const Case cases[] = {{2, false, 1}, {2, true, 1},  {4, false, 2},  {4, true, 1},   {8, false, 3},
                          {8, true, 2},  {16, false, 4}, {16, true, 3}, {32, false, 4}, {32, true, 4},
                          {1, false, 0}, {1, true, 0}, {-1, false, 2}, {-1, true, 2}, {64, true, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(CImportBMW::CodeForValue(c.value, c.beamed), c.code) << c.value << " " << c.beamed;
}

TEST_F(BwwImportTest, TwoLinesMakeOnePartWithItsHeaderNotesAndTimeSignature)
{
    ASSERT_TRUE(Import(kHeader + TwoLines({"LA_4 Br_8 Cl_8", "LG_8 'lg E_16 HA_4", "gg F_4 dbe E_4"})));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(doc->titleText.text, "Scotland The Brave");
    EXPECT_EQ(doc->typeText.text, "March");
    EXPECT_EQ(doc->composerText.text, "Trad.");
    EXPECT_EQ(doc->timeSignatureText, "\"");

    ASSERT_EQ(doc->parts.size(), 1u);
    const CPart& part = *doc->parts[0];
    EXPECT_EQ(part.kind, 2);
    EXPECT_EQ(part.number, 1);
    EXPECT_EQ(part.lineShape, 2);
    EXPECT_EQ(part.repeatAtEnd, 1);
    EXPECT_EQ(part.hasEndings, 0);
    EXPECT_EQ(part.barCount, 8);
    EXPECT_EQ(doc->bars.size(), 8u);
    EXPECT_EQ(BarAt(1, 1).startLine, 12);
    EXPECT_EQ(BarAt(2, 4).endLine, 2);

    using N = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Notes(BarAt(1, 1)), (N{{2, 20}, {2, 21}, {2, 22}}));
    EXPECT_EQ(Notes(BarAt(1, 2)), (N{{3, 19}, {4, 24}, {2, 27}}));
    EXPECT_EQ(Notes(BarAt(1, 3)), (N{{30, 26}, {2, 25}, {55, 24}, {2, 24}}));
    EXPECT_EQ(Notes(BarAt(2, 4)), (N{{2, 20}}));
    EXPECT_EQ(BarAt(1, 2).notes[0]->dotCut, 1);  // the dot marks the note before it

    // B and C are beamed into one group.
    ASSERT_EQ(BarAt(1, 1).groups.size(), 1u);
    EXPECT_EQ(BarAt(1, 1).groups[0]->count, 2);
    // Notes lie inside their bar, left to right.
    for (const auto& bar : doc->bars) {
        for (const auto& note : bar->notes)
            EXPECT_TRUE(note->x > 0 && note->x < bar->width) << note->x;
    }
}

TEST_F(BwwImportTest, BeamsTiesAndTriplets)
{
    ASSERT_TRUE(Import(kHeader + TwoLines({"Er_8 Fl_8 Dr_8 El_8", "E_4 ^te E_4", "Dr_16 E_16 Fl_16 ^3 HA_4",
                                           "E_4 ^3 F_4", "^te E_4 'e"})));
    EXPECT_EQ(BarAt(1, 1).groups.size(), 2u);
    for (const auto& group : BarAt(1, 1).groups)
        EXPECT_EQ(group->count, 2);

    ASSERT_EQ(doc->ties.size(), 2u);
    const CTie& tie = *doc->ties[0];
    EXPECT_EQ(tie.kind, CTie::Tie);
    EXPECT_EQ(tie.firstId, BarAt(1, 2).notes[0]->id);
    EXPECT_EQ(tie.lastId, BarAt(1, 2).notes[1]->id);
    const CTie& triplet = *doc->ties[1];
    EXPECT_EQ(triplet.kind, CTie::Triplet);
    EXPECT_EQ(triplet.firstId, BarAt(1, 3).notes[0]->id);
    EXPECT_EQ(triplet.middleId, BarAt(1, 3).notes[1]->id);
    EXPECT_EQ(triplet.lastId, BarAt(1, 3).notes[2]->id);
    // "^3" after fewer than three symbols and a tie or dot at the start of a
    // bar mark nothing.
    EXPECT_EQ(BarAt(2, 1).notes[0]->dotCut, 1);
}

TEST_F(BwwImportTest, PartOpenAtTheEndOfTheFileIsBuilt)
{
    // One line of four bars closed by its line end: no bar line count
    // builds it, the end of the file does.
    const QByteArray line = "& 4_4 LA_4 ! B_4 ! C_4 ! D_4 !t\n";
    ASSERT_TRUE(Import(kHeader + line));
    ASSERT_EQ(doc->parts.size(), 1u);
    EXPECT_EQ(doc->parts[0]->barCount, 4);
    EXPECT_EQ(Notes(BarAt(1, 4)), (std::vector<std::pair<int, int>>{{2, 23}}));
    EXPECT_EQ(BarAt(1, 4).endLine, 1);  // a plain line end, as written

    // Four such lines: two parts of two lines each.
    ASSERT_TRUE(Import(kHeader + line + line + line + line));
    EXPECT_EQ(doc->parts.size(), 2u);
    EXPECT_EQ(doc->timeSignatureText, "$");
    EXPECT_EQ(doc->parts[1]->number, 2);
    EXPECT_EQ(Notes(BarAt(3, 1)).size(), 1u);
    EXPECT_EQ(Notes(BarAt(4, 4)), (std::vector<std::pair<int, int>>{{2, 23}}));

    // A file of no notes at all is refused.
    ui.Clear();
    EXPECT_FALSE(Import(kHeader + "& 4_4 !t\n& '1 _' !t\n"));
    EXPECT_EQ(Messages(), (std::vector<QString>{"No music was found in the file."}));
}

TEST_F(BwwImportTest, EveryStaveLineKeepsItsBars)
{
    // A pickup bar makes the first line five bars long; a short line of
    // three bars stays a line of its own; nothing is dropped.
    const QByteArray body = "& 6_8 I! E_8 ! LA_4 ! B_4 ! C_4 ! D_4 !t\n& E_4 ! F_4 ! HG_4 ! HA_4 !t\n"
                            "& C_4 ! B_4 ! LA_4 !I\n";
    ASSERT_TRUE(Import(kHeader + body));
    EXPECT_TRUE(Messages().empty());
    // Nine bar lines end the first part; the short line is the second.
    ASSERT_EQ(doc->parts.size(), 2u);
    EXPECT_EQ(doc->parts[0]->barCount, 9);
    EXPECT_EQ(doc->parts[1]->barCount, 3);
    EXPECT_EQ(doc->timeSignatureText, "&");
    using N = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Notes(BarAt(1, 1)), (N{{3, 24}}));
    EXPECT_EQ(Notes(BarAt(1, 5)), (N{{2, 23}}));
    EXPECT_EQ(Notes(BarAt(2, 1)), (N{{2, 24}}));
    EXPECT_EQ(Notes(BarAt(3, 3)), (N{{2, 20}}));
    EXPECT_EQ(BarAt(3, 3).endLine, 3);
}

TEST_F(BwwImportTest, EndingsOpenWhereverTheyStand)
{
    // Each time runs from the first note after its mark to the last note
    // before its end mark; the first time always opens on High G.
    struct Case {
        const char* name;
        QByteArray body;
        int line, bar;  // the bar the first-time ending opens
        int firstLast, second, secondLast;  // the pitches of those notes
    };
    const Case cases[] = {
        {"after a bar line",
         "& 2_4 I!'' LA_4 ! B_4 ! C_4 ! D_4 !t\n& E_4 ! F_4 ! '1 HG_4 ! HA_4 _' ''!I\n& '2 HG_4 ! LA_4 _' !I\n", 2, 3,
         27, 26, 20},
        {"at a stave start after the key",
         "& sharpf sharpc 2_4 I!'' LA_4 ! B_4 !t\n& sharpf sharpc '1 HG_4 ! HA_4 _' ''!I\n"
         "& sharpf sharpc '2 D_4 ! LA_4 _' !I\n", 2, 1, 27, 23, 20},
        {"in the middle of a bar, at the note after it",
         "& 2_4 I!'' LA_4 ! B_4 ! C_4 '1 HG_4 _' '2 HA_4 _' ''!I\n", 1, 3, 26, 27, 27},
        // Two full lines end with "!t" before the second time: the part
        // goes on to it rather than ending at the first time.
        {"at the end of a line, its second time after a plain line end",
         "& 2_4 I!'' LA_4 ! B_4 ! C_4 ! D_4 ! E_4 '1 HG_4 !t\n& HA_4 ! HG_4 ! E_4 ! F_4 _' !t\n"
         "& '2 HG_4 ! LA_4 _' ''!I\n",
         1, 5, 25, 26, 20},
        // The second time after the end repeat that closes the first, with
        // no stave mark before it, is read on.
        {"its second time right after the first's end repeat",
         "& 2_4 I!'' LG_4 ! '1 HG_4 _' ''!I '2 E_4 _' C_4 !I\n", 1, 2, 26, 24, 24},
    };
    for (const Case& c : cases) {
        ui.Clear();
        ASSERT_TRUE(Import(kHeader + c.body)) << c.name;
        ASSERT_EQ(doc->parts.size(), 1u) << c.name;
        const CPart& part = *doc->parts[0];
        EXPECT_EQ(part.hasEndings, 2) << c.name;
        ASSERT_NE(part.note, nullptr) << c.name;
        EXPECT_EQ(part.noteBar, &BarAt(c.line, c.bar)) << c.name;
        EXPECT_EQ(part.note->pitch, 26) << c.name;
        EXPECT_EQ(part.noteId, part.note->id) << c.name;
        EXPECT_TRUE(part.noteBar->HasNote(part.note)) << c.name;
        const auto pitchOf = [this](int id) {
            for (const auto& bar : doc->bars)
                for (const auto& note : bar->notes)
                    if (note->id == id)
                        return note->pitch;
            return 0;
        };
        EXPECT_EQ(pitchOf(part.firstLastNoteId), c.firstLast) << c.name;
        EXPECT_EQ(pitchOf(part.secondNoteId), c.second) << c.name;
        EXPECT_EQ(pitchOf(part.secondLastNoteId), c.secondLast) << c.name;
    }
}

TEST_F(BwwImportTest, HeaderForms)
{
    // A string that holds "Converted" does not count.
    const QByteArray converted = "Bagpipe Reader:1.0\n\"Converted from X\",(T,L)\n\"Air\",(Y,C)\n\"Tune\",(T,L)\n\"Me\",(M,R)\n";
    ASSERT_TRUE(Import(converted + TwoLines({}))) << (Messages().empty() ? "" : Messages()[0].toStdString());
    EXPECT_EQ(doc->titleText.text, "Tune");
    EXPECT_EQ(doc->typeText.text, "Air");

    // BMW: four strings in a row; an empty type stays empty.
    ASSERT_TRUE(Import("\"\"\n\"Title\"\n\"Composer\"\n\"x\"\n" + TwoLines({})));
    EXPECT_EQ(doc->titleText.text, "Title");
    EXPECT_EQ(doc->typeText.text, "");
    EXPECT_EQ(doc->composerText.text, "Composer");
}

TEST_F(BwwImportTest, InvalidHeadersAreReported)
{
    struct Case {
        QByteArray text;
        const char* message;
    };
    const Case cases[] = {
        {"\"One\"\n\"Two\"\n4_4 E_4\n", "Invalid BMW file!"},
        {kHeader, "Invalid BWW file!"},
        {"Bagpipe Reader\n\"Title\",(T,L)\nE_4 !t\n", "Invalid BWW file!"},
        {"", "Invalid BWW file!"},
    };
    for (const Case& c : cases) {
        ui.Clear();
        EXPECT_FALSE(Import(c.text));
        ASSERT_EQ(Messages().size(), 1u) << c.text.constData();
        EXPECT_EQ(Messages()[0].toStdString(), c.message);
        EXPECT_EQ(ui.MessageBoxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
    }
}

TEST_F(BwwImportTest, MissingTextsStayEmpty)
{
    struct Case {
        const char* name;
        QByteArray header;
        QString title;
        const char* type;
        const char* composer;
    };
    const QByteArray longTitle(300, 'x');
    const Case cases[] = {
        {"title only", "Bagpipe Reader:1.0\n\"Title\",(T,L)\n", "Title", "", ""},
        {"no software line", "\"Title\",(T,L,0,0)\n\"Me\",(M,R)\n", "Title", "", "Me"},
        {"type and composer after a footer", "\"T\",(T,L)\n\"\",(F,R)\n\"Arr\",(M,R)\n\"Reel\",(Y,C)\n", "T", "Reel",
         "Arr"},
        {"a title over 127 characters", "\"" + longTitle + "\",(T,L)\n", QString(127, 'x'), "", ""},
    };
    for (const Case& c : cases) {
        ui.Clear();
        ASSERT_TRUE(Import(c.header + "& E_4 ! F_4 !t\n")) << c.name;
        EXPECT_TRUE(Messages().empty()) << c.name;
        EXPECT_EQ(doc->titleText.text, c.title) << c.name;
        EXPECT_EQ(doc->typeText.text, c.type) << c.name;
        EXPECT_EQ(doc->composerText.text, c.composer) << c.name;
        EXPECT_EQ(Notes(BarAt(1, 2)), (std::vector<std::pair<int, int>>{{2, 25}})) << c.name;
    }
    // The music of a tune whose header lacks a text is kept: the header
    // ends at the first stave line.
    ASSERT_TRUE(Import("\"Tune\",(T,L)\n& E_4 !t\n\"Second\",(T,L)\n\"Jig\",(Y,C)\n& F_4 !t\n"));
    EXPECT_EQ(doc->titleText.text, "Tune");
    EXPECT_EQ(doc->typeText.text, "");
    EXPECT_EQ(Notes(BarAt(1, 1)), (std::vector<std::pair<int, int>>{{2, 24}}));
    EXPECT_EQ(Notes(BarAt(2, 1)), (std::vector<std::pair<int, int>>{{2, 25}}));
}

TEST_F(BwwImportTest, LimitsStopTheImportWithAMessage)
{
    QByteArray many;
    for (int i = 0; i < 33; ++i)
        many += "E_16 ";
    QByteArray longBars = "& ";
    for (int i = 0; i < 25; ++i)
        longBars += "E_4 ! ";
    // The message says where in the file (the header takes twelve lines)
    // and what, in words.
    const struct {
        QByteArray text;
        QString message;
    } cases[] = {
        {kHeader + TwoLines({many}), "Error on line 13 of the file: too many symbols in one bar."},
        {kHeader + longBars + "!t\n", "Error on line 13 of the file: too many bars in one part."},
        {kHeader + "& E_4 !\n& " + QByteArray(200, 'a') + "\n",
         "Error on line 14 of the file: the word \"aaaaaaaaaaaaaaaaaaaaaaaa...\" is longer than 127 characters, "
         "longer than any in a tune."},
        {kHeader + "& 6_" + QByteArray(200, '8') + "\n",
         "Error on line 13 of the file: the number \"6_8888888888888888888888...\" is longer than 127 characters, "
         "longer than any in a tune."},
        {kHeader + "& E_" + QByteArray(200, '4') + "\n",
         "Error on line 13 of the file: the note \"E_\" has a value of more than 127 digits, longer than any in a "
         "tune."},
    };
    for (const auto& c : cases) {
        ui.Clear();
        EXPECT_FALSE(Import(c.text));
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], c.message);
    }
    // A string longer than 127 characters in the body is passed over and
    // the music after it kept.
    ui.Clear();
    ASSERT_TRUE(Import(kHeader + TwoLines({"\"" + QByteArray(300, 'x') + "\" E_4"})));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Notes(BarAt(1, 1)), (std::vector<std::pair<int, int>>{{2, 24}}));
}

TEST_F(BwwImportTest, MusicAcrossTheFilesReadChunksIsKept)
{
    // The file is read 64 KiB at a time: a note written across the first
    // boundary ("E_" before it, its value after) and the bars after it are
    // read as written.
    constexpr int kChunk = 64 * 1024;
    QByteArray text = kHeader + "& 2_4 ";
    text += QByteArray(kChunk - 2 - text.size(), ' ') + "E_4 ! F_8 !t\n& C_4 !t\n";
    ASSERT_EQ(text.mid(kChunk - 2, 3), "E_4");
    ASSERT_TRUE(Import(text));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Notes(BarAt(1, 1)), (std::vector<std::pair<int, int>>{{2, 24}}));
    EXPECT_EQ(Notes(BarAt(1, 2)), (std::vector<std::pair<int, int>>{{3, 25}}));
    EXPECT_EQ(Notes(BarAt(2, 1)), (std::vector<std::pair<int, int>>{{2, 22}}));
}

TEST_F(BwwImportTest, ManyEndingsAndLinesStopCleanly)
{
    // Ending marks are counted per part: a set of twelve parts with endings
    // imports whole.
    QByteArray endings;
    for (int i = 0; i < 12; ++i)
        endings += TwoLines({"'1 E_4 _'", "'2 E_4 _'"}, "I!", "!I");
    ASSERT_TRUE(Import(kHeader + endings));
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(doc->parts.size(), 12u);
    EXPECT_EQ(doc->parts[11]->hasEndings, 2);

    ui.Clear();
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += TwoLines({});
    EXPECT_FALSE(Import(kHeader + lines));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_FALSE(doc->parts.empty());
}

TEST_F(BwwImportTest, JunkInputEndsWithoutCrashOrHang)
{
    QRandomGenerator random(1234);
    const QByteArray good = kHeader + TwoLines({"Er_8 Fl_8", "E_4 ^te E_4", "'1 E_4 _'", "'2 E_4 _'"});
    for (int round = 0; round < 300; ++round) {
        QByteArray text;
        if (round % 2 == 0) {
            text.resize(int(random.bounded(1, 4000)));
            for (auto& b : text)
                b = char(random.bounded(256));
            if (round % 4 == 0)
                text.prepend(kHeader);
        } else {
            // The good file with a few bytes changed to the format's own punctuation.
            text = good;
            static const char kPunct[] = "&!I'_^\"t3 elr_0123456789";
            for (int i = 0; i < 8; ++i)
                text[int(random.bounded(text.size()))] = kPunct[random.bounded(int(sizeof kPunct - 1))];
        }
        ui.Clear();
        Import(text);
    }
    // A long file of stave lines ends too.
    QByteArray big = kHeader;
    while (big.size() < 4 * 1024 * 1024)
        big += "& E_4 ! ";
    EXPECT_FALSE(Import(big));
}

}  // namespace

// The first part of a real tune, checked note by note against its text.
TEST_F(BwwImportTest, CorpusTuneFirstPartNoteByNote)
{
    ASSERT_TRUE(TestSupport::CorpusPresent());
    QFile file(QDir(TestSupport::CorpusDir()).filePath("LimePipes-go__scotland_the_brave.bww"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    ASSERT_TRUE(Import(file.readAll()));
    EXPECT_EQ(doc->titleText.text, "Scotland The Brave");
    EXPECT_EQ(doc->typeText.text, "March");
    EXPECT_EQ(doc->composerText.text, "Trad.");
    EXPECT_EQ(doc->timeSignatureText, "$");
    EXPECT_EQ(doc->tuneTempo, 90);
    ASSERT_GE(doc->parts.size(), 2u);

    // Nine bars with the pickup: five on the first line, four on the second.
    const CPart& part = *doc->parts[0];
    EXPECT_EQ(part.barCount, 9);
    EXPECT_EQ(part.repeatAtEnd, 0);

    using N = std::vector<std::pair<int, int>>;
    // I! E_8
    EXPECT_EQ(Notes(BarAt(1, 1)), (N{{3, 24}}));
    // gg LA_4 tar LAr_8 'la Bl_16 dbc Cr_8 eg LAl_8 dbc Cr_8 El_8
    EXPECT_EQ(Notes(BarAt(1, 2)), (N{{30, 26}, {2, 20}, {84, 19}, {2, 20}, {3, 21}, {49, 22}, {2, 22}, {30, 24},
                                     {2, 20}, {49, 22}, {2, 22}, {2, 24}}));
    EXPECT_EQ(BarAt(1, 2).notes[3]->dotCut, 1);
    EXPECT_EQ(BarAt(1, 2).groups.size(), 3u);
    // dbha HA_4 strhg HA_4 grp HAr_8 El_8 dbc Cr_8 eg LAl_8
    EXPECT_EQ(Notes(BarAt(1, 3)), (N{{63, 26}, {2, 27}, {30, 26}, {2, 27}, {82, 19}, {2, 27}, {2, 24}, {49, 22},
                                     {2, 22}, {30, 24}, {2, 20}}));
    // grp B_4 gg LAr_8 'la Bl_16 strlg LA_4 dbc Cr_8 El_8 !I
    EXPECT_EQ(Notes(BarAt(2, 4)), (N{{82, 19}, {2, 21}, {30, 26}, {2, 20}, {3, 21}, {30, 19}, {2, 20}, {49, 22},
                                     {2, 22}, {2, 24}}));
    EXPECT_EQ(BarAt(2, 4).endLine, 3);
}

namespace {

// The notes a tie or triplet joins, as (bar line, bar in line, index by x).
struct Where {
    int line, bar, index;
};

TEST_F(BwwImportTest, NewFormTiesJoinTheirFirstAndLastNotes)
{
    // ^ts ... ^te ties across a bar line with gracenotes between; ^te
    // without ^ts is the old tie on E; ^3s ... ^3e makes a triplet.
    ASSERT_TRUE(Import(kHeader + "& 4_4 ^ts E_4 ! gg E_4 ^te F_4 ! D_4 ^te D_4 ! "
                                 "^3s Dr_8 E_8 Fl_8 ^3e HA_4 !I\n"));
    ASSERT_EQ(doc->ties.size(), 3u);
    const auto idOf = [this](Where w) {
        std::vector<const CNote*> sorted;
        for (const auto& n : BarAt(w.line, w.bar).notes)
            sorted.push_back(n.get());
        std::stable_sort(sorted.begin(), sorted.end(), [](const CNote* a, const CNote* b) { return a->x < b->x; });
        return sorted.at(size_t(w.index))->id;
    };
    EXPECT_EQ(doc->ties[0]->kind, CTie::Tie);
    EXPECT_EQ(doc->ties[0]->firstId, idOf({1, 1, 0}));
    EXPECT_EQ(doc->ties[0]->lastId, idOf({1, 2, 1}));  // past the gracenote
    EXPECT_EQ(doc->ties[1]->firstId, idOf({1, 3, 0}));
    EXPECT_EQ(doc->ties[1]->lastId, idOf({1, 3, 1}));
    EXPECT_EQ(doc->ties[2]->kind, CTie::Triplet);
    EXPECT_EQ(doc->ties[2]->firstId, idOf({1, 4, 0}));
    EXPECT_EQ(doc->ties[2]->lastId, idOf({1, 4, 2}));
}

TEST_F(BwwImportTest, TimeSignaturesWhereverTheyStand)
{
    // Common time after the key is the tune's; a later 6/8 and cut time
    // start at the bars they stand before.
    ASSERT_TRUE(Import(kHeader + "& sharpf sharpc C E_4 ! F_4 !t\n& sharpf sharpc 6_8 E_4 ! C_ F_4 ! F_4 !I\n"));
    EXPECT_EQ(doc->timeSignatureText, ".");
    EXPECT_EQ(BarAt(1, 1).timeSignatureText, "");
    EXPECT_EQ(BarAt(1, 2).timeSignatureText, "");
    EXPECT_EQ(BarAt(2, 1).timeSignatureText, "&");
    EXPECT_EQ(BarAt(2, 2).timeSignatureText, "-");
    EXPECT_EQ(BarAt(2, 3).timeSignatureText, "");

    // The same signature on every line changes nothing.
    ASSERT_TRUE(Import(kHeader + "& 2_4 E_4 ! F_4 !t\n& 2_4 E_4 ! F_4 !I\n"));
    EXPECT_EQ(doc->timeSignatureText, "\"");
    EXPECT_EQ(BarAt(2, 1).timeSignatureText, "");
}

TEST_F(BwwImportTest, SemibrevesAndSymbolsLeftOut)
{
    ASSERT_TRUE(Import(kHeader + "& 4_4 LG_1 ! REST_4 fermatd D_2 naturalc C_2 ! space E_4 REST_2 !I\n"));
    using N = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Notes(BarAt(1, 1)), (N{{0, 19}}));
    EXPECT_EQ(Notes(BarAt(1, 2)), (N{{1, 23}, {1, 22}}));
    // One message after the import names what was not read.
    EXPECT_EQ(Messages(), (std::vector<QString>{
                              "4 symbols of the file were left out: REST_ (2), fermatd (1), naturalc (1)."}));
}

}  // namespace

namespace {

TEST_F(BwwImportTest, MusicAfterAPartsEndOrWithoutAStaveMarkIsKept)
{
    // A pickup before "I!''" is a bar of its own; music after a part's end
    // bar line on the same line, and a line without "&", are read on.
    ASSERT_TRUE(Import(kHeader + "& 2_4 E_8 I!'' LA_4 ! B_4 ''!I C_4 ! D_4 !t\nE_4 ! F_4 !I\n"));
    using N = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Notes(BarAt(1, 1)), (N{{3, 24}}));
    EXPECT_EQ(Notes(BarAt(1, 2)), (N{{2, 20}}));
    EXPECT_EQ(Notes(BarAt(1, 3)), (N{{2, 21}}));
    EXPECT_EQ(Notes(BarAt(2, 1)), (N{{2, 22}}));
    EXPECT_EQ(Notes(BarAt(3, 2)), (N{{2, 25}}));
    EXPECT_EQ(doc->parts.size(), 2u);
}

}  // namespace

namespace {

TEST_F(BwwImportTest, DoubleGracenotesAreTwoGracenotes)
{
    ASSERT_TRUE(Import(kHeader + "& 2_4 gla B_4 tf HG_4 !t\nela B_4 !I\n"));
    using N = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Notes(BarAt(1, 1)), (N{{30, 26}, {30, 20}, {2, 21}, {30, 27}, {30, 25}, {2, 26}}));
    // The first symbol of a line without "&" is not lost.
    EXPECT_EQ(Notes(BarAt(2, 1)), (N{{30, 24}, {30, 20}, {2, 21}}));
}

}  // namespace
