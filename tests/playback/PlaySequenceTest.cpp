// The play sequence: note lengths with gracenote borrowing, ties and
// triplets, repeats and endings, the part count, the selection filter and
// the highlight notices.

#include "../model/ScoreTestSupport.h"

#include "document/TalvaskerrProDoc.h"
#include "model/AbbreviationArea.h"
#include "model/BarConfig.h"
#include "model/NoteGroupEx.h"
#include "model/TunePage.h"
#include "playback/PlaySelection.h"
#include "playback/PlaySequence.h"
#include "playback/PlayerHook.h"
#include "playback/SampleArea.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

namespace {

using ScoreTest::Bar;

// A play record cut down to what the tests compare: start and length in ticks and the note it
// sounds, the note compared by address, so a match means the very same note object.
struct Rec {
    uint32_t start;
    uint32_t length;
    const CNoteEx* note;
    bool operator==(const Rec&) const = default;
};

// Prints the note as an address so a failing EXPECT_EQ shows which record differs and whether its
// note is a different object.
std::ostream& operator<<(std::ostream& os, const Rec& r)
{
    return os << "{" << r.start << ", " << r.length << ", " << static_cast<const void*>(r.note) << "}";
}

// Copies each record in array order, so comparing the result checks the order of play as well as
// each start and length.
std::vector<Rec> Records(const CNoteSampleArray& array)
{
    std::vector<Rec> out;
    for (const CNoteSample* r : array)
        out.push_back({r->m_nStart, r->m_nLength, r->m_pNote});
    return out;
}

// Serves whatever the test puts in items, so a test can choose bars, notes or groups directly
// before calling Played.
class FakeSelection : public PlaySelection {
public:
    const std::vector<CTVQObj*>& GetItems() const override { return items; }
    std::vector<CTVQObj*> items;
};

// Each test gets a document with one page and a sequence bound to that document; Played rebuilds
// it, so a test may add notes between calls.
class PlaySequenceTest : public ::testing::Test {
protected:
    void SetUp() override { page = doc.AddPage(1); }

    // Takes the area out of the pointer MusicArea returns and adds it under the page; lines, parts
    // and bars are passed straight through.
    CStaveArea* AddArea(int lines, int parts, int bars)
    {
        CStaveArea* area = ScoreTest::MusicArea(lines, parts, bars).release();
        page->AddChild(area, false);
        return area;
    }
    // A note of the type at a fraction of the bar, on Low A unless given.
    static CNoteEx* Note(CBarEx* bar, float fraction, int type = CNoteEx::Crotchet, int dotCut = 0,
                         int position = CNoteEx::LowA)
    {
        CNoteEx* note = ScoreTest::AddNote(bar, fraction, position);
        note->m_nType = type;
        note->m_nDotCut = dotCut;
        return note;
    }
    // Adds the notes in the order given and registers the tie with the document.
    CTieEx* Tie(std::initializer_list<CNoteEx*> notes)
    {
        auto* tie = new CTieEx;
        for (CNoteEx* n : notes)
            tie->AddNote(n);
        doc.AddTie(tie);
        return tie;
    }
    // Rebuilds the whole sequence on every call, with the selection if one is given, and returns
    // that part's playing array.
    std::vector<Rec> Played(int part = 0, const PlaySelection* selection = nullptr)
    {
        sequence.Build(selection);
        return Records(sequence.GetPlayingArray(part));
    }

    CTalvaskerrProDoc doc;
    CTunePage* page = nullptr;
    // Declared after doc, so it is constructed after the document it points to and destroyed
    // before it.
    CPlaySequence sequence{&doc};
};

TEST_F(PlaySequenceTest, PlainDottedAndCutNotes)
{
    CStaveArea* area = AddArea(1, 1, 1);
    CBarEx* bar = Bar(*area, 0, 0, 0);
    CNoteEx* plain = Note(bar, 0.1f);
    CNoteEx* dotted = Note(bar, 0.4f, CNoteEx::Crotchet, CNoteEx::Dotted);
    CNoteEx* cut = Note(bar, 0.7f, CNoteEx::Crotchet, CNoteEx::Cut);

    // A crotchet is 480 ticks, dotted 720 (480 × 1.5) and cut 240; each start is the sum of the
    // lengths before it: 0, 480, 1200.
    EXPECT_EQ(Played(), (std::vector<Rec>{{0, 480, plain}, {480, 720, dotted}, {1200, 240, cut}}));
    const CNoteSample* first = sequence.GetPlayingArray(0).front();
    EXPECT_EQ(first->m_nPitchSlot, 1);  // Low A
    EXPECT_EQ(first->m_pSample, SampleArea::Slot(1));
    // Only the score array's record carries the bar; the playing array's copy has none.
    EXPECT_EQ(first->m_pBar, nullptr);
    EXPECT_EQ(sequence.GetScoreArray(0).front()->m_pBar, bar);
}

TEST_F(PlaySequenceTest, PitchSlotOfAPositionOutsideTheStaveIsClamped)
{
    CBarEx* bar = Bar(*AddArea(1, 1, 1), 0, 0, 0);
    // Slots run 0 to 8 from Low G to High A; position 1 lies above the stave and clamps to 8,
    // position 15 below it clamps to 0.
    Note(bar, 0.1f, CNoteEx::Crotchet, 0, 1);   // above High A
    Note(bar, 0.5f, CNoteEx::Crotchet, 0, 15);  // below Low G
    sequence.Build(nullptr);
    EXPECT_EQ(sequence.GetPlayingArray(0)[0]->m_nPitchSlot, 8);
    EXPECT_EQ(sequence.GetPlayingArray(0)[1]->m_nPitchSlot, 0);
}

TEST_F(PlaySequenceTest, GracenotesBorrowFromTheMelodyNote)
{
    CBarEx* bar = Bar(*AddArea(1, 1, 1), 0, 0, 0);
    CNoteEx* g1 = Note(bar, 0.1f, CNoteEx::Gracenote);
    CNoteEx* g2 = Note(bar, 0.2f, CNoteEx::Gracenote128);
    CNoteEx* g3 = Note(bar, 0.3f, CNoteEx::MovementGracenote);
    CNoteEx* melody = Note(bar, 0.4f);
    // Each gracenote type takes 40 ticks, and the 120 they take together come off the crotchet: it
    // starts at 120 and lasts 480 − 120 = 360.
    EXPECT_EQ(Played(), (std::vector<Rec>{{0, 40, g1}, {40, 40, g2}, {80, 40, g3}, {120, 360, melody}}));
}

TEST_F(PlaySequenceTest, GracenotesThatWouldTakeMoreThanHalfTheirNoteAreShortenedTogether)
{
    struct Case {
        const char* name;
        float graceWeighting;
        int graces;
        std::vector<uint32_t> graceLengths;
        uint32_t melodyLength;
    };
    // A demisemiquaver in 4/4 is 60 ticks, a gracenote 40 (21 at weighting
    // 0.53125). The demisemiquaver keeps at least 30; the gracenotes and the
    // note always fill its 60 exactly, and the crotchet after it keeps 480.
    for (const Case& c : {Case{"one short gracenote", 0.53125f, 1, {21}, 39u},
                          Case{"one gracenote", 1.0f, 1, {30}, 30u},
                          Case{"three gracenotes", 1.0f, 3, {10, 10, 10}, 30u},
                          Case{"four gracenotes", 1.0f, 4, {8, 8, 7, 7}, 30u}}) {
        // Each case builds its own document, so the cases cannot affect one another.
        SCOPED_TRACE(c.name);
        CTalvaskerrProDoc d;
        CTunePage* pg = d.AddPage(1);
        CStaveArea* area = ScoreTest::MusicArea(1, 1, 2).release();
        pg->AddChild(area, false);
        CBarEx* bar = Bar(*area, 0, 0, 0);
        // Gracenotes are spaced 0.1 apart from 0.05, so even four of them (up to 0.35) stay before
        // the demisemiquaver at 0.5.
        float x = 0.05f;
        for (int i = 0; i < c.graces; ++i, x += 0.1f)
            Note(bar, x, CNoteEx::Gracenote)->m_fWeighting = c.graceWeighting;
        CNoteEx* shortNote = Note(bar, 0.5f, CNoteEx::Demisemiquaver);
        CNoteEx* next = Note(bar, 0.7f);
        CNoteEx* nextBar = Note(Bar(*area, 0, 0, 1), 0.2f);
        CPlaySequence seq(&d);
        seq.Build(nullptr);
        const std::vector<Rec> recs = Records(seq.GetPlayingArray(0));
        // The gracenotes, the demisemiquaver, the crotchet after it and the next bar's note.
        ASSERT_EQ(recs.size(), size_t(c.graces + 3));
        uint32_t t = 0;
        // Starts must follow on without gaps, so the gracenote lengths listed in each case must
        // add up with the note to 60.
        for (size_t i = 0; i < recs.size(); ++i) {
            EXPECT_EQ(recs[i].start, t);
            t += recs[i].length;
            if (i < size_t(c.graces)) {
                EXPECT_EQ(recs[i].length, c.graceLengths[i]) << i;
            }
        }
        EXPECT_EQ(recs[size_t(c.graces)].note, shortNote);
        EXPECT_EQ(recs[size_t(c.graces)].length, c.melodyLength);
        EXPECT_EQ(recs[size_t(c.graces) + 1].note, next);
        EXPECT_EQ(recs[size_t(c.graces) + 1].length, 480u);
        EXPECT_EQ(recs.back().note, nextBar);
        // 540 is the 60 ticks of the demisemiquaver with its gracenotes plus the crotchet's 480.
        EXPECT_EQ(recs.back().start, 540u);  // the bar kept its length
    }
}

TEST_F(PlaySequenceTest, NotesInGroupsAndMovementsPlayInPlaceByPosition)
{
    CBarEx* bar = Bar(*AddArea(1, 1, 1), 0, 0, 0);
    CNoteEx* late = Note(bar, 0.8f);
    auto* group = new CNoteGroupEx;
    auto* a = new CNoteEx(CNoteEx::Quaver);
    auto* b = new CNoteEx(CNoteEx::Quaver);
    a->m_rect = RectF(bar->GetInnerRect().x + 0.1f, bar->m_rect.y, 0.1f, 0.5f);
    b->m_rect = RectF(bar->GetInnerRect().x + 0.3f, bar->m_rect.y, 0.1f, 0.5f);
    // b is added to the group before a, yet a plays first: order follows each note's place in the
    // bar, not the order of the children.
    group->AddChild(b, false);
    group->AddChild(a, false);
    bar->AddChild(group, false);
    // The two grouped quavers take 240 each, so the crotchet at 0.8 starts at 480.
    EXPECT_EQ(Played(), (std::vector<Rec>{{0, 240, a}, {240, 240, b}, {480, 480, late}}));
}

TEST_F(PlaySequenceTest, TiedNotes)
{
    CStaveArea* area = AddArea(1, 1, 2);
    CBarEx* bar0 = Bar(*area, 0, 0, 0);
    CBarEx* bar1 = Bar(*area, 0, 0, 1);

    // Inside a bar: one record on the first note with both lengths.
    CNoteEx* x = Note(bar0, 0.1f);
    CNoteEx* y = Note(bar0, 0.3f);
    CNoteEx* z = Note(bar0, 0.5f);
    Tie({x, y});
    // Across the bar line: one record on the second note from the first's start.
    CNoteEx* u = Note(bar0, 0.8f);
    CNoteEx* v = Note(bar1, 0.1f);
    Tie({u, v});
    // Ending the bar: one record on the last note.
    CNoteEx* w = Note(bar1, 0.3f);
    CNoteEx* p = Note(bar1, 0.5f);
    CNoteEx* q = Note(bar1, 0.7f);
    Tie({p, q});

    // y and u have no record of their own: y's length is in x's record, and v's record starts at
    // u's place, 1440.
    EXPECT_EQ(Played(), (std::vector<Rec>{{0, 960, x}, {960, 480, z}, {1440, 960, v}, {2400, 480, w},
                                          {2880, 960, q}}));
}

TEST_F(PlaySequenceTest, ARunOfTiedNotesEndsWhereTheNextNoteBelongsToAnotherTie)
{
    // Crotchets of 480 ticks in 4/4, triplet quavers 160 each; a tied pair
    // sounds once for both lengths, on its first note, or on its last where
    // it ends the bar or crosses the bar line.
    enum Kind { Plain, Triplet };
    struct Written {
        int bar;
        int tie;  // notes with the same number > 0 are tied together
        Kind kind = Plain;
    };
    struct Expected {
        int note;  // index into the written notes
        uint32_t start, length;
    };
    struct Case {
        const char* name;
        std::vector<Written> notes;
        std::vector<Expected> played;
    };
    // In the first case, the tie on notes 1 and 2 sounds on note 1 (480 + 960), while the tie on
    // notes 3 and 4 ends the bar and so sounds on note 4, from 1440 for 960.
    const Case cases[] = {
        {"two runs side by side",
         {{0, 0}, {0, 1}, {0, 1}, {0, 2}, {0, 2}},
         {{0, 0, 480}, {1, 480, 960}, {4, 1440, 960}}},
        {"a run, then a triplet",
         {{0, 1}, {0, 1}, {0, 2, Triplet}, {0, 2, Triplet}, {0, 2, Triplet}, {0, 0}, {1, 0}},
         {{0, 0, 960}, {2, 960, 160}, {3, 1120, 160}, {4, 1280, 160}, {5, 1440, 480}, {6, 1920, 480}}},
        {"a run, then one across the bar line",
         {{0, 0}, {0, 1}, {0, 1}, {0, 2}, {1, 2}, {1, 0}, {1, 0}, {1, 0}},
         {{0, 0, 480}, {1, 480, 960}, {4, 1440, 960}, {5, 2400, 480}, {6, 2880, 480}, {7, 3360, 480}}},
        {"a run across the bar line, then another",
         {{0, 0}, {0, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 2}, {1, 2}, {1, 0}},
         {{0, 0, 480}, {1, 480, 480}, {2, 960, 480}, {4, 1440, 960}, {5, 2400, 960}, {7, 3360, 480}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTalvaskerrProDoc d;
        CTunePage* pg = d.AddPage(1);
        CStaveArea* area = ScoreTest::MusicArea(1, 1, 2).release();
        pg->AddChild(area, false);
        std::vector<CNoteEx*> notes;
        std::map<int, CTieEx*> ties;
        // Counts notes per bar so each note in a bar sits 0.11 further on from 0.05; the count is
        // read after the increment below, so a triplet's first note is one step above Low A.
        std::map<int, int> perBar;
        for (const Written& w : c.notes) {
            const float x = 0.05f + 0.11f * float(perBar[w.bar]++);
            // A triplet's notes climb: notes tied on one pitch are held.
            const int position = w.kind == Triplet ? CNoteEx::LowA - perBar[w.bar] : CNoteEx::LowA;
            CNoteEx* note = Note(Bar(*area, 0, 0, w.bar), x, w.kind == Triplet ? CNoteEx::Quaver : CNoteEx::Crotchet,
                                 0, position);
            notes.push_back(note);
            if (w.tie == 0)
                continue;
            // operator[] gives a null pointer for a tie number not yet seen, so the first note
            // with that number creates the tie and registers it with the document.
            if (!ties[w.tie]) {
                ties[w.tie] = new CTieEx;
                d.AddTie(ties[w.tie]);
            }
            ties[w.tie]->AddNote(note);
        }
        CPlaySequence seq(&d);
        seq.Build(nullptr);
        std::vector<Rec> expected;
        for (const Expected& e : c.played)
            expected.push_back({e.start, e.length, notes[size_t(e.note)]});
        EXPECT_EQ(Records(seq.GetPlayingArray(0)), expected);
    }
}

// A tie sounds its own pitch for its whole length: a run of tied notes ends
// where the pitch changes, and a tie carried over the bar line that the
// next bar does not go on with (a gracenote first, another pitch, nothing)
// sounds as the note it began on. In 4/4: a crotchet 480 ticks, a
// gracenote 40, borrowed from the note after it.
TEST_F(PlaySequenceTest, ATieSoundsItsOwnPitchForItsWholeLength)
{
    struct Written {
        int bar;
        int position;
        bool tied = false;  // the tied notes of the case
        bool grace = false;
    };
    struct Expected {
        int note;  // index into the written notes
        uint32_t start, length;
    };
    struct Case {
        const char* name;
        std::vector<Written> notes;
        std::vector<Expected> played;
    };
    using N = CNoteEx;
    // In the second case, D is tied over the bar line with a gracenote in between: the D before
    // the bar keeps its 480, the gracenote takes 40 at 1920, and the continued D plays from 1960
    // for 480 − 40 = 440.
    const Case cases[] = {
        {"a tie between B and C",
         {{0, N::B, true}, {0, N::C, true}, {0, N::D}},
         {{0, 0, 480}, {1, 480, 480}, {2, 960, 480}}},
        {"a tie over the bar line, then a gracenote before the continued note",
         {{0, N::LowA}, {0, N::LowA}, {0, N::LowA}, {0, N::D, true}, {1, N::HighG, false, true}, {1, N::D, true},
          {1, N::E}, {1, N::E}},
         {{0, 0, 480}, {1, 480, 480}, {2, 960, 480}, {3, 1440, 480}, {4, 1920, 40}, {5, 1960, 440},
          {6, 2400, 480}, {7, 2880, 480}}},
        {"a tie over the bar line into another pitch",
         {{0, N::LowA}, {0, N::LowA}, {0, N::LowA}, {0, N::D, true}, {1, N::E, true}, {1, N::F}, {1, N::F},
          {1, N::F}},
         {{0, 0, 480}, {1, 480, 480}, {2, 960, 480}, {3, 1440, 480}, {4, 1920, 480}, {5, 2400, 480},
          {6, 2880, 480}, {7, 3360, 480}}},
        {"a tie of one pitch over the bar line, as one note",
         {{0, N::LowA}, {0, N::LowA}, {0, N::LowA}, {0, N::D, true}, {1, N::D, true}, {1, N::E}},
         {{0, 0, 480}, {1, 480, 480}, {2, 960, 480}, {4, 1440, 960}, {5, 2400, 480}}},
        {"a tie out of the last bar into nothing",
         {{0, N::LowA}, {1, N::D, true}},
         {{0, 0, 480}, {1, 480, 480}}},
    };
    // The fourth case is the only one where the tied pitches match over the bar line, so it alone
    // has one record, on note 4, from 1440 for 960.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTalvaskerrProDoc d;
        CTunePage* pg = d.AddPage(1);
        CStaveArea* area = ScoreTest::MusicArea(1, 1, 2).release();
        pg->AddChild(area, false);
        std::vector<CNoteEx*> notes;
        std::map<int, int> perBar;
        // One tie per case holds every note marked tied, in the order the notes are written.
        auto* tie = new CTieEx;
        d.AddTie(tie);
        for (const Written& w : c.notes) {
            const float x = 0.05f + 0.11f * float(perBar[w.bar]++);
            CNoteEx* note = Note(Bar(*area, 0, 0, w.bar), x, w.grace ? N::Gracenote : N::Crotchet, 0, w.position);
            notes.push_back(note);
            if (w.tied)
                tie->AddNote(note);
        }
        CPlaySequence seq(&d);
        seq.Build(nullptr);
        std::vector<Rec> expected;
        for (const Expected& e : c.played)
            expected.push_back({e.start, e.length, notes[size_t(e.note)]});
        EXPECT_EQ(Records(seq.GetPlayingArray(0)), expected);
    }
}

TEST_F(PlaySequenceTest, TripletNotesAreTwoThirdsEach)
{
    CBarEx* bar = Bar(*AddArea(1, 1, 1), 0, 0, 0);
    CNoteEx* a = Note(bar, 0.1f, CNoteEx::Quaver, 0, CNoteEx::LowA);
    CNoteEx* b = Note(bar, 0.3f, CNoteEx::Quaver, 0, CNoteEx::B);
    CNoteEx* c = Note(bar, 0.5f, CNoteEx::Quaver, 0, CNoteEx::C);
    CNoteEx* after = Note(bar, 0.7f);
    Tie({a, b, c});
    // Three quavers of 240 tied across three pitches play 160 each (two thirds of 240), and the
    // crotchet after them still starts at 480.
    EXPECT_EQ(Played(), (std::vector<Rec>{{0, 160, a}, {160, 160, b}, {320, 160, c}, {480, 480, after}}));
}

TEST_F(PlaySequenceTest, ATieWhoseNotesAreNotAdjacentSoundsOnItsFirstNote)
{
    // The run's first note is the record's note even when it is the first
    // of the bar (there is no note two places back).
    CBarEx* bar = Bar(*AddArea(1, 1, 1), 0, 0, 0);
    CNoteEx* a = Note(bar, 0.1f);
    CNoteEx* b = Note(bar, 0.4f);
    CNoteEx* far = Note(bar, 0.8f);
    CTieEx* tie = Tie({a});
    // Pushed onto m_notes directly rather than through AddNote, so the tie holds a note that b
    // separates from a; each of the three is then heard as its own crotchet.
    tie->m_notes.push_back(far);  // a partner elsewhere, as a file may hold it
    EXPECT_EQ(Played(), (std::vector<Rec>{{0, 480, a}, {480, 480, b}, {960, 480, far}}));
}

// Four bars on one line, one crotchet at 0.3 in each, so each bar's note can be told apart in the
// play order.
class RepeatTest : public PlaySequenceTest {
protected:
    void SetUp() override
    {
        PlaySequenceTest::SetUp();
        area = AddArea(1, 1, 4);
        for (int k = 0; k < 4; ++k)
            notes.push_back(Note(Bar(*area, 0, 0, k), 0.3f));
    }
    // The bar configuration of bar k in the area's first stave group, where repeat signs and time
    // signatures are set.
    CBarConfig& Config(int k) { return *area->GetStaveGroup(0)->GetBarConfig(k); }
    // Checks that the playing array starts at 0 with no gaps, then returns only the notes, in play
    // order.
    std::vector<const CNoteEx*> PlayedNotes()
    {
        std::vector<const CNoteEx*> out;
        uint32_t t = 0;
        for (const Rec& r : Played()) {
            EXPECT_EQ(r.start, t);  // from 0, no gaps
            t += r.length;
            out.push_back(r.note);
        }
        return out;
    }
    CStaveArea* area = nullptr;
    std::vector<CNoteEx*> notes;  // one per bar: A B C D
};

TEST_F(RepeatTest, SectionBetweenRepeatSignsPlaysTwice)
{
    Config(0).m_bStartRepeat = true;
    Config(1).m_bEndRepeat = true;
    const auto& n = notes;
    EXPECT_EQ(PlayedNotes(), (std::vector<const CNoteEx*>{n[0], n[1], n[0], n[1], n[2], n[3]}));
    // Markers stay in the score array and take one tick each.
    const CNoteSampleArray& score = sequence.GetScoreArray(0);
    ASSERT_EQ(score.size(), 6u);
    EXPECT_EQ(score[0]->m_pNote, nullptr);
    EXPECT_EQ(score[0]->m_nLength, 1u);
    EXPECT_EQ(score[1]->m_nStart, 1u);
    EXPECT_EQ(score[3]->m_nLength, 2u);
    EXPECT_EQ(score[4]->m_nStart, 962u);
    EXPECT_EQ(sequence.GetEventNote(0, 1), n[0]);
    EXPECT_EQ(sequence.GetEventNote(0, 0), nullptr);
    EXPECT_EQ(sequence.GetEventCount(0), 6);
}

TEST_F(RepeatTest, FirstAndSecondTimeEndings)
{
    Config(0).m_bStartRepeat = true;
    Config(1).m_bEndRepeat = true;
    notes[1]->m_nRepeatPass = 1;
    notes[2]->m_nRepeatPass = 2;
    const auto& n = notes;
    // Note 1 plays only on the first pass and note 2 only on the second, giving A B A C D.
    EXPECT_EQ(PlayedNotes(), (std::vector<const CNoteEx*>{n[0], n[1], n[0], n[2], n[3]}));
}

TEST_F(RepeatTest, EndingsOutsideARepeatAndAnEndWithoutAStart)
{
    Config(1).m_bEndRepeat = true;  // no start: plays once
    notes[0]->m_nRepeatPass = 1;    // first time outside a repeat: never
    notes[3]->m_nRepeatPass = 2;    // second time outside a repeat: always
    const auto& n = notes;
    EXPECT_EQ(PlayedNotes(), (std::vector<const CNoteEx*>{n[1], n[2], n[3]}));
}

TEST_F(RepeatTest, TimeSignatureChangesHoldUntilTheNextArea)
{
    Config(1).m_timeSig.SetType(CTimeSig::ThreeFour);
    const std::vector<Rec> recs = Played();
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].length, 480u);
    // From bar 1 in 3/4 a crotchet is 640 ticks; bar 3's note still has 640, so the change holds
    // to the end of the area.
    EXPECT_EQ(recs[1].length, 640u);
    EXPECT_EQ(recs[3].length, 640u);
    EXPECT_EQ(sequence.GetTimeSig(), &Config(1).m_timeSig);

    CStaveArea* second = AddArea(1, 1, 1);
    CNoteEx* next = Note(Bar(*second, 0, 0, 0), 0.3f);
    const std::vector<Rec> again = Played();
    ASSERT_EQ(again.size(), 5u);
    EXPECT_EQ(again[4].note, next);
    // In a new area the length goes back to 480.
    EXPECT_EQ(again[4].length, 480u);
}

TEST_F(PlaySequenceTest, PartCountComesFromTheFirstLinesAndAbbreviationAreasDoNotPlay)
{
    auto* abbreviations = new CAbbreviationArea;
    abbreviations->SetRect(1.0f, 8.0f, 6.0f, 1.6f);
    page->AddChild(abbreviations, false);
    sequence.Build(nullptr);
    // With only an abbreviation area on the page, every part's arrays are empty after a build.
    for (int p = 0; p < PlaySequenceNotes::kParts; ++p) {
        EXPECT_TRUE(sequence.GetScoreArray(p).empty());
        EXPECT_TRUE(sequence.GetPlayingArray(p).empty());
    }

    CStaveArea* one = AddArea(1, 1, 1);
    CStaveArea* three = AddArea(1, 3, 1);
    Note(Bar(*one, 0, 0, 0), 0.3f);
    for (int p = 0; p < 3; ++p)
        Note(Bar(*three, 0, p, 0), 0.3f);
    sequence.Build(nullptr);
    // Part 0 gets a note from each area; parts 1 and 2 only from the three-part area.
    EXPECT_EQ(sequence.GetPlayingArray(0).size(), 2u);
    EXPECT_EQ(sequence.GetPlayingArray(1).size(), 1u);  // the one-part area adds nothing
    EXPECT_EQ(sequence.GetPlayingArray(2).size(), 1u);
    EXPECT_TRUE(sequence.GetPlayingArray(3).empty());

    sequence.Clear();
    EXPECT_TRUE(sequence.GetScoreArray(0).empty());
    EXPECT_TRUE(sequence.GetPlayingArray(0).empty());
}

TEST_F(PlaySequenceTest, SelectedBarPlaysToTheEndInItsPartOnly)
{
    CStaveArea* area = AddArea(1, 2, 3);
    std::vector<CNoteEx*> top, bottom;
    for (int k = 0; k < 3; ++k) {
        top.push_back(Note(Bar(*area, 0, 0, k), 0.3f));
        bottom.push_back(Note(Bar(*area, 0, 1, k), 0.3f));
    }
    FakeSelection selection;
    selection.items = {Bar(*area, 0, 0, 1)};
    // The selected bar is in part 0, so part 0 plays from bar 1 on, starting at 0, and part 1
    // plays nothing.
    EXPECT_EQ(Played(0, &selection), (std::vector<Rec>{{0, 480, top[1]}, {480, 480, top[2]}}));
    EXPECT_TRUE(Played(1, &selection).empty());

    // A group or movement alone (no note, no single bar) restricts nothing.
    auto* group = new CNoteGroupEx;
    Bar(*area, 0, 0, 0)->AddChild(group, false);
    selection.items = {group};
    // With only a group selected, all three bars of part 0 play.
    EXPECT_EQ(Played(0, &selection).size(), 3u);
}

TEST_F(PlaySequenceTest, SelectedNotesPlayTheirFirstUnbrokenRun)
{
    CStaveArea* area = AddArea(1, 1, 2);
    std::vector<CNoteEx*> n;
    for (int k = 0; k < 2; ++k)
        for (float x : {0.1f, 0.4f, 0.7f})
            n.push_back(Note(Bar(*area, 0, 0, k), x));
    FakeSelection selection;
    selection.items = {n[1], n[2], n[4]};  // two separate places
    // n[1] and n[2] are next to each other, but n[3] separates n[4] from them, so only the first
    // two are played.
    EXPECT_EQ(Played(0, &selection), (std::vector<Rec>{{0, 480, n[1]}, {480, 480, n[2]}}));

    // A note of a selected group counts as selected.
    auto* group = new CNoteGroupEx;
    auto* grouped = new CNoteEx(CNoteEx::Crotchet);
    grouped->m_rect = RectF(Bar(*area, 0, 0, 1)->GetInnerRect().x + 0.05f, 0.6f, 0.1f, 0.5f);
    group->AddChild(grouped, false);
    Bar(*area, 0, 0, 1)->AddChild(group, false);
    selection.items = {group, n[4]};
    // The grouped note sits at 0.05 in bar 1, before n[3] at 0.1, which is not selected; that
    // breaks the run, so only the grouped note plays.
    EXPECT_EQ(Played(0, &selection), (std::vector<Rec>{{0, 480, grouped}}));
}

class HighlightFrame : public PlayerHook {
public:
    // Records every notice in order, so the test can check both how many arrive and in what order.
    void OnNoteHighlight(CNoteEx* note, bool on) override { seen.emplace_back(note, on); }
    std::vector<std::pair<CNoteEx*, bool>> seen;
};

TEST(NoteSample, HighlightIsPostedOnceEachWay)
{
    HighlightFrame frame;
    // The hook is reset to null at the end of the test, so nothing later reaches this local frame
    // after it is destroyed.
    Hooks::SetPlayer(&frame);
    CNoteEx note(CNoteEx::Crotchet);
    CNoteSample record;
    record.m_pNote = &note;
    record.BeginHighlight();
    // The second call adds nothing: a single notice is expected for each direction.
    record.BeginHighlight();
    EXPECT_TRUE(frame.seen.empty());  // posted, not sent
    QCoreApplication::processEvents();
    record.EndHighlight();
    record.EndHighlight();
    QCoreApplication::processEvents();
    CNoteSample marker;
    // A record with no note is never marked highlighted, and no notice is seen for it.
    marker.BeginHighlight();
    QCoreApplication::processEvents();
    EXPECT_FALSE(marker.m_bHighlighted);
    Hooks::SetPlayer(nullptr);
    EXPECT_EQ(frame.seen, (std::vector<std::pair<CNoteEx*, bool>>{{&note, true}, {&note, false}}));
}

}  // namespace
