// The part choice and the WAV export in the running program: the part combo
// offers the parts the score shown has, each of which sounds, and looks
// unavailable while a tune plays; the export says where it wrote the tune.

#include "RealAppFixture.h"

#include "app/RibbonComboBox.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TunePage.h"
#include "platform/ManualSoundDriver.h"

#include <QComboBox>
#include <QStatusBar>

namespace {

class PlayControlsTest : public RealAppWithSamplesTest {
protected:
    // A score of one music area whose lines have the given number of
    // staves, two crotchets in the first bar of each, opened from disk.
    void OpenScore(int parts, const QString& name)
    {
        CTalvaskerrProDoc written;
        CTunePage* page = written.AddPage(0);
        auto* music = new CStaveArea;
        page->AddChild(music, false);
        music->SetRect(0.8f, 2.0f, 6.5f, 1.2f * float(parts) + 1.0f);
        music->InitLayout();
        music->SetStavesPerGroup(parts);
        music->ArrangeGroups();
        for (int part = 0; part < parts; ++part) {
            CBarEx* bar = music->GetStaveGroup(0)->GetStave(part)->GetBar(0);
            for (int i = 0; i < 2; ++i) {
                auto* note = new CNoteEx(CNoteEx::Crotchet);
                const float x = bar->GetRect().x + 0.25f + 0.3f * float(i);
                note->SetRect(RectF(x, bar->GetRect().y, 0.156f, bar->GetRect().height));
                bar->AddChild(note, false);
                bar->PlaceNote(note, x, bar->GetRect().y);
                note->m_nStavePosition = CNoteEx::LowA;
            }
        }
        OpenWritten(written, name);
    }
    QStringList Offered() const
    {
        QStringList items;
        for (int i = 0; i < frame->m_pPartCombo->GetCount(); ++i)
            items << frame->m_pPartCombo->GetItem(i);
        return items;
    }
    // Picks an entry of the part combo as the pointer does.
    void ChoosePart(int index)
    {
        QComboBox* box = frame->m_pPartCombo->GetComboBox();
        ASSERT_TRUE(box->isEnabled());
        box->setCurrentIndex(index);
        emit box->activated(index);
        Settle();
    }
    // Whether the next stretch of the play holds any sound.
    bool Sounds()
    {
        bool heard = false;
        for (int i = 0; i < 6; ++i) {
            for (uint8_t byte : soundDriver.Advance(4410 * 4))
                heard = heard || byte != 0;
            Settle();
        }
        return heard;
    }
};

TEST_F(PlayControlsTest, ThePartComboOffersThePartsOfTheScoreShownAndEachOneSounds)
{
    OpenScore(2, QStringLiteral("Two.tqb"));
    ASSERT_TRUE(Doc()->HasPlayableTune());
    EXPECT_EQ(Offered(), (QStringList{"All", "Part 1", "Part 2"}));
    for (int index : {1, 2, 0}) {
        SCOPED_TRACE(index);
        ChoosePart(index);
        EXPECT_EQ(frame->m_nPlayPart, index - 1);
        ASSERT_TRUE(Command(ID_PLAY_PLAY));
        EXPECT_TRUE(Sounds());
        Command(ID_PLAY_STOP);
        ASSERT_FALSE(frame->IsPlaying());
    }

    // Part 2 chosen, then a score of one part shown: it offers that part
    // and all, and plays all.
    ChoosePart(2);
    OpenScore(1, QStringLiteral("One.tqb"));
    EXPECT_EQ(Offered(), (QStringList{"All", "Part 1"}));
    EXPECT_EQ(frame->m_pPartCombo->GetCurSel(), 0);
    EXPECT_EQ(frame->m_nPlayPart, -1);
    ASSERT_TRUE(Command(ID_PLAY_PLAY));
    EXPECT_TRUE(Sounds());
}

TEST_F(PlayControlsTest, ThePartComboLooksUnavailableWhilePlaying)
{
    OpenScore(2, QStringLiteral("Two.tqb"));
    QWidget* combo = frame->m_pPartCombo;
    const int stopped = InkContrast(combo->grab().toImage());
    ASSERT_TRUE(Command(ID_PLAY_PLAY));
    ASSERT_TRUE(frame->IsPlaying());
    EXPECT_FALSE(combo->isEnabled());
    const QImage playing = combo->grab().toImage();
    TestSupport::SavePicture(playing, QStringLiteral("app-part-combo-playing"));
    // Its label and its choice are drawn faint.
    EXPECT_LT(InkContrast(playing), stopped * 3 / 4);
    ASSERT_TRUE(Command(ID_PLAY_STOP));
    EXPECT_TRUE(combo->isEnabled());
}

TEST_F(PlayControlsTest, TheWavExportProposesTheScoresNameAndSaysWhereItWroteTheTune)
{
    // A tune imported and not saved yet: its title names the sound file.
    const QString tune = scoreDir.filePath(QStringLiteral("Brave.bww"));
    {
        QFile file(tune);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Bagpipe Reader:1.0\r\n\"Brave\",(T,L)\r\n& 2_4 I! LA_4 D_4 ! E_4 F_4 !I\r\n");
    }
    ui().AnswerFileDialog(tune);
    ASSERT_TRUE(Command(ID_IMPORT_BWW));
    ASSERT_TRUE(WaitFor([this] { return View() && !Doc()->GetPages().empty(); }));
    View()->viewport()->grab();  // the first paint builds the tune
    Settle();
    ASSERT_TRUE(Doc()->GetPathName().isEmpty());
    ui().CancelFileDialog();
    ASSERT_TRUE(Command(ID_EXPORT_WAV));
    EXPECT_EQ(ui().FileDialogs().back().request.fileName, Doc()->GetTitle() + QStringLiteral(".wav"));

    OpenScore(1, QStringLiteral("Tune.tqb"));
    const QString wave = scoreDir.filePath(QStringLiteral("Tune.wav"));
    ui().AnswerFileDialog(scoreDir.filePath(QStringLiteral("Tune")));
    ASSERT_TRUE(Command(ID_EXPORT_WAV));
    EXPECT_EQ(ui().FileDialogs().back().request.fileName, QStringLiteral("Tune.wav"));
    EXPECT_TRUE(QFile::exists(wave));
    EXPECT_EQ(frame->StatusBar()->currentMessage(), QStringLiteral("The tune was written to %1").arg(wave));

    const QString nowhere = scoreDir.filePath(QStringLiteral("missing/Tune.wav"));
    ui().AnswerFileDialog(nowhere);
    ASSERT_TRUE(Command(ID_EXPORT_WAV));
    EXPECT_EQ(frame->StatusBar()->currentMessage(), QStringLiteral("The tune could not be written to %1").arg(nowhere));
}

}  // namespace
