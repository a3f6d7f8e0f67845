// Figures of this machine for the score's heavy paths, printed one a line.
//
//     tvq_bench            BWW imports, loading a large settings store, a
//                          20-page score's load and save, drawing a dense
//                          page, printing to PDF, WAV rendering
//     tvq_bench memory     peak memory with ten 20-page scores open
//     tvq_bench draw       drawing a dense page only (for a profiler)
//     tvq_bench print      printing the 20-page score to PDF only (the same)
//     tvq_bench pictures D the dense page and the first page of every corpus
//                          tune drawn into PNGs in folder D, at 100 and 150
//                          per cent, to compare drawing before and after a change

#include "BenchSupport.h"
#include "FuzzEnvironment.h"
#include "common/FakeActiveView.h"

#include "document/TalvaskerrProDoc.h"
#include "model/BarEx.h"
#include "model/NoteEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TunePage.h"
#include "platform/Archive.h"
#include "platform/Folders.h"
#include "platform/GlyphMaskCache.h"
#include "platform/Graphics.h"
#include "platform/Registry.h"
#include "platform/ScriptedUi.h"
#include "model/ScoreClasses.h"
#include "playback/PlaySequence.h"
#include "playback/TunePlayer.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kPages = 20;
constexpr int kLinesPerPage = 10;
constexpr int kBarsPerLine = 4;
constexpr int kNotesPerBar = 19;  // 760 notes a page, 15,200 in the score

using BenchSupport::FirstPageView;
using BenchSupport::NewScore;

// The timer reads nanoseconds and divides by a million, so a figure keeps the fractions of a
// millisecond that short draws need.
double Milliseconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The values are taken by copy, so sorting leaves the caller's order alone. With an even count
// this answers the upper of the two middle values: four times give index 2. No values give 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A page as the screen shows it at a zoom, on white, into a PNG.
void SavePicture(CTunePage* page, float zoom, const QString& path)
{
    // The image is the page's size times 96 and the zoom, the same 96 dpi that Graphics is given
    // below. A width of 8.267 at 150 per cent is int(1190.4) = 1190 pixels.
    QImage image(int(page->m_rect.width * 96 * zoom), int(page->m_rect.height * 96 * zoom), QImage::Format_RGB32);
    // An RGB32 image starts with undefined contents and the page draws only its marks, so white is
    // laid down first.
    image.fill(0xFFFFFFFF);
    {
        // The painter lives in its own block so that it has ended, and its drawing is complete,
        // before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        Graphics g(&painter, 96.0f, 96.0f, Graphics::Screen);
        g.SetPageScale(zoom);
        // The page's rectangle is in the document's coordinates, so shifting by its corner puts
        // that corner at the image's origin.
        g.TranslateTransform(-page->m_rect.x, -page->m_rect.y);
        page->Draw(g, Graphics::Screen);
    }
    image.save(path);
}

// Twenty pages, each a music area of ten lines of four bars filled with notes.
std::unique_ptr<CTalvaskerrProDoc> DenseScore()
{
    auto doc = NewScore();
    // Each new page is added at the end, at the index equal to the current count, until there are
    // 20.
    while (doc->GetPageCount() < kPages)
        doc->AddPage(doc->GetPageCount());
    for (CTunePage* page : doc->GetPages()) {
        auto* music = new CStaveArea;
        page->AddChild(music, true);
        const RectF inner = page->GetInnerRect();
        music->SetRect(inner.x, inner.y, inner.width, inner.height);
        music->InitLayout();
        music->SetStaveGroupCount(kLinesPerPage);
        for (int i = 0; i < music->GetStaveGroupCount(); ++i) {
            CStave* stave = music->GetStaveGroup(i)->GetStave(0);
            for (int b = 0; b < kBarsPerLine; ++b) {
                // Bars the line lacks are inserted one by one. If an insertion fails, that line
                // keeps fewer bars and its remaining bars get no notes.
                if (b >= stave->GetBarCount() && !music->GetStaveGroup(i)->InsertBar(b))
                    break;
                CBarEx* bar = stave->GetBar(b);
                // Dividing by 20 spaces 19 notes evenly with a gap at each end. A width of 1.6
                // gives a step of 0.08, the first note at x + 0.08 and the last at x + 1.52.
                const float step = bar->m_rect.width / float(kNotesPerBar + 1);
                for (int n = 0; n < kNotesPerBar; ++n) {
                    // Every third note (n = 0, 3, …, 18) is a crotchet, so a bar holds 7 crotchets
                    // and 12 quavers.
                    auto* note = new CNoteEx(n % 3 ? CNoteEx::Quaver : CNoteEx::Crotchet);
                    note->m_rect = RectF(bar->m_rect.x + step * float(n + 1), bar->m_rect.y, 0.1f, bar->m_rect.height);
                    // The positions run from E - 2 to E + 6 and differ from bar to bar. For n = 1
                    // and b = 2, (3 + 2) % 9 - 2 gives E + 3.
                    note->m_nStavePosition = CNoteEx::E + (n * 3 + b) % 9 - 2;
                    bar->AddChildSortedByX(note);
                }
            }
        }
    }
    return doc;
}

int NoteCount(const CTalvaskerrProDoc& doc)
{
    int notes = 0;
    // A std::function is used because the lambda must call itself to walk containers inside
    // containers. Notes at any depth are counted.
    std::function<void(CTVQObj*)> count = [&](CTVQObj* obj) {
        if (dynamic_cast<CNoteEx*>(obj))
            ++notes;
        if (auto* container = dynamic_cast<CGraphObjContainer*>(obj))
            for (CTVQObj* child : container->GetChildren())
                count(child);
    };
    for (CTunePage* page : doc.GetPages())
        count(page);
    return notes;
}

void BwwFigures()
{
    const QDir corpus(BenchSupport::CorpusDir());
    std::vector<double> times;
    QString slowest;
    // Both spellings of the extension are listed because the file system may match names
    // case-sensitively.
    for (const QString& name : corpus.entryList({QStringLiteral("*.bww"), QStringLiteral("*.BWW")}, QDir::Files)) {
        auto doc = NewScore();
        // Each import gets a new score, with a view whose first visible page is that score's first
        // page. The view is made active only for this pass of the loop.
        FirstPageView view;
        view.page = doc->GetPages().front();
        view.document = doc.get();
        ActiveViewScope active(&view);
        const QString path = corpus.filePath(name);
        times.push_back(Milliseconds([&] { doc->ImportBwwFile(path); }));
        // The comparison is >=, so the newest time always wins a tie with an earlier maximum, and
        // the first file always sets the name.
        if (times.back() >= *std::max_element(times.begin(), times.end()))
            slowest = name;
    }
    // No times means no file matched in the folder that CorpusDir answered.
    if (times.empty()) {
        std::printf("BWW import and conversion: no corpus beside the checkout\n");
        return;
    }
    std::printf("BWW import and conversion, %zu corpus files: median %.2f ms, max %.2f ms (%s)\n", times.size(),
                Median(times), *std::max_element(times.begin(), times.end()), qPrintable(slowest));
}

void LoadSaveFigures(CTalvaskerrProDoc& score)
{
    const QString path = FuzzEnvironment::TempPath(QStringLiteral("bench.tqb"));
    std::vector<double> saves, loads, memoryLoads;
    // Seven saves overwrite the same file, and the median of them is reported.
    for (int i = 0; i < 7; ++i)
        saves.push_back(Milliseconds([&] { score.OnSaveDocument(path); }));
    // The last save's bytes are read once, outside any timing, so the in-memory loads below
    // measure deserialising alone.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    for (int i = 0; i < 7; ++i) {
        // Each load gets a new document, so no run builds on an earlier one's contents.
        CTalvaskerrProDoc doc;
        loads.push_back(Milliseconds([&] { doc.OnOpenDocument(path); }));
    }
    for (int i = 0; i < 7; ++i) {
        CTalvaskerrProDoc doc;
        memoryLoads.push_back(Milliseconds([&] {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            // The archive reads straight from the buffer with the score class registry. Compared
            // with the file load, this separates the cost of the file from the cost of parsing.
            Archive ar(&buffer, Archive::Load, &ScoreClassRegistry(), &doc);
            doc.Serialize(ar);
        }));
    }
    // The notes are counted here, outside every timed run.
    std::printf("20-page score, %d notes, %lld bytes: save %.1f ms, load from file %.1f ms, "
                "load from memory %.1f ms (medians of 7)\n",
                NoteCount(score), qint64(bytes.size()), Median(saves), Median(loads), Median(memoryLoads));
}

// Draws the page 30 times; a cold draw first forgets the glyph pictures, as
// a change of zoom makes every one of them new, and a scrolled one moves the
// page a pixel up each time.
enum class Redraw { Same, Cold, Scrolled };
std::vector<double> DrawTimes(CTunePage* page, QImage& image, Redraw redraw)
{
    std::vector<double> times;
    for (int i = 0; i < 30; ++i) {
        image.fill(0xFFFFFFFF);
        if (redraw == Redraw::Cold)
            GlyphMaskCache::Clear();
        // At 96 dpi, i/96 of a unit is i pixels, so each draw sits one pixel further up than the
        // one before it.
        const double scroll = redraw == Redraw::Scrolled ? i / 96.0 : 0.0;
        times.push_back(Milliseconds([&] {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing);
            Graphics g(&painter, 96.0f, 96.0f, Graphics::Screen);
            g.TranslateTransform(-page->m_rect.x, -page->m_rect.y - scroll);
            page->Draw(g, Graphics::Screen);
        }));
    }
    return times;
}

void DrawFigures(CTalvaskerrProDoc& score)
{
    CTunePage* page = score.GetPages().front();
    QImage image(int(page->m_rect.width * 96), int(page->m_rect.height * 96), QImage::Format_RGB32);
    // The cold runs come first. The scrolled and same runs then start from a glyph cache that the
    // last cold draw has filled.
    const std::vector<double> cold = DrawTimes(page, image, Redraw::Cold);
    const std::vector<double> scrolled = DrawTimes(page, image, Redraw::Scrolled);
    const std::vector<double> times = DrawTimes(page, image, Redraw::Same);
    std::printf("Drawing one dense page at 100 per cent (%dx%d pixels): median %.2f ms, min %.2f ms of 30; "
                "scrolling a pixel each time %.2f ms\n",
                image.width(), image.height(), Median(times), *std::min_element(times.begin(), times.end()),
                Median(scrolled));
    std::printf("First draw of the dense page at a new zoom (no glyph pictures for it yet): median %.2f ms of 30\n",
                Median(cold));
    // The saved image holds the last of the unchanged draws.
    image.save(FuzzEnvironment::TempPath(QStringLiteral("dense-page.png")));
}

void SavePictures(const QString& folder)
{
    QDir().mkpath(folder);
    auto dense = DenseScore();
    // For each zoom the dense page is redrawn and every tune is imported again with the view at
    // that zoom. For example, a.bww at 1.5 becomes a-150.png, and the dense page becomes
    // dense-150.png.
    for (float zoom : {1.0f, 1.5f}) {
        const QString suffix = QStringLiteral("-%1.png").arg(int(zoom * 100));
        SavePicture(dense->GetPages().front(), zoom, folder + QStringLiteral("/dense") + suffix);
        const QDir corpus(BenchSupport::CorpusDir());
        for (const QString& name : corpus.entryList({QStringLiteral("*.bww"), QStringLiteral("*.BWW")}, QDir::Files)) {
            auto doc = NewScore();
            FirstPageView view;
            view.page = doc->GetPages().front();
            view.document = doc.get();
            view.zoom = zoom;
            ActiveViewScope active(&view);
            doc->ImportBwwFile(corpus.filePath(name));
            SavePicture(doc->GetPages().front(), zoom, folder + QLatin1Char('/') + QFileInfo(name).completeBaseName() + suffix);
        }
    }
}

void PrintFigures(CTalvaskerrProDoc& score)
{
    const QString path = FuzzEnvironment::TempPath(QStringLiteral("bench.pdf"));
    // The timing includes creating the writer and finishing the file when the painter and writer
    // go out of scope at the lambda's end.
    const double ms = Milliseconds([&] {
        QPdfWriter writer(path);
        // The page size is given in inches from the score's paper and the margins are zero, so
        // page coordinates start at the paper's corner.
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QSizeF(score.m_fPaperWidth, score.m_fPaperHeight), QPageSize::Inch));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        bool first = true;
        for (CTunePage* page : score.GetPages()) {
            // The writer opens with one page already, so a new page is requested only before the
            // second and later pages.
            if (!first)
                writer.newPage();
            first = false;
            Graphics g(&painter, 600.0f, 600.0f, Graphics::Printing);
            g.TranslateTransform(-page->m_rect.x, -page->m_rect.y);
            page->Draw(g, Graphics::Printing);
        }
    });
    std::printf("Printing 20 pages to PDF: %.0f ms (%lld bytes)\n", ms, QFileInfo(path).size());
}

void WaveFigures(CTalvaskerrProDoc& score)
{
    CPlaySequence sequence(&score);
    sequence.Build(nullptr);
    CTunePlayer player;
    player.SetPlaySequence(&sequence, nullptr);
    player.SetTempo(uint32_t(score.m_nTempo));
    const QString path = FuzzEnvironment::TempPath(QStringLiteral("bench.wav"));
    const double ms = Milliseconds([&] { player.ExportWaveFile(path); });
    // The file's bytes past a 44-byte header are counted as 4-byte frames at 44,100 a second. A
    // 1,764,044-byte file gives 1,764,000 / 176,400 = 10 s. The max with 0 keeps a missing or
    // header-only file at 0.
    const double seconds = double(std::max<qint64>(0, QFileInfo(path).size() - 44)) / (44100.0 * 4.0);
    if (seconds <= 0.0) {
        std::printf("WAV rendering: nothing rendered (no instrument samples?)\n");
        return;
    }
    std::printf("WAV rendering of the 20-page score: %.1f s of sound in %.0f ms, %.0f times real time\n", seconds,
                ms, seconds * 1000.0 / ms);
}

long PeakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:    123456 kB" gives 123456 once the label is cut off, the rest is
    // trimmed and the text is split at the first space. The figure is the process's peak resident
    // memory, so it never falls.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void MemoryFigures()
{
    const QString path = FuzzEnvironment::TempPath(QStringLiteral("memory.tqb"));
    // The dense score is built, saved and freed in this one statement. Since the figure is a peak,
    // the "before" value already includes building it.
    DenseScore()->OnSaveDocument(path);
    const long before = PeakKilobytes();
    std::vector<std::unique_ptr<CTalvaskerrProDoc>> open;
    for (int i = 0; i < 10; ++i) {
        // All ten documents stay open in the vector until the peak is read.
        open.push_back(std::make_unique<CTalvaskerrProDoc>());
        open.back()->OnOpenDocument(path);
    }
    std::printf("Peak memory with 10 open 20-page scores: %.1f MiB (%.1f MiB before opening them)\n",
                double(PeakKilobytes()) / 1024.0, double(before) / 1024.0);
}

// A settings store of that many keys beside each other, each with a value,
// as a file; loading it is timed (the median of three).
double SettingsLoadMs(int keys)
{
    QJsonArray many;
    for (int i = 0; i < keys; ++i) {
        QJsonObject value{{"name", "ToolbarIndex"}, {"type", "REG_DWORD"}, {"data", i}};
        // The key names count down from "Movement <keys>" to "Movement 1", so they are written in
        // descending order.
        many.append(QJsonObject{{"name", QStringLiteral("Movement %1").arg(keys - i)},
                                {"keys", QJsonArray()},
                                {"values", QJsonArray{value}}});
    }
    const QJsonObject root{{"format", "TalvaskerrPro registry"},
                           {"version", 1},
                           {"values", QJsonArray()},
                           {"keys", QJsonArray{QJsonObject{{"name", "Many"}, {"keys", many}, {"values", QJsonArray()}}}}};
    const QString path = FuzzEnvironment::TempPath(QStringLiteral("registry-%1.json").arg(keys));
    QFile file(path);
    // A store that cannot be written answers -1, and that value then enters the ratio printed
    // below.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1.0;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    file.close();
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        // Each run loads into a newly made store.
        Registry store(path);
        times.push_back(Milliseconds([&] { store.Load(); }));
    }
    return Median(times);
}

void SettingsFigures()
{
    const double small = SettingsLoadMs(2000);
    // There are ten times the keys, so a ratio near 10 means the load time grows in step with the
    // number of keys.
    const double large = SettingsLoadMs(20000);
    std::printf("Loading the settings store: 2,000 keys %.1f ms, 20,000 keys %.1f ms (%.1f times as long)\n", small,
                large, large / small);
}

}  // namespace

int main(int argc, char** argv)
{
    FuzzEnvironment::Init();
    BenchSupport::InstallSamples();
    ScriptedUi ui;
    Ui::Scoped scope{ui};
    // The modes are checked in order. "pictures" needs a folder argument. Without one, or with any
    // unknown word, the program does the full run.
    if (argc > 1 && QByteArray(argv[1]) == "memory") {
        MemoryFigures();
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "draw") {
        DrawFigures(*DenseScore());
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "print") {
        PrintFigures(*DenseScore());
        return 0;
    }
    if (argc > 2 && QByteArray(argv[1]) == "pictures") {
        SavePictures(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    BwwFigures();
    SettingsFigures();
    // One dense score serves the load-and-save, draw, print and WAV figures that follow.
    auto score = DenseScore();
    LoadSaveFigures(*score);
    DrawFigures(*score);
    PrintFigures(*score);
    WaveFigures(*score);
    return 0;
}
