// The version-2 model's building operations used by the importers.

#include "document/PipeDoc.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Builds a part and hands ownership to doc.parts, returning a raw pointer that stays valid while
// the document keeps the part. The number set here is what AddPartLines looks up, so a test can
// leave gaps in the numbering on purpose.
CPart* AddPart(CPipeDoc& doc, int number, int lineShape, int barCount, int hasEndings = 0, int repeatAtEnd = 0)
{
    auto part = std::make_unique<CPart>();
    part->number = number;
    part->lineShape = lineShape;
    part->barCount = barCount;
    part->hasEndings = hasEndings;
    part->repeatAtEnd = repeatAtEnd;
    part->document = &doc;
    doc.parts.push_back(std::move(part));
    return doc.parts.back().get();
}

// Gathers one int member of every bar, in doc.bars order, through a pointer to member. This lets a
// whole layout column be compared in a single assertion.
std::vector<int> Field(const CPipeDoc& doc, int CBar::*field)
{
    std::vector<int> out;
    for (const auto& bar : doc.bars)
        out.push_back((*bar).*field);
    return out;
}

TEST(Version2ModelTest, AddPartLinesLaysOutHeaderBarsWithTheDefaults)
{
    CPipeDoc doc;
    // With four bars per line, the eight-bar part fills two lines, each led by a header bar: 2 ×
    // (1 + 4) = 10 bars.
    doc.barsPerLine = 4;
    AddPart(doc, 1, 0, 8);
    doc.AddPartLines(1);

    ASSERT_EQ(doc.bars.size(), 10u);  // two lines of a header bar and four bars
    EXPECT_EQ(Field(doc, &CBar::line), (std::vector<int>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
    EXPECT_EQ(Field(doc, &CBar::barInLine), (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
    // Widths are truncated: the header bar is 1275 from 1275.6, and each ordinary bar is 1831 from
    // (8600 - 1275.6) / 4 = 1831.1.
    EXPECT_EQ(Field(doc, &CBar::width), (std::vector<int>{1275, 1831, 1831, 1831, 1831, 1275, 1831, 1831, 1831, 1831}));
    // x starts at the left margin of 500 and adds each width: 500 + 1275 = 1775, then 3606, 5437
    // and 7268. The second line repeats the same positions.
    EXPECT_EQ(Field(doc, &CBar::x), (std::vector<int>{500, 1775, 3606, 5437, 7268, 500, 1775, 3606, 5437, 7268}));
    // The second line starts one bar height (991) lower: 1895 + 991 = 2886.
    EXPECT_EQ(Field(doc, &CBar::y), (std::vector<int>{1895, 1895, 1895, 1895, 1895, 2886, 2886, 2886, 2886, 2886}));
    // Only the part's opening header bar gets start code 13. The last bar of the part closes with
    // code 3, and the second line's header bar closes with 0.
    EXPECT_EQ(Field(doc, &CBar::startLine), (std::vector<int>{13, 11, 11, 11, 11, 11, 11, 11, 11, 11}));
    EXPECT_EQ(Field(doc, &CBar::endLine), (std::vector<int>{1, 1, 1, 1, 1, 0, 1, 1, 1, 3}));
    for (const auto& bar : doc.bars) {
        EXPECT_EQ(bar->height, 991);
        EXPECT_DOUBLE_EQ(bar->fontBase, 82.0);
        // The scale is checked against the same product the layout uses, within a tolerance,
        // because it is a computed double.
        EXPECT_NEAR(bar->scale, 82.0 / 78.74015748031496 * doc.screenFactor, 1e-12);
        EXPECT_EQ(bar->document, &doc);
        EXPECT_EQ(bar->font.FaceName(), "Duviro");
    }
    // The header bar's stretch is 1831.1 / 1275.6 ≈ 1.435, which brings it to an ordinary bar's
    // width. Ordinary bars keep 1.0.
    EXPECT_NEAR(doc.bars[0]->stretch, 1831.1 / 1275.6, 1e-9);
    EXPECT_DOUBLE_EQ(doc.bars[1]->stretch, 1.0);
    EXPECT_EQ(doc.nextLine, 3);
    EXPECT_EQ(doc.parts[0]->firstLineShortened, 0);
}

TEST(Version2ModelTest, AddPartLinesBarLineCodes)
{
    // Endings add one more line of bars. Eight bars become twelve over three lines, plus three
    // header bars, for 15. Without header bars, four bars become eight. A repeat turns the opening
    // code into 12 or 14 and puts 2 on the part's last bar before the endings.
    struct Case {
        const char* what;
        int lineShape, barCount, hasEndings, repeatAtEnd;
        std::vector<int> startLine, endLine;
    } cases[] = {
        {"header bars, repeat, endings", 1, 8, 1, 1,
         {14, 12, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11},
         {1, 1, 1, 1, 1, 0, 1, 1, 1, 2, 1, 1, 1, 1, 3}},
        {"header bars without double line", 1, 4, 0, 0, {11, 11, 11, 11, 11}, {1, 1, 1, 1, 3}},
        {"no header bars, repeat, endings", 2, 4, 1, 1, {12, 11, 11, 11, 11, 11, 11, 11}, {1, 1, 1, 2, 1, 1, 1, 3}},
        {"no header bars", 2, 8, 0, 0, {13, 11, 11, 11, 11, 11, 11, 11}, {1, 1, 1, 1, 1, 1, 1, 3}},
        {"no header bars, repeat", 2, 4, 0, 1, {12, 11, 11, 11}, {1, 1, 1, 2}},
    };
    // Each case gets a fresh document, and SCOPED_TRACE names the case in any failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPipeDoc doc;
        doc.barsPerLine = 4;
        AddPart(doc, 1, c.lineShape, c.barCount, c.hasEndings, c.repeatAtEnd);
        doc.AddPartLines(1);
        EXPECT_EQ(Field(doc, &CBar::startLine), c.startLine);
        EXPECT_EQ(Field(doc, &CBar::endLine), c.endLine);
    }
}

TEST(Version2ModelTest, AddPartLinesWithoutHeaderBars)
{
    // A first part alone: a lead-in of 600 on the first bar of each line.
    CPipeDoc doc;
    doc.barsPerLine = 4;
    AddPart(doc, 1, 2, 4);
    doc.AddPartLines(1);
    // Without header bars, the first bar is 500 wider than the others (2500 against 2000). The x
    // values follow from the widths: 500, 3000, 5000, 7000.
    EXPECT_EQ(Field(doc, &CBar::width), (std::vector<int>{2500, 2000, 2000, 2000}));
    EXPECT_EQ(Field(doc, &CBar::x), (std::vector<int>{500, 3000, 5000, 7000}));
    EXPECT_EQ(doc.parts[0]->firstLineShortened, 0);
    // No header bar is absorbed, so neither the first line nor the stretch is changed.
    EXPECT_DOUBLE_EQ(doc.bars[0]->stretch, 1.0);

    // After a part with header bars the first bar takes the header width.
    CPipeDoc lead;
    lead.barsPerLine = 4;
    AddPart(lead, 1, 0, 4);
    AddPart(lead, 2, 2, 4);
    lead.AddPartLines(1);
    lead.AddPartLines(2);
    // Five bars come from part 1 (a header bar and four bars) and four from part 2.
    ASSERT_EQ(lead.bars.size(), 9u);
    EXPECT_EQ(lead.parts[1]->firstLineShortened, 1);
    EXPECT_EQ(lead.bars[5]->line, 2);
    EXPECT_EQ(lead.bars[5]->width, 3106);  // trunc(1275.6 + 1831.1)
    // (8600 - 600 - 1275.6) / 8000 = 6724.4 / 8000 ≈ 0.8406. This is the share left to the notes
    // once the first bar also carries the header width.
    EXPECT_NEAR(lead.bars[5]->stretch, (8600.0 - 600.0 - 1275.6) / (8600.0 - 600.0), 1e-9);
    EXPECT_EQ(lead.bars[6]->width, 1831);
    // The following bar starts right after the widened first bar.
    EXPECT_EQ(lead.bars[6]->x, 500 + 3106);
    EXPECT_EQ(lead.bars[5]->y, 2886);

    // The first part takes the lead when another part has header bars, and
    // the wider layout style has wider header bars.
    CPipeDoc first;
    first.barsPerLine = 4;
    // Layout style 1 uses a header width of 1594.5 and a lead-in of 750 in place of 1275.6 and
    // 600.
    first.layoutStyle = 1;
    AddPart(first, 1, 2, 4);
    AddPart(first, 2, 1, 4);
    first.AddPartLines(1);
    EXPECT_EQ(first.parts[0]->firstLineShortened, 1);
    // int(1594.5 + 7005.5 / 4) = int(3345.875) = 3345.
    EXPECT_EQ(first.bars[0]->width, int(1594.5 + (8600.0 - 1594.5) / 4));
    EXPECT_NEAR(first.bars[0]->stretch, (8600.0 - 750.0 - 1594.5) / (8600.0 - 750.0), 1e-9);
}

TEST(Version2ModelTest, AddPartLinesMakesNoLinesWithoutAPartOrRoom)
{
    ScriptedUi ui;
    Ui::Scoped scoped(ui);
    struct Case {
        const char* what;
        int barsPerLine, linesPerPage, partNumber;
        std::vector<int> parts;
    } cases[] = {
        {"missing part", 4, 12, 3, {1, 2}},
        {"missing part before", 4, 12, 2, {2, 5}},
        {"no bars per line", 0, 12, 1, {1}},
        {"negative bars per line", -4, 12, 1, {1}},
        {"no lines per page", 4, 0, 1, {1}},
        {"negative lines per page", 4, -3, 1, {1}},
    };
    // In every case AddPartLines returns silently. That covers a part number that is absent, a
    // part whose predecessor number is absent (parts 2 and 5, asking for 2), and a zero or
    // negative bars-per-line or lines-per-page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPipeDoc doc;
        doc.barsPerLine = c.barsPerLine;
        doc.linesPerPage = c.linesPerPage;
        for (int number : c.parts)
            AddPart(doc, number, 2, 8);
        doc.AddPartLines(c.partNumber);
        EXPECT_TRUE(doc.bars.empty());
        // nextLine stays at 1 because no line was used.
        EXPECT_EQ(doc.nextLine, 1);
    }
    // A refusal shows no message box, so the scripted UI records none.
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// A bar made as AddPartLines makes it: x 1775, y 1895, width 1831, fontBase 82.
CBar* LaidOutBar(CPipeDoc& doc)
{
    doc.barsPerLine = 4;
    AddPart(doc, 1, 0, 4);
    doc.AddPartLines(1);
    // Index 0 is the header bar, so bars[1] is the first ordinary bar.
    return doc.bars[1].get();
}

TEST(Version2ModelTest, AddNotePicksTheNearestPitchRow)
{
    CPipeDoc doc;
    CBar* bar = LaidOutBar(doc);
    // AddNote takes the next id from this counter, so the first note gets 41.
    doc.noteIdCounter = 40;
    // Pitch rows lie fontBase / 2 = 41 apart, with pitch 21 at dy 0. Pitch 24 sits at -123 and 25
    // at -164, so -143 is nearer 24 and -144 nearer 25 (the midpoint is -143.5). Points beyond the
    // rows clamp to 16 and 27; for example, 205 = 5 × 41 is exactly pitch 16.
    struct Case {
        int dy, pitch;
    } cases[] = {{-120, 24}, {205, 16}, {5000, 16}, {-5000, 27}, {-143, 24}, {-144, 25}, {0, 21}, {-1, 21}};
    for (const Case& c : cases) {
        CNote* note = bar->AddNote(2, QPoint(bar->x + 300, bar->y + c.dy));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->pitch, c.pitch) << c.dy;
    }
    // An equal distance keeps the lower pitch.
    bar->fontBase = 80.0;  // rows of 24 and 25 at -120 and -160
    // With fontBase 80, y - 140 is 20 from both the 24 row and the 25 row. The tie goes to 24.
    EXPECT_EQ(bar->AddNote(2, QPoint(bar->x, bar->y - 140))->pitch, 24);

    const CNote& first = *bar->notes[0];
    EXPECT_EQ(first.id, 41);
    // A note's x is stored relative to the bar's left edge: bar->x + 300 becomes 300.
    EXPECT_EQ(first.x, 300);
    EXPECT_EQ(first.typeId, 2);
    EXPECT_EQ(first.document, &doc);
    // Each added note uses exactly one id.
    EXPECT_EQ(doc.noteIdCounter, 40 + int(bar->notes.size()));
    // A type-2 rect spans ±70 around the note's x and runs from 50 above to 500 below pitch 24's
    // row at y - 122.
    EXPECT_EQ(first.rect, (CNote::Rect{bar->x + 230, bar->y - 122 - 50, bar->x + 370, bar->y - 122 + 500}));
}

TEST(Version2ModelTest, AddNoteGivesMovementsTheirPitchAndRefusesInInactiveBars)
{
    ScriptedUi ui;
    Ui::Scoped scoped(ui);
    CPipeDoc doc;
    CBar* bar = LaidOutBar(doc);
    // Type 55 gets pitch 24 and type 170 gets 17, whatever the point says.
    EXPECT_EQ(bar->AddNote(55, QPoint(bar->x + 10, bar->y + 200))->pitch, 24);
    EXPECT_EQ(bar->AddNote(170, QPoint(bar->x + 20, bar->y - 200))->pitch, 17);

    bar->active = 0;
    // In an inactive bar, AddNote returns nullptr without adding a note, without using an id and
    // without showing any message.
    EXPECT_EQ(bar->AddNote(2, QPoint(bar->x + 30, bar->y)), nullptr);
    EXPECT_EQ(bar->notes.size(), 2u);
    EXPECT_EQ(doc.noteIdCounter, 2);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST(Version2ModelTest, InitFixesThePitchOfNamedMovements)
{
    struct Case {
        int typeId, pitch;
    } cases[] = {{0, 22},  {4, 22},   {30, 22},  {31, 27},  {40, 19},  {43, 20},  {46, 21},  {49, 22},
                 {52, 23}, {55, 24},  {58, 25},  {61, 25},  {62, 25},  {63, 26},  {64, 22},  {80, 19},
                 {81, 22}, {94, 20},  {103, 22}, {133, 24}, {135, 23}, {139, 20}, {157, 21}, {164, 25},
                 {165, 26}, {166, 22}, {168, 17}, {176, 17}, {177, 22}};
    for (const Case& c : cases) {
        CNote note;
        // Init runs without a document. Listed movement types have their pitch replaced, while the
        // other types keep the 22 passed in. id, x and sequence are passed through unchanged.
        note.Init(nullptr, c.typeId, 7, 22, 120, 3);
        EXPECT_EQ(note.pitch, c.pitch) << c.typeId;
        EXPECT_EQ(note.id, 7);
        EXPECT_EQ(note.x, 120);
        EXPECT_EQ(note.sequence, 3);
    }
}

TEST(Version2ModelTest, GetNoteRectByType)
{
    CPipeDoc doc;
    CBar* bar = LaidOutBar(doc);
    const int cx = bar->x + 300;
    const int cy = bar->y - 122;  // pitch 24: row -123, rounded up by a half
    struct Case {
        int typeId;
        CNote::Rect rect;
    } cases[] = {
        {0, {cx - 70, cy - 50, cx + 70, cy + 50}},     {1, {cx - 70, cy - 50, cx + 70, cy + 500}},
        {2, {cx - 70, cy - 50, cx + 70, cy + 500}},    {3, {cx - 200, cy - 50, cx + 200, cy + 500}},
        {4, {cx - 200, cy - 50, cx + 200, cy + 500}},  {5, {0, 0, 0, 0}},
        {29, {0, 0, 0, 0}},                            {30, {cx - 50, cy - 200, cx + 100, cy + 50}},
        {39, {cx - 50, cy - 200, cx + 100, cy + 50}},  {40, {cx - 300, cy - 500, cx + 300, cy + 30}},
        {167, {cx - 300, cy - 500, cx + 300, cy + 30}}, {168, {cx - 300, cy - 20, cx + 300, cy + 500}},
    };
    for (const Case& c : cases) {
        CNote note;
        note.typeId = c.typeId;
        note.pitch = 24;
        note.x = 300;
        // GetNoteRect returns the rect and also stores it in note.rect.
        EXPECT_EQ(bar->GetNoteRect(note), c.rect) << c.typeId;
        EXPECT_EQ(note.rect, c.rect) << c.typeId;
    }
    // A pitch outside the rows sits on the bar's middle.
    CNote off;
    off.pitch = 40;
    off.typeId = 0;
    // Pitch 40 has no row, so the box is centred on bar->y.
    EXPECT_EQ(bar->GetNoteRect(off), (CNote::Rect{bar->x - 70, bar->y - 50, bar->x + 70, bar->y + 50}));
}

// Adds a note directly, so it gets no pitch, no id from the counter and no document link. The bar
// need not belong to a document.
void AddNoteAt(CBar& bar, int id, int x, int sequence)
{
    auto note = std::make_unique<CNote>();
    note->id = id;
    note->x = x;
    note->sequence = sequence;
    bar.notes.push_back(std::move(note));
}

TEST(Version2ModelTest, RenumberNotesNumbersTheFirstNoteAtEachX)
{
    CBar bar;
    AddNoteAt(bar, 1, 0, 9);
    AddNoteAt(bar, 2, 300, 9);
    AddNoteAt(bar, 3, 300, 9);
    bar.RenumberNotes();
    EXPECT_EQ(bar.notes[0]->sequence, 1);
    EXPECT_EQ(bar.notes[1]->sequence, 2);
    // The third note shares x 300 with the second, so only the second gets a number and the third
    // keeps 9.
    EXPECT_EQ(bar.notes[2]->sequence, 9);

    // By x, not list order; notes outside 0 to the width keep their numbers.
    CBar mixed;
    mixed.width = 1000;
    AddNoteAt(mixed, 1, 700, 0);
    AddNoteAt(mixed, 2, -5, 0);
    AddNoteAt(mixed, 3, 1000, 0);
    AddNoteAt(mixed, 4, 1001, 0);
    AddNoteAt(mixed, 5, 20, 0);
    mixed.RenumberNotes();
    std::vector<int> sequences;
    for (const auto& n : mixed.notes)
        sequences.push_back(n->sequence);
    // Only x in 0..width, inclusive of width, is numbered, in ascending x: 20 → 1, 700 → 2, 1000 →
    // 3. The notes at -5 and 1001 keep 0.
    EXPECT_EQ(sequences, (std::vector<int>{2, 0, 3, 0, 1}));

    // A negative width numbers nothing; the largest width does not walk every x.
    mixed.width = -1;
    mixed.notes[0]->sequence = 42;
    mixed.RenumberNotes();
    EXPECT_EQ(mixed.notes[0]->sequence, 42);
    mixed.width = INT_MAX;
    mixed.notes[3]->x = INT_MAX;
    mixed.RenumberNotes();
    // x INT_MAX is within a width of INT_MAX and comes after 20, 700 and 1000, so it gets 4. The
    // call must return without stepping through every x up to the width.
    EXPECT_EQ(mixed.notes[3]->sequence, 4);
}

TEST(Version2ModelTest, NoteGroupsCollectNotesInsideTheBar)
{
    CPipeDoc doc;
    CBar* bar = LaidOutBar(doc);
    // Two beamable type-3 notes at different heights, plus a gracenote of type 30.
    CNote* a = bar->AddNote(3, QPoint(bar->x + 100, bar->y - 120));
    CNote* b = bar->AddNote(3, QPoint(bar->x + 400, bar->y + 40));
    CNote* grace = bar->AddNote(30, QPoint(bar->x + 50, bar->y));

    bar->AddNoteToGroup(*a);  // no group yet
    EXPECT_FALSE(bar->IsNoteGrouped(*a));

    doc.groupIdCounter = 10;
    // A new group takes groupIdCounter + 1 as both its id and its linkId, and it becomes the group
    // that AddNoteToGroup fills.
    CNoteGroup* g = bar->NewNoteGroup();
    EXPECT_EQ(g->id, 11);
    EXPECT_EQ(g->linkId, 11);
    EXPECT_EQ(doc.groupIdCounter, 11);
    bar->AddNoteToGroup(*a);
    bar->AddNoteToGroup(*b);
    bar->AddNoteToGroup(*grace);  // gracenotes are not beamed
    EXPECT_EQ(g->noteIds, (std::vector<int>{a->id, b->id}));
    EXPECT_EQ(g->count, 2);
    // minX and maxX are the members' bar-relative x values.
    EXPECT_EQ(g->minX, 100);
    EXPECT_EQ(g->maxX, 400);
    // b sits 40 below the bar's middle, so its pitch is the group's lowest; a at pitch 24 is its
    // highest.
    EXPECT_EQ(g->minPitch, b->pitch);
    EXPECT_EQ(g->maxPitch, 24);
    EXPECT_EQ(bar->FindNoteGroup(*b), g);
    EXPECT_FALSE(bar->IsNoteGrouped(*grace));

    // A note already beamed links the new group to the first one.
    CNoteGroup* h = bar->NewNoteGroup();
    bar->AddNoteToGroup(*b);
    // h's linkId becomes g's id (11) because b is already in g. FindNoteGroup still returns the
    // first group that holds b.
    EXPECT_EQ(h->linkId, 11);
    EXPECT_EQ(h->noteIds, (std::vector<int>{b->id}));
    EXPECT_EQ(bar->FindNoteGroup(*b), g);

    // A note whose point lies outside the bar is left out.
    CNote outside;
    outside.id = 99;
    outside.typeId = 2;
    outside.pitch = 24;
    // x equal to the width counts as outside, as does -1, so h's count stays at 1.
    outside.x = bar->width;
    bar->AddNoteToGroup(outside);
    outside.x = -1;
    bar->AddNoteToGroup(outside);
    EXPECT_EQ(h->count, 1);

    bar->RemoveAllNoteGroups();
    EXPECT_TRUE(bar->groups.empty());
}

TEST(Version2ModelTest, CopiesOfNotesAndGroups)
{
    CPipeDoc doc;
    CBar* source = LaidOutBar(doc);
    CBar* target = doc.bars[2].get();
    // CopyNotesFrom returns how many notes it copied, which is 0 from an empty bar.
    EXPECT_EQ(target->CopyNotesFrom(*source), 0);

    CNote* n = source->AddNote(4, QPoint(source->x + 250, source->y));
    n->dotCut = 1;
    n->weighting = 0.5;
    EXPECT_EQ(target->CopyNotesFrom(*source), 1);
    ASSERT_EQ(target->notes.size(), 1u);
    const CNote& copy = *target->notes[0];
    // The copy keeps the source note's id rather than taking a new one from the counter.
    EXPECT_EQ(copy.id, n->id);
    EXPECT_EQ(copy.x, 250);
    EXPECT_EQ(copy.pitch, n->pitch);
    EXPECT_EQ(copy.typeId, 4);
    EXPECT_EQ(copy.dotCut, 1);
    EXPECT_DOUBLE_EQ(copy.weighting, 0.5);
    EXPECT_EQ(copy.sequence, n->sequence);
    EXPECT_EQ(copy.document, &doc);

    // A group whose count claims more ids than it holds copies what it holds.
    CNoteGroup* g = source->NewNoteGroup();
    g->noteIds = {4, 5};
    g->count = 5;
    g->minX = 3;
    // reserved1 is copied as it stands.
    g->reserved1 = 8;
    CNoteGroup* few = source->NewNoteGroup();
    few->noteIds = {6, 7, 8};
    few->count = 1;
    target->CopyNoteGroupsFrom(*source);
    ASSERT_EQ(target->groups.size(), 2u);
    EXPECT_EQ(target->groups[0]->noteIds, (std::vector<int>{4, 5}));
    EXPECT_EQ(target->groups[0]->count, 5);
    EXPECT_EQ(target->groups[0]->minX, 3);
    EXPECT_EQ(target->groups[0]->reserved1, 8);
    EXPECT_EQ(target->groups[0]->id, g->id);
    // Each group copies min(count, ids held) ids but keeps its count field. The first group (count
    // 5, two ids) copies both ids; the second (count 1, three ids) copies only 6.
    EXPECT_EQ(target->groups[1]->noteIds, (std::vector<int>{6}));

    // A bar copying itself doubles what it had.
    source->CopyNoteGroupsFrom(*source);
    EXPECT_EQ(source->groups.size(), 4u);
    EXPECT_EQ(source->CopyNotesFrom(*source), 1);
    EXPECT_EQ(source->notes.size(), 2u);
}

TEST(Version2ModelTest, FindOperations)
{
    CPipeDoc doc;
    CBar* bar = LaidOutBar(doc);
    CNote* a = bar->AddNote(2, QPoint(bar->x + 10, bar->y));
    CBar* later = doc.bars[3].get();
    CNote* b = later->AddNote(2, QPoint(later->x + 10, later->y));

    EXPECT_EQ(doc.FindBar(1, 4), later);
    EXPECT_EQ(doc.FindBar(2, 1), nullptr);
    EXPECT_EQ(doc.FindBarOfNote(b), later);
    EXPECT_EQ(doc.FindBarOfNote(nullptr), nullptr);
    CBar* found = nullptr;
    EXPECT_EQ(doc.FindNote(b->id, &found), b);
    EXPECT_EQ(found, later);
    EXPECT_EQ(doc.FindNote(a->id), a);
    EXPECT_EQ(doc.FindNote(77, &found), nullptr);
    // When no note matches, the out parameter is reset to nullptr.
    EXPECT_EQ(found, nullptr);

    // DeleteContents empties the bar, part and tie lists.
    doc.DeleteContents();
    EXPECT_TRUE(doc.bars.empty());
    EXPECT_TRUE(doc.parts.empty());
    EXPECT_TRUE(doc.ties.empty());
}

TEST(Version2ModelTest, TiesAndTriplets)
{
    CPipeDoc doc;
    CBar* bar = LaidOutBar(doc);
    // The notes are added right to left, so list order and x order differ.
    CNote* c = bar->AddNote(2, QPoint(bar->x + 900, bar->y));
    CNote* b = bar->AddNote(2, QPoint(bar->x + 600, bar->y));
    CNote* a = bar->AddNote(2, QPoint(bar->x + 300, bar->y));
    CNote* grace = bar->AddNote(30, QPoint(bar->x + 100, bar->y));

    CTie* tie = doc.AddTie(c, b);
    ASSERT_NE(tie, nullptr);
    EXPECT_EQ(tie->kind, 0);
    // A tie is ordered by x regardless of argument order: b at 600 comes first and c at 900 last,
    // with middleId 0.
    EXPECT_EQ(tie->firstId, b->id);
    EXPECT_EQ(tie->lastId, c->id);
    EXPECT_EQ(tie->middleId, 0);
    // A tie or triplet involving a gracenote (type 30) or a null note is refused.
    EXPECT_EQ(doc.AddTie(a, grace), nullptr);
    EXPECT_EQ(doc.AddTie(nullptr, a), nullptr);

    CTie* triplet = doc.AddTriple(c, b, a);
    ASSERT_NE(triplet, nullptr);
    EXPECT_EQ(triplet->kind, 1);
    EXPECT_EQ(triplet->firstId, a->id);
    EXPECT_EQ(triplet->middleId, b->id);
    EXPECT_EQ(triplet->lastId, c->id);
    EXPECT_EQ(doc.AddTriple(a, b, grace), nullptr);
    EXPECT_EQ(doc.AddTriple(a, nullptr, c), nullptr);

    // Across bars by absolute x; a note without a bar keeps the given order.
    CBar* next = doc.bars[2].get();
    CNote* d = next->AddNote(2, QPoint(next->x + 10, next->y));
    // d lies in bars[2], to the right of bars[1], so it comes last even though it is passed first.
    // This shows the order uses bar x plus note x.
    CTie* across = doc.AddTriple(d, c, a);
    EXPECT_EQ(std::vector<int>({across->firstId, across->middleId, across->lastId}),
              std::vector<int>({a->id, c->id, d->id}));
    CNote loose;
    loose.id = 500;
    // loose belongs to no bar, so the ids keep the order in which they were passed.
    CTie* unordered = doc.AddTriple(c, &loose, a);
    EXPECT_EQ(std::vector<int>({unordered->firstId, unordered->middleId, unordered->lastId}),
              std::vector<int>({c->id, 500, a->id}));

    EXPECT_EQ(doc.FindTie(c, b), tie);
    // FindTie matches either order of the two notes.
    EXPECT_EQ(doc.FindTie(b, c), tie);
    EXPECT_EQ(doc.FindTie(a, b), nullptr);
    EXPECT_EQ(doc.FindTie(nullptr, b), nullptr);
    EXPECT_EQ(doc.FindTieOfNote(c), tie);
    EXPECT_EQ(doc.FindTieOfNote(a), triplet);  // a triplet's first note
    EXPECT_EQ(doc.FindTieOfNote(&loose), unordered);  // and its middle note
    // The gracenote belongs to no tie.
    EXPECT_EQ(doc.FindTieOfNote(grace), nullptr);
}

TEST(Version2ModelTest, CollectAndRestoreTies)
{
    CPipeDoc doc;
    CBar* bar = LaidOutBar(doc);
    std::vector<CNote*> n;
    for (int x : {100, 300, 500, 700, 900})
        n.push_back(bar->AddNote(2, QPoint(bar->x + x, bar->y)));
    doc.AddTie(n[0], n[1]);
    doc.AddTriple(n[2], n[3], n[4]);
    // flag is cleared here so the test can show that RestoreTies sets it back to 1.
    doc.ties[0]->flag = 0;

    // A tie is staged from its first note: later notes find their tie, but
    // no tie from themselves to its last note.
    doc.CollectTies(bar->notes);
    // One staged entry per tie: the tie found from n[0] and the triplet found from n[2].
    ASSERT_EQ(doc.collectedTies.size(), 2u);
    EXPECT_EQ(doc.collectedTies[0]->firstId, n[0]->id);
    EXPECT_EQ(doc.collectedTies[0]->lastId, n[1]->id);
    EXPECT_EQ(doc.collectedTies[1]->kind, 1);
    EXPECT_EQ(doc.collectedTies[1]->middleId, n[3]->id);

    doc.RestoreTies();
    // The restored copies are appended after the two existing ties, giving four.
    ASSERT_EQ(doc.ties.size(), 4u);
    EXPECT_EQ(doc.ties[2]->firstId, n[0]->id);
    EXPECT_EQ(doc.ties[2]->lastId, n[1]->id);
    EXPECT_EQ(doc.ties[2]->kind, 0);
    EXPECT_EQ(doc.ties[2]->flag, 1);  // ids and kind only
    EXPECT_EQ(doc.ties[3]->lastId, n[4]->id);
    // The staging list is kept, so restoring again adds the same ties again.
    doc.RestoreTies();
    EXPECT_EQ(doc.ties.size(), 6u);
    EXPECT_EQ(doc.collectedTies.size(), 2u);
}

}  // namespace
