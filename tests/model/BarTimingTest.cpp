// The note-value check: what a bar plays against 7680 / beat unit of the
// governing time signature, shown as a translucent yellow (short), green
// (exact) or red (over) background.

#include "BarTestSupport.h"
#include "NoteTestSupport.h"

#include "model/NoteEx.h"
#include "model/TieEx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A written note: type, then 'd' dotted, 'c' cut, 't' tied into the
// bar's tie, '3' into its triplet.
struct Written {
    int type;
    char mark = ' ';
};

constexpr int G = CNoteEx::Gracenote;
constexpr int Q = CNoteEx::Quaver;
constexpr int C = CNoteEx::Crotchet;
constexpr int S = CNoteEx::Semiquaver;
constexpr int D = CNoteEx::Demisemiquaver;

class BarTiming : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.SetRect(0, 0, 8, 2);
        line = area.AddLine(1, 2);
        bar = line->GetStave(0)->GetBar(1);
    }

    void Fill(const std::vector<Written>& notes)
    {
        float x = bar->m_rect.x;
        for (const Written& w : notes) {
            auto* note = new CNoteEx(w.type);
            note->m_rect = RectF(x += 0.1f, bar->m_rect.y, 0.05f, bar->m_rect.height);
            note->m_nDotCut = w.mark == 'd' ? CNoteEx::Dotted : w.mark == 'c' ? CNoteEx::Cut : 0;
            if (w.mark == 't') {
                tie.AddNote(note);
            } else if (w.mark == '3') {
                // A triplet's notes climb: notes tied on one pitch are held.
                note->m_nStavePosition = CNoteEx::LowA - int(triplet.GetNotes().size());
                triplet.AddNote(note);
            }
            bar->AddChildSortedByX(note);
        }
    }

    Argb Verdict()
    {
        EXPECT_FALSE(bar->CheckBarTiming(true, false));
        EXPECT_FALSE(bar->m_bUseAreaColour);
        return bar->m_crColour;
    }

    CTieEx tie;  // outlive the notes, which leave them when destroyed
    CTieEx triplet;
    TestMusicArea area;
    CStaveGroup* line = nullptr;
    CBarEx* bar = nullptr;
};

TEST_F(BarTiming, VerdictsOfFourFour)
{
    const struct {
        const char* what;
        std::vector<Written> notes;
        Argb verdict;
    } cases[] = {
        {"four crotchets", {{C}, {C}, {C}, {C}}, CBarEx::kExactColour},
        {"three crotchets", {{C}, {C}, {C}}, CBarEx::kShortColour},
        {"five crotchets", {{C}, {C}, {C}, {C}, {C}}, CBarEx::kOverColour},
        // Gracenotes take their time from the note after them: 120 + 360.
        {"gracenotes before a crotchet", {{G}, {G}, {G}, {C}, {C}, {C}, {C}}, CBarEx::kExactColour},
        // Dotted quaver 360 and cut quaver 120.
        {"dotted and cut", {{Q, 'd'}, {Q, 'c'}, {C}, {C}, {C}}, CBarEx::kExactColour},
        // A triplet of quavers counts 160 each: 480 with three crotchets.
        {"triplet", {{Q, '3'}, {Q, '3'}, {Q, '3'}, {C}, {C}, {C}}, CBarEx::kExactColour},
        // Three crotchets tied on one pitch are held, no triplet.
        {"three tied on one pitch", {{C, 't'}, {C, 't'}, {C, 't'}, {C}}, CBarEx::kExactColour},
        // Gracenotes that would take more than half of their note are
        // shortened to half of it: the bar plays its notes' values, as here
        // (a semiquaver, three crotchets, a quaver and a semiquaver) ...
        {"too little left", {{G}, {G}, {G}, {S}, {C}, {C}, {C}, {Q}, {S}}, CBarEx::kExactColour},
        {"gracenotes longer than their note", {{G}, {G}, {G}, {D}, {C}, {C}, {C}, {Q}, {S}, {D}},
         CBarEx::kExactColour},
        // ... also where the shortened note ends the bar.
        {"a semiquaver after three gracenotes ends the bar", {{C}, {C}, {C}, {Q}, {S}, {G}, {G}, {G}, {S}},
         CBarEx::kExactColour},
        // A bar a demisemiquaver short is short, gracenotes or none.
        {"a demisemiquaver short", {{C}, {C}, {C}, {Q}, {S}, {G}, {G}, {G}, {D}}, CBarEx::kShortColour},
        {"a demisemiquaver short, gracenotes inside", {{C}, {C}, {C}, {Q}, {D}, {G}, {G}, {G}, {S}},
         CBarEx::kShortColour},
        // Two tied quavers close the bar: the open run still counts.
        {"tie open at the end", {{C}, {C}, {C}, {Q, 't'}, {Q, 't'}}, CBarEx::kExactColour},
        // A tied pair, then a triplet: 480 + 3 x 160 + 960.
        {"a tie, then a triplet", {{Q, 't'}, {Q, 't'}, {Q, '3'}, {Q, '3'}, {Q, '3'}, {C}, {C}},
         CBarEx::kExactColour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (CTVQObj* child : std::vector<CTVQObj*>(bar->GetChildren()))
            bar->RemoveChild(child, true);
        Fill(c.notes);
        EXPECT_EQ(Verdict(), c.verdict);
    }
}

TEST_F(BarTiming, TheGoverningSignatureSetsWhatFillsTheBar)
{
    // In 6/8 a bar expects 960 ticks; six quavers count 160 each.
    line->GetBarConfig(0)->m_timeSig.SetType(CTimeSig::SixEight);
    Fill({{Q}, {Q}, {Q}, {Q}, {Q}, {Q}});
    EXPECT_EQ(Verdict(), CBarEx::kExactColour);
    Fill({{Q}});
    EXPECT_EQ(Verdict(), CBarEx::kOverColour);

    // A quaver of 9/8 is 106 2/3 ticks, which plays as 106: nine of them
    // fill the bar all the same, as three dotted crotchets do, while a
    // semiquaver less is short.
    line->GetBarConfig(0)->m_timeSig.SetType(CTimeSig::NineEight);
    for (const auto& notes : {std::vector<Written>(9, {Q}), std::vector<Written>(3, {C, 'd'}),
                              std::vector<Written>{{C, 'd'}, {C, 'd'}, {C}, {S}}}) {
        for (CTVQObj* child : std::vector<CTVQObj*>(bar->GetChildren()))
            bar->RemoveChild(child, true);
        Fill(notes);
        EXPECT_EQ(Verdict(), notes.size() == 4 ? CBarEx::kShortColour : CBarEx::kExactColour) << notes.size();
    }

    // A bar outside any area counts as 4/4.
    CBarEx loose;
    loose.m_rect = RectF(0, 0, 2, 1);
    for (int i = 0; i < 4; ++i) {
        auto* note = new CNoteEx(C);
        note->m_rect.x = float(i);
        loose.AddChild(note, true);
    }
    EXPECT_FALSE(loose.CheckBarTiming(true, false));
    EXPECT_EQ(loose.m_crColour, CBarEx::kExactColour);
}

TEST_F(BarTiming, NotesOfGroupsCountAndTheWrittenStaveIsNotChecked)
{
    auto* group = new FakeNoteGroup;
    bar->AddChild(group, true);
    for (int i = 0; i < 2; ++i) {
        auto* note = new CNoteEx(C);
        note->m_rect.x = bar->m_rect.x + float(i);
        group->AddChild(note, false);
    }
    Fill({{C}, {C}});
    EXPECT_EQ(Verdict(), CBarEx::kExactColour);

    // Empty bars and bars of a "Written" stave keep their colour.
    CBarEx* empty = line->GetStave(0)->GetBar(0);
    empty->m_crColour = 0x12345678;
    EXPECT_TRUE(empty->CheckBarTiming(true, false));
    EXPECT_EQ(empty->m_crColour, 0x12345678u);
    EXPECT_TRUE(empty->m_bUseAreaColour);

    AbbreviationMapScope codes;
    TestMusicArea abbreviations;
    abbreviations.abbreviation = true;
    abbreviations.SetRect(0, 0, 8, 2);
    CStaveGroup* pair = abbreviations.AddLine(2, 1);
    CBarEx* written = pair->GetStave(0)->GetBar(0);
    ASSERT_EQ(written->GetChildCount(), 1);  // its sign
    written->m_crColour = 0x12345678;
    EXPECT_TRUE(written->CheckBarTiming(true, false));
    EXPECT_EQ(written->m_crColour, 0x12345678u);
}

TEST_F(BarTiming, SwitchingOffRestoresTheAreaColourAndRedraws)
{
    FakeActiveView view;
    ActiveViewScope scope(&view);
    Fill({{C}});
    EXPECT_FALSE(bar->CheckBarTiming(true, true));
    EXPECT_EQ(bar->m_crColour, CBarEx::kShortColour);
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_EQ(view.invalidated.back(), bar);

    area.background = 0x640000FF;
    EXPECT_TRUE(bar->CheckBarTiming(false, true));
    EXPECT_TRUE(bar->m_bUseAreaColour);
    EXPECT_EQ(bar->m_crColour, 0x640000FFu);
    EXPECT_EQ(view.invalidated.size(), 2u);
}

}  // namespace
