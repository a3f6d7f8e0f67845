// Repeat endings, deleted notes and a running play in the running program:
// a score opened from disk, bars and notes picked with the pointer, notes
// deleted with the Delete key, endings put in and taken away with their
// commands, and the tune played meanwhile.

#include "RealAppFixture.h"

#include "app/CommandIds.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TunePage.h"
#include "platform/Folders.h"
#include "platform/ManualSoundDriver.h"
#include "playback/PlaySequence.h"
#include "view/Selection.h"

#include <QDir>
#include <QFile>

namespace {

using View = CTalvaskerrProView;

class EndingsAndPlayTest : public RealAppWithSamplesTest {
protected:
    // A score of one music area, two notes in each of its first four bars,
    // opened through the Open command.
    void OpenScore()
    {
        CTalvaskerrProDoc written;
        CTunePage* page = written.AddPage(0);
        auto* music = new CStaveArea;
        page->AddChild(music, false);
        music->SetRect(0.8f, 2.0f, 6.5f, 2.2f);
        music->InitLayout();
        CBarEx* bar = music->GetStaveGroup(0)->GetStave(0)->GetBar(0);
        for (int b = 0; b < 4 && bar; ++b, bar = CStaveArea::GetNextBar(bar)) {
            for (int i = 0; i < 2; ++i) {
                auto* note = new CNoteEx(CNoteEx::Crotchet);
                const float x = bar->GetRect().x + 0.25f + 0.3f * float(i);
                note->SetRect(RectF(x, bar->GetRect().y, 0.156f, bar->GetRect().height));
                bar->AddChild(note, false);
                bar->PlaceNote(note, x, bar->GetRect().y);
                note->m_nStavePosition = CNoteEx::LowA - b;
            }
        }
        OpenWritten(written, QStringLiteral("Endings.tqb"));
    }
    CStaveArea* Music() const { return dynamic_cast<CStaveArea*>(Doc()->GetPages()[0]->GetChild(0)); }
    // Bar n (from 1) of the first line.
    CBarEx* Bar(int n) const { return Music()->GetStaveGroup(0)->GetStave(0)->GetBar(n - 1); }
    std::vector<CNoteEx*> NotesOf(const CBarEx* bar) const
    {
        std::vector<CNoteEx*> notes;
        for (CTVQObj* child : bar->GetChildren())
            if (auto* note = dynamic_cast<CNoteEx*>(child))
                notes.push_back(note);
        return notes;
    }
    // A click in the bar's empty right-hand part, on its middle line.
    void ClickBar(const CBarEx* bar)
    {
        const RectF inner = bar->GetInnerRect();
        Click(At(inner.right() - 0.15f, inner.y + inner.height / 2.0f));
    }
    void ClickNote(const CNoteEx* note)
    {
        View()->viewport()->grab();  // the heads are where they were last drawn
        const RectF head = note->m_headRect;
        Click(At(head.x + head.width / 2.0f, head.y + head.height / 2.0f));
    }
    void PlayAWhile()
    {
        ASSERT_TRUE(Command(ID_PLAY_PLAY));
        ASSERT_TRUE(frame->IsPlaying());
        for (int i = 0; i < 8; ++i) {
            soundDriver.Advance(4410 * 4);
            Settle();
        }
        frame->OnPlayTimer();  // the highlight follows the play
        Settle();
    }
};

TEST_F(EndingsAndPlayTest, DeleteRepeatsAfterANoteOfTheEndingWasDeleted)
{
    OpenScore();
    ClickBar(Bar(2));
    ASSERT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{Bar(2)});
    ASSERT_TRUE(Command(View::ID_EDIT_INSERT_REPEATS));
    ASSERT_NE(Bar(2)->m_pRepeatTiming, nullptr);
    const std::vector<CNoteEx*> firstTime = NotesOf(Bar(2));
    const std::vector<CNoteEx*> secondTime = NotesOf(Bar(3));
    ASSERT_EQ(firstTime[0]->m_nRepeatPass, 1);
    ASSERT_EQ(secondTime[0]->m_nRepeatPass, 2);

    ClickNote(firstTime[1]);
    ASSERT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{firstTime[1]});
    const CNoteEx* gone = firstTime[1];
    Key(Qt::Key_Delete);
    ASSERT_EQ(NotesOf(Bar(2)).size(), 1u);
    // No play record names the deleted note (compared, never followed).
    const CPlaySequence& sequence = *View()->GetPlaySequence();
    for (int part = 0; part < PlaySequenceNotes::kParts; ++part)
        for (int i = 0; i < sequence.GetEventCount(part); ++i)
            EXPECT_NE(sequence.GetEventNote(part, i), gone);

    ClickBar(Bar(2));
    ASSERT_TRUE(Command(View::ID_EDIT_DELETE_REPEATS));
    EXPECT_EQ(Bar(2)->m_pRepeatTiming, nullptr);
    EXPECT_TRUE(Music()->GetRepeatTimings().empty());
    EXPECT_EQ(firstTime[0]->m_nRepeatPass, 0);
    for (CNoteEx* note : secondTime)
        EXPECT_EQ(note->m_nRepeatPass, 0);
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(EndingsAndPlayTest, DeletingANoteAndTheEndingsWhileTheTunePlays)
{
    OpenScore();
    ClickBar(Bar(2));
    ASSERT_TRUE(Command(View::ID_EDIT_INSERT_REPEATS));
    const std::vector<CNoteEx*> firstTime = NotesOf(Bar(2));

    PlayAWhile();
    ClickNote(firstTime[1]);
    Key(Qt::Key_Delete);  // the play stops before the note goes
    EXPECT_FALSE(frame->IsPlaying());
    ASSERT_EQ(NotesOf(Bar(2)).size(), 1u);
    Settle();  // the play's queued notices arrive after the note has gone

    ClickBar(Bar(2));
    PlayAWhile();
    ASSERT_TRUE(Command(View::ID_EDIT_DELETE_REPEATS));
    EXPECT_FALSE(frame->IsPlaying());
    EXPECT_TRUE(Music()->GetRepeatTimings().empty());
    Settle();
    for (CBarEx* bar = Bar(1); bar; bar = CStaveArea::GetNextBar(bar))
        for (CNoteEx* note : NotesOf(bar))
            EXPECT_FALSE(note->IsSounding()) << "a note still lit after the play stopped";

    // The tune plays again from the changed music.
    PlayAWhile();
    EXPECT_TRUE(frame->IsPlaying());
    ASSERT_TRUE(Command(ID_PLAY_STOP));
}

TEST_F(EndingsAndPlayTest, TheProgramEndsWhileTheTunePlays)
{
    OpenScore();
    PlayAWhile();
    ASSERT_TRUE(frame->IsPlaying());
    // The application goes with the score open and sounding. The sound must
    // stop before the view takes its play sequence with it: a read of the
    // sequence after that is what the AddressSanitizer run of the suite sees.
    app.reset();
    frame = nullptr;
}

}  // namespace
