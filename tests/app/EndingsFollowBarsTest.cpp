// First/second-time endings through the edits of bars, columns and lines in
// the running program: Delete and Insert Bar on a clicked bar, a bar line
// dragged, Music Properties' bar count and its Remove line. Each tune has one
// crotchet per bar on a pitch of the bar's own, so that the notes played
// name the bars played; the ending is put in with the Repeats command. After
// each edit the tune plays as its repeat signs and ending say, the ending
// stands over the bars it stood over (or is gone with them), and so it is
// saved.

#include "RealAppFixture.h"

#include "document/CommandIds.h"
#include "model/BarConfig.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/RepeatTiming.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TunePage.h"
#include "platform/UpDownControl.h"
#include "playback/NoteSample.h"
#include "playback/PlaySequence.h"
#include "view/Selection.h"
#include "view/StaveAreaProperties.h"

#include <QTableWidget>

namespace {

// Bar letters and the pitches of their notes: A Low G, B Low A, C B, ...
int PitchOf(QChar bar)
{
    return CNoteEx::LowG - (bar.unicode() - 'A');
}
QChar BarOf(const CNoteEx* note)
{
    return QChar('A' + (CNoteEx::LowG - note->m_nStavePosition));
}

class EndingsFollowBarsTest : public RealAppTest {
protected:
    // Writes and opens a tune: one line per string, one bar per letter; a
    // start repeat before the bar `from`, an end repeat after the bar `to`.
    void OpenTune(const std::vector<QString>& lines, QChar from, QChar to)
    {
        CTalvaskerrProDoc written;
        CTunePage* page = written.AddPage(0);
        auto* music = new CStaveArea;
        page->AddChild(music, false);
        music->SetRect(RectF(0.8f, 2.0f, 6.5f, 1.2f * float(lines.size()) + 0.1f));
        music->InitLayout();
        ASSERT_EQ(music->GetStaveGroupCount(), int(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            CStaveGroup* line = music->GetStaveGroup(int(i));
            while (line->GetColumnCount() < lines[i].size())
                line->InsertBar(line->GetColumnCount());
            while (line->GetColumnCount() > lines[i].size())
                line->DeleteBar(line->GetColumnCount() - 1, true);
            for (int k = 0; k < lines[i].size(); ++k) {
                const QChar letter = lines[i][k];
                CBarEx* bar = line->GetStave(0)->GetBar(k);
                AddCrotchet(bar, bar->m_rect.width / 2.0f, PitchOf(letter));
                bar->GetConfig()->m_bStartRepeat = letter == from;
                bar->GetConfig()->m_bEndRepeat = letter == to;
            }
        }
        OpenWritten(written, QStringLiteral("Tune.tqb"));
    }

    CStaveArea* Music() const { return dynamic_cast<CStaveArea*>(Doc()->GetPages()[0]->GetChild(0)); }
    // The bar of a letter (its note's bar), or null when it went.
    CBarEx* Bar(QChar letter) const
    {
        for (int i = 0; i < Music()->GetStaveGroupCount(); ++i) {
            const CStave* stave = Music()->GetStaveGroup(i)->GetStave(0);
            for (int k = 0; k < stave->GetBarCount(); ++k)
                for (const CNoteEx* note : NotesOf(stave->GetBar(k)))
                    if (BarOf(note) == letter)
                        return stave->GetBar(k);
        }
        return nullptr;
    }
    void InsertEndingAt(QChar first)
    {
        ClickBar(Bar(first));
        ASSERT_TRUE(Command(ID_EDIT_INSERT_REPEATS));
        ASSERT_EQ(Music()->GetRepeatTimings().size(), 1u);
    }

    // What a tune plays, the bars whose notes play only the first time and
    // only on the repeat, and the bars the ending's start, split and end
    // handles stand in ("-" for a bar without notes).
    struct Heard {
        QString played, firstTime, secondTime, bracket;
        bool operator==(const Heard&) const = default;
        friend void PrintTo(const Heard& h, std::ostream* os)
        {
            *os << "played " << h.played.toStdString() << ", first time " << h.firstTime.toStdString()
                << ", second time " << h.secondTime.toStdString() << ", bracket " << h.bracket.toStdString();
        }
    };
    static QChar LetterOf(const CBarEx* bar)
    {
        const std::vector<CNoteEx*> notes = bar ? NotesOf(bar) : std::vector<CNoteEx*>{};
        return notes.empty() ? QChar('-') : BarOf(notes.front());
    }
    static Heard Hear(CPlaySequence& sequence, const CStaveArea& music)
    {
        Heard heard;
        for (const CNoteSample* record : sequence.GetPlayingArray(0))
            heard.played += BarOf(record->m_pNote);
        for (int i = 0; i < music.GetStaveGroupCount(); ++i) {
            const CStave* stave = music.GetStaveGroup(i)->GetStave(0);
            for (int k = 0; k < stave->GetBarCount(); ++k) {
                for (const CNoteEx* note : NotesOf(stave->GetBar(k))) {
                    if (note->m_nRepeatPass == 1)
                        heard.firstTime += BarOf(note);
                    else if (note->m_nRepeatPass == 2)
                        heard.secondTime += BarOf(note);
                }
            }
        }
        for (const CRepeatTiming* ending : music.GetRepeatTimings())
            for (int handle : {CRepeatTiming::StartHandle, CRepeatTiming::SplitHandle, CRepeatTiming::EndHandle})
                heard.bracket += LetterOf(ending->GetHandleBar(handle));
        return heard;
    }
    // Played with the Play command, nothing selected.
    Heard Play()
    {
        Click(At(4.0f, 8.0f));  // the empty page below the music
        EXPECT_TRUE(Command(ID_PLAY_PLAY));
        Heard heard = Hear(*View()->GetPlaySequence(), *Music());
        EXPECT_TRUE(Command(ID_PLAY_STOP));
        return heard;
    }
    // Saved with the Save command and read back into a document of its own.
    Heard SavedAndReopened()
    {
        EXPECT_TRUE(Command(ID_FILE_SAVE));
        CTalvaskerrProDoc reopened;
        EXPECT_TRUE(reopened.OnOpenDocument(Doc()->GetPathName()));
        CPlaySequence sequence(&reopened);
        sequence.Build(nullptr);
        return Hear(sequence, *dynamic_cast<CStaveArea*>(reopened.GetPages()[0]->GetChild(0)));
    }

    // The music area's Properties, with steps run on the dialog, then OK.
    void MusicProperties(const std::function<void(CStaveAreaProperties&)>& steps)
    {
        const RectF r = Music()->GetStaveGroup(0)->GetStave(0)->GetBar(0)->m_rect;
        Click(At(r.x + r.width / 2.0f, r.y + 0.02f));  // above the top line: the area
        ASSERT_EQ(View()->GetSelection()->GetItems(), std::vector<CTVQObj*>{Music()});
        ui().AnswerDialog([&](ModalDialog& modal) {
            auto& dialog = dynamic_cast<CStaveAreaProperties&>(modal);
            return dialog.RunScript([&] {
                steps(dialog);
                dialog.ClickButton(IDOK);
            });
        });
        ASSERT_TRUE(Command(ID_EDIT_PROPERTIES));
    }
    void SetBarsOfLine(int line, int bars)
    {
        MusicProperties([&](CStaveAreaProperties& dialog) {
            dialog.LineList()->selectRow(line);
            const int now = dialog.LineList()->item(line, 1)->text().toInt();
            for (int n = now; n < bars; ++n)
                dialog.BarsSpin()->StepUp();
            for (int n = now; n > bars; --n)
                dialog.BarsSpin()->StepDown();
        });
    }
    void RemoveLine(int line)
    {
        MusicProperties([&](CStaveAreaProperties& dialog) {
            dialog.LineList()->selectRow(line);
            ui().AnswerMessageBox(IDOK);
            dialog.ClickButton(CStaveAreaProperties::IDC_REMOVE_LINE);
        });
    }
};

// A B |: C D(1st) :| E(2nd): the repeat plays A B C D C E.
TEST_F(EndingsFollowBarsTest, AnEndingStaysOverItsBarsThroughEveryBarAndColumnEdit)
{
    struct Case {
        const char* edit;
        std::function<void()> run;
        Heard heard;
    };
    const std::vector<Case> cases = {
        {"delete the first bar",
         [this] {
             ClickBar(Bar('A'));
             Key(Qt::Key_Delete);
         },
         {"BCDCE", "D", "E", "DEE"}},
        {"insert a bar before the second",
         [this] {
             ClickBar(Bar('B'));
             ASSERT_TRUE(Command(ID_EDIT_INSERT_BAR));
         },
         {"ABCDCE", "D", "E", "DEE"}},
        {"insert a bar before the second time",
         [this] {
             ClickBar(Bar('E'));
             ASSERT_TRUE(Command(ID_EDIT_INSERT_BAR));
         },
         {"ABCDCE", "D", "E", "DEE"}},
        {"drag the first time's bar line to the right",
         [this] {
             const RectF d = Bar('D')->m_rect;
             const float y = d.y + d.height / 2.0f;
             Drag(At(d.x + 0.015f, y), At(d.x + 0.4f, y));
             ASSERT_GT(Bar('D')->m_rect.x, d.x + 0.3f);
         },
         {"ABCDCE", "D", "E", "DEE"}},
        {"one bar more in Music Properties", [this] { SetBarsOfLine(0, 6); },
         {"ABCDCE", "D", "E", "DEE"}},
        {"the second time's bar taken off in Music Properties",
         [this] { SetBarsOfLine(0, 4); }, {"ABCDC", "D", "", "DDD"}},
        {"all its bars taken off in Music Properties", [this] { SetBarsOfLine(0, 3); },
         {"ABC", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        OpenTune({QStringLiteral("ABCDE")}, 'C', 'D');
        InsertEndingAt('D');
        ASSERT_EQ(Play(), (Heard{"ABCDCE", "D", "E", "DEE"}));

        c.run();
        EXPECT_EQ(Play(), c.heard);
        EXPECT_EQ(SavedAndReopened(), c.heard);
        EXPECT_EQ(Music()->GetRepeatTimings().empty(), c.heard.firstTime.isEmpty());
        ASSERT_TRUE(Command(ID_FILE_CLOSE));
    }
}

// A B / |: C D(1st) :| E(2nd) / F G: the ending on the middle line.
TEST_F(EndingsFollowBarsTest, AnEndingFollowsItsLineWhenALineIsRemovedAndGoesWithIt)
{
    OpenTune({QStringLiteral("AB"), QStringLiteral("CDE"), QStringLiteral("FG")}, 'C', 'D');
    InsertEndingAt('D');
    ASSERT_EQ(Play(), (Heard{"ABCDCEFG", "D", "E", "DEE"}));

    RemoveLine(0);
    const Heard kept{"CDCEFG", "D", "E", "DEE"};
    EXPECT_EQ(Play(), kept);
    EXPECT_EQ(SavedAndReopened(), kept);

    RemoveLine(0);  // the ending's own line
    EXPECT_TRUE(Music()->GetRepeatTimings().empty());
    const Heard gone{"FG", "", "", ""};
    EXPECT_EQ(Play(), gone);
    EXPECT_EQ(SavedAndReopened(), gone);
}

// Edits can leave an ending's first time at another bar than the one it was
// put in at: Delete repeats still reaches it from there, and leaves every
// column free to take an ending again.
TEST_F(EndingsFollowBarsTest, DeleteRepeatsReachesAnEndingWhoseBarsWereEdited)
{
    // A B / C: the first time at the end of a line, the second on the next.
    OpenTune({QStringLiteral("AB"), QStringLiteral("C")}, 'A', 'B');
    InsertEndingAt('B');
    ASSERT_EQ(Play(), (Heard{"ABAC", "B", "C", "BCC"}));

    RemoveLine(0);  // the first time's bar goes; the second time is left
    ASSERT_EQ(Music()->GetRepeatTimings().size(), 1u);
    EXPECT_EQ(Play(), (Heard{"C", "", "C", "CCC"}));
    ClickBar(Bar('C'));
    EXPECT_TRUE(Command(ID_EDIT_DELETE_REPEATS));
    EXPECT_TRUE(Music()->GetRepeatTimings().empty());

    // A bar put in between the two times.
    ASSERT_TRUE(Command(ID_FILE_CLOSE));
    OpenTune({QStringLiteral("ABCD")}, 'A', 'B');
    InsertEndingAt('B');
    ClickBar(Bar('C'));
    ASSERT_TRUE(Command(ID_EDIT_INSERT_BAR));
    ClickBar(Bar('B'));
    EXPECT_TRUE(Command(ID_EDIT_DELETE_REPEATS));
    EXPECT_TRUE(Music()->GetRepeatTimings().empty());
    for (const CBarConfig* config : Music()->GetStaveGroup(0)->GetBarConfigs())
        EXPECT_EQ(config->m_nMarkerNumber, 0);
    ClickBar(Bar('C'));
    EXPECT_TRUE(Command(ID_EDIT_INSERT_REPEATS));
}

}  // namespace
