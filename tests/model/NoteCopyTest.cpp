// Copies of notes and of note objects that hold notes.

#include "NoteTestSupport.h"

#include "model/NoteEx.h"

#include <gtest/gtest.h>

namespace {

// The source note is placed, margined, flipped, selected, pending, tied and in a movement; the
// clone must drop every one of those ties and states yet keep type, pitch, weighting,
// abbreviation, dot or cut and repeat mark.
TEST(NoteCopy, CloneIsAStandAloneUntiedDeselectedNote)
{
    CBarEx bar;
    CTieEx tie;
    auto* source = new CNoteEx(16);
    bar.AddChild(source, true);
    source->m_rect = RectF(1.0f, 2.0f, 0.3f, 1.9f);
    source->SetMargins(0.01f, 0.02f, 0.03f, 0.04f);
    source->m_nStavePosition = 5;
    source->m_fWeighting = 0.6f;
    source->m_nAbbreviation = 0xA4;
    source->m_nDotCut = CNoteEx::Dotted;
    source->m_nRepeatPass = 1;
    source->m_nRepeatMarkerId = 3;
    source->m_bStandalone = false;
    source->m_bInMovement = true;
    source->UpdateGlyphs();
    source->m_head.m_bFlipped = true;
    source->m_abbreviation.m_bFlipped = true;
    source->SetSelected(true);
    source->m_bPendingPlacement = true;
    // Tying the source lets the test check that cloning leaves the tie holding just the source:
    // the clone has no tie and the tie still counts one note.
    tie.AddNote(source);

    std::unique_ptr<CNoteBase> copy = source->Clone();
    auto* note = dynamic_cast<CNoteEx*>(copy.get());
    ASSERT_TRUE(note);
    EXPECT_EQ(note->m_rect, source->m_rect);
    // The source has margins, yet the clone's inner rect equals its whole rect, so margins are not
    // carried over.
    EXPECT_EQ(note->GetInnerRect(), source->m_rect);  // no margins
    EXPECT_EQ(note->GetParent(), nullptr);
    EXPECT_FALSE(note->IsSelected());
    // Opaque black, although the source is selected.
    EXPECT_EQ(note->GetColour(), 0xFF000000u);
    EXPECT_FALSE(note->m_bPendingPlacement);
    EXPECT_EQ(note->GetTie(), nullptr);
    EXPECT_EQ(tie.GetNotes().size(), 1u);
    EXPECT_TRUE(note->m_bStandalone);
    EXPECT_FALSE(note->m_bInMovement);
    EXPECT_EQ(note->m_nType, 16);
    EXPECT_EQ(note->m_nStavePosition, 5);
    EXPECT_EQ(note->m_fWeighting, 0.6f);
    EXPECT_EQ(note->m_nAbbreviation, 0xA4);
    EXPECT_EQ(note->m_nDotCut, CNoteEx::Dotted);
    int pass = 0, marker = 0;
    note->GetRepeatMark(pass, marker);
    EXPECT_EQ(pass, 1);
    EXPECT_EQ(marker, 3);
    // The glyphs are copied as they were, the right way up.
    EXPECT_EQ(note->m_head.m_nCode, 33);
    EXPECT_FALSE(note->m_head.m_bFlipped);
    EXPECT_EQ(note->m_abbreviation.m_nCode, 0xA4);
    EXPECT_FALSE(note->m_abbreviation.m_bFlipped);
    EXPECT_EQ(note->GetNoteCount(), 1);
}

// Copy-constructing a group gives it new clones of each child, in the same order and parented to
// the copy, while the original keeps its own three children; margins reset to zero and every
// colour to opaque black.
TEST(NoteCopy, GroupCopyClonesEachChildInOrder)
{
    FakeNoteGroup group;
    group.m_rect = RectF(1.0f, 1.0f, 1.0f, 1.9f);
    group.SetMargins(0.1f, 0.1f, 0.1f, 0.1f);
    group.SetColour(0xFF0000FF);
    for (int type : {8, 16, 32}) {
        auto* note = new CNoteEx(type);
        group.AddChild(note, true);
    }

    FakeNoteGroup copy(group);
    EXPECT_EQ(copy.m_rect, group.m_rect);
    EXPECT_EQ(copy.m_fMarginLeft, 0.0f);
    for (Argb colour : copy.m_colours)
        EXPECT_EQ(colour, 0xFF000000u);
    ASSERT_EQ(copy.GetChildCount(), 3);
    int i = 0;
    for (int type : {8, 16, 32}) {
        auto* clone = dynamic_cast<CNoteEx*>(copy.GetChild(i));
        ASSERT_TRUE(clone);
        EXPECT_NE(clone, group.GetChild(i));
        EXPECT_EQ(clone->m_nType, type);
        EXPECT_EQ(clone->GetParent(), &copy);
        ++i;
    }
    EXPECT_EQ(group.GetChildCount(), 3);
}

TEST(NoteCopy, SpacingAndWidth)
{
    // The spacing width does not follow the rect: this type-4 note is 0.3 wide but spaces as 0.2.
    CNoteEx note(4);
    note.m_rect = RectF(0.0f, 0.0f, 0.3f, 1.6f);
    EXPECT_EQ(note.GetWidth(), 0.3f);
    EXPECT_EQ(note.GetSpacingWidth(), 0.2f);
    EXPECT_TRUE(note.IsSelectable());
    EXPECT_TRUE(note.IsMovable());
}

}  // namespace
