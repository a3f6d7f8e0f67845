// The score view's play sequence: made with the view, handed to the player
// on activation, rebuilt for the repeat endings without pulling records
// from under a running play.

#include "ViewTestSupport.h"

#include "../model/ScoreTestSupport.h"

#include "playback/PlaySequence.h"

namespace {

class ViewPlaySequenceTest : public ViewTest {};

TEST_F(ViewPlaySequenceTest, ViewOwnsItsSequenceAndRebuildsItStoppingAPlayFirst)
{
    MakeDocument(1);
    CStaveArea* area = ScoreTest::MusicArea(1, 1, 1).release();
    Page(0)->AddChild(area, false);
    CNoteEx* note = ScoreTest::AddNote(ScoreTest::Bar(*area, 0, 0, 0), 0.3f, CNoteEx::LowA);
    MakeView(400, 300);
    ASSERT_NE(view->GetPlaySequence(), nullptr);
    view->OnActivateView(true, view.get(), nullptr);
    EXPECT_EQ(frame.boundSequence, view->GetPlaySequence());

    PlayingFrame playing;
    playing.playing = true;
    UseFrame(&playing);
    PlaySequenceNotes* notes = view->RebuildPlaySequence();
    UseFrame(&frame);
    ASSERT_EQ(notes, view->GetPlaySequence());
    EXPECT_EQ(playing.calls, std::vector<std::string>{"stop"});
    ASSERT_EQ(notes->GetEventCount(0), 1);
    EXPECT_EQ(notes->GetEventNote(0, 0), note);
    EXPECT_EQ(view->GetPlaySequence()->GetPlayingArray(0).size(), 1u);
}

}  // namespace
