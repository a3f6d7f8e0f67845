// Tunes played in the running program as a piper plays them: an imported
// tune plays, renders and saves the same whatever of it has been drawn.

#include "RealAppFixture.h"

#include "document/CommandIds.h"
#include "common/TestSupport.h"
#include "model/TunePage.h"
#include "platform/ManualSoundDriver.h"
#include "playback/PlaySequence.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kPitch[] = {"LG", "LA", "B", "C", "D", "E", "F", "HG", "HA"};

class PlayAsPipedTest : public RealAppWithSamplesTest {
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

}  // namespace
