// Reading version-2 files into the version-2 model.

#include "Version2Writer.h"

#include "document/PipeDoc.h"
#include "platform/ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The exact text of the single message shown for every malformed or truncated file.
const QString kNotV23 = QStringLiteral("File does not appear to be v2.3 format");

// A small valid file: two bars with notes and a group, two parts, two ties.
V2::File SampleFile()
{
    V2::File f;
    f.titleText.text = QStringLiteral("Pìobaireachd «Mòr»");  // 8-bit Windows-1252
    f.typeText.text = QStringLiteral("Jig");
    f.typeText.narrow = false;
    f.composerText.text = QStringLiteral("Trad.");
    f.composerText.faceName = QStringLiteral("Times New Roman");

    V2::Bar first;
    first.endLine = 2;
    first.startLine = 13;
    // The sequences written here (5, 7, 9) are replaced on reading by numbering in x order.
    first.notes = {{.id = 1, .sequence = 5, .pitch = 19, .typeId = 3, .x = 600},
                   {.id = 2, .sequence = 7, .pitch = 26, .typeId = 30, .x = 200, .dotCut = 1, .weighting = 0.75},
                   {.id = 3, .sequence = 9, .pitch = 22, .typeId = 3, .x = 900}};
    first.groups = {{.count = 2, .maxPitch = 22, .minPitch = 19, .maxX = 900, .minX = 600, .id = 4, .linkId = 4,
                     .noteIds = {1, 3}}};
    V2::Bar second;
    second.x = 2331;
    second.barInLine = 2;
    second.notes = {{.id = 4, .pitch = 24, .typeId = 1, .x = 100}};
    f.bars = {first, second};

    // Part 1's noteId of 4 is the second bar's only note. Part 2 has kind 1, the older layout, so
    // it is not linked to a note.
    f.parts = {{.number = 1, .barCount = 8, .kind = 2, .lineShape = 2, .hasEndings = 2, .noteId = 4},
               {.number = 2, .oldShapeFlag = 1, .oldEndingFlag = 0, .kind = 1, .lineShape = 7, .hasEndings = 1,
                .noteId = 3}};
    // A plain tie between notes 1 and 3, and a triplet with kind 1 over 1, 3 and 4.
    f.ties = {{.firstId = 1, .lastId = 3}, {.firstId = 1, .middleId = 3, .lastId = 4, .kind = 1}};
    return f;
}

class Version2ReadTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedUi ui;
    // Declared after ui, so the scoped installation is released before ui is destroyed.
    std::unique_ptr<Ui::Scoped> scopedUi = std::make_unique<Ui::Scoped>(ui);

    // Every call with the default name overwrites the same file in the temporary directory.
    QString WriteFile(const QByteArray& bytes, const QString& name = QStringLiteral("tune.tqa"))
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    std::unique_ptr<CPipeDoc> Read(const QByteArray& bytes) { return CPipeDoc::ReadVersion2File(WriteFile(bytes)); }

    // The file is refused with the format message and nothing else is shown.
    void ExpectRefused(const QByteArray& bytes)
    {
        // Clearing first means only the boxes from this read are counted.
        ui.Clear();
        EXPECT_EQ(Read(bytes), nullptr);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, kNotV23);
        // Only the button bits of the box type are compared.
        EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, MB_OKCANCEL);
    }
};

// A file built byte by byte from the record layouts (see the script beside
// it), so that the reader is checked against the format rather than against
// our own writer of test files.
TEST_F(Version2ReadTest, ReadsAFileBuiltFromTheRecordLayouts)
{
    // The test data directory comes from the TVQ_TEST_DATA_DIR build macro.
    auto doc = CPipeDoc::ReadVersion2File(QStringLiteral(TVQ_TEST_DATA_DIR "/version2/small-tune.tqa"));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    EXPECT_DOUBLE_EQ(doc->pageWidth, 8.5);
    EXPECT_DOUBLE_EQ(doc->pageHeight, 11.0);
    EXPECT_DOUBLE_EQ(doc->titleHeight, 1.1);
    EXPECT_EQ((std::vector<double>{doc->storedLeftMargin, doc->storedRightMargin, doc->storedTopMargin,
                                   doc->storedBottomMargin}),
              (std::vector<double>{0.75, 0.6, 0.8, 0.7}));
    // Working margins are set to 0.5 whatever the file says; the file's own margins are kept in
    // the stored fields.
    EXPECT_EQ((std::vector<double>{doc->leftMargin, doc->rightMargin, doc->topMargin, doc->bottomMargin}),
              (std::vector<double>(4, 0.5)));
    EXPECT_EQ(doc->barsPerLine, 4);
    EXPECT_EQ(doc->linesPerPage, 10);
    EXPECT_EQ(doc->nextLine, 2);
    EXPECT_EQ(doc->nextBarInLine, 3);
    EXPECT_DOUBLE_EQ(doc->reservedValue, -1.0);
    EXPECT_EQ(doc->layoutStyle, 0);
    EXPECT_EQ(doc->timeSignatureText, "&");
    EXPECT_EQ(doc->groupIdCounter, 1);
    EXPECT_EQ(doc->noteIdCounter, 5);
    // The document's version reads back as 3 whatever the header held.
    EXPECT_EQ(doc->version, 3);
    EXPECT_EQ(doc->extraValue, 120);
    EXPECT_EQ(doc->optionFlag, 1);  // forced before version 4
    EXPECT_EQ(doc->storedWord, 7);

    // Texts: an alignment below 3 turns into 3 and loses its style; word3 is
    // always dropped; the style gives the weight, italic and underline.
    const CText* texts[] = {&doc->titleText, &doc->typeText, &doc->composerText};
    // The cases show the style bits: 1 sets weight 700, 2 sets italic and 4 sets underline. So 5
    // gives bold with underline and 2 gives italic.
    const struct {
        const char* text;
        const char* face;
        int left, right;
        double points;
        int alignment, style, weight;
        bool italic, underline;
    } want[] = {{"The Brown Haired Maiden", "Times New Roman", 500, 8000, 18.0, 3, 0, 400, false, false},
                {"Jig", "Arial", 500, 2500, 12.0, 4, 2, 400, true, false},
                {"Trad.", "Arial", 6000, 8000, 12.0, 3, 5, 700, false, true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(want[i].text);
        EXPECT_EQ(texts[i]->text, want[i].text);
        EXPECT_EQ(texts[i]->faceName, want[i].face);
        EXPECT_EQ(texts[i]->left, want[i].left);
        EXPECT_EQ(texts[i]->right, want[i].right);
        EXPECT_DOUBLE_EQ(texts[i]->pointSize, want[i].points);
        EXPECT_EQ(texts[i]->alignment, want[i].alignment);
        EXPECT_EQ(texts[i]->style, want[i].style);
        EXPECT_EQ(texts[i]->word3, 0);
        EXPECT_EQ(texts[i]->font.weight, want[i].weight);
        EXPECT_EQ(texts[i]->font.italic != 0, want[i].italic);
        EXPECT_EQ(texts[i]->font.underline != 0, want[i].underline);
    }

    // Two bars of one line: the closing line is stored before the opening
    // one; a bar of record version 1 has no scale.
    ASSERT_EQ(doc->bars.size(), 2u);
    const CBar& first = *doc->bars[0];
    const CBar& second = *doc->bars[1];
    EXPECT_EQ((std::vector<int>{first.x, first.y, first.width, first.height}), (std::vector<int>{500, 1900, 1800, 990}));
    EXPECT_EQ(second.x, 2300);
    EXPECT_DOUBLE_EQ(first.fontBase, 82.0);
    EXPECT_EQ(first.startLine, 12);
    EXPECT_EQ(first.endLine, 1);
    EXPECT_EQ(second.startLine, 11);
    EXPECT_EQ(second.endLine, 2);
    EXPECT_EQ(first.barInLine, 1);
    EXPECT_EQ(second.barInLine, 2);
    EXPECT_EQ(second.line, 1);
    // The first bar's record carries a scale of 1.25, while the second bar's record version 1
    // carries none, leaving 1.0.
    EXPECT_DOUBLE_EQ(first.scale, 1.25);
    EXPECT_DOUBLE_EQ(second.scale, 1.0);

    // Notes: id, pitch, type, x, dot and weighting as written; sequences
    // renumbered by x; a note of record version 1 weighs 1.0.
    struct Note {
        int id, sequence, pitch, typeId, x, dotCut;
        double weighting;
    };
    // In the second bar, x 300 and 100 are renumbered to 2 and 1.
    const std::vector<std::vector<Note>> notes = {
        {{1, 1, 20, 2, 300, 0, 1.0}, {2, 2, 20, 3, 800, 1, 0.8}, {3, 3, 23, 3, 1200, 0, 1.0}},
        {{4, 2, 20, 2, 300, 0, 1.0}, {5, 1, 26, 30, 100, 0, 1.0}}};
    for (size_t b = 0; b < 2; ++b) {
        ASSERT_EQ(doc->bars[b]->notes.size(), notes[b].size());
        for (size_t n = 0; n < notes[b].size(); ++n) {
            SCOPED_TRACE(testing::Message() << "bar " << b << " note " << n);
            const CNote& got = *doc->bars[b]->notes[n];
            const Note& w = notes[b][n];
            EXPECT_EQ((std::vector<int>{got.id, got.sequence, got.pitch, got.typeId, got.x, got.dotCut}),
                      (std::vector<int>{w.id, w.sequence, w.pitch, w.typeId, w.x, w.dotCut}));
            EXPECT_DOUBLE_EQ(got.weighting, w.weighting);
        }
    }
    ASSERT_EQ(first.groups.size(), 1u);
    const CNoteGroup& group = *first.groups[0];
    EXPECT_EQ((std::vector<int>{group.count, group.maxPitch, group.minPitch, group.maxX, group.minX, group.id,
                                group.linkId, group.flag}),
              (std::vector<int>{2, 23, 20, 1200, 800, 1, 1, 1}));
    EXPECT_EQ(group.noteIds, (std::vector<int>{2, 3}));
    EXPECT_TRUE(second.groups.empty());

    // The part names its first note; the tie joins the two Low A crotchets.
    ASSERT_EQ(doc->parts.size(), 1u);
    const CPart& part = *doc->parts[0];
    EXPECT_EQ((std::vector<int>{part.number, part.repeatAtEnd, part.barCount, part.kind, part.lineShape,
                                part.hasEndings}),
              (std::vector<int>{1, 1, 2, 2, 2, 0}));
    // The part's note is found by id in the bar list, and noteBar records the bar that holds it.
    EXPECT_EQ(part.note, first.notes[0].get());
    EXPECT_EQ(part.noteBar, &first);
    ASSERT_EQ(doc->ties.size(), 1u);
    const CTie& tie = *doc->ties[0];
    EXPECT_EQ((std::vector<int>{tie.firstId, tie.middleId, tie.lastId, tie.kind, tie.flag}),
              (std::vector<int>{1, 0, 4, 0, 1}));
}

TEST_F(Version2ReadTest, ReadsHeaderTextsListsAndLinksThem)
{
    // The file is written by the test writer and read back through a temporary file.
    auto doc = Read(V2::Write(SampleFile()));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(ui.MessageBoxes().empty());

    EXPECT_DOUBLE_EQ(doc->pageWidth, 9.6);
    EXPECT_DOUBLE_EQ(doc->pageHeight, 13.8);
    EXPECT_DOUBLE_EQ(doc->titleHeight, 0.9);
    EXPECT_EQ(doc->barsPerLine, 4);
    EXPECT_EQ(doc->linesPerPage, 12);
    EXPECT_EQ(doc->nextLine, 2);
    EXPECT_EQ(doc->nextBarInLine, 6);
    EXPECT_EQ(doc->timeSignatureText, "$");
    // GetTimeSignatureText returns the stored text unchanged.
    EXPECT_EQ(doc->GetTimeSignatureText(), "$");
    EXPECT_EQ(doc->groupIdCounter, 7);
    EXPECT_EQ(doc->noteIdCounter, 9);
    EXPECT_EQ(doc->storedWord, 17);
    EXPECT_DOUBLE_EQ(doc->reservedValue, -1.0);

    // Working margins go back to 0.5; the file's are kept aside.
    EXPECT_DOUBLE_EQ(doc->leftMargin, 0.5);
    EXPECT_DOUBLE_EQ(doc->rightMargin, 0.5);
    EXPECT_DOUBLE_EQ(doc->topMargin, 0.5);
    EXPECT_DOUBLE_EQ(doc->bottomMargin, 0.5);
    EXPECT_DOUBLE_EQ(doc->storedLeftMargin, 0.75);
    EXPECT_DOUBLE_EQ(doc->storedRightMargin, 0.6);
    EXPECT_DOUBLE_EQ(doc->storedTopMargin, 0.4);
    EXPECT_DOUBLE_EQ(doc->storedBottomMargin, 0.3);

    EXPECT_EQ(doc->titleText.text, QStringLiteral("Pìobaireachd «Mòr»"));
    EXPECT_EQ(doc->typeText.text, "Jig");
    EXPECT_EQ(doc->composerText.faceName, "Times New Roman");
    // The face name read from the file also reaches the font.
    EXPECT_EQ(doc->composerText.font.FaceName(), "Times New Roman");
    EXPECT_EQ(doc->titleText.right, 300);
    EXPECT_DOUBLE_EQ(doc->titleText.pointSize, 12.0);

    ASSERT_EQ(doc->bars.size(), 2u);
    const CBar& bar = *doc->bars[0];
    EXPECT_EQ(bar.endLine, 2);  // stored before the start line
    EXPECT_EQ(bar.startLine, 13);
    EXPECT_EQ(bar.width, 1831);
    EXPECT_DOUBLE_EQ(bar.fontBase, 82.0);
    EXPECT_EQ(bar.document, doc.get());
    ASSERT_EQ(bar.notes.size(), 3u);
    const CNote& grace = *bar.notes[1];
    EXPECT_EQ(grace.id, 2);
    EXPECT_EQ(grace.pitch, 26);
    EXPECT_EQ(grace.typeId, 30);
    EXPECT_EQ(grace.dotCut, 1);
    EXPECT_DOUBLE_EQ(grace.weighting, 0.75);
    EXPECT_EQ(grace.document, doc.get());
    // Renumbered by x after reading: 200, 600, 900.
    EXPECT_EQ(bar.notes[0]->sequence, 2);
    EXPECT_EQ(bar.notes[1]->sequence, 1);
    EXPECT_EQ(bar.notes[2]->sequence, 3);
    ASSERT_EQ(bar.groups.size(), 1u);
    EXPECT_EQ(bar.groups[0]->noteIds, (std::vector<int>{1, 3}));
    EXPECT_EQ(bar.groups[0]->maxPitch, 22);
    EXPECT_EQ(bar.groups[0]->minX, 600);
    EXPECT_EQ(bar.groups[0]->count, 2);

    // A current part points at its note; a part of the older layout does not.
    ASSERT_EQ(doc->parts.size(), 2u);
    EXPECT_EQ(doc->parts[0]->document, doc.get());
    // Part 1's noteId 4 is resolved to the second bar's first note.
    EXPECT_EQ(doc->parts[0]->note, doc->bars[1]->notes[0].get());
    EXPECT_EQ(doc->parts[0]->noteBar, doc->bars[1].get());
    EXPECT_EQ(doc->parts[1]->note, nullptr);
    EXPECT_EQ(doc->parts[1]->noteBar, nullptr);

    ASSERT_EQ(doc->ties.size(), 2u);
    EXPECT_EQ(doc->ties[1]->middleId, 3);
    EXPECT_EQ(doc->ties[1]->kind, 1);
    EXPECT_EQ(doc->ties[1]->flag, 1);
}

TEST_F(Version2ReadTest, HeaderVersionDecidesExtraValueAndOptionFlag)
{
    struct Case {
        int version, extraValue, optionFlag;
    } cases[] = {{1, 110, 1}, {2, 110, 1}, {3, 42, 1}, {4, 42, 0}, {6, 42, 0}};
    // Versions 1 and 2 replace the file's extraValue with 110, while from version 3 the written 42
    // is kept. optionFlag is forced to 1 below version 4. Margins are reset in every case.
    for (const Case& c : cases) {
        V2::File f = SampleFile();
        f.version = c.version;
        f.extraValue = 42;
        f.optionFlag = 0;
        auto doc = Read(V2::Write(f));
        ASSERT_NE(doc, nullptr) << c.version;
        EXPECT_EQ(doc->extraValue, c.extraValue) << c.version;
        EXPECT_EQ(doc->optionFlag, c.optionFlag) << c.version;
        EXPECT_EQ(doc->version, 3) << c.version;
        EXPECT_DOUBLE_EQ(doc->leftMargin, 0.5) << c.version;
        EXPECT_DOUBLE_EQ(doc->storedLeftMargin, 0.75) << c.version;
    }
}

TEST_F(Version2ReadTest, VersionOneFillsEmptyIdCountersFromTheContent)
{
    V2::File f = SampleFile();
    f.version = 1;
    f.noteIdCounter = 0;
    f.groupIdCounter = 0;
    // Version 1 fills a zero id counter with twice the content count: four notes give 8, and one
    // group gives 2.
    auto doc = Read(V2::Write(f));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->noteIdCounter, 8);   // twice the four notes
    EXPECT_EQ(doc->groupIdCounter, 2);  // twice the one group

    f.noteIdCounter = 30;
    f.groupIdCounter = 0;
    doc = Read(V2::Write(f));
    // Only a zero counter is filled, so the written 30 stays while the zero group counter is still
    // filled.
    EXPECT_EQ(doc->noteIdCounter, 30);
    EXPECT_EQ(doc->groupIdCounter, 2);

    f.version = 2;
    f.noteIdCounter = 0;
    doc = Read(V2::Write(f));
    // Version 2 leaves zero counters at zero.
    EXPECT_EQ(doc->noteIdCounter, 0);
    EXPECT_EQ(doc->groupIdCounter, 0);
}

TEST_F(Version2ReadTest, RecordVersionOneHasNoWeightingOrScale)
{
    V2::File f = SampleFile();
    f.bars[0].recordVersion = 1;
    f.bars[0].scale = 3.0;  // not written
    f.bars[0].notes[1].recordVersion = 1;
    f.bars[0].notes[1].weighting = 0.25;  // not written
    f.bars[1].scale = 1.75;
    f.bars[1].notes[0].weighting = 0.5;
    auto doc = Read(V2::Write(f));
    ASSERT_NE(doc, nullptr);
    // A bar of record version 1 reads with scale 1.0, and its version is kept on the bar.
    EXPECT_DOUBLE_EQ(doc->bars[0]->scale, 1.0);
    EXPECT_EQ(doc->bars[0]->recordVersion, 1);
    EXPECT_DOUBLE_EQ(doc->bars[0]->notes[1]->weighting, 1.0);
    EXPECT_EQ(doc->bars[0]->notes[1]->recordVersion, 1);
    // What follows the short records is still in step.
    EXPECT_EQ(doc->bars[0]->notes[2]->id, 3);
    EXPECT_DOUBLE_EQ(doc->bars[1]->scale, 1.75);
    // Records of the later version still carry their scale and weighting.
    EXPECT_DOUBLE_EQ(doc->bars[1]->notes[0]->weighting, 0.5);
}

TEST_F(Version2ReadTest, PartsOfTheOlderLayoutAreConverted)
{
    struct Case {
        int kind, oldShapeFlag, oldEndingFlag, lineShape, hasEndings;
        int wantShape, wantEndings;
    } cases[] = {
        {1, 0, 5, 0, 0, 2, 1},
        {1, 3, 0, 2, 1, 0, 0},
        {1, 1, -1, 2, 0, 0, 1},
        {2, 0, 5, 1, 0, 1, 0},  // only kind 1 is converted
    };
    for (const Case& c : cases) {
        V2::File f = SampleFile();
        f.parts = {{.oldShapeFlag = c.oldShapeFlag, .oldEndingFlag = c.oldEndingFlag, .kind = c.kind,
                    .lineShape = c.lineShape, .hasEndings = c.hasEndings}};
        auto doc = Read(V2::Write(f));
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->parts[0]->lineShape, c.wantShape) << c.kind << c.oldShapeFlag << c.oldEndingFlag;
        EXPECT_EQ(doc->parts[0]->hasEndings, c.wantEndings) << c.kind << c.oldShapeFlag << c.oldEndingFlag;
    }
}

TEST_F(Version2ReadTest, TextAlignmentBelowThreeDropsTheStyle)
{
    V2::File f = SampleFile();
    f.titleText.alignment = 1;
    f.titleText.style = 7;
    // word3 is dropped even when nonzero.
    f.titleText.word3 = 0x00FF00;
    f.typeText.alignment = 3;
    f.typeText.style = 7;
    f.composerText.alignment = 4;
    f.composerText.style = 2;
    auto doc = Read(V2::Write(f));
    ASSERT_NE(doc, nullptr);

    EXPECT_EQ(doc->titleText.alignment, 3);
    // Alignment 1 is raised to 3 and its style cleared, so the font is plain at weight 400.
    EXPECT_EQ(doc->titleText.style, 0);
    EXPECT_EQ(doc->titleText.word3, 0);
    EXPECT_EQ(doc->titleText.font.weight, 400);
    EXPECT_EQ(doc->titleText.font.italic, 0);

    EXPECT_EQ(doc->typeText.style, 7);
    EXPECT_EQ(doc->typeText.font.weight, 700);
    EXPECT_EQ(doc->typeText.font.italic, 1);
    EXPECT_EQ(doc->typeText.font.underline, 1);

    // Alignment 4 keeps its style, so style 2 gives italic only.
    EXPECT_EQ(doc->composerText.alignment, 4);
    EXPECT_EQ(doc->composerText.font.weight, 400);
    EXPECT_EQ(doc->composerText.font.italic, 1);
    EXPECT_EQ(doc->composerText.font.underline, 0);
}

TEST_F(Version2ReadTest, LongFaceNameIsCutInTheFontOnly)
{
    V2::File f = SampleFile();
    f.titleText.faceName = QString(40, QLatin1Char('F'));
    auto doc = Read(V2::Write(f));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->titleText.faceName.size(), 40);
    // The text keeps all 40 characters, while the font name holds only the first 31.
    EXPECT_EQ(doc->titleText.font.FaceName(), QString(31, QLatin1Char('F')));
}

TEST_F(Version2ReadTest, EveryTruncationIsRefusedAndLeavesTheFileAlone)
{
    const QByteArray whole = V2::Write(SampleFile());
    // Every prefix shorter than the whole file, from empty up to one byte short, is tried.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        const QByteArray cut = whole.left(n);
        const QString path = WriteFile(cut);
        ui.Clear();
        EXPECT_EQ(CPipeDoc::ReadVersion2File(path), nullptr);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, kNotV23);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Reading must leave the file's bytes exactly as written.
        EXPECT_EQ(file.readAll(), cut);
    }
}

// Pieces of a file for the hostile cases: a header and texts, then lists.
QByteArray HeaderThen(const std::function<void(V2::Writer&)>& rest)
{
    // The header and the three texts come from the sample file, and the callback writes what
    // follows. The cases show the lists come in the order bars, parts, ties.
    const V2::File f = SampleFile();
    V2::Writer w;
    w.Header(f);
    w.WriteText(f.titleText);
    w.WriteText(f.typeText);
    w.WriteText(f.composerText);
    rest(w);
    return w.Finish();
}

TEST_F(Version2ReadTest, HostileContentIsRefused)
{
    const V2::Bar bar = SampleFile().bars[0];
    const V2::Part part = SampleFile().parts[0];
    const V2::Tie tie = SampleFile().ties[0];
    // Writes a count of zero for each list that is to be empty.
    auto emptyLists = [](V2::Writer& w, int lists) {
        for (int i = 0; i < lists; ++i)
            w.ar().WriteCount(0);
    };

    struct Case {
        const char* what;
        std::function<void(V2::Writer&)> write;
    } cases[] = {
        {"huge bar count", [](V2::Writer& w) { w.ar().WriteCount(0x7FFFFFFF); }},
        {"huge note count",
         [](V2::Writer& w) {
             // One bar whose record, after four ints, a double, eleven ints and a double, declares
             // 0xFFFFFFF0 notes.
             w.ar().WriteCount(1);
             w.WriteObject("CBar", [](Archive& a) {
                 for (int i = 0; i < 4; ++i)
                     a << int32_t(100);
                 a << 82.0;
                 for (int i = 0; i < 11; ++i)
                     a << int32_t(2);
                 a << 1.0;
                 a.WriteCount(0xFFFFFFF0);
             });
         }},
        {"huge note id count",
         [&](V2::Writer& w) {
             w.ar().WriteCount(1);
             // w is captured so the group can be written as a nested object. The group's thirteen
             // ints are followed by an id count of 0x10000000 and then a single id.
             w.WriteObject("CBar", [&w](Archive& a) {
                 for (int i = 0; i < 4; ++i)
                     a << int32_t(100);
                 a << 82.0;
                 for (int i = 0; i < 11; ++i)
                     a << int32_t(2);
                 a << 1.0;
                 a.WriteCount(0);
                 a.WriteCount(1);
                 w.WriteObject("CNoteGroup", [](Archive& g) {
                     for (int i = 0; i < 13; ++i)
                         g << int32_t(1);
                     g.WriteCount(0x10000000);
                     g << int32_t(1);
                 });
             });
             w.ar().WriteCount(0);
             w.ar().WriteCount(0);
         }},
        {"part in the bar list",
         [&](V2::Writer& w) {
             // Each of these cases puts an object of the wrong class into a list, with the other
             // lists written empty.
             w.ar().WriteCount(1);
             w.WritePart(part);
             emptyLists(w, 2);
         }},
        {"bar in the tie list",
         [&](V2::Writer& w) {
             emptyLists(w, 2);
             w.ar().WriteCount(1);
             w.WriteBar(bar);
         }},
        {"tie in the part list",
         [&](V2::Writer& w) {
             emptyLists(w, 1);
             w.ar().WriteCount(1);
             w.WriteTie(tie);
             emptyLists(w, 1);
         }},
        {"class of another file",
         [&](V2::Writer& w) {
             w.ar().WriteCount(1);
             // A class name that the version-2 reader does not know.
             w.WriteObject("CTunePage", [](Archive& a) { a << int32_t(0); });
             emptyLists(w, 2);
         }},
        {"same tie twice",
         [&](V2::Writer& w) {
             emptyLists(w, 2);
             w.ar().WriteCount(2);
             w.WriteTie(tie);
             w.ar() << uint16_t(2);  // a back-reference to the tie just read (class 1, tie 2)
         }},
        {"null bar",
         [&](V2::Writer& w) {
             w.ar().WriteCount(1);
             // A zero tag stands where the bar object should be.
             w.ar() << uint16_t(0);
             emptyLists(w, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(HeaderThen(c.write));
    }
    // The same pieces with proper lists read.
    ui.Clear();
    EXPECT_NE(Read(HeaderThen([&](V2::Writer& w) {
                  w.ar().WriteCount(1);
                  w.WriteBar(bar);
                  w.ar().WriteCount(1);
                  w.WritePart(part);
                  w.ar().WriteCount(1);
                  w.WriteTie(tie);
              })),
              nullptr);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(Version2ReadTest, AHugeBarWidthReadsWithoutWalkingIt)
{
    V2::File f = SampleFile();
    // The reader must accept the largest width and still number the notes; the note at 0x7FFFFFF0
    // stays third in x order.
    f.bars[0].width = 0x7FFFFFFF;
    f.bars[0].notes[2].x = 0x7FFFFFF0;
    auto doc = Read(V2::Write(f));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->bars[0]->notes[2]->sequence, 3);
}

TEST_F(Version2ReadTest, AFileThatCannotBeOpenedIsReported)
{
    EXPECT_EQ(CPipeDoc::ReadVersion2File(dir.filePath(QStringLiteral("missing.tqa"))), nullptr);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    // An unopenable file gets its own message rather than the format message.
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Error opening the file");
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, MB_OKCANCEL);
}

}  // namespace
