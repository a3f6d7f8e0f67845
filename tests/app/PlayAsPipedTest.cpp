// Tunes played in the running program as a piper plays them: an imported
// tune plays, renders and saves the same whatever of it has been drawn; a
// tune of one part is as loud with all parts as with its part alone; with
// loop on the tune goes round without a gap.

#include "OpenScoreFixture.h"

#include "app/RibbonComboBox.h"

#include "document/CommandIds.h"
#include "common/TestSupport.h"
#include "model/TunePage.h"
#include "platform/ManualSoundDriver.h"
#include "platform/SoundBuffer.h"
#include "playback/PlaySequence.h"

#include <QDir>
#include <QFile>

#include <QComboBox>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kPitch[] = {"LG", "LA", "B", "C", "D", "E", "F", "HG", "HA"};

class PlayAsPipedTest : public OpenScoreTest {
protected:
    // A record as heard: its start, its length and its pitch.
    struct Heard {
        uint32_t start;
        uint32_t length;
        std::string pitch;
        bool operator==(const Heard&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& out, const Heard& h)
    {
        return out << h.pitch << "@" << h.start << "+" << h.length;
    }

    void ImportTune(const QString& file)
    {
        const QString path = QDir(QStringLiteral(TVQ_CORPUS_DIR)).filePath(file);
        ASSERT_TRUE(QFile::exists(path)) << "no tune corpus at " TVQ_CORPUS_DIR;
        ui().AnswerFileDialog(path);
        ASSERT_TRUE(Command(ID_IMPORT_BWW));
        ASSERT_TRUE(WaitFor([this] { return View() && !Doc()->GetPages().empty(); }));
        View()->viewport()->grab();  // the first paint builds the tune
        Settle();
    }
    // What the Play command plays of the first part.
    std::vector<Heard> Played()
    {
        EXPECT_TRUE(Command(ID_PLAY_PLAY));
        std::vector<Heard> heard;
        for (const CNoteSample* r : View()->GetPlaySequence()->GetPlayingArray(0))
            heard.push_back({r->m_nStart, r->m_nLength, kPitch[r->m_nPitchSlot]});
        EXPECT_TRUE(Command(ID_PLAY_STOP));
        return heard;
    }
    QByteArray Exported(const QString& name)
    {
        const QString path = scoreDir.filePath(name);
        ui().AnswerFileDialog(path);
        EXPECT_TRUE(Command(ID_EXPORT_WAV));
        return Contents(path);
    }
    QByteArray Saved(const QString& name)
    {
        const QString path = scoreDir.filePath(name);
        ui().AnswerFileDialog(path);
        EXPECT_TRUE(Command(ID_FILE_SAVE_AS));
        return Contents(path);
    }
    static QByteArray Contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static std::vector<int16_t> Values(const QByteArray& wave)
    {
        // The data after the 56-byte header of a rendering.
        std::vector<int16_t> values(size_t(std::max<qsizetype>(0, wave.size() - 56)) / 2);
        std::memcpy(values.data(), wave.constData() + 56, values.size() * 2);
        return values;
    }
    static int Peak(const std::vector<int16_t>& values)
    {
        int peak = 0;
        for (int16_t v : values)
            peak = std::max(peak, std::abs(int(v)));
        return peak;
    }
    // Every page drawn, as scrolling through the score would.
    void DrawEveryPage()
    {
        for (CTunePage* page : Doc()->GetPages()) {
            const RectF r = page->GetRect();
            TestSupport::Paint(int(r.width * 20.0f) + 1, int(r.height * 20.0f) + 1, 20.0f, [&](Graphics& g) {
                g.TranslateTransform(-r.x, -r.y);
                page->Draw(g, Graphics::Screen);
            });
        }
    }
};

// Right after the import only what the first paint showed is drawn. The
// first play, the WAV and the saved score are those of the tune drawn
// whole; the first bar plays the file's embellishments in their places.
TEST_F(PlayAsPipedTest, AnImportPlaysRendersAndSavesTheSameBeforeAnyDrawing)
{
    // Two pages, of which a window shows the top of the first.
    frame->Window()->resize(1000, 700);
    ImportTune(QStringLiteral("pipeband-music__set_MacKenzie_Highlanders-_Black_Bear.bww"));
    ASSERT_EQ(Doc()->GetPageCount(), 2);
    const std::vector<Heard> first = Played();
    const QByteArray wave = Exported(QStringLiteral("First.wav"));
    const QByteArray score = Saved(QStringLiteral("First.tqb"));

    // The first bar after the pick-up, in 2/4 (a quaver 480 ticks):
    // "dbc Cr_8 eg Br_16 'b dg Cl_32 gg LAr_16 'la Bl_32 gg Cr_16 'c Dl_32".
    // A doubling on C is G, C, D gracenotes (30, 60, 30 ticks) before the
    // C; a single gracenote takes 40 ticks; each from the note after it.
    const std::vector<Heard> bar1 = {
        {480, 30, "HG"},   {510, 60, "C"},    {570, 30, "D"},   {600, 360, "C"},  {960, 40, "E"},
        {1000, 320, "B"},  {1320, 40, "D"},   {1360, 80, "C"},  {1440, 40, "HG"}, {1480, 320, "LA"},
        {1800, 120, "B"},  {1920, 40, "HG"},  {1960, 320, "C"}, {2280, 120, "D"},
    };
    const auto from = std::find_if(first.begin(), first.end(), [](const Heard& h) { return h.start == 480; });
    ASSERT_GE(first.end() - from, std::ptrdiff_t(bar1.size()));
    EXPECT_EQ(std::vector<Heard>(from, from + std::ptrdiff_t(bar1.size())), bar1);

    DrawEveryPage();
    EXPECT_EQ(Played(), first);
    EXPECT_TRUE(Exported(QStringLiteral("Drawn.wav")) == wave);
    EXPECT_TRUE(Saved(QStringLiteral("Drawn.tqb")) == score);
}

// The part choice "All" of a tune of one part: as loud as that part alone.
TEST_F(PlayAsPipedTest, ATuneOfOnePartIsAsLoudWithAllPartsAsWithItsPart)
{
    OpenScore();
    ASSERT_EQ(frame->m_pPartCombo->GetCurSel(), 0);  // "All"
    const int all = Peak(Values(Exported(QStringLiteral("All.wav"))));
    QComboBox* box = frame->m_pPartCombo->GetComboBox();
    box->setCurrentIndex(1);
    emit box->activated(1);
    Settle();
    ASSERT_EQ(frame->m_nPlayPart, 0);
    const int alone = Peak(Values(Exported(QStringLiteral("Part 1.wav"))));
    EXPECT_GT(alone, 8000);
    EXPECT_EQ(all, alone);
}

// Loop on: the tune's end is followed at once by its beginning, and the
// highlight goes back to the first note with the sound.
TEST_F(PlayAsPipedTest, WithLoopOnTheTuneStartsAgainAtOnce)
{
    OpenScore();
    ASSERT_TRUE(Command(ID_PLAY_LOOP));
    ASSERT_TRUE(Command(ID_PLAY_PLAY));
    frame->OnPlayTimer();
    Settle();
    const CNoteEx* firstNote = NotesOf(Bar(1))[0];
    EXPECT_TRUE(firstNote->IsSounding());
    // Eight crotchets at 74 crotchets a minute in 4/4 (two tempo beats a
    // bar of four crotchets): 3.24 seconds, each crotchet 0.4; heard until
    // 0.2 seconds after the end.
    const uint32_t tuneBytes = uint32_t(8 * 480.0 * 22050.0 / 592.0 * 4.0);
    std::vector<int16_t> heard;
    bool sawLast = false;
    const CNoteEx* lastNote = View()->GetPlaySequence()->GetPlayingArray(0).back()->m_pNote;
    while (heard.size() * 2 < tuneBytes + 44100 * 4 / 5) {
        const std::vector<uint8_t> bytes = soundDriver.Advance(17640);
        const size_t at = heard.size();
        heard.resize(at + bytes.size() / 2);
        std::memcpy(heard.data() + at, bytes.data(), bytes.size() / 2 * 2);
        Settle();
        frame->OnPlayTimer();
        Settle();
        sawLast = sawLast || lastNote->IsSounding();
    }
    EXPECT_TRUE(frame->IsPlaying());
    EXPECT_TRUE(sawLast);
    EXPECT_TRUE(firstNote->IsSounding());
    // No silence from the first sound on: the longest run of silent frames.
    size_t run = 0, longest = 0;
    const size_t start = size_t(std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; }) - heard.begin()) / 2;
    for (size_t f = start; f < heard.size() / 2; ++f) {
        run = heard[2 * f] == 0 && heard[2 * f + 1] == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 4u) << "silent frames in a row";
    ASSERT_TRUE(Command(ID_PLAY_STOP));
}

}  // namespace
