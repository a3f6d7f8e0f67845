#include "FuzzTargets.h"

#include "FuzzEnvironment.h"
#include "common/FakeActiveView.h"

#include "document/bww/ImportBMW.h"
#include "document/PipeDoc.h"
#include "document/TalvaskerrProDoc.h"
#include "model/BarEx.h"
#include "model/Stave.h"
#include "model/StaveArea.h"
#include "model/StaveGroup.h"
#include "model/TunePage.h"
#include "platform/Folders.h"
#include "platform/Graphics.h"
#include "platform/RegKey.h"
#include "platform/Registry.h"
#include "platform/ScriptedUi.h"
#include "playback/PlaySequence.h"
#include "playback/TunePlayer.h"
#include "view/Selection.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The active view a conversion or a paste reports to, showing the first page.
class FirstPageView : public FakeActiveView {
public:
    CTunePage* FirstVisiblePage() const override { return page; }
    CTunePage* page = nullptr;
};

// A new score as the program makes one for an import: one page of A4.
std::unique_ptr<CTalvaskerrProDoc> NewScore()
{
    auto doc = std::make_unique<CTalvaskerrProDoc>();
    doc->OnNewDocument();  // the page setup dialog is cancelled by the scripted ui
    doc->m_fPaperWidth = 8.267f;
    doc->m_fPaperHeight = 11.692f;
    doc->LayoutPages();
    return doc;
}

bool g_replay = false;

// How far a target goes with the score its reader built.
enum class Use {
    None,      // reading only
    Once,      // drawn once, played, saved and read back
    EveryWay,  // drawn on screen and for print, played, saved, read back and drawn again
};

Use UseFor(bool deep)
{
    return g_replay ? Use::EveryWay : deep ? Use::Once : Use::None;
}

// Every page, in a small picture at a quarter of its size.
void DrawPages(CTalvaskerrProDoc& doc, int mode)
{
    QImage image(240, 320, QImage::Format_ARGB32);
    for (CTunePage* page : doc.GetPages()) {
        QPainter painter(&image);
        Graphics g(&painter, 96.0f, 96.0f, mode);
        g.SetPageScale(0.25f);
        g.TranslateTransform(-page->m_rect.x, -page->m_rect.y);
        page->Draw(g, mode);
    }
}

// On screen or printed as the input's length decides, or both ways.
void DrawPages(CTalvaskerrProDoc& doc, Use use, size_t inputSize)
{
    if (use == Use::Once) {
        DrawPages(doc, inputSize % 2 ? int(Graphics::Printing) : int(Graphics::Screen));
        return;
    }
    for (int mode : {int(Graphics::Screen), int(Graphics::Printing)})
        DrawPages(doc, mode);
}

void BuildPlaySequence(CTalvaskerrProDoc& doc)
{
    CPlaySequence sequence(&doc);
    sequence.Build(nullptr);
}

// A score read, converted or pasted is the program's own: it draws, plays,
// and saves to a file that reads back.
void UseScore(CTalvaskerrProDoc& doc, Use use, size_t inputSize)
{
    if (use == Use::None)
        return;
    DrawPages(doc, use, inputSize);
    BuildPlaySequence(doc);
    const QString saved = FuzzEnvironment::TempPath(QStringLiteral("saved.tqb"));
    if (!doc.OnSaveDocument(saved))
        return;  // a save may fail for the disk's reasons, never silently
    CTalvaskerrProDoc reread;
    if (!reread.OnOpenDocument(saved)) {
        std::fprintf(stderr, "A score saved by the program does not open again.\n");
        std::abort();
    }
    if (use == Use::EveryWay)
        DrawPages(reread, use, inputSize);
}

void ScoreFile(const uint8_t* data, size_t size, Use use)
{
    FuzzEnvironment::Init();
    ScriptedUi ui;
    Ui::Scoped scope{ui};
    const QString path = FuzzEnvironment::WriteTemp(QStringLiteral("input.tqb"), data, size);
    CTalvaskerrProDoc doc;
    if (doc.OnOpenDocument(path))
        UseScore(doc, use, size);
}

// The file at path imported into a new score, which then goes to the work.
template <class Import, class Work>
void Imported(const QString& path, Import import, Work work)
{
    FuzzEnvironment::Init();
    ScriptedUi ui;
    Ui::Scoped scope{ui};
    FirstPageView view;  // outlives the score: its text areas' edits count themselves in it
    std::unique_ptr<CTalvaskerrProDoc> doc = NewScore();
    view.page = doc->GetPages().empty() ? nullptr : doc->GetPages().front();
    view.document = doc.get();
    ActiveViewScope active(&view);
    import(*doc, path);
    work(*doc);
}

template <class Import>
void ImportInto(const QString& name, const uint8_t* data, size_t size, Use use, Import import)
{
    Imported(FuzzEnvironment::WriteTemp(name, data, size), import,
             [&](CTalvaskerrProDoc& doc) { UseScore(doc, use, size); });
}

void ImportBww(CTalvaskerrProDoc& doc, const QString& path)
{
    doc.ImportBwwFile(path);
}

void Version2File(const uint8_t* data, size_t size, Use use)
{
    ImportInto(QStringLiteral("input.tqa"), data, size, use,
               [](CTalvaskerrProDoc& doc, const QString& path) { doc.ImportVersion2File(path); });
}

void BwwFile(const uint8_t* data, size_t size, Use use)
{
    ImportInto(QStringLiteral("input.bww"), data, size, use, ImportBww);
}

// The BWW reader alone: the file read into the older model that conversion
// then turns into a score, which the draw target goes on with.
void ReadBww(const uint8_t* data, size_t size)
{
    FuzzEnvironment::Init();
    ScriptedUi ui;
    Ui::Scoped scope{ui};
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    CPipeDoc model;
    CImportBMW(&file, &model).Import();
    model.DeleteContents();
}

void Clipboard(const uint8_t* data, size_t size, Use use)
{
    FuzzEnvironment::Init();
    ScriptedUi ui;
    Ui::Scoped scope{ui};
    std::unique_ptr<CTalvaskerrProDoc> doc = NewScore();
    CTunePage* page = doc->GetPages().front();
    auto* music = new CStaveArea;
    page->AddChild(music, true);
    music->SetRect(0.5f, 0.5f, 7.0f, 3.0f);
    music->InitLayout();

    auto* mime = new QMimeData;
    mime->setData(QString::fromUtf8(CSelection::kClipMimeType), FuzzEnvironment::Bytes(data, size));
    QGuiApplication::clipboard()->setMimeData(mime);
    CSelection selection(nullptr);
    // Page items onto the page, notes into a bar.
    selection.PasteFromClipboard(page);
    CStaveGroup* line = music->GetStaveGroupCount() > 0 ? music->GetStaveGroup(0) : nullptr;
    CStave* stave = line && line->GetStaveCount() > 0 ? line->GetStave(0) : nullptr;
    if (stave && stave->GetBarCount() > 0)
        selection.PasteFromClipboard(stave->GetBar(0));
    UseScore(*doc, use, size);
}

}  // namespace

void SetFuzzReplay(bool replay)
{
    g_replay = replay;
}

int FuzzScoreFile(const uint8_t* data, size_t size)
{
    ScoreFile(data, size, UseFor(false));
    return 0;
}

int FuzzVersion2File(const uint8_t* data, size_t size)
{
    Version2File(data, size, UseFor(false));
    return 0;
}

int FuzzBwwFile(const uint8_t* data, size_t size)
{
    if (g_replay)
        BwwFile(data, size, Use::EveryWay);
    else
        ReadBww(data, size);
    return 0;
}

int FuzzClipboard(const uint8_t* data, size_t size)
{
    Clipboard(data, size, UseFor(false));
    return 0;
}

int FuzzDrawnScore(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    using Reader = void (*)(const uint8_t*, size_t, Use);
    // In the order of DrawnReader.
    static constexpr Reader kReaders[kDrawnReaders] = {ScoreFile, Version2File, BwwFile, Clipboard};
    kReaders[data[0] % kDrawnReaders](data + 1, size - 1, UseFor(true));
    return 0;
}

bool SaveImportedBww(const QString& bww, const QString& saved)
{
    bool done = false;
    Imported(bww, ImportBww, [&](CTalvaskerrProDoc& doc) {
        DrawPages(doc, int(Graphics::Screen));  // as the first paint of the import's window
        done = doc.OnSaveDocument(saved);
    });
    return done;
}

int FuzzWaveSample(const uint8_t* data, size_t size)
{
    FuzzEnvironment::Init();
    ScriptedUi ui;
    Ui::Scoped scope{ui};
    // The same bytes in every file of the set the player loads: one file,
    // written once an input, and the other eight names linked to it.
    static const QString sample = [] {
        const QString folder = Folders::InstrumentSamples();
        QDir().mkpath(folder);
        const QString first = folder + QStringLiteral("bp1.wav");
        QFile(first).open(QIODevice::WriteOnly);
        for (int n = 2; n <= 9; ++n) {
            const QString name = folder + QStringLiteral("bp%1.wav").arg(n);
            QFile::remove(name);
            QFile::link(first, name);
        }
        return first;
    }();
    QFile file(sample);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    CTunePlayer player;  // loads the set
    return 0;
}

namespace {
void ReadEveryValue(const RegKey& key, int depth)
{
    if (!key || depth > 64)
        return;
    for (const QString& name : key.ValueNames()) {
        key.QueryValue(name);
        key.ReadString(name, QString());
        key.ReadDword(name, 0);
    }
    for (const QString& name : key.SubKeyNames())
        ReadEveryValue(key.OpenSubKey(name), depth + 1);
}
}  // namespace

int FuzzSettingsStore(const uint8_t* data, size_t size)
{
    FuzzEnvironment::Init();
    const QString path = FuzzEnvironment::WriteTemp(QStringLiteral("registry.json"), data, size);
    Registry store(path);
    const Registry::LoadResult loaded = store.Load();
    // A damaged store is set aside beside it.
    QDir folder = QFileInfo(path).absoluteDir();
    for (const QString& name : folder.entryList({QStringLiteral("registry.json.damaged*")}, QDir::Files))
        folder.remove(name);
    if (loaded != Registry::LoadResult::Loaded)
        return 0;
    ReadEveryValue(store.OpenKey({}), 0);
    store.CreateKey({QStringLiteral("Software"), QStringLiteral("Fuzz")}).SetDword(QStringLiteral("Seen"), 1);
    if (store.Save()) {
        Registry reread(path);
        if (reread.Load() != Registry::LoadResult::Loaded) {
            std::fprintf(stderr, "A settings store saved by the program does not load again.\n");
            std::abort();
        }
    }
    return 0;
}

const FuzzTargetEntry kFuzzTargets[7] = {
    {"score", FuzzScoreFile},       {"version2", FuzzVersion2File}, {"bww", FuzzBwwFile},
    {"clipboard", FuzzClipboard},   {"wave", FuzzWaveSample},       {"settings", FuzzSettingsStore},
    {"draw", FuzzDrawnScore},
};
