// How fast a tune renders to a WAVE file, as a multiple of its playing time:
// a four-part tune of 64 bars of 2/4 (crotchets, quavers and gracenotes in
// every part) at tempo 80, with the generated bagpipe samples.
//
// Usage: tvq_bench_wav [repeats]   (default 3; the best run is reported)

#include "document/TalvaskerrProDoc.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TimeSig.h"
#include "model/TunePage.h"
#include "playback/PlaySequence.h"
#include "playback/TunePlayer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kParts = 4;
constexpr int kLines = 16;
constexpr int kBarsPerLine = 4;
constexpr uint32_t kTempo = 80;

CNoteEx* AddNote(CBarEx* bar, float fraction, int type, int position)
{
    auto* note = new CNoteEx(type);
    const RectF inner = bar->GetInnerRect();
    note->m_rect = RectF(inner.x + fraction * inner.width, bar->m_rect.y, 0.12f, bar->m_rect.height);
    note->m_nStavePosition = position;
    bar->AddChildSortedByX(note);
    return note;
}

// A bar of 2/4: gracenote, crotchet, gracenote, two quavers; the pitches
// walk the scale, each part a third above the one before.
void FillBar(CBarEx* bar, int bar_number, int part)
{
    auto pitch = [&](int step) { return CNoteEx::LowG - (bar_number + step + 2 * part) % 9; };
    AddNote(bar, 0.05f, CNoteEx::Gracenote, CNoteEx::HighG);
    AddNote(bar, 0.15f, CNoteEx::Crotchet, pitch(0));
    AddNote(bar, 0.45f, CNoteEx::Gracenote, CNoteEx::HighG);
    AddNote(bar, 0.55f, CNoteEx::Quaver, pitch(1));
    AddNote(bar, 0.8f, CNoteEx::Quaver, pitch(2));
}

}  // namespace

int main(int argc, char** argv)
{
    // The score lays itself out with fonts: a windowless application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    // The generated samples as the shared data folder's.
    QTemporaryDir data;
    const QString shared = data.filePath(QStringLiteral("BrevandLtd/TalvaskerrPro4"));
    QDir().mkpath(shared);
    QFile::link(QStringLiteral(TVQ_SAMPLES_DIR), shared + QStringLiteral("/Instrument Samples"));
    qputenv("TVQ_COMMON_APPDATA", data.path().toUtf8() + "/");
    CTunePlayer player;
    if (!player.IsLoaded()) {
        std::fprintf(stderr, "tvq_bench_wav: no samples in %s\n", TVQ_SAMPLES_DIR);
        return 1;
    }

    CTalvaskerrProDoc document;
    CTunePage* page = document.AddPage(1);
    auto* area = new CStaveArea;
    area->SetRect(0.5f, 0.5f, 7.0f, 0.1f + 1.5f * float(kLines * kParts));
    area->SetStaveGroupCount(kLines);
    area->SetStavesPerGroup(kParts);
    for (int line = 0; line < kLines; ++line)
        for (int k = 0; k < kBarsPerLine; ++k)
            area->GetStaveGroup(line)->InsertBar(k);
    area->ArrangeAll(true, false);
    area->GetTimeSig().SetType(CTimeSig::TwoFour);
    page->AddChild(area, false);
    for (int line = 0; line < kLines; ++line)
        for (int part = 0; part < kParts; ++part)
            for (int k = 0; k < kBarsPerLine; ++k)
                FillBar(area->GetStaveGroup(line)->GetStave(part)->GetBar(k), line * kBarsPerLine + k, part);

    CPlaySequence sequence(&document);
    player.SetPlaySequence(&sequence, nullptr);
    player.SetPart(-1);
    player.SetTempo(kTempo);

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("bench.wav"));
    double best = 0.0;
    double seconds = 0.0;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer timer;
        timer.start();
        if (FAILED(player.ExportWaveFile(path))) {
            std::fprintf(stderr, "tvq_bench_wav: the rendering failed\n");
            return 1;
        }
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        seconds = double(QFileInfo(path).size() - 56) / 176400.0;
        best = std::max(best, seconds / elapsed);
    }
    std::printf("WAV rendering: %.1f s of a four-part tune at %.0f x real time (best of %d)\n", seconds, best,
                repeats);
    return 0;
}
