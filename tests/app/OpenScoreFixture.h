#pragma once
// A score of one music area opened through the Open command on the real
// frame, with the bagpipe samples in place so that it can be played: two
// notes in each of its first four bars, and helpers that pick bars and notes
// with the pointer and let the play run a while.

#include "RealAppFixture.h"

#include "document/CommandIds.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TunePage.h"
#include "platform/ManualSoundDriver.h"

class OpenScoreTest : public RealAppWithSamplesTest {
protected:
    // Writes the score (the file name given) and opens it with the Open
    // command; `prepare` may change the written score before it is saved.
    void OpenScore(const QString& name = QStringLiteral("Endings.tqb"),
                   const std::function<void(CTalvaskerrProDoc&, CStaveArea&)>& prepare = {})
    {
        CTalvaskerrProDoc written;
        CStaveArea* music = AddMusicArea(written, RectF(0.8f, 2.0f, 6.5f, 2.2f));
        CBarEx* bar = music->GetStaveGroup(0)->GetStave(0)->GetBar(0);
        for (int b = 0; b < 4 && bar; ++b, bar = CStaveArea::GetNextBar(bar))
            for (int i = 0; i < 2; ++i)
                AddCrotchet(bar, 0.25f + 0.3f * float(i), CNoteEx::LowA - b);
        if (prepare)
            prepare(written, *music);
        OpenWritten(written, name);
    }
    CStaveArea* Music() const { return dynamic_cast<CStaveArea*>(Doc()->GetPages()[0]->GetChild(0)); }
    // Bar n (from 1) of the first line.
    CBarEx* Bar(int n) const { return Music()->GetStaveGroup(0)->GetStave(0)->GetBar(n - 1); }
    void ClickNote(const CNoteEx* note)
    {
        View()->viewport()->grab();  // the heads are where they were last drawn
        Click(HeadOf(note));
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
